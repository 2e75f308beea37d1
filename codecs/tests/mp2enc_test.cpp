// Layer II encoder: frame sizes and output timing, refused settings, table choice, the model's
// tables and scale, the quantiser at full scale, and every frame read back by a side-information
// walker written from the bitstream syntax (no scale-factor index 63, no code above its class).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <mad.h>
#include <thread>
#include <vector>

#include "mp2_walker.h"
#include "mp2enc.h"
#include "mp2enc_internal.h"
#include "mp2enc_tables.h"

namespace mp2enc_test {

namespace {

struct Capture {
    std::vector<std::vector<uint8_t>> frames;
};

int32_t Collect(void* context, const uint8_t* bytes, int32_t length)
{
    static_cast<Capture*>(context)->frames.emplace_back(bytes, bytes + length);
    return length;
}

constexpr int32_t kRateHz[6] = {44100, 48000, 32000, 22050, 24000, 16000};

// ---- frame sizes, headers and output timing

struct FrameCase {
    const char* name;
    int32_t rateCode;
    int32_t bitrateIndex;
    int32_t stereo;
    int32_t frameBytes;
    uint8_t byte1;  // sync low bits, ID, layer, protection
    uint8_t byte2;  // bitrate index, sampling frequency, padding, private
    uint8_t byte3;  // mode ...
};

class Mp2Frames : public testing::TestWithParam<FrameCase> {};

TEST_P(Mp2Frames, SizeHeaderAndOneFrameLate)
{
    const FrameCase& c = GetParam();
    Capture cap;
    Mp2Encoder enc;
    ASSERT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, Collect, &cap, c.rateCode, c.bitrateIndex, c.stereo));
    EXPECT_EQ(c.frameBytes, enc.frameBytes);
    EXPECT_EQ(c.frameBytes * 8, enc.availableBits);
    // The first frame (silence) stays inside until the next header is written.
    EXPECT_EQ(c.frameBytes * 8, Mp2EncodeFrame(&enc));
    EXPECT_TRUE(cap.frames.empty());
    for (int32_t i = 0; i < kMp2FrameSamples; ++i)
        enc.input[0][i] = enc.input[1][i] = static_cast<int16_t>(8000 * std::sin(i * 0.13));
    Mp2EncodeFrame(&enc);
    ASSERT_EQ(1u, cap.frames.size());
    const std::vector<uint8_t>& first = cap.frames[0];
    ASSERT_EQ(static_cast<size_t>(c.frameBytes), first.size());
    EXPECT_EQ(0xFF, first[0]);
    EXPECT_EQ(c.byte1, first[1]);
    EXPECT_EQ(c.byte2, first[2]);
    EXPECT_EQ(c.byte3, first[3]);
    // The silent priming frame: after the side information every bit is 0.
    const WalkResult w = Walk(first, c.frameBytes);
    EXPECT_TRUE(w.ok);
    Mp2EncodeFrame(&enc);
    ASSERT_EQ(2u, cap.frames.size());
    Mp2CloseEncoder(&enc);  // hands over the last frame
    ASSERT_EQ(3u, cap.frames.size());
    for (const auto& f : cap.frames)
        EXPECT_TRUE(Walk(f, c.frameBytes).ok);
}

const FrameCase kFrameCases[] = {
    // 256 kbit/s at 48 kHz stereo: 768 bytes, 6144 bits. MPEG-1, layer II, no CRC: 0xFD.
    {"mpeg1_48k_256_stereo", 1, 11, 1, 768, 0xFD, 0xC4, 0x00},
    // 128 kbit/s at 44.1 kHz: 417 bytes, padding bit 0.
    {"mpeg1_44k_128_stereo", 0, 7, 1, 417, 0xFD, 0x80, 0x00},
    // 64 kbit/s at 24 kHz mono: ID 0, sampling_frequency 01, mode 11, 384 bytes.
    {"mpeg2_24k_64_mono", 4, 7, 0, 384, 0xF5, 0x84, 0xC0},
    {"mpeg1_32k_384_stereo", 2, 13, 1, 1728, 0xFD, 0xE8, 0x00},
    {"mpeg2_16k_8_mono", 5, 0, 0, 72, 0xF5, 0x18, 0xC0},
};
INSTANTIATE_TEST_SUITE_P(Table, Mp2Frames, testing::ValuesIn(kFrameCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(Mp2Encoder, CloseAfterOpenDeliversNothing)
{
    Capture cap;
    Mp2Encoder enc;
    ASSERT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, Collect, &cap, 1, 11, 1));
    Mp2CloseEncoder(&enc);
    EXPECT_TRUE(cap.frames.empty());
    Mp2CloseEncoder(&enc);  // closed: nothing
    EXPECT_EQ(kMp2NotOpen, Mp2EncodeFrame(&enc));
}

TEST(Mp2Encoder, RefusesSettingsLayerTwoHasNot)
{
    struct Bad {
        int32_t rateCode, index, stereo, status;
    };
    const Bad kBad[] = {
        {-1, 7, 1, kMp2BadRate},
        {6, 7, 1, kMp2BadRate},
        {1, -1, 1, kMp2BadBitrate},
        {1, 14, 1, kMp2BadBitrate},
        {1, 10, 0, kMp2ForbiddenPair},  // mono 224 kbit/s
        {0, 13, 0, kMp2ForbiddenPair},  // mono 384 kbit/s
        {1, 0, 1, kMp2ForbiddenPair},   // stereo 32 kbit/s
        {1, 1, 1, kMp2ForbiddenPair},   // stereo 48
        {2, 2, 1, kMp2ForbiddenPair},   // stereo 56
        {0, 4, 1, kMp2ForbiddenPair},   // stereo 80
    };
    for (const Bad& b : kBad) {
        Capture cap;
        Mp2Encoder enc;
        EXPECT_EQ(b.status, Mp2OpenEncoder(&enc, Collect, &cap, b.rateCode, b.index, b.stereo))
            << b.rateCode << " " << b.index << " " << b.stereo;
        EXPECT_EQ(nullptr, enc.work);
        EXPECT_EQ(kMp2NotOpen, Mp2EncodeFrame(&enc));
    }
    // The same pairs exist at the half rates, and the edges of MPEG-1 are allowed.
    Mp2Encoder enc;
    EXPECT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, nullptr, nullptr, 4, 0, 1));
    EXPECT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, nullptr, nullptr, 1, 9, 0));
    EXPECT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, nullptr, nullptr, 1, 3, 1));
    Mp2CloseEncoder(&enc);
}

TEST(Mp2Encoder, TableChoice)
{
    struct Case {
        int32_t rateCode, kbps, channels, table, sblimit;
    };
    const Case kCases[] = {
        {1, 128, 2, 0, 27},
        {1, 64, 2, 2, 8},
        {2, 64, 1, 0, 27},
        {2, 48, 1, 3, 12},
        {4, 64, 1, 4, 30},
        {5, 32, 1, 4, 30},
        {3, 128, 2, 4, 30},
        {0, 192, 2, 1, 30},
        {0, 48, 1, 2, 8},
        {1, 384, 2, 0, 27},
        {0, 160, 2, 0, 27},
        {2, 192, 1, 1, 30},
    };
    for (const Case& c : kCases) {
        int32_t table = -1;
        int32_t sblimit = -1;
        Mp2ChooseTable(c.rateCode, c.kbps, c.channels, &table, &sblimit);
        EXPECT_EQ(c.table, table) << c.rateCode << " " << c.kbps << " " << c.channels;
        EXPECT_EQ(c.sblimit, sblimit) << c.rateCode << " " << c.kbps << " " << c.channels;
    }
}

// ---- the model's tables and scale

double Zwicker(double hz)
{
    return 13.0 * std::atan(0.76 * hz / 1000.0) + 3.5 * std::atan(std::pow(hz / 7500.0, 2));
}

double Terhardt(double hz)
{
    const double f = hz / 1000.0;
    const double t = 3.64 * std::pow(f, -0.8) - 6.5 * std::exp(-0.6 * (f - 3.3) * (f - 3.3)) +
                     0.001 * std::pow(f, 4);
    return t < 68.0 ? t : 68.0;
}

TEST(Mp2Model, BandTablesFollowTheStandard)
{
    const int32_t kRows[6] = {130, 126, 132, 132, 132, 132};
    for (int32_t rc = 0; rc < 6; ++rc) {
        const Mp2BandTable& t = kMp2BandTables[rc];
        ASSERT_EQ(kRows[rc], t.count) << rc;
        int32_t expectLine = 1;
        for (int32_t i = 0; i < t.count; ++i) {
            const Mp2BandRow& r = t.rows[i];
            EXPECT_EQ(expectLine, r.line) << rc << " row " << i;
            // Every line to 48, every 2nd to 96, every 4th to 192, every 8th above.
            expectLine += r.line < 48 ? 1 : (r.line < 96 ? 2 : (r.line < 192 ? 4 : 8));
            const double hz = r.line * kRateHz[rc] / 1024.0;
            EXPECT_NEAR(Zwicker(hz), r.bark, 0.01) << rc << " line " << r.line;
            EXPECT_NEAR(Terhardt(hz), r.thresholdDb, 0.1) << rc << " line " << r.line;
        }
    }
    auto expectRow = [](int32_t rc, int32_t i, int32_t line, double bark, double db) {
        const Mp2BandRow& r = kMp2BandTables[rc].rows[i];
        EXPECT_EQ(line, r.line);
        EXPECT_DOUBLE_EQ(bark, r.bark);
        EXPECT_DOUBLE_EQ(db, r.thresholdDb);
    };
    expectRow(1, 0, 1, 0.463, 42.10);
    expectRow(1, 1, 2, 0.925, 24.17);
    expectRow(1, 125, 432, 24.597, 68.00);
    expectRow(0, 0, 1, 0.425, 45.05);
    expectRow(0, 129, 464, 24.574, 68.00);
    expectRow(5, 0, 1, 0.154, 68.00);
    expectRow(5, 131, 480, 20.912, 3.89);
}

TEST(Mp2Model, FixedPointTables)
{
    EXPECT_EQ(301, kMp2LevelAdd[0]);
    EXPECT_EQ(296, kMp2LevelAdd[1]);
    EXPECT_EQ(291, kMp2LevelAdd[2]);
    EXPECT_EQ(32768, kMp2Ratio[0]);
    EXPECT_EQ(32022, kMp2Ratio[1]);
    EXPECT_EQ(31293, kMp2Ratio[2]);
    EXPECT_EQ(26754, kMp2HannWindow[512]);
    EXPECT_EQ(0, kMp2HannWindow[0]);
    EXPECT_EQ(8632, kMp2ScaleFactorLevel[0]);
    EXPECT_EQ(8432, kMp2ScaleFactorLevel[1]);
    EXPECT_EQ(8231, kMp2ScaleFactorLevel[2]);
    EXPECT_EQ(16777216, kMp2ScaleFactor[0]);
    EXPECT_EQ(8, kMp2ScaleFactor[63]);
    // The analysis window's prototype is symmetric about entry 256.
    for (int32_t i = 1; i < 256; ++i) {
        const int32_t mirrored =
            (i % 64 == 0) ? kMp2AnalysisWindow[512 - i] : -kMp2AnalysisWindow[512 - i];
        EXPECT_EQ(kMp2AnalysisWindow[i], mirrored) << i;
    }
    EXPECT_EQ(75038, kMp2AnalysisWindow[256]);  // 0.035780907 x 2^21
    EXPECT_EQ(kMp2NoSignal, Mp2Log2Level(1));
    EXPECT_EQ(301, Mp2Log2Level(2));
    EXPECT_EQ(451, Mp2Log2Level(3));  // interpolated half way
    EXPECT_EQ(301 * 40, Mp2Log2Level(uint64_t{1} << 40));
}

Mp2Model g_model;

TEST(Mp2Model, FullScaleSineReadsAbout84Db)
{
    // The scale of the integer window, transform and a shift of 19: a full-scale sine's tonal
    // component reads about 84 dB, a full-scale subband sample's scale factor 80.3 dB. The
    // thresholds in quiet are applied on this scale; on the 96 dB scale a loud tone's mask
    // (falling 17 - 0.15 X dB per Bark above it) reaches too far and its leakage gets no bits.
    for (const double hz : {1000.0, 3000.0, 9000.0}) {
        Mp2ModelInit(&g_model, 1);
        int16_t s[kMp2FrameSamples];
        int32_t level = kMp2NoSignal;
        for (int32_t f = 0; f < 3; ++f) {
            for (int32_t i = 0; i < kMp2FrameSamples; ++i)
                s[i] = static_cast<int16_t>(
                    std::lrint(32767.0 * std::sin(2 * M_PI * hz * (f * 1152 + i) / 48000.0)));
            level = Mp2ModelPeakTonal(&g_model, 0, s);
        }
        EXPECT_NEAR(8405, level, 100) << hz;
    }
}

TEST(Mp2Model, SilenceGivesTheThresholdInQuietLoweredFrom96KbitPerChannel)
{
    const int16_t silence[kMp2FrameSamples] = {};
    int32_t scfMax[32];
    for (int32_t& s : scfMax)
        s = 64;
    int32_t smr[32];
    for (const int32_t kbps : {64, 96}) {
        Mp2ModelInit(&g_model, 1);
        Mp2ModelRun(&g_model, 0, silence, scfMax, kbps, 27, smr);
        const int32_t lower = kbps >= 96 ? 1200 : 0;
        for (int32_t i = 1; i <= g_model.rows; ++i)
            EXPECT_EQ(g_model.quiet[i] - lower, g_model.global[i]) << kbps << " row " << i;
        for (int32_t k = 0; k < 512; ++k)
            EXPECT_EQ(0, g_model.type[k]);
    }
}

TEST(Mp2Model, ToneIsTonalOnlySevenDbAboveLinesTwoAndThreeAway)
{
    // A tone on line 100 (Hann: its neighbours 6 dB down, lines 2 and more away far down). A
    // second tone 5 dB weaker 3 lines away takes the tonal label; 4 lines away it does not.
    struct Case {
        int32_t secondLine;
        bool tonal;
    };
    for (const Case c : {Case{0, true}, Case{103, false}, Case{104, true}}) {
        Mp2ModelInit(&g_model, 1);
        int16_t s[kMp2FrameSamples];
        int32_t level = kMp2NoSignal;
        for (int32_t f = 0; f < 3; ++f) {
            for (int32_t i = 0; i < kMp2FrameSamples; ++i) {
                const double n = f * 1152 + i;
                double v = 16000.0 * std::sin(2 * M_PI * 100.0 * n / 1024.0);
                if (c.secondLine != 0)
                    v += 9000.0 * std::sin(2 * M_PI * c.secondLine * n / 1024.0);
                s[i] = static_cast<int16_t>(std::lrint(v));
            }
            level = Mp2ModelPeakTonal(&g_model, 0, s);
        }
        EXPECT_EQ(c.tonal ? 20 : 0, g_model.type[100]) << c.secondLine;
        if (c.tonal) {
            EXPECT_NEAR(8405 - 622, level, 30);  // 16000 is 6.22 dB below full scale
        }
    }
}

// ---- quantiser and scale factors

TEST(Mp2Quantiser, SampleOfExactlyItsScaleFactorGivesTheTopCodeInEveryClass)
{
    for (int32_t qc = 0; qc < kMp2ClassCount; ++qc) {
        const Mp2QuantClass& c = kMp2Classes[qc];
        for (const int32_t sf : {0, 3, 20, 62}) {
            const int32_t top = kMp2ScaleFactor[sf];
            ASSERT_EQ(sf, Mp2ScaleFactorIndex(top));  // X = 2^15 exactly
            EXPECT_EQ(c.steps - 1, Mp2Quantise(top, sf, qc)) << "class " << qc;
            EXPECT_EQ(0, Mp2Quantise(-top, sf, qc)) << "class " << qc;
            EXPECT_EQ(c.steps / 2, Mp2Quantise(0, sf, qc)) << "class " << qc;
            for (int32_t x = -top; x <= top; x += top / 97 + 1) {
                const int32_t code = Mp2Quantise(x, sf, qc);
                EXPECT_GE(code, 0);
                EXPECT_LE(code, c.steps - 1);
            }
        }
    }
}

TEST(Mp2Quantiser, ScaleFactorIndexRule)
{
    EXPECT_EQ(0, Mp2ScaleFactorIndex(1 << 25));  // above the first entry
    EXPECT_EQ(0, Mp2ScaleFactorIndex(16777216));
    EXPECT_EQ(0, Mp2ScaleFactorIndex(16777215));  // entry 1 is below it
    EXPECT_EQ(1, Mp2ScaleFactorIndex(13316085));
    EXPECT_EQ(3, Mp2ScaleFactorIndex(1 << 23));  // 1.0
    EXPECT_EQ(63, Mp2ScaleFactorIndex(0));
    EXPECT_EQ(63, Mp2ScaleFactorIndex(8));
    EXPECT_EQ(62, Mp2ScaleFactorIndex(9));
}

TEST(Mp2Quantiser, ScaleFactorSelectionPatterns)
{
    struct Case {
        int32_t in[3];
        int32_t scfsi;
        int32_t out[3];
    };
    const Case kCases[] = {
        {{10, 20, 30}, 0, {10, 20, 30}},  // 123: classes 1, 1
        {{10, 10, 10}, 2, {10, 10, 10}},  // 111
        {{10, 11, 11}, 2, {10, 10, 10}},  // classes 2, 3: 111
        {{11, 10, 10}, 2, {10, 10, 10}},  // classes 4, 3: 222
        {{10, 10, 11}, 2, {10, 10, 10}},  // classes 3, 2: 111
        {{10, 10, 9}, 2, {9, 9, 9}},      // classes 3, 4: 333
        {{10, 11, 10}, 2, {10, 10, 10}},  // classes 2, 4: 444
        {{12, 13, 11}, 2, {11, 11, 11}},  // classes 2, 4: 444, the smaller of first and third
        {{10, 20, 19}, 3, {10, 19, 19}},  // classes 1, 4: 133
        {{10, 20, 21}, 3, {10, 20, 20}},  // classes 1, 2: 122
        {{10, 11, 20}, 1, {10, 10, 20}},  // classes 2, 1: 113
        {{20, 10, 10}, 3, {20, 10, 10}},  // classes 5, 3: 122
    };
    for (const Case& c : kCases) {
        int32_t v[3] = {c.in[0], c.in[1], c.in[2]};
        EXPECT_EQ(c.scfsi, Mp2SelectScaleFactors(v)) << c.in[0] << c.in[1] << c.in[2];
        EXPECT_EQ(c.out[0], v[0]);
        EXPECT_EQ(c.out[1], v[1]);
        EXPECT_EQ(c.out[2], v[2]);
    }
}

// ---- whole streams

enum Signal { kSilence, kSquare, kImpulses, kExtremes, kNoise, kTone };

void Fill(Mp2Encoder* enc, Signal signal, int32_t frame, uint32_t* seed)
{
    for (int32_t i = 0; i < kMp2FrameSamples; ++i) {
        const int32_t n = frame * kMp2FrameSamples + i;
        for (int32_t ch = 0; ch < 2; ++ch) {
            int32_t v = 0;
            switch (signal) {
            case kSilence: v = 0; break;
            case kSquare: v = (n / (37 + ch)) % 2 ? 32767 : -32768; break;
            case kImpulses: v = n % 300 == 0 ? 32767 : (n % 300 == 150 ? -32768 : 0); break;
            case kExtremes: v = (n % 2) ? 32767 : -32768; break;
            case kNoise:
                *seed = *seed * 1664525u + 1013904223u;
                v = static_cast<int16_t>(*seed >> 16);
                break;
            case kTone:
                v = static_cast<int32_t>(
                    std::lrint(16384.0 * std::sin(2 * M_PI * 1000.0 * n / enc->rateHz)));
                break;
            }
            enc->input[ch][i] = static_cast<int16_t>(v);
        }
    }
}

TEST(Mp2Stream, HostileSignalsGiveValidFramesWithoutIndex63OrOverflow)
{
    struct Setting {
        int32_t rateCode, index, stereo;
    };
    const Setting kSettings[] = {
        {1, 11, 1}, {1, 3, 1}, {0, 7, 1}, {2, 1, 0}, {4, 7, 0}, {5, 3, 0}, {3, 11, 1}, {1, 13, 1}};
    for (const Setting& s : kSettings) {
        for (const Signal sig : {kSilence, kSquare, kImpulses, kExtremes, kNoise, kTone}) {
            Capture cap;
            Mp2Encoder enc;
            ASSERT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, Collect, &cap, s.rateCode, s.index, s.stereo));
            uint32_t seed = 1;
            for (int32_t f = 0; f < 6; ++f) {
                Fill(&enc, sig, f, &seed);
                Mp2EncodeFrame(&enc);
            }
            const int32_t bytes = enc.frameBytes;
            Mp2CloseEncoder(&enc);
            ASSERT_EQ(6u, cap.frames.size());
            for (const auto& f : cap.frames) {
                const WalkResult w = Walk(f, bytes);
                EXPECT_TRUE(w.ok);
                EXPECT_EQ(0, w.index63) << s.rateCode << "/" << s.index << " signal " << sig;
                EXPECT_EQ(0, w.overflowing) << s.rateCode << "/" << s.index << " signal " << sig;
            }
            if (sig == kSilence) {
                // Silent frames still spend their budget: every subband is allocated.
                const WalkResult w = Walk(cap.frames.back(), bytes);
                EXPECT_GT(w.allocated, 0);
            }
        }
    }
}

// Decodes a stream with libmad into 16-bit samples of the first channel.
std::vector<int16_t> DecodeWithMad(const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> data(stream);
    data.resize(data.size() + MAD_BUFFER_GUARD, 0);
    std::vector<int16_t> out;
    mad_stream ms;
    mad_frame mf;
    mad_synth sy;
    mad_stream_init(&ms);
    mad_frame_init(&mf);
    mad_synth_init(&sy);
    mad_stream_buffer(&ms, data.data(), data.size());
    for (;;) {
        if (mad_frame_decode(&mf, &ms) != 0) {
            if (MAD_RECOVERABLE(ms.error))
                continue;
            break;
        }
        mad_synth_frame(&sy, &mf);
        for (int32_t i = 0; i < sy.pcm.length; ++i) {
            mad_fixed_t v = sy.pcm.samples[0][i] + (1L << (MAD_F_FRACBITS - 16));
            if (v >= MAD_F_ONE)
                v = MAD_F_ONE - 1;
            if (v < -MAD_F_ONE)
                v = -MAD_F_ONE;
            out.push_back(static_cast<int16_t>(v >> (MAD_F_FRACBITS + 1 - 16)));
        }
    }
    mad_synth_finish(&sy);
    mad_frame_finish(&mf);
    mad_stream_finish(&ms);
    return out;
}

TEST(Mp2Stream, ToneDecodesInLibmadAtItsFrequencyAndLevel)
{
    struct Setting {
        int32_t rateCode, index, stereo;
    };
    for (const Setting s :
         {Setting{1, 11, 1}, Setting{0, 7, 1}, Setting{4, 7, 0}, Setting{5, 3, 0}}) {
        Capture cap;
        Mp2Encoder enc;
        ASSERT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, Collect, &cap, s.rateCode, s.index, s.stereo));
        const int32_t frames = 40;
        uint32_t seed = 1;
        for (int32_t f = 0; f < frames; ++f) {
            Fill(&enc, kTone, f, &seed);
            Mp2EncodeFrame(&enc);
        }
        Mp2CloseEncoder(&enc);
        std::vector<uint8_t> stream;
        for (const auto& f : cap.frames)
            stream.insert(stream.end(), f.begin(), f.end());
        const std::vector<int16_t> pcm = DecodeWithMad(stream);
        ASSERT_EQ(static_cast<size_t>(frames * kMp2FrameSamples), pcm.size());
        // Skip the filterbank delay (481 samples) and compare with the tone by least squares:
        // correlation with sine and cosine gives level and phase, the rest is noise.
        const int32_t rate = enc.rateHz;
        double sc = 0, cc = 0, energy = 0;
        const int32_t from = 2000;
        const int32_t to = static_cast<int32_t>(pcm.size()) - 2000;
        for (int32_t i = from; i < to; ++i) {
            const double ph = 2 * M_PI * 1000.0 * (i - 481) / rate;
            sc += pcm[i] * std::sin(ph);
            cc += pcm[i] * std::cos(ph);
            energy += static_cast<double>(pcm[i]) * pcm[i];
        }
        const double n = to - from;
        const double amp = 2.0 * std::sqrt(sc * sc + cc * cc) / n;
        const double tonePower = amp * amp / 2.0;
        const double noise = energy / n - tonePower;
        // Level within 0.25 dB and 30 dB of signal to noise, down to 32 kbit/s at 16 kHz.
        EXPECT_NEAR(0.0, 20.0 * std::log10(amp / 16384.0), 0.25) << s.rateCode << "/" << s.index;
        EXPECT_GT(10.0 * std::log10(tonePower / (noise > 1e-9 ? noise : 1e-9)), 30.0)
            << s.rateCode << "/" << s.index;
        EXPECT_LT(std::fabs(cc), std::fabs(sc) * 0.05) << "phase: the delay is 481 samples";
    }
}

TEST(Mp2Stream, TwoEncodersInTwoThreadsGiveTheBytesOfOneAfterTheOther)
{
    auto run = [](std::vector<uint8_t>* out) {
        Capture cap;
        Mp2Encoder enc;
        Mp2OpenEncoder(&enc, Collect, &cap, 1, 11, 1);
        uint32_t seed = 7;
        for (int32_t f = 0; f < 30; ++f) {
            Fill(&enc, f % 2 ? kNoise : kTone, f, &seed);
            Mp2EncodeFrame(&enc);
        }
        Mp2CloseEncoder(&enc);
        for (const auto& f : cap.frames)
            out->insert(out->end(), f.begin(), f.end());
    };
    std::vector<uint8_t> a, b, c;
    run(&a);
    std::thread t1(run, &b);
    std::thread t2(run, &c);
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(30u * 768u, a.size());
}

}  // namespace

}  // namespace mp2enc_test
