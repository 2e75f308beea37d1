// ULCC, ULCC-24 and ULCC-s: block sizes, the wire layouts against the blocks of an independent
// model (ulcc_model.py), the emphasis switch, the weight nibbles, carry-over between calls, the
// decimator's response, levels and SNR of round trips, and bad input (random blocks, short and
// odd lengths, extreme fields, full-scale and INT32_MIN input) without a read or write out of
// bounds and without a wrap-around burst.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "g7xx_signal.h"
#include "ulcc.h"
#include "ulcc_golden.h"
#include "ulcc_internal.h"

namespace ulcc_test {

namespace {

using g7xx::kPi;

constexpr uint8_t kGuardByte = 0xEE;
constexpr int32_t kGuardSample = 0x5A5A5A5A;
constexpr int64_t kClamp = 134213632;  // the decoders' smoothing clamp

struct Layout {
    const char* name;
    int32_t channels;
    int32_t bits;
    int32_t blockBytes;
};
const Layout kLayouts[] = {
    {"mono16", 1, 16, 21},
    {"stereo16", 2, 16, 41},
    {"mono24", 1, 24, 23},
    {"stereo24", 2, 24, 45},
};

// Codes interleaved samples (16-bit values, or engine samples for 24 bits) with a new encoder.
// The output buffer is guarded: nothing may be written past the returned count.
std::vector<uint8_t> Encode(const Layout& l, const std::vector<int32_t>& in, UlccEncoderState* s)
{
    const int32_t n = static_cast<int32_t>(in.size());
    std::vector<uint8_t> out(in.size() * 4 + 64, kGuardByte);
    int32_t bytes;
    if (l.bits == 24) {
        bytes = UlccEncode24(in.data(), n, out.data(), s);
    } else {
        std::vector<int16_t> pcm(in.begin(), in.end());
        bytes = UlccEncode16(pcm.data(), n, out.data(), s);
    }
    EXPECT_EQ(kGuardByte, out[bytes]) << l.name << ": wrote past the coded blocks";
    out.resize(bytes);
    return out;
}

std::vector<uint8_t> Encode(const Layout& l, const std::vector<int32_t>& in)
{
    UlccEncoderState s;
    UlccResetEncoder(&s, l.channels, l.bits);
    return Encode(l, in, &s);
}

// Decodes into a guarded buffer; checks that nothing past the decoded frames was written.
std::vector<int32_t>
Decode(const Layout& l, const uint8_t* data, int32_t length, UlccDecoderState* d)
{
    const size_t room = (static_cast<size_t>(length) / l.blockBytes + 1) * 32 * l.channels;
    int32_t frames;
    std::vector<int32_t> out(room, kGuardSample);
    if (l.bits == 24) {
        frames = UlccDecode24(data, out.data(), length, d);
    } else {
        std::vector<int16_t> pcm(room, 0x5A5A);
        frames = UlccDecode16(data, pcm.data(), length, d);
        EXPECT_EQ(0x5A5A, pcm[static_cast<size_t>(frames) * l.channels]) << l.name;
        for (size_t i = 0; i < static_cast<size_t>(frames) * l.channels; ++i)
            out[i] = pcm[i];
    }
    const size_t used = static_cast<size_t>(frames) * l.channels;
    EXPECT_EQ(kGuardSample, out[used]) << l.name << ": wrote past the decoded frames";
    out.resize(used);
    return out;
}

std::vector<int32_t> Decode(const Layout& l, const std::vector<uint8_t>& bytes)
{
    UlccDecoderState d;
    UlccResetDecoder(&d, l.channels, l.bits);
    return Decode(l, bytes.data(), static_cast<int32_t>(bytes.size()), &d);
}

// The signals ulcc_model.py codes (its function signal()).
std::vector<int32_t> Signal(const std::string& kind, int32_t frames, int32_t channels, bool wide)
{
    const int64_t full = wide ? INT32_MAX : 32767;
    const int64_t low = wide ? INT32_MIN : -32768;
    std::vector<int32_t> out;
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c) {
            int64_t v = 0;
            if (kind == "ramp") {
                const int64_t step = wide ? (1 << 20) : 37;
                v = std::clamp<int64_t>(i * step * (c == 0 ? 3 : -2), low, full);
            } else if (kind == "step") {
                v = i < 48 ? low : full;
                if (c == 1)
                    v = i < 48 ? full : low;
            }
            out.push_back(static_cast<int32_t>(v));
        }
    return out;
}

std::vector<int32_t> UlccsSignal(const std::string& kind, int32_t samples)
{
    std::vector<int32_t> out(samples, 0);
    for (int32_t i = 0; i < samples; ++i) {
        if (kind == "ramp")
            out[i] = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{i - samples / 2} << 21, INT32_MIN, INT32_MAX));
        else if (kind == "step")
            out[i] = i < 720 ? INT32_MIN : INT32_MAX;
    }
    return out;
}

struct Golden {
    const char* name;
    const uint8_t* bytes;
    size_t byteCount;
    const int32_t* decoded;
    size_t decodedCount;
};
#define ULCC_GOLDEN(n)                                                                             \
    Golden                                                                                         \
    {                                                                                              \
#n, ulcc_golden::k_##n##_bytes, sizeof(ulcc_golden::k_##n##_bytes),                        \
            ulcc_golden::k_##n##_decoded, sizeof(ulcc_golden::k_##n##_decoded) / sizeof(int32_t)   \
    }

std::vector<int32_t> UlccsEncodeDecode(const std::vector<int32_t>& in, std::vector<uint8_t>* coded)
{
    UlccsEncoderState e;
    UlccsResetEncoder(&e);
    std::vector<uint8_t> bytes(in.size() * 4 + 64, kGuardByte);
    const int32_t n = UlccsEncode(in.data(), static_cast<int32_t>(in.size()), bytes.data(), &e);
    EXPECT_EQ(kGuardByte, bytes[n]);
    bytes.resize(n);
    UlccDecoderState d;
    UlccsResetDecoder(&d);
    std::vector<int16_t> pcm(bytes.size() / 64 * 96 + 1, 0x5A5A);
    const int32_t samples = UlccsDecode(bytes.data(), pcm.data(), n, &d);
    EXPECT_EQ(0x5A5A, pcm[samples]);
    if (coded)
        *coded = bytes;
    return std::vector<int32_t>(pcm.begin(), pcm.begin() + samples);
}

// Output within the clamp: 32767 for 16 bits, 134,213,632 for 24 bits.
void ExpectWithinClampAt(int32_t bits, const std::vector<int32_t>& d)
{
    const int64_t limit = bits == 24 ? kClamp : 32767;
    for (size_t i = 0; i < d.size(); ++i)
        ASSERT_LE(std::abs(static_cast<int64_t>(d[i])), limit) << "sample " << i;
}
void ExpectWithinClamp(const Layout& l, const std::vector<int32_t>& d)
{
    SCOPED_TRACE(l.name);
    ExpectWithinClampAt(l.bits, d);
}

// ---- sizes and layouts

TEST(Ulcc, BlockAndBufferSizes)
{
    for (const Layout& l : kLayouts) {
        // One block, and a partial block, which is coded as if padded with zeros.
        EXPECT_EQ(l.blockBytes, Encode(l, std::vector<int32_t>(32 * l.channels, 1000)).size())
            << l.name;
        EXPECT_EQ(l.blockBytes, Encode(l, std::vector<int32_t>(5, 1000)).size()) << l.name;
        EXPECT_EQ(0u, Encode(l, {}).size()) << l.name;
        // n whole blocks plus one byte decode n blocks; one byte decodes nothing.
        const std::vector<uint8_t> three = Encode(l, Signal("ramp", 96, l.channels, l.bits == 24));
        std::vector<uint8_t> longer = three;
        longer.push_back(0x7F);
        EXPECT_EQ(96u * l.channels, Decode(l, longer).size()) << l.name;
        EXPECT_EQ(Decode(l, three), Decode(l, longer)) << l.name;
        EXPECT_EQ(0u, Decode(l, std::vector<uint8_t>(1, 0x55)).size()) << l.name;
        EXPECT_EQ(0u, Decode(l, std::vector<uint8_t>(l.blockBytes - 1, 0x55)).size()) << l.name;
    }
    EXPECT_EQ(336u, Encode(kLayouts[0], std::vector<int32_t>(512, 3)).size());
    EXPECT_EQ(720u, Encode(kLayouts[3], std::vector<int32_t>(1024, 3 << 8)).size());
    // The wrong variant for a state codes and decodes nothing.
    UlccEncoderState s;
    UlccResetEncoder(&s, 1, 24);
    int16_t pcm[32] = {};
    uint8_t out[64];
    EXPECT_EQ(0, UlccEncode16(pcm, 32, out, &s));
}

TEST(Ulcc, GoldenBlocksOfTheModel)
{
    const Golden golden[4][3] = {
        {ULCC_GOLDEN(mono16_silence), ULCC_GOLDEN(mono16_ramp), ULCC_GOLDEN(mono16_step)},
        {ULCC_GOLDEN(stereo16_silence), ULCC_GOLDEN(stereo16_ramp), ULCC_GOLDEN(stereo16_step)},
        {ULCC_GOLDEN(mono24_silence), ULCC_GOLDEN(mono24_ramp), ULCC_GOLDEN(mono24_step)},
        {ULCC_GOLDEN(stereo24_silence), ULCC_GOLDEN(stereo24_ramp), ULCC_GOLDEN(stereo24_step)},
    };
    const char* kinds[3] = {"silence", "ramp", "step"};
    for (int li = 0; li < 4; ++li) {
        const Layout& l = kLayouts[li];
        for (int k = 0; k < 3; ++k) {
            const Golden& g = golden[li][k];
            SCOPED_TRACE(g.name);
            const std::vector<int32_t> in = Signal(kinds[k], 96, l.channels, l.bits == 24);
            const std::vector<uint8_t> coded = Encode(l, in);
            EXPECT_EQ(std::vector<uint8_t>(g.bytes, g.bytes + g.byteCount), coded);
            EXPECT_EQ(std::vector<int32_t>(g.decoded, g.decoded + g.decodedCount),
                      Decode(l, coded));
            // In place: the blocks written over the start of their own input.
            UlccEncoderState s;
            UlccResetEncoder(&s, l.channels, l.bits);
            int32_t n;
            std::vector<uint8_t> inPlace;
            if (l.bits == 24) {
                std::vector<int32_t> buf = in;
                n = UlccEncode24(buf.data(),
                                 static_cast<int32_t>(buf.size()),
                                 reinterpret_cast<uint8_t*>(buf.data()),
                                 &s);
                const uint8_t* p = reinterpret_cast<const uint8_t*>(buf.data());
                inPlace.assign(p, p + n);
            } else {
                std::vector<int16_t> buf(in.begin(), in.end());
                n = UlccEncode16(buf.data(),
                                 static_cast<int32_t>(buf.size()),
                                 reinterpret_cast<uint8_t*>(buf.data()),
                                 &s);
                const uint8_t* p = reinterpret_cast<const uint8_t*>(buf.data());
                inPlace.assign(p, p + n);
            }
            EXPECT_EQ(coded, inPlace);
        }
    }
}

TEST(Ulcc, SilenceIsEmphasisedWithStepZero)
{
    for (const Layout& l : kLayouts) {
        const std::vector<uint8_t> b = Encode(l, std::vector<int32_t>(32 * l.channels, 0));
        std::vector<uint8_t> expected(l.blockBytes, 0);
        // Weight 7 in every weight field, everything else 0 (start, step and codes).
        const int at = l.bits == 16 ? (l.channels == 1 ? 5 : 9) : (l.channels == 1 ? 7 : 13);
        expected[at] = l.channels == 1 ? 0x70 : 0x77;
        EXPECT_EQ(expected, b) << l.name;
        // A silent block with a non-zero error accumulator: the codes work it off.
        UlccEncoderState s;
        UlccResetEncoder(&s, l.channels, l.bits);
        s.error[0] = 5;
        const std::vector<uint8_t> carried =
            Encode(l, std::vector<int32_t>(32 * l.channels, 0), &s);
        EXPECT_NE(expected, carried) << l.name;
    }
}

// Mono 16-bit: A = 1500, D = 500 meets the threshold of factor 1 (a new encoder) but not that of
// factor 10 (after a block without emphasis).
TEST(Ulcc, FirstBlockUsesTheSwitchFactorOfAnEmphasisedBlock)
{
    std::vector<int32_t> block(32);
    for (int i = 0; i < 32; ++i)
        block[i] = 1000 + (i % 2) * 500;
    std::vector<int32_t> plain(32);
    for (int i = 0; i < 32; ++i)
        plain[i] = i % 2 ? 1000 : -1000;  // A = 1000 < D = 2000: no emphasis
    const Layout& l = kLayouts[0];
    EXPECT_EQ(0x70, Encode(l, block)[5] & 0xF0) << "a new encoder";
    std::vector<int32_t> both = plain;
    both.insert(both.end(), block.begin(), block.end());
    const std::vector<uint8_t> b = Encode(l, both);
    EXPECT_EQ(0x00, b[5] & 0xF0);
    EXPECT_EQ(0x00, b[21 + 5] & 0xF0) << "factor 10 after a block without emphasis";
}

// Left and right carry the same fields; only the weight byte differs. The left output with the
// weight 7 differs from the right output, which equals the right output of weight 0.
TEST(Ulcc, StereoWeightNibblesDeEmphasiseTheLeftChannelOnly)
{
    for (const Layout l : {kLayouts[1], kLayouts[3]}) {
        const bool wide = l.bits == 24;
        std::vector<uint8_t> block(l.blockBytes, 0);
        // Start values 0, steps 255, alternating codes +7 / -8 on both channels.
        const int q = wide ? 7 : 5;
        block[q + (wide ? 2 : 1)] = 0xFF;
        block[q + (wide ? 5 : 3)] = 0xFF;
        for (int k = wide ? 14 : 10; k < l.blockBytes; ++k)
            block[k] = (k % 2) ? 0x77 : 0x88;
        const int weightByte = wide ? 13 : 9;
        const uint8_t leftOnly = wide ? 0x70 : 0x07;
        std::vector<uint8_t> emphasised = block;
        emphasised[weightByte] = leftOnly;
        const std::vector<int32_t> e = Decode(l, emphasised);
        const std::vector<int32_t> p = Decode(l, block);
        bool leftDiffers = false;
        for (size_t i = 0; i < e.size(); i += 2) {
            EXPECT_EQ(p[i + 1], e[i + 1]) << l.name << " right, frame " << i / 2;
            EXPECT_EQ(p[i], p[i + 1]) << l.name << " frame " << i / 2;
            leftDiffers = leftDiffers || e[i] != p[i];
        }
        EXPECT_TRUE(leftDiffers) << l.name;
    }
}

// A full-scale step in the middle of the second block: the step adapts to the block's largest
// difference, so one code spans the step; the output stays within the clamp and settles within
// the following block.
TEST(Ulcc, FullScaleStepStaysWithinTheClampAndSettles)
{
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        const bool wide = l.bits == 24;
        const std::vector<int32_t> d = Decode(l, Encode(l, Signal("step", 96, l.channels, wide)));
        const double full = wide ? 134213632.0 : 32767.0;
        ExpectWithinClampAt(wide ? 24 : 16, d);
        // The last eight frames of the following block: within 1 % of the new level.
        for (size_t f = 88; f < 96; ++f)
            for (int c = 0; c < l.channels; ++c) {
                const double target = (c == 0 ? 1 : -1) * full;
                EXPECT_NEAR(target, d[f * l.channels + c], 0.01 * full) << "frame " << f;
            }
    }
}

// The de-emphasis's shift for the weight 7 equals C++'s truncating division.
TEST(Ulcc, WeightDivisionTruncatesTowardZero)
{
    for (int32_t w = 0; w < 16; ++w)
        for (int64_t x : {int64_t{0},
                          int64_t{-1},
                          int64_t{-7},
                          int64_t{-8},
                          int64_t{-9},
                          int64_t{9},
                          int64_t{1} << 44,
                          -(int64_t{1} << 44) - 3})
            ASSERT_EQ(x / (w + 1), ulcc_detail::DivideByWeight(x, w)) << x << " / " << w + 1;
}

// The quantiser's counting of multiples gives the clamped truncating quotient: a run against
// the plain formula over random values, exact multiples of the step among them.
TEST(Ulcc, QuantiserMatchesTheTruncatingDivision)
{
    std::mt19937 rng(5);
    for (int32_t reach : {8, 16})
        for (int32_t q : {1, 2, 3, 8, 4096, 12287, 65536, 0xFFFF00 + 1, 0x3FFFC00 + 1}) {
            std::vector<int32_t> y(96);
            for (int32_t& v : y)
                v = static_cast<int32_t>(rng()) >> (rng() % 20);
            y[5] = ulcc_detail::Add(y[4], q * 3);  // exact multiples on the way
            y[6] = ulcc_detail::Sub(y[5], q * 5);
            int32_t e = static_cast<int32_t>(rng()) >> 8;
            int32_t codes[96] = {};
            int32_t expectE = e;
            ulcc_detail::QuantiseRun(y.data(), 96, y[0], q, -reach, reach - 1, &e, codes);
            int32_t r = y[0];
            for (int k = 1; k < 96; ++k) {
                using namespace ulcc_detail;
                const int32_t num = Add(Add(Add(expectE, expectE >> 1), Sub(y[k], r)), q >> 1);
                const int32_t c = std::clamp(num / q, -reach, reach - 1);
                ASSERT_EQ(c, codes[k]) << "q " << q << " k " << k;
                r = Add(r, Mul(c, q));
                expectE = Add(expectE, Sub(y[k], r));
            }
            EXPECT_EQ(expectE, e);
        }
}

// ---- round trips

// Pink noise (Paul Kellet's filter over seeded white noise), scaled to rmsDbfs.
std::vector<double> PinkNoise(size_t n, double rmsDbfs, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    std::vector<double> out(n);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = white(rng);
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        out[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
    }
    double e = 0;
    for (double v : out)
        e += v * v;
    const double scale = std::pow(10.0, rmsDbfs / 20.0) / std::sqrt(e / n);
    for (double& v : out)
        v = std::clamp(v * scale, -1.0, 1.0);
    return out;
}

struct RoundTrip {
    double inDb = 0;
    double outDb = 0;
    double snrDb = 0;
};

// One second of a signal (full scale 1.0, the same on every channel but the right one inverted)
// through a layout; levels and SNR in the 16-bit scale, after the first block.
RoundTrip Through(const Layout& l, const std::vector<double>& x)
{
    const bool wide = l.bits == 24;
    std::vector<int32_t> in;
    for (double v : x)
        for (int c = 0; c < l.channels; ++c) {
            const double s = (c == 0 ? v : -v) * (wide ? 2147483647.0 : 32767.0);
            in.push_back(static_cast<int32_t>(std::lround(s)));
        }
    const std::vector<int32_t> d = Decode(l, Encode(l, in));
    RoundTrip r;
    double worstSnr = 1e9;
    for (int c = 0; c < l.channels; ++c) {
        std::vector<double> a, b;
        for (size_t i = 0; i < x.size(); ++i) {
            a.push_back(in[i * l.channels + c] / (wide ? 65536.0 : 1.0));
            b.push_back(d[i * l.channels + c] / (wide ? 4096.0 : 1.0));
        }
        const size_t lag = g7xx::BestLag(a, b, 4);
        worstSnr = std::min(worstSnr, g7xx::SnrDb(a, b, lag, 32));
        r.inDb = g7xx::RmsDb16(a.data() + 32, a.size() - 32);
        r.outDb = g7xx::RmsDb16(b.data() + 32, b.size() - 32);
    }
    r.snrDb = worstSnr;
    return r;
}

TEST(Ulcc, RoundTripsKeepTheLevelAndTheirSnr)
{
    std::vector<double> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5 * std::sin(2.0 * kPi * 1000.0 * i / 48000.0);
    const std::vector<double> pink = PinkNoise(48000, -12.0, 7);
    // Regression floors: the SNR measured when the coder came in, less 3 dB.
    const struct {
        const Layout& layout;
        double toneFloor;
        double pinkFloor;
    } cases[] = {
        // Measured: tone 32.0 dB, pink noise 13.1 dB in every layout.
        {kLayouts[0], 29.0, 10.0},
        {kLayouts[1], 29.0, 10.0},
        {kLayouts[2], 29.0, 10.0},
        {kLayouts[3], 29.0, 10.0},
    };
    for (const auto& c : cases) {
        const RoundTrip t = Through(c.layout, tone);
        const RoundTrip p = Through(c.layout, pink);
        std::printf("%s: tone %.2f -> %.2f dB SNR %.2f; pink %.2f -> %.2f dB SNR %.2f\n",
                    c.layout.name,
                    t.inDb,
                    t.outDb,
                    t.snrDb,
                    p.inDb,
                    p.outDb,
                    p.snrDb);
        EXPECT_NEAR(t.inDb, t.outDb, 0.5) << c.layout.name;
        EXPECT_NEAR(p.inDb, p.outDb, 0.5) << c.layout.name;
        EXPECT_GE(t.snrDb, c.toneFloor) << c.layout.name;
        EXPECT_GE(p.snrDb, c.pinkFloor) << c.layout.name;
    }
}

// ---- bad input

TEST(Ulcc, AnyBytesDecodeWithinTheClampAndTheLength)
{
    std::mt19937 rng(11);
    for (const Layout& l : kLayouts) {
        UlccDecoderState d;
        UlccResetDecoder(&d, l.channels, l.bits);
        for (int round = 0; round < 200; ++round) {
            const int32_t blocks = static_cast<int32_t>(rng() % 6);
            const int32_t length = blocks * l.blockBytes + static_cast<int32_t>(rng() % 3);
            // The data sits at the end of its buffer: a read past length would leave it.
            std::vector<uint8_t> data(length);
            for (uint8_t& b : data)
                b = static_cast<uint8_t>(rng());
            const std::vector<int32_t> out = Decode(l, data.data(), length, &d);
            ASSERT_EQ(static_cast<size_t>(blocks) * 32 * l.channels, out.size()) << l.name;
            ExpectWithinClamp(l, out);
        }
        // Extreme fields: the largest start values and steps with saturated codes, both signs.
        for (uint8_t fill : {0x7F, 0x80, 0xFF, 0x00, 0x77, 0x88}) {
            const std::vector<uint8_t> data(8 * l.blockBytes, fill);
            ExpectWithinClamp(l, Decode(l, data.data(), 8 * l.blockBytes, &d));
        }
    }
    // ULCC-s likewise.
    UlccDecoderState s;
    UlccsResetDecoder(&s);
    for (int round = 0; round < 200; ++round) {
        const int32_t blocks = static_cast<int32_t>(rng() % 4);
        const int32_t length = blocks * 64 + static_cast<int32_t>(rng() % 3);
        std::vector<uint8_t> data(length);
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(rng());
        std::vector<int16_t> out(blocks * 96 + 1, 0x5A5A);
        ASSERT_EQ(blocks * 96, UlccsDecode(data.data(), out.data(), length, &s));
        ASSERT_EQ(0x5A5A, out[blocks * 96]);
    }
}

// Samples that leave the input's envelope over the last 8 samples by more than full scale. A
// wrap-around lands at the opposite end of the scale, 1.5 to 2 x full scale away; a decoder that
// settles slowly after a full-scale edge stays well within (0.74 x at most in the model).
int CountWraps(const std::vector<double>& in, const std::vector<double>& out, double full)
{
    int wraps = 0;
    for (size_t i = 0; i < out.size() && i < in.size(); ++i) {
        double lo = in[i], hi = in[i];
        for (size_t k = i >= 8 ? i - 8 : 0; k <= i; ++k) {
            lo = std::min(lo, in[k]);
            hi = std::max(hi, in[k]);
        }
        if (out[i] > hi + full || out[i] < lo - full)
            ++wraps;
    }
    return wraps;
}

// The 24-bit decoder's smoothing in the 32-bit arithmetic of the description, for the mono
// layout: what a test of the wrap must catch.
std::vector<double> Decode24Mono32Bit(const std::vector<uint8_t>& bytes)
{
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    int32_t a = 0, o = 0;
    std::vector<double> out;
    for (size_t b = 0; b + 23 <= bytes.size(); b += 23) {
        const uint8_t* p = &bytes[b];
        uint64_t head = 0;
        for (int i = 0; i < 7; ++i)
            head = (head << 8) | p[i];
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(head >> 26) << 2) >> 2;
        const int32_t q = static_cast<int32_t>(head & 0x3FFFFFF) + 1;
        const int32_t w = p[7] >> 4;
        for (int k = 0; k < 32; ++k) {
            if (k > 0) {
                const int nib =
                    k == 1 ? (p[7] & 15) : ((p[8 + (k - 2) / 2] >> ((k % 2) ? 0 : 4)) & 15);
                v = wrap(int64_t{v} + int64_t{(nib ^ 8) - 8} * q);
            }
            a = wrap(a + (wrap(int64_t{v} - a) / (w + 1)));
            o = wrap(o + (wrap(int64_t{wrap(int64_t{a} - (o >> 4))} * 215) >> 4));
            o = std::clamp<int32_t>(o, -134213632, 134213632);
            out.push_back(o);
        }
    }
    return out;
}

TEST(Ulcc, SquareWavesAndExtremeInputDecodeWithoutAWrap)
{
    // 24-bit squares at full scale and at -6 dBFS, 960 Hz: our decoder shows no wrap, the
    // description's 32-bit form does.
    for (double level : {1.0, 0.5}) {
        std::vector<int32_t> in(3200);
        std::vector<double> ref(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            const double v = ((i / 25) % 2 ? -level : level) * 2147483647.0;
            in[i] = static_cast<int32_t>(v);
            ref[i] = in[i] / 16.0;  // at the decoder's scale, 2^27
        }
        const std::vector<uint8_t> coded = Encode(kLayouts[2], in);
        const std::vector<int32_t> d = Decode(kLayouts[2], coded);
        const std::vector<double> ours(d.begin(), d.end());
        EXPECT_EQ(0, CountWraps(ref, ours, 134217728.0)) << "level " << level;
        EXPECT_GT(CountWraps(ref, Decode24Mono32Bit(coded), 134217728.0), 0)
            << "the 32-bit form wraps at level " << level;
    }
    // Full-scale squares, alternating full scale and INT32_MIN runs through every layout.
    for (const Layout& l : kLayouts) {
        const bool wide = l.bits == 24;
        const int64_t hi = wide ? INT32_MAX : 32767;
        const int64_t lo = wide ? INT32_MIN : -32768;
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<int32_t> in;
            for (int i = 0; i < 640; ++i) {
                int64_t v =
                    kind == 0 ? ((i / 20) % 2 ? lo : hi) : (kind == 1 ? (i % 2 ? lo : hi) : lo);
                for (int c = 0; c < l.channels; ++c)
                    in.push_back(static_cast<int32_t>(v));
            }
            const std::vector<int32_t> d = Decode(l, Encode(l, in));
            ExpectWithinClamp(l, d);
            for (int c = 0; c < l.channels; ++c) {
                std::vector<double> a, b;
                for (size_t i = 0; i < d.size() / l.channels; ++i) {
                    a.push_back(in[i * l.channels + c] / (wide ? 16.0 : 1.0));
                    b.push_back(d[i * l.channels + c]);
                }
                EXPECT_EQ(0, CountWraps(a, b, wide ? 134217728.0 : 32768.0))
                    << l.name << " kind " << kind;
            }
        }
    }
}

// ---- ULCC-s

TEST(Ulccs, CoefficientsAreTheComputedWindowedSinc)
{
    const double f = static_cast<double>(0.1f);
    int32_t sum = 0;
    for (int n = -13; n <= 13; ++n) {
        const int32_t c =
            n == 0 ? static_cast<int32_t>(2.0 * f * 32767.0)
                   : static_cast<int32_t>((0.5 + 0.5 * std::cos(2.0 * kPi * n / 27.0)) * 32767.0 *
                                          std::sin(2.0 * kPi * n * f) / (kPi * n));
        EXPECT_EQ(c, kUlccsDecimatorQ15[n + 13]) << "n " << n;
        sum += kUlccsDecimatorQ15[n + 13];
    }
    EXPECT_EQ(32711, sum);
    const int32_t listed[14] = {
        6553, 6048, 4696, 2919, 1223, 0, -599, -667, -442, -170, 0, 45, 24, 2};
    for (int n = 0; n < 14; ++n)
        EXPECT_EQ(listed[n], kUlccsDecimatorQ15[13 + n]);
}

TEST(Ulccs, SizesGoldenBlocksAndCodePositions)
{
    std::vector<int32_t> in(960, 0);
    UlccsEncoderState e;
    UlccsResetEncoder(&e);
    std::vector<uint8_t> out(1024, kGuardByte);
    EXPECT_EQ(128, UlccsEncode(in.data(), 960, out.data(), &e));
    EXPECT_EQ(kGuardByte, out[128]);
    EXPECT_EQ(0, UlccsEncode(in.data(), 4, out.data(), &e));
    EXPECT_EQ(64, UlccsEncode(in.data(), 5, out.data(), &e));  // one sample, padded

    const Golden golden[3] = {
        ULCC_GOLDEN(ulccs_silence), ULCC_GOLDEN(ulccs_ramp), ULCC_GOLDEN(ulccs_step)};
    const char* kinds[3] = {"silence", "ramp", "step"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(golden[k].name);
        std::vector<uint8_t> coded;
        const std::vector<int32_t> d = UlccsEncodeDecode(UlccsSignal(kinds[k], 1440), &coded);
        EXPECT_EQ(std::vector<uint8_t>(golden[k].bytes, golden[k].bytes + golden[k].byteCount),
                  coded);
        EXPECT_EQ(
            std::vector<int32_t>(golden[k].decoded, golden[k].decoded + golden[k].decodedCount), d);
        for (size_t b = 0; b < coded.size(); b += 64)
            EXPECT_EQ(0, coded[b + 63] & 0xC0) << "the two unused bits of byte 63";
    }

    // Code 2 in bits 0-4 of byte 5; code 3 in bits 5-7 of byte 5 and bits 0-1 of byte 6. With
    // the step 4096 and weight 0 the output moves from the sample that carries the code.
    const auto firstMoving = [](uint8_t b5, uint8_t b6) {
        uint8_t block[64] = {};
        block[2] = 0x0F;  // Q = 4095
        block[3] = 0xFF;
        block[5] = b5;
        block[6] = b6;
        UlccDecoderState d;
        UlccsResetDecoder(&d);
        int16_t pcm[96];
        UlccsDecode(block, pcm, 64, &d);
        int i = 0;
        while (i < 96 && pcm[i] == 0)
            ++i;
        return i;
    };
    EXPECT_EQ(2, firstMoving(0x0F, 0x00));  // code 2 = 15
    EXPECT_EQ(3, firstMoving(0xE0, 0x01));  // code 3 = 15
}

TEST(Ulccs, FirstBlockUsesTheFactorOfAnEmphasisedBlock)
{
    // 16-bit samples with A = 1000 and D = 1000: 0.75 x D is not above A, 1.25 x D is.
    std::vector<int16_t> x(192);
    for (int i = 0; i < 192; ++i)
        x[i] = static_cast<int16_t>(i % 2 ? 1000 : 0);
    std::vector<int16_t> plain(96);
    for (int i = 0; i < 96; ++i)
        plain[i] = static_cast<int16_t>(i % 2 ? 1000 : -1000);  // D = 2000: no emphasis
    UlccsEncoderState e;
    UlccsResetEncoder(&e);
    uint8_t out[192];
    ASSERT_EQ(128, UlccsEncodeBlocks(x.data(), 192, out, &e.coder));
    EXPECT_EQ(7, out[4] >> 5);
    EXPECT_EQ(7, out[64 + 4] >> 5);
    UlccsResetEncoder(&e);
    ASSERT_EQ(64, UlccsEncodeBlocks(plain.data(), 96, out, &e.coder));
    EXPECT_EQ(0, out[4] >> 5);
    ASSERT_EQ(64, UlccsEncodeBlocks(x.data(), 96, out, &e.coder));
    EXPECT_EQ(0, out[4] >> 5) << "factor 1.25 after a block without emphasis";
}

// The level of the tone at hz in what the codec returns at 9600 Hz (its alias below 4800 Hz), in
// dB relative to a 1 kHz tone of the same input level.
double ToneLevelDb(const std::vector<int32_t>& d, double hz)
{
    const std::vector<double> x(d.begin() + 960, d.end());
    double alias = std::fmod(hz, 9600.0);
    if (alias > 4800.0)
        alias = 9600.0 - alias;
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(2.0 * kPi * alias * i / 9600.0);
        im += x[i] * std::sin(2.0 * kPi * alias * i / 9600.0);
    }
    return 20.0 * std::log10(2.0 * std::sqrt(re * re + im * im) / x.size() / 32768.0 + 1e-12);
}

TEST(Ulccs, DecimatorAttenuatesAboveTheBand)
{
    const double ref =
        ToneLevelDb(UlccsEncodeDecode(g7xx::Sine48k(1000.0, -6.0, 48000), nullptr), 1000.0);
    EXPECT_NEAR(-6.0, ref, 1.0);
    const double at6k =
        ToneLevelDb(UlccsEncodeDecode(g7xx::Sine48k(6000.0, -6.0, 48000), nullptr), 6000.0);
    EXPECT_LE(at6k - ref, -14.0);
    double worst = -200;
    for (double hz = 8000.0; hz <= 23500.0; hz += 250.0) {
        const double l =
            ToneLevelDb(UlccsEncodeDecode(g7xx::Sine48k(hz, -6.0, 48000), nullptr), hz) - ref;
        worst = std::max(worst, l);
        EXPECT_LE(l, -43.0) << hz << " Hz";
    }
    std::printf("ULCC-s: 6 kHz %.2f dB, from 8 kHz at most %.2f dB\n", at6k - ref, worst);
}

TEST(Ulccs, HistoryCarriesAcrossCalls)
{
    const std::vector<int32_t> tone = g7xx::Sine48k(1000.0, -6.0, 960);
    UlccsEncoderState one, two;
    UlccsResetEncoder(&one);
    UlccsResetEncoder(&two);
    std::vector<uint8_t> a(4096), b(4096);
    ASSERT_EQ(128, UlccsEncode(tone.data(), 960, a.data(), &one));
    ASSERT_EQ(64, UlccsEncode(tone.data(), 480, b.data(), &two));
    ASSERT_EQ(64, UlccsEncode(tone.data() + 480, 480, b.data() + 64, &two));
    a.resize(128);
    b.resize(128);
    EXPECT_EQ(a, b);
    // Each encoder owns its ring: a new one does not disturb an older one.
    UlccsEncoderState third;
    UlccsResetEncoder(&third);
    std::vector<uint8_t> c(4096);
    UlccsResetEncoder(&one);
    UlccsEncode(tone.data(), 480, c.data(), &one);
    UlccsResetEncoder(&third);
    UlccsEncode(tone.data() + 480, 480, c.data() + 64, &one);
    c.resize(128);
    EXPECT_EQ(a, c);
}

TEST(Ulccs, RoundTripsKeepTheLevelAndTheirSnr)
{
    // The reference: the input through the decimator alone.
    const auto decimated = [](const std::vector<int32_t>& in) {
        DecimatorState d;
        DecimatorReset(&d, kUlccsDecimatorQ15, kUlccsDecimatorTaps);
        std::vector<double> out;
        for (size_t i = 0; i + 5 <= in.size(); i += 5)
            out.push_back(std::round(DecimatorPush(&d, &in[i], 5) / 32768.0));
        return out;
    };
    const std::vector<double> pinkD = PinkNoise(48000, -12.0, 3);
    std::vector<int32_t> pink;
    for (double v : pinkD)
        pink.push_back(static_cast<int32_t>(v * 2147483647.0));
    const struct {
        const char* name;
        std::vector<int32_t> in;
        double floor;
    } cases[] = {
        // Regression floors: the SNR measured when the coder came in (32.5 and 9.7 dB), less 3 dB.
        {"tone", g7xx::Sine48k(1000.0, -6.0, 48000), 29.5},
        {"pink", pink, 6.7},
    };
    for (const auto& c : cases) {
        const std::vector<double> ref = decimated(c.in);
        const std::vector<int32_t> d = UlccsEncodeDecode(c.in, nullptr);
        const std::vector<double> out(d.begin(), d.end());
        const size_t lag = g7xx::BestLag(ref, out, 4);
        const double snr = g7xx::SnrDb(ref, out, lag, 96);
        const double inDb = g7xx::RmsDb16(ref.data() + 96, ref.size() - 96);
        const double outDb = g7xx::RmsDb16(out.data() + 96, out.size() - 96);
        std::printf("ULCC-s %s: %.2f -> %.2f dB SNR %.2f\n", c.name, inDb, outDb, snr);
        EXPECT_NEAR(inDb, outDb, 1.0) << c.name;
        EXPECT_GE(snr, c.floor) << c.name;
    }
}

}  // namespace

}  // namespace ulcc_test
