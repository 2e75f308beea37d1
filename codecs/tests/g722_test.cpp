// G.722: the front end's response, silence, the level from the engine to the wire and back,
// full-scale input without wrapping, per-object coder state, carry-over between calls and
// decoder bounds. Agreement with other implementations is checked in the interop tests.
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "g722.h"
#include "g7xx_signal.h"

namespace g722_test {

namespace {

constexpr int32_t kFrame = 960;  // 20 ms at 48 kHz

struct EncoderDeleter {
    void operator()(G722Encoder* e) const { G722FreeEncoder(e); }
};
struct DecoderDeleter {
    void operator()(G722Decoder* d) const { G722FreeDecoder(d); }
};
using EncoderPtr = std::unique_ptr<G722Encoder, EncoderDeleter>;
using DecoderPtr = std::unique_ptr<G722Decoder, DecoderDeleter>;

std::vector<uint8_t> Encode(const std::vector<int32_t>& in, G722Encoder* e)
{
    std::vector<uint8_t> out(in.size() / 6 + 8, 0xEE);
    const int32_t n = G722Encode(in.data(), static_cast<int32_t>(in.size()), out.data(), e);
    EXPECT_EQ(static_cast<int32_t>(in.size() / 6), n);
    EXPECT_EQ(0xEE, out[n]) << "wrote past frames / 6";
    out.resize(n);
    return out;
}

std::vector<uint8_t> Encode(const std::vector<int32_t>& in)
{
    EncoderPtr e(G722CreateEncoder());
    return Encode(in, e.get());
}

std::vector<int32_t> Decode(const std::vector<uint8_t>& bytes, G722Decoder* d)
{
    std::vector<int32_t> out(2 * bytes.size() + 4, 0x5A5A5A5A);
    const int32_t n = G722Decode(out.data(), static_cast<int32_t>(bytes.size()), bytes.data(), d);
    EXPECT_EQ(static_cast<int32_t>(2 * bytes.size()), n);
    EXPECT_EQ(0x5A5A5A5A, out[n]) << "wrote past 2 x bytes";
    out.resize(n);
    return out;
}

std::vector<int32_t> Decode(const std::vector<uint8_t>& bytes)
{
    DecoderPtr d(G722CreateDecoder());
    return Decode(bytes, d.get());
}

struct ResponseCase {
    const char* name;
    double hz;
    double minDb;  // gain in dB, absolute (the filter's DC gain is -0.46 dB)
    double maxDb;
};
class G722Response : public testing::TestWithParam<ResponseCase> {};

TEST_P(G722Response, FrontEndGainWithinBounds)
{
    const ResponseCase& c = GetParam();
    std::vector<int32_t> in = g7xx::Sine48k(c.hz, -6.0, 48000);
    if (c.hz == 0.0)
        in.assign(48000, static_cast<int32_t>(0.5 * 2147483648.0));
    DecimatorState s;
    DecimatorReset(&s, kG722DecimatorQ15, kG722DecimatorTaps);
    std::vector<int16_t> out(16000);
    ASSERT_EQ(16000, G722Decimate(&s, in.data(), 48000, out.data()));
    const std::vector<double> ref = g7xx::EngineTo16(in.data(), in.size());
    std::vector<double> got(out.begin() + 100, out.end());  // once the 27-tap line is full
    const double gain =
        g7xx::RmsDb16(got.data(), got.size()) - g7xx::RmsDb16(ref.data() + 300, ref.size() - 300);
    EXPECT_GE(gain, c.minDb) << c.hz << " Hz";
    EXPECT_LE(gain, c.maxDb) << c.hz << " Hz";
}

// The listed coefficients' response: DC -0.46 dB; passband -0.6 .. +0.8 dB up to 6000 Hz;
// -6.2 dB at 7000 Hz; at least 22 dB down from 8000 Hz.
const ResponseCase kResponse[] = {
    {"dc", 0, -0.5, -0.42},
    {"hz300", 300, -0.8, 0.9},
    {"hz1000", 1000, -0.8, 0.9},
    {"hz2000", 2000, -0.8, 0.9},
    {"hz3400", 3400, -0.8, 0.9},
    {"hz5000", 5000, -0.8, 0.9},
    {"hz6000", 6000, -0.8, 0.9},
    {"hz7000", 7000, -6.5, -5.5},
    {"hz8000", 8000, -99, -22},
    {"hz9000", 9000, -99, -22},
    {"hz12000", 12000, -99, -22},
    {"hz16000", 16000, -99, -22},
    {"hz23000", 23000, -99, -22},
};
INSTANTIATE_TEST_SUITE_P(Table, G722Response, testing::ValuesIn(kResponse), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(G722, SilenceGivesOneFrameThatDecodesNearZero)
{
    const std::vector<uint8_t> bytes = Encode(std::vector<int32_t>(kFrame, 0));
    ASSERT_EQ(160u, bytes.size());
    const std::vector<int32_t> decoded = Decode(bytes);
    ASSERT_EQ(320u, decoded.size());
    for (int32_t v : decoded)
        EXPECT_LE(std::abs(v), 4 * 65536);
}

std::vector<double> To16(const std::vector<int32_t>& v, size_t skip)
{
    return g7xx::EngineTo16(v.data() + skip, v.size() - skip);
}

// A -6 dBFS tone comes back at -6 dBFS: the front end and the coder together have no gain, so
// the stream carries the standard 16-bit level that other G.722 decoders play.
TEST(G722, MinusSixDbfsToneKeepsItsLevel)
{
    const std::vector<int32_t> in = g7xx::Sine48k(1000.0, -6.0, 50 * kFrame);
    const std::vector<int32_t> decoded = Decode(Encode(in));
    const std::vector<double> x = To16(decoded, 1600);
    const g7xx::SineFitResult fit = g7xx::FitSine(x.data(), x.size(), 16000.0, 1000.0);
    EXPECT_NEAR(1000.0, fit.hz, 0.5);
    EXPECT_NEAR(-6.0, fit.dbfs, 0.6);
    // Regression floor: the measured 47.7 dB less 3 dB.
    EXPECT_GE(fit.sinadDb, 44.7);

    // The coder alone on 16-bit PCM: 0 dB as well, so the level is not split between the front
    // end and the core in some other way.
    std::vector<int16_t> pcm(16000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(16384.0 * std::sin(2.0 * g7xx::kPi * 1000.0 * i / 16000.0));
    G722CoderState enc, dec;
    G722ResetCoder(&enc);
    G722ResetCoder(&dec);
    std::vector<uint8_t> bytes(8000);
    ASSERT_EQ(8000, G722EncodePcm(&enc, pcm.data(), 16000, bytes.data()));
    std::vector<int16_t> back(16000);
    ASSERT_EQ(16000, G722DecodePcm(&dec, bytes.data(), 8000, back.data()));
    std::vector<double> y(back.begin() + 1600, back.end());
    EXPECT_NEAR(-6.02, g7xx::FitSine(y.data(), y.size(), 16000.0, 1000.0).dbfs, 0.3);
}

// Hard input never flips the sign of the decoded signal (a rounding that wraps near positive
// full scale feeds -32768 to the filter).
struct HardCase {
    const char* name;
    std::vector<int32_t> (*make)();
};
std::vector<int32_t> FullScaleTone()
{
    return g7xx::Sine48k(1000.0, 0.0, 10 * kFrame);
}
std::vector<int32_t> DcMax()
{
    return std::vector<int32_t>(10 * kFrame, std::numeric_limits<int32_t>::max());
}
std::vector<int32_t> DcMin()
{
    return std::vector<int32_t>(10 * kFrame, std::numeric_limits<int32_t>::min());
}
std::vector<int32_t> Alternating()
{
    std::vector<int32_t> v(10 * kFrame);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i % 2 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return v;
}
std::vector<int32_t> Square500()
{
    std::vector<int32_t> v(10 * kFrame);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (i / 48) % 2 ? std::numeric_limits<int32_t>::min()
                            : std::numeric_limits<int32_t>::max();
    return v;
}

class G722Hard : public testing::TestWithParam<HardCase> {};

TEST_P(G722Hard, NoSignFlip)
{
    const std::vector<int32_t> in = GetParam().make();
    const std::vector<int32_t> decoded = Decode(Encode(in));
    // Reference: the input at 16 kHz (every third sample, rounded with saturation).
    std::vector<double> ref(in.size() / 3), got(decoded.size());
    for (size_t i = 0; i < ref.size(); ++i)
        ref[i] = RoundEngineTo16(in[3 * i]);
    for (size_t i = 0; i < got.size(); ++i)
        got[i] = decoded[i] / 65536.0;
    // Filters and QMF delay the signal by about 27 samples at 16 kHz.
    const size_t lag = g7xx::BestLag(ref, got, 60);
    size_t checked = 0;
    for (size_t i = 400; i + lag < got.size(); ++i) {
        // Only where the input held its sign around the sample, away from edges.
        bool steady = true;
        for (size_t k = i - 2; k <= i + 2 && k < ref.size(); ++k)
            steady = steady && (ref[k] > 0) == (ref[i] > 0) && std::abs(ref[k]) > 16384.0;
        if (!steady)
            continue;
        ++checked;
        ASSERT_EQ(ref[i] > 0, got[i + lag] > 0) << GetParam().name << " sample " << i;
    }
    if (std::string(GetParam().name) != "alternating_full_scale") {
        EXPECT_GT(checked, 100u);
    }
}

const HardCase kHard[] = {
    {"full_scale_1khz", FullScaleTone},
    {"dc_int32_max", DcMax},
    {"dc_int32_min", DcMin},
    {"alternating_full_scale", Alternating},
    {"square_500hz_full_scale", Square500},
};
INSTANTIATE_TEST_SUITE_P(Table, G722Hard, testing::ValuesIn(kHard), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(G722, DcAtPositiveFullScaleDecodesPositiveFullScale)
{
    const std::vector<int32_t> decoded =
        Decode(Encode(std::vector<int32_t>(10 * kFrame, std::numeric_limits<int32_t>::max())));
    // The front end's DC gain is 0.949: 31,090 at 16 bits.
    for (size_t i = 2000; i < decoded.size(); ++i)
        ASSERT_NEAR(31090.0, decoded[i] / 65536.0, 800.0) << i;
}

// Two streams in the same direction, coded alternately, each as if alone.
TEST(G722, EachObjectKeepsItsOwnCoderState)
{
    const std::vector<int32_t> a = g7xx::Sweep48k(100.0, 7000.0, -6.0, 10 * kFrame);
    const std::vector<int32_t> b = g7xx::Sine48k(440.0, -3.0, 10 * kFrame);
    const std::vector<uint8_t> aAlone = Encode(a);
    const std::vector<uint8_t> bAlone = Encode(b);
    EncoderPtr ea(G722CreateEncoder()), eb(G722CreateEncoder());
    std::vector<uint8_t> aMixed, bMixed;
    for (size_t f = 0; f < 10; ++f) {
        uint8_t out[160];
        ASSERT_EQ(160, G722Encode(a.data() + f * kFrame, kFrame, out, ea.get()));
        aMixed.insert(aMixed.end(), out, out + 160);
        ASSERT_EQ(160, G722Encode(b.data() + f * kFrame, kFrame, out, eb.get()));
        bMixed.insert(bMixed.end(), out, out + 160);
    }
    EXPECT_EQ(aAlone, aMixed);
    EXPECT_EQ(bAlone, bMixed);

    const std::vector<int32_t> aDecoded = Decode(aAlone);
    const std::vector<int32_t> bDecoded = Decode(bAlone);
    DecoderPtr da(G722CreateDecoder()), db(G722CreateDecoder());
    std::vector<int32_t> aOut, bOut;
    for (size_t f = 0; f < 10; ++f) {
        int32_t out[320];
        ASSERT_EQ(320, G722Decode(out, 160, aAlone.data() + f * 160, da.get()));
        aOut.insert(aOut.end(), out, out + 320);
        ASSERT_EQ(320, G722Decode(out, 160, bAlone.data() + f * 160, db.get()));
        bOut.insert(bOut.end(), out, out + 320);
    }
    EXPECT_EQ(aDecoded, aOut);
    EXPECT_EQ(bDecoded, bOut);
}

TEST(G722, StateCarriesOverBetweenCallsAndTheFrontEndTapMatches)
{
    const std::vector<int32_t> in = g7xx::Sweep48k(100.0, 7500.0, -3.0, 4 * kFrame);
    const std::vector<uint8_t> whole = Encode(in);

    EncoderPtr e(G722CreateEncoder());
    std::vector<uint8_t> pieces;
    size_t pos = 0;
    for (int32_t len : {6, 954, 480, 1440, 960}) {
        uint8_t out[512];
        const int32_t n = G722Encode(in.data() + pos, len, out, e.get());
        ASSERT_EQ(len / 6, n);
        pieces.insert(pieces.end(), out, out + n);
        pos += len;
    }
    EXPECT_EQ(whole, pieces);

    // In place over the engine's frame buffer.
    std::vector<int32_t> buffer(in.begin(), in.end());
    G722ResetEncoder(e.get());
    ASSERT_EQ(static_cast<int32_t>(whole.size()),
              G722Encode(buffer.data(),
                         static_cast<int32_t>(buffer.size()),
                         reinterpret_cast<uint8_t*>(buffer.data()),
                         e.get()));
    EXPECT_EQ(0, std::memcmp(whole.data(), buffer.data(), whole.size()));

    // The front end alone, then the coder on its 16 kHz output, gives the same bytes: what the
    // interop tests feed to other encoders is what ours codes.
    G722ResetEncoder(e.get());
    std::vector<int16_t> pcm(in.size() / 3);
    ASSERT_EQ(static_cast<int32_t>(pcm.size()),
              G722Decimate(&e->decimator, in.data(), static_cast<int32_t>(in.size()), pcm.data()));
    std::vector<uint8_t> core(pcm.size() / 2);
    ASSERT_EQ(static_cast<int32_t>(core.size()),
              G722EncodePcm(&e->coder, pcm.data(), static_cast<int32_t>(pcm.size()), core.data()));
    EXPECT_EQ(whole, core);

    // Decoding in pieces equals decoding at once.
    const std::vector<int32_t> decodedWhole = Decode(whole);
    DecoderPtr d(G722CreateDecoder());
    std::vector<int32_t> decodedPieces;
    for (size_t at = 0; at < whole.size();) {
        const size_t len = std::min<size_t>(at % 3 == 0 ? 1 : 97, whole.size() - at);
        std::vector<int32_t> out(2 * len);
        ASSERT_EQ(static_cast<int32_t>(2 * len),
                  G722Decode(out.data(), static_cast<int32_t>(len), whole.data() + at, d.get()));
        decodedPieces.insert(decodedPieces.end(), out.begin(), out.end());
        at += len;
    }
    EXPECT_EQ(decodedWhole, decodedPieces);
}

TEST(G722, BadCountsWriteNothing)
{
    DecoderPtr d(G722CreateDecoder());
    const uint8_t data[2] = {0x00, 0xFF};
    for (int32_t bytes : {0, -1, -160, std::numeric_limits<int32_t>::min()}) {
        int32_t out[4] = {7, 7, 7, 7};
        EXPECT_EQ(0, G722Decode(out, bytes, data, d.get())) << bytes;
        EXPECT_EQ(7, out[0]);
    }
    int32_t out[4] = {7, 7, 7, 7};
    EXPECT_EQ(2, G722Decode(out, 1, data, d.get()));
    EXPECT_EQ(7, out[2]) << "one byte, two samples";
    EXPECT_EQ(0, G722Decode(out, 1, data, nullptr));

    EncoderPtr e(G722CreateEncoder());
    int32_t frame[7] = {};
    uint8_t bytesOut[2] = {0xEE, 0xEE};
    EXPECT_EQ(0, G722Encode(frame, 5, bytesOut, e.get()));
    EXPECT_EQ(0, G722Encode(frame, -6, bytesOut, e.get()));
    EXPECT_EQ(0, G722Encode(frame, 6, bytesOut, nullptr));
    EXPECT_EQ(0xEE, bytesOut[0]);
    EXPECT_EQ(1, G722Encode(frame, 7, bytesOut, e.get()));
    EXPECT_EQ(0xEE, bytesOut[1]);
}

}  // namespace

}  // namespace g722_test
