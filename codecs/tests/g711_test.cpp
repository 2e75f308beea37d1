// G.711: the decimator's response, silence, the ITU compander, full-scale input without wrapping,
// delay lines that carry over between calls, and decoder bounds.
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "g711.h"
#include "g7xx_signal.h"

namespace g711_test {

namespace {

constexpr int32_t kFrame = 960;  // 20 ms at 48 kHz

// Runs a 48 kHz signal through the G.711 decimator alone: one 8 kHz value per six inputs.
std::vector<double> Decimate711(const std::vector<int32_t>& in)
{
    DecimatorState s;
    G711ResetEncoder(&s);
    std::vector<double> out;
    for (size_t i = 0; i + 6 <= in.size(); i += 6)
        out.push_back(DecimatorPush(&s, in.data() + i, 6) >> 15);
    return out;
}

std::vector<uint8_t> Encode(int32_t law, const std::vector<int32_t>& in)
{
    DecimatorState s;
    G711ResetEncoder(&s);
    std::vector<uint8_t> out(in.size() / 6 + 8, 0xEE);
    const int32_t n = G711Encode(law, in.data(), static_cast<int32_t>(in.size()), out.data(), &s);
    EXPECT_EQ(static_cast<int32_t>(in.size() / 6), n);
    EXPECT_EQ(0xEE, out[n]) << "wrote past frames / 6";
    out.resize(n);
    return out;
}

// Gain of the decimator for a tone (or DC) at -6 dBFS, from RMS after the filter has filled.
struct ResponseCase {
    const char* name;
    double hz;
    double minDb;  // gain in dB, absolute (the filter's DC gain is -0.41 dB)
    double maxDb;
};

class G711Response : public testing::TestWithParam<ResponseCase> {};

TEST_P(G711Response, GainWithinBounds)
{
    const ResponseCase& c = GetParam();
    const std::vector<int32_t> in = g7xx::Sine48k(c.hz, -6.0, 48000);
    std::vector<int32_t> dc(48000, static_cast<int32_t>(0.5 * 2147483648.0));
    const bool isDc = c.hz == 0.0;
    const std::vector<double> out = Decimate711(isDc ? dc : in);
    const std::vector<double> ref = g7xx::EngineTo16(isDc ? dc.data() : in.data(), 48000);
    const size_t skip = 100;  // outputs until the 51-tap line is full
    const double gain = g7xx::RmsDb16(out.data() + skip, out.size() - skip) -
                        g7xx::RmsDb16(ref.data() + 6 * skip, ref.size() - 6 * skip);
    EXPECT_GE(gain, c.minDb) << c.hz << " Hz";
    EXPECT_LE(gain, c.maxDb) << c.hz << " Hz";
}

// The listed coefficients' response: DC -0.41 dB; passband -0.55 .. +0.82 dB up to 3000 Hz;
// -2.6 dB at 3400 Hz; -10 dB at 3800 Hz; at least 27 dB down from 5000 Hz. (At 4000 Hz, the
// new rate's Nyquist frequency, the measured level would depend on the tone's phase.)
const ResponseCase kResponse[] = {
    {"dc", 0, -0.45, -0.37},
    {"hz300", 300, -0.7, 0.9},
    {"hz1000", 1000, -0.7, 0.9},
    {"hz2000", 2000, -0.7, 0.9},
    {"hz2500", 2500, -0.7, 0.9},
    {"hz3000", 3000, -0.7, 0.9},
    {"hz3400", 3400, -3.1, -2.1},
    {"hz3800", 3800, -10.5, -9.5},
    {"hz5000", 5000, -99, -27},
    {"hz6500", 6500, -99, -27},
    {"hz7500", 7500, -99, -27},
    {"hz10000", 10000, -99, -27},
    {"hz16000", 16000, -99, -27},
    {"hz23000", 23000, -99, -27},
};
INSTANTIATE_TEST_SUITE_P(Table, G711Response, testing::ValuesIn(kResponse), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(G711, SilenceGivesIdleCodesAndTheyDecode)
{
    const std::vector<int32_t> silence(kFrame, 0);
    EXPECT_EQ(std::vector<uint8_t>(160, 0xD5), Encode(kG711ALaw, silence));
    EXPECT_EQ(std::vector<uint8_t>(160, 0xFF), Encode(kG711ULaw, silence));
    const uint8_t a = 0xD5, u = 0xFF;
    int32_t out = 0;
    ASSERT_EQ(1, G711Decode(&out, 1, &a, kG711ALaw));
    EXPECT_EQ(8 * 65536, out);
    ASSERT_EQ(1, G711Decode(&out, 1, &u, kG711ULaw));
    EXPECT_EQ(0, out);
}

// Values from the G.711 tables, and the rules that set them apart from plain magnitude coding.
struct CompandCase {
    const char* name;
    int32_t linear;
    uint8_t alaw;
    uint8_t ulaw;
};
class G711Compand : public testing::TestWithParam<CompandCase> {};

TEST_P(G711Compand, CodeOfLinearValue)
{
    EXPECT_EQ(GetParam().alaw, G711LinearToALaw(GetParam().linear));
    EXPECT_EQ(GetParam().ulaw, G711LinearToULaw(GetParam().linear));
}

const CompandCase kCompand[] = {
    {"zero", 0, 0xD5, 0xFF},
    {"minus_one_is_negative_zero", -1, 0x55, 0x7F},
    // u-law takes the ones' complement of a negative value: -4 has magnitude 3, still the
    // smallest step (a two's complement magnitude of 4 would give 0x7E).
    {"minus_four_ones_complement", -4, 0x55, 0x7F},
    {"minus_five", -5, 0x55, 0x7E},
    {"plus_full_scale", 32767, 0xAA, 0x80},
    {"minus_full_scale", -32768, 0x2A, 0x00},
    {"beyond_plus", 40000, 0xAA, 0x80},
    {"beyond_minus", -40000, 0x2A, 0x00},
    {"segment_one_start", 256, 0xC5, 0xE7},
};
INSTANTIATE_TEST_SUITE_P(Table, G711Compand, testing::ValuesIn(kCompand), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(G711, EveryCodeExpandsAndCompressesBackToItself)
{
    for (int c = 0; c < 256; ++c) {
        const auto code = static_cast<uint8_t>(c);
        const int16_t a = G711ALawToLinear(code);
        const int16_t u = G711ULawToLinear(code);
        EXPECT_EQ(code, G711LinearToALaw(a)) << c;
        // 0x7F is u-law's negative zero; its value 0 encodes as 0xFF.
        EXPECT_EQ(c == 0x7F ? 0xFF : code, G711LinearToULaw(u)) << c;
    }
    EXPECT_EQ(32256, G711ALawToLinear(0xAA));
    EXPECT_EQ(-32256, G711ALawToLinear(0x2A));
    EXPECT_EQ(32124, G711ULawToLinear(0x80));
    EXPECT_EQ(-32124, G711ULawToLinear(0x00));
}

// The compander as first written (one branchy call a sample), kept here as the reference that
// the inline compander and the decoder's per-law loops must match value for value.
namespace reference {
int32_t Clamp16(int32_t v)
{
    return v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
}
int32_t TopBit(int32_t v)
{
    return 31 - __builtin_clz(static_cast<uint32_t>(v));
}
uint8_t LinearToALaw(int32_t linear)
{
    const int32_t x = Clamp16(linear);
    const uint8_t sign = x >= 0 ? 0x80 : 0x00;
    const int32_t m = (x >= 0 ? x : ~x) >> 3;
    int32_t code;
    if (m < 32) {
        code = m >> 1;
    } else {
        const int32_t seg = TopBit(m) - 4;
        code = (seg << 4) | ((m >> seg) & 15);
    }
    return static_cast<uint8_t>((sign | code) ^ 0x55);
}
uint8_t LinearToULaw(int32_t linear)
{
    const int32_t x = Clamp16(linear);
    const uint8_t sign = x < 0 ? 0x80 : 0x00;
    int32_t biased = (x < 0 ? ~x : x) + 132;
    if (biased > 32512)
        biased = 32512;
    const int32_t seg = TopBit(biased) - 7;
    const int32_t mantissa = (biased >> (seg + 3)) & 15;
    return static_cast<uint8_t>(~(sign | (seg << 4) | mantissa));
}
int16_t ALawToLinear(uint8_t code)
{
    const int32_t c = code ^ 0x55;
    const int32_t seg = (c >> 4) & 7;
    int32_t t = ((c & 15) << 4) + 8;
    if (seg > 0)
        t = (t + 256) << (seg - 1);
    return static_cast<int16_t>((c & 0x80) ? t : -t);
}
int16_t ULawToLinear(uint8_t code)
{
    const int32_t c = static_cast<uint8_t>(~code);
    const int32_t seg = (c >> 4) & 7;
    const int32_t t = ((((c & 15) << 3) + 132) << seg) - 132;
    return static_cast<int16_t>((c & 0x80) ? -t : t);
}
}  // namespace reference

// Every 16-bit value (and values beyond, which clamp) through both laws, every code back, and
// the decoder's output for every code: identical to the reference.
TEST(G711, CompanderAndDecoderMatchTheReferenceForEveryValue)
{
    int differ = 0;
    for (int32_t x = -32768 - 300; x <= 32767 + 300; ++x) {
        differ += G711LinearToALaw(x) != reference::LinearToALaw(x) ? 1 : 0;
        differ += G711LinearToULaw(x) != reference::LinearToULaw(x) ? 1 : 0;
    }
    for (int32_t x : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(reference::LinearToALaw(x), G711LinearToALaw(x)) << x;
        EXPECT_EQ(reference::LinearToULaw(x), G711LinearToULaw(x)) << x;
    }
    EXPECT_EQ(0, differ) << "codes that differ from the reference";
    uint8_t codes[256];
    for (int c = 0; c < 256; ++c)
        codes[c] = static_cast<uint8_t>(c);
    for (int32_t law : {kG711ALaw, kG711ULaw}) {
        int32_t out[256];
        ASSERT_EQ(256, G711Decode(out, 256, codes, law));
        for (int c = 0; c < 256; ++c) {
            const int16_t want = law == kG711ALaw ? reference::ALawToLinear(codes[c])
                                                  : reference::ULawToLinear(codes[c]);
            EXPECT_EQ(want,
                      law == kG711ALaw ? G711ALawToLinear(codes[c]) : G711ULawToLinear(codes[c]))
                << "law " << law << " code " << c;
            EXPECT_EQ(want * 65536, out[c]) << "law " << law << " code " << c;
        }
    }
}

// Hard input: the decoded signal follows the filtered input within the law's step, so no sample
// wraps (a rounding that wraps near positive full scale puts a -32768 into the delay line).
struct HardCase {
    const char* name;
    std::vector<int32_t> (*make)();
};
std::vector<int32_t> FullScaleTone()
{
    return g7xx::Sine48k(1000.0, 0.0, 8 * kFrame);
}
std::vector<int32_t> DcMax()
{
    return std::vector<int32_t>(8 * kFrame, std::numeric_limits<int32_t>::max());
}
std::vector<int32_t> DcMin()
{
    return std::vector<int32_t>(8 * kFrame, std::numeric_limits<int32_t>::min());
}
std::vector<int32_t> Alternating()
{
    std::vector<int32_t> v(8 * kFrame);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 2 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return v;
}
std::vector<int32_t> Square1k()
{
    std::vector<int32_t> v(8 * kFrame);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (i / 24) % 2 ? std::numeric_limits<int32_t>::min()
                            : std::numeric_limits<int32_t>::max();
    return v;
}

class G711Hard : public testing::TestWithParam<std::tuple<HardCase, int32_t>> {};

TEST_P(G711Hard, DecodedFollowsTheFilteredInput)
{
    const HardCase& c = std::get<0>(GetParam());
    const int32_t law = std::get<1>(GetParam());
    const std::vector<int32_t> in = c.make();
    const std::vector<uint8_t> bytes = Encode(law, in);
    std::vector<int32_t> decoded(bytes.size());
    ASSERT_EQ(static_cast<int32_t>(bytes.size()),
              G711Decode(decoded.data(), static_cast<int32_t>(bytes.size()), bytes.data(), law));
    // Reference: the filter on the input rounded to 16 bits and limited at 32767, in doubles.
    for (size_t i = 20; i < bytes.size(); ++i) {
        double y = 0.0;
        for (int k = 0; k < kG711DecimatorTaps; ++k) {
            const int64_t x = in[6 * i + 5 - k];
            const double r = std::min<int64_t>((x + 32768) >> 16, 32767);
            y += kG711DecimatorQ15[k] * r / 32768.0;
        }
        y = std::max(-32768.0, std::min(32767.0, y));
        const double got = decoded[i] / 65536.0;
        // The coarsest step of either law is 1024 near full scale (1/32 of the value above).
        EXPECT_NEAR(y, got, std::abs(y) / 30.0 + 40.0) << c.name << " sample " << i;
        if (std::abs(y) > 1000.0) {
            ASSERT_EQ(y > 0, got > 0) << c.name << " sample " << i;
        }
    }
}

const HardCase kHard[] = {
    {"full_scale_1khz", FullScaleTone},
    {"dc_int32_max", DcMax},
    {"dc_int32_min", DcMin},
    {"alternating_full_scale", Alternating},
    {"square_1khz_full_scale", Square1k},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         G711Hard,
                         testing::Combine(testing::ValuesIn(kHard),
                                          testing::Values(kG711ALaw, kG711ULaw)),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) == kG711ALaw ? "_alaw" : "_ulaw");
                         });

TEST(G711, DelayLineCarriesOverBetweenCalls)
{
    const std::vector<int32_t> in = g7xx::Sweep48k(100.0, 3500.0, -3.0, 4 * kFrame);
    for (int32_t law : {kG711ALaw, kG711ULaw}) {
        const std::vector<uint8_t> whole = Encode(law, in);
        // Frames of uneven length, as long as each is a multiple of 6, give the same stream.
        DecimatorState s;
        G711ResetEncoder(&s);
        std::vector<uint8_t> pieces;
        size_t pos = 0;
        for (int32_t len : {6, 954, 480, 1440, 960}) {
            uint8_t out[512];
            const int32_t n = G711Encode(law, in.data() + pos, len, out, &s);
            ASSERT_EQ(len / 6, n);
            pieces.insert(pieces.end(), out, out + n);
            pos += len;
        }
        EXPECT_EQ(whole, pieces) << "law " << law;

        // The engine may let the coder write over its own frame buffer.
        std::vector<int32_t> buffer(in.begin(), in.end());
        G711ResetEncoder(&s);
        const int32_t n = G711Encode(law,
                                     buffer.data(),
                                     static_cast<int32_t>(buffer.size()),
                                     reinterpret_cast<uint8_t*>(buffer.data()),
                                     &s);
        ASSERT_EQ(static_cast<int32_t>(whole.size()), n);
        EXPECT_EQ(0, std::memcmp(whole.data(), buffer.data(), whole.size()));
    }
}

TEST(G711, BadCountsWriteNothing)
{
    const uint8_t data[4] = {0x00, 0x55, 0xD5, 0xFF};
    for (int32_t bytes : {0, -1, -160, std::numeric_limits<int32_t>::min()}) {
        int32_t out[4] = {7, 7, 7, 7};
        EXPECT_EQ(0, G711Decode(out, bytes, data, kG711ALaw)) << bytes;
        EXPECT_EQ(0, G711Decode(out, bytes, data, kG711ULaw)) << bytes;
        EXPECT_EQ(7, out[0]);
    }
    int32_t out[4] = {7, 7, 7, 7};
    EXPECT_EQ(1, G711Decode(out, 1, data, kG711ULaw));
    EXPECT_EQ(7, out[1]) << "one byte, one sample";
    EXPECT_EQ(0, G711Decode(out, 4, data, 2)) << "unknown law";
    EXPECT_EQ(7, out[1]);

    DecimatorState s;
    G711ResetEncoder(&s);
    int32_t frame[6] = {};
    uint8_t bytesOut[2] = {0xEE, 0xEE};
    EXPECT_EQ(0, G711Encode(kG711ALaw, frame, 5, bytesOut, &s));
    EXPECT_EQ(0, G711Encode(kG711ALaw, frame, -6, bytesOut, &s));
    EXPECT_EQ(0, G711Encode(2, frame, 6, bytesOut, &s));
    EXPECT_EQ(0, G711Encode(kG711ALaw, frame, 6, bytesOut, nullptr));
    EXPECT_EQ(0xEE, bytesOut[0]);
}

TEST(G711, CreatedEncoderStartsClearedAndFrees)
{
    DecimatorState* s = G711CreateEncoder(kG711ULaw);
    ASSERT_NE(nullptr, s);
    const std::vector<int32_t> silence(kFrame, 0);
    uint8_t out[160];
    ASSERT_EQ(160, G711Encode(kG711ULaw, silence.data(), kFrame, out, s));
    EXPECT_EQ(std::vector<uint8_t>(160, 0xFF), std::vector<uint8_t>(out, out + 160));
    FreeDecimatorState(s);
    FreeDecimatorState(nullptr);
}

}  // namespace

}  // namespace g711_test
