/*
 * Checks the tone generator, the tone meter and the WAV reader against each other: a signal of
 * known frequency and level is synthesised, in one test packed into WAV bytes and parsed again,
 * and then measured per channel. Samples of several channels are interleaved, and the meter must
 * be given the channel count and rate they were made with, or its figures mean nothing. Edge cases
 * cover silence, full scale, gaps in the tone and files the reader has to refuse.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tone.h"

namespace tone_test {

namespace {

// The rows also probe the limits of the tolerances. In sixteen bits, -50 dBFS is a peak of only
// about 104 out of 32768 steps, yet rounding may not shift the level by more than 0.05 dB. The 8
// kHz row has 4000 frames, half a second, over which 1 Hz amounts to half a cycle.
struct ToneCase {
    const char* name;
    double hz[2];
    double dbfs[2];
    int rate;
    size_t frames;
    bool sixteenBit;
};

class ToneRoundTrip : public testing::TestWithParam<ToneCase> {};

// A generated stereo tone with different levels (and frequencies) per channel measures within
// 0.05 dB and 1 Hz on each channel.
TEST_P(ToneRoundTrip, MeasuresWhatWasGenerated)
{
    const ToneCase& c = GetParam();
    ToneSpec spec;
    spec.rate = c.rate;
    spec.channels = 2;
    spec.channelHz = {c.hz[0], c.hz[1]};
    spec.channelDbfs = {c.dbfs[0], c.dbfs[1]};
    spec.phase = 0.3;
    const std::vector<ToneMeasure> m = c.sixteenBit
                                           ? MeasureTone(MakeTone16(spec, c.frames), 2, c.rate)
                                           : MeasureTone(MakeToneInt32(spec, c.frames), 2, c.rate);
    ASSERT_EQ(m.size(), 2u);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_NEAR(m[ch].hz, c.hz[ch], 1.0) << "channel " << ch;
        EXPECT_NEAR(m[ch].dbfs, c.dbfs[ch], 0.05) << "channel " << ch;
    }
}

const ToneCase kToneCases[] = {
    {"int32_1k_left_louder", {1000, 1000}, {-6, -20}, 48000, 48000, false},
    {"int32_two_frequencies", {997, 440}, {-20, -3}, 48000, 48000, false},
    {"int16_44k1", {1000, 3150}, {-12, -30}, 44100, 44100, true},
    {"int16_quiet_low_tone", {100, 15000}, {-50, -1}, 48000, 96000, true},
    {"int32_short_window_8k", {1004, 250}, {-10, -26}, 8000, 4000, false},
};
INSTANTIATE_TEST_SUITE_P(Table, ToneRoundTrip, testing::ValuesIn(kToneCases), [](const auto& i) {
    return std::string(i.param.name);
});

// A level in decibels would need the logarithm of zero here, so silence is reported as the fixed
// value -999 together with 0 Hz.
TEST(ToneMeasureTest, SilenceHasNoToneAndNoLevel)
{
    const std::vector<int32_t> zeros(9600, 0);
    const std::vector<ToneMeasure> m = MeasureTone(zeros, 2, 48000);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].hz, 0.0);
    EXPECT_EQ(m[0].dbfs, -999.0);
}

TEST(ToneMeasureTest, FullScaleInt32ClipsWithoutWrapping)
{
    ToneSpec spec;
    spec.channels = 1;
    spec.dbfs = 0.0;
    spec.phase = M_PI / 2;  // the first sample is the positive peak
    const std::vector<int32_t> t = MakeToneInt32(spec, 480);
    // Full scale asks for 2^31, one more than an int32_t can hold, so the generator has to stop at
    // 2147483647; a wrapped value would turn the peak negative.
    EXPECT_EQ(t[0], 2147483647);
    EXPECT_NEAR(MeasureTone(t, 1, 48000)[0].dbfs, 0.0, 0.01);
}

// A receiver's hiccup in the measured second: a stretch of silence (a concealed packet, latency
// control's dummies) after which the tone goes on with another phase. The lost cycles must not
// pull the frequency off: the tone is still 1000 Hz.
TEST(ToneMeasureTest, DropoutInTheWindowKeepsTheFrequency)
{
    const int rate = 48000;
    for (const int gapMs : {5, 20, 60}) {
        for (const double jump : {0.0, 1.0, 2.5}) {
            ToneSpec before;
            before.channels = 1;
            before.dbfs = -12.0;
            ToneSpec after = before;
            const size_t head = size_t(rate) * 4 / 10;
            const size_t gap = size_t(rate) * size_t(gapMs) / 1000;
            // This is the phase an unbroken 1000 Hz tone would have reached when the gap ends,
            // plus jump in radians. With a 20 ms gap, head + gap is 19200 + 960 = 20160 frames,
            // exactly 420 cycles.
            after.phase = 2.0 * M_PI * 1000.0 * double(head + gap) / rate + jump;
            std::vector<int32_t> s = MakeToneInt32(before, head);
            s.resize(head + gap, 0);
            const std::vector<int32_t> tail = MakeToneInt32(after, size_t(rate) - head - gap);
            s.insert(s.end(), tail.begin(), tail.end());
            // Counting cycles over the whole second would miss 60 of them in a 60 ms gap and give
            // about 940 Hz, far outside the 1 Hz allowed.
            EXPECT_NEAR(1000.0, MeasureTone(s, 1, rate)[0].hz, 1.0)
                << gapMs << " ms of silence, phase jump " << jump;
        }
    }
}

// A little WAV writer for the reader's cases: header fields as sox, ffmpeg and GStreamer write.
std::vector<uint8_t> Wav(int format,
                         int bits,
                         int channels,
                         int rate,
                         const std::vector<uint8_t>& pcm,
                         bool extraChunks,
                         uint32_t dataSize)
{
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    // The RIFF size stays 0, so the files that must parse also show that the reader does not
    // depend on it.
    u32(0);
    put("WAVE", 4);
    if (extraChunks) {
        put("LIST", 4);
        u32(3);
        put("abc\0", 4);  // odd size: one pad byte
    }
    put("fmt ", 4);
    const bool ext = format == 0xFFFE;
    // The extensible header adds 24 bytes to the plain 16: a 2-byte length and the 22 bytes it
    // announces (2 + 4 + 2 + 14).
    u32(ext ? 40 : 16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    if (ext) {
        u16(22);
        u16(static_cast<uint16_t>(bits));
        u32(3);
        u16(3);  // sub-format: float
        put("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
    }
    if (extraChunks) {
        put("fact", 4);
        u32(4);
        u32(0);
    }
    put("data", 4);
    // The size is stated independently of pcm, which lets a test claim 0xFFFFFFFF, as a writer to
    // a pipe may do when it cannot know the length.
    u32(dataSize);
    put(pcm.data(), pcm.size());
    return out;
}

TEST(WavReader, ReadsSixteenBitAndFloatPastExtraChunks)
{
    ToneSpec spec;
    spec.channelDbfs = {-6.0, -12.0};
    const std::vector<int16_t> s16 = MakeTone16(spec, 48000);
    std::vector<uint8_t> pcm(s16.size() * 2);
    std::memcpy(pcm.data(), s16.data(), pcm.size());

    const std::vector<int32_t> s32 = MakeToneInt32(spec, 48000);
    std::vector<uint8_t> fpcm(s32.size() * 4);
    for (size_t i = 0; i < s32.size(); ++i) {
        // Dividing by 2^31 maps the samples to the -1 to 1 range of float WAV, so the expected
        // levels stay the same as for sixteen bits.
        const float f = static_cast<float>(s32[i] / 2147483648.0);
        std::memcpy(&fpcm[i * 4], &f, 4);
    }
    struct {
        const char* name;
        std::vector<uint8_t> file;
    } files[] = {
        {"pcm16", Wav(1, 16, 2, 48000, pcm, false, static_cast<uint32_t>(pcm.size()))},
        {"pcm16_list_and_fact", Wav(1, 16, 2, 48000, pcm, true, static_cast<uint32_t>(pcm.size()))},
        {"pcm16_unknown_size", Wav(1, 16, 2, 48000, pcm, false, 0xFFFFFFFFu)},
        {"float_extensible",
         Wav(0xFFFE, 32, 2, 48000, fpcm, true, static_cast<uint32_t>(fpcm.size()))},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WavData w;
        std::string error;
        ASSERT_TRUE(ParseWav(f.file.data(), f.file.size(), &w, &error)) << error;
        EXPECT_EQ(w.rate, 48000);
        ASSERT_EQ(w.channels, 2);
        // This holds for the unknown-size file as well, so the reader must cut a declared size
        // down to the bytes present: 192000 bytes at 4 per frame are 48000 frames.
        EXPECT_EQ(w.Frames(), 48000u);
        const std::vector<ToneMeasure> m = MeasureTone(w.samples, 2, 48000);
        EXPECT_NEAR(m[0].dbfs, -6.0, 0.05);
        EXPECT_NEAR(m[1].dbfs, -12.0, 0.05);
        EXPECT_NEAR(m[1].hz, 1000.0, 1.0);
    }
}

TEST(WavReader, RefusesWhatItCannotRead)
{
    const std::vector<uint8_t> pcm(8, 0);
    std::vector<uint8_t> headerOnly = Wav(1, 16, 1, 8000, {}, false, 0);
    // With no samples the file ends in the data chunk's 8-byte header, so cutting 8 bytes leaves
    // 36: the RIFF header and a complete fmt chunk.
    headerOnly.resize(headerOnly.size() - 8);  // no data chunk at all
    struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
    } bad[] = {
        {"not_riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE"},
        {"eight_bit", Wav(1, 8, 1, 8000, pcm, false, 8), "unsupported sample format 1/8"},
        {"alaw", Wav(6, 16, 1, 8000, pcm, false, 8), "unsupported sample format 6/16"},
        {"header_only", headerOnly, "no data chunk"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        WavData w;
        std::string error;
        EXPECT_FALSE(ParseWav(b.file.data(), b.file.size(), &w, &error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
    WavData w;
    std::string error;
    EXPECT_FALSE(ReadWav("/nonexistent/x.wav", &w, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace

}  // namespace tone_test
