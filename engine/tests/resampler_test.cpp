// Sample-rate converter: the prototype, gain, alias and image limits and exact frame counts per
// rate pair, saturation, channels, the reserve (no read past the input), the own input buffer,
// refusals; and the same limits measured by sox on files that sox made.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "peer_runner.h"
#include "resampler.h"

namespace resampler_test {

namespace {

constexpr double kFullScale = 2147483648.0;

std::vector<int32_t> Tone(double hz, int rate, size_t frames, int channels, double amplitude)
{
    std::vector<int32_t> v(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const double s = amplitude * kFullScale * std::sin(2 * std::numbers::pi * hz * i / rate);
        for (int c = 0; c < channels; ++c)
            v[i * channels + c] = static_cast<int32_t>(std::lround(s));
    }
    return v;
}

// Peak amplitude (full scale 1.0) of the component at hz in one channel, from a Hann-windowed
// single-frequency transform over frames [start, start + count).
double AmplitudeAt(const std::vector<int32_t>& x,
                   int channels,
                   int channel,
                   size_t start,
                   size_t count,
                   int rate,
                   double hz)
{
    double re = 0, im = 0, wsum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / count);
        const double s = x[(start + i) * channels + channel] / kFullScale;
        const double a = 2 * std::numbers::pi * hz * (start + i) / rate;
        re += w * s * std::cos(a);
        im += w * s * std::sin(a);
        wsum += w;
    }
    return 2 * std::hypot(re, im) / wsum;
}

double Db(double ratio)
{
    return 20 * std::log10(ratio);
}

// Converts all of in on the caller's buffer with the shared variant in blocks of up to 1000
// output frames, as the receiver drains its input.
std::vector<int32_t> ConvertAll(SrcState* s, const std::vector<int32_t>& in, int channels)
{
    std::vector<int32_t> out;
    std::vector<int32_t> block(1000 * channels);
    const int32_t frames = static_cast<int32_t>(in.size() / channels);
    int32_t pos = 0;
    for (;;) {
        int32_t made = 0;
        const int32_t used = SrcConvertMultiShared(
            s, in.data() + pos * channels, frames - pos, block.data(), 1000, &made, channels);
        EXPECT_GE(used, 0);
        if (used < 0 || made == 0)
            break;
        out.insert(out.end(), block.begin(), block.begin() + made * channels);
        pos += used;
    }
    return out;
}

TEST(SrcPrototype, TellingValuesOfThe48kHzDesign)
{
    EXPECT_EQ(27658, SrcPrototypeTap(3840));
    for (int i = 0; i <= 101; ++i)
        ASSERT_EQ(0, SrcPrototypeTap(i)) << i;
    EXPECT_EQ(-1, SrcPrototypeTap(102));
    EXPECT_EQ(-27, SrcPrototypeTap(3317));
    EXPECT_EQ(22, SrcPrototypeTap(3318));
    EXPECT_EQ(22, SrcPrototypeTap(4362));
    EXPECT_EQ(-27, SrcPrototypeTap(4363));
    for (int i = 0; i <= 7680; ++i)
        ASSERT_EQ(SrcPrototypeTap(i), SrcPrototypeTap(7680 - i)) << i;
}

class SrcPair : public testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(SrcPair, UnityGainAt1kHz)
{
    const auto [in, out] = GetParam();
    SrcState s;
    ASSERT_EQ(kSrcOk, SrcInit(&s, in, out, 2));
    const std::vector<int32_t> y = ConvertAll(&s, Tone(1000, in, in, 2, 0.5), 2);
    ASSERT_GE(y.size() / 2, static_cast<size_t>(out * 9 / 10));
    for (int c = 0; c < 2; ++c) {
        const double a = AmplitudeAt(y, 2, c, out / 20, out * 3 / 4, out, 1000);
        EXPECT_NEAR(0.0, Db(a / 0.5), 0.05) << "channel " << c;
    }
}

TEST_P(SrcPair, TenSecondsConsumeExactlyTenSecondsOfInput)
{
    const auto [in, out] = GetParam();
    SrcState s;
    ASSERT_EQ(kSrcOk, SrcInit(&s, in, out, 1));
    const int32_t outTotal = 10 * out;
    const std::vector<int32_t> x(10 * in + s.taps, 0);
    std::vector<int32_t> y(4096);
    const int32_t blocks[] = {1000, 37, 4096, 441, 1};  // irregular, as callers ask
    int64_t consumed = 0;
    int32_t made = 0;
    for (int i = 0; made < outTotal; ++i) {
        const int32_t n = std::min(blocks[i % 5], outTotal - made);
        const int32_t used = SrcConvertMono(
            &s, x.data() + consumed, static_cast<int32_t>(x.size() - consumed), y.data(), n);
        ASSERT_GE(used, 0);
        consumed += used;
        made += n;
    }
    EXPECT_EQ(10 * static_cast<int64_t>(in), consumed);
    EXPECT_EQ(0, s.phase);
}

std::string PairName(const testing::TestParamInfo<std::pair<int32_t, int32_t>>& i)
{
    return "r" + std::to_string(i.param.first) + "_to_" + std::to_string(i.param.second);
}

// Equal rates still filter; the callers skip conversion then.
INSTANTIATE_TEST_SUITE_P(Pairs,
                         SrcPair,
                         testing::Values(std::pair{44100, 48000},
                                         std::pair{48000, 44100},
                                         std::pair{48000, 96000},
                                         std::pair{96000, 48000},
                                         std::pair{22050, 48000},
                                         std::pair{8000, 48000},
                                         std::pair{48000, 48000}),
                         PairName);

// A tone whose alias (from a higher input rate) or image (to a higher output rate) must stay at
// least 40 dB below the 1 kHz reference, which has unity gain (above): 40 dB below the input.
struct ProbeCase {
    const char* name;
    int32_t in;
    int32_t out;
    double probeHz;
    double unwantedHz;  // where the probe's alias or image lands in the output
};

class SrcProbe : public testing::TestWithParam<ProbeCase> {};

TEST_P(SrcProbe, AliasOrImageAtLeast40dBDown)
{
    const ProbeCase& p = GetParam();
    SrcState s;
    ASSERT_EQ(kSrcOk, SrcInit(&s, p.in, p.out, 1));
    const std::vector<int32_t> y = ConvertAll(&s, Tone(p.probeHz, p.in, p.in, 1, 0.5), 1);
    const double unwanted = AmplitudeAt(y, 1, 0, p.out / 20, p.out * 3 / 4, p.out, p.unwantedHz);
    EXPECT_LT(Db(unwanted / 0.5), -40.0);
}

// Upward, the image of a tone at 20/48 of the input rate lies at in - f; above the output's
// Nyquist frequency it folds back to out - (in - f).
const ProbeCase kProbes[] = {
    {"r96000_to_48000", 96000, 48000, 30000, 18000},  // aliases to 48000 - 30000
    {"r48000_to_96000", 48000, 96000, 20000, 28000},
    {"r44100_to_48000", 44100, 48000, 18375, 48000 - (44100 - 18375)},
    {"r22050_to_48000", 22050, 48000, 9187.5, 22050 - 9187.5},
    {"r8000_to_48000", 8000, 48000, 8000 * 20.0 / 48, 8000 - 8000 * 20.0 / 48},
};
INSTANTIATE_TEST_SUITE_P(Table, SrcProbe, testing::ValuesIn(kProbes), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(SrcConverter, StepIsTheExactRatio)
{
    // 22050 Hz is 147/320 of 48000 Hz (220.5 / 480), not 220 / 480.
    SrcState s;
    ASSERT_EQ(kSrcOk, SrcInit(&s, 22050, 48000, 1));
    EXPECT_EQ(147, s.phaseStep);
    EXPECT_EQ(320, s.phaseCount);
    EXPECT_EQ(16, s.taps);
    ASSERT_EQ(kSrcOk, SrcInit(&s, 96000, 48000, 1));
    EXPECT_EQ(2, s.phaseStep);
    EXPECT_EQ(1, s.phaseCount);
    EXPECT_EQ(32, s.taps);  // the window stretched to 16 periods of 48 kHz
}

TEST(SrcConverter, FullScaleSaturatesAtTheClampWithoutWrapping)
{
    for (const int32_t in : {44100, 48000, 96000}) {
        SrcState s;
        ASSERT_EQ(kSrcOk, SrcInit(&s, in, 48000, 1));
        // A full-scale square wave overshoots at its edges (ringing of the low-pass).
        std::vector<int32_t> x(in / 10);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (i / 40) % 2 ? INT32_MIN : INT32_MAX;
        const std::vector<int32_t> y = ConvertAll(&s, x, 1);
        ASSERT_FALSE(y.empty());
        EXPECT_EQ(kSrcClamp, *std::max_element(y.begin(), y.end())) << in;
        EXPECT_EQ(-kSrcClamp, *std::min_element(y.begin(), y.end())) << in;
        // Wrapping would put a large value of the other sign in the middle of a half wave.
        for (size_t i = 0; i + s.taps < y.size(); ++i) {
            const double t = s.leadFrames + static_cast<double>(i) * in / 48000;  // input position
            const double inHalf = std::fmod(t, 40.0);
            if (inHalf > 12 && inHalf < 28) {
                ASSERT_GT(std::abs(static_cast<double>(y[i])), 0.9 * kFullScale) << i;
            }
        }
    }
    SrcState s;
    ASSERT_EQ(kSrcOk, SrcInit(&s, 48000, 48000, 1));
    const std::vector<int32_t> y = ConvertAll(&s, std::vector<int32_t>(200, INT32_MAX), 1);
    for (int32_t v : y)
        ASSERT_EQ(kSrcClamp, v);
}

TEST(SrcConverter, MonoStereoAndEightChannelsAgreeChannelByChannel)
{
    constexpr int kCh = 8;
    const int32_t frames = 4800;
    std::vector<int32_t> multi(frames * kCh);
    std::vector<std::vector<int32_t>> single(kCh);
    for (int c = 0; c < kCh; ++c) {
        single[c] = Tone(300.0 + 700 * c, 44100, frames, 1, 0.9 - 0.1 * c);
        for (int32_t i = 0; i < frames; ++i)
            multi[i * kCh + c] = single[c][i];
    }
    SrcState sm;
    ASSERT_EQ(kSrcOk, SrcInit(&sm, 44100, 48000, kCh));
    const std::vector<int32_t> yMulti = ConvertAll(&sm, multi, kCh);
    ASSERT_GT(yMulti.size(), 4000u * kCh);
    for (int c = 0; c < kCh; ++c) {
        SrcState s1;
        ASSERT_EQ(kSrcOk, SrcInit(&s1, 44100, 48000, 1));
        const std::vector<int32_t> y = ConvertAll(&s1, single[c], 1);
        ASSERT_EQ(yMulti.size() / kCh, y.size());
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_EQ(y[i], yMulti[i * kCh + c]) << "channel " << c << " frame " << i;
    }
    // The stereo variant equals the generic one on two channels.
    std::vector<int32_t> two(frames * 2);
    for (int32_t i = 0; i < frames; ++i) {
        two[2 * i] = single[0][i];
        two[2 * i + 1] = single[5][i];
    }
    SrcState a, b;
    ASSERT_EQ(kSrcOk, SrcInit(&a, 44100, 48000, 2));
    ASSERT_EQ(kSrcOk, SrcInit(&b, 44100, 48000, 2));
    std::vector<int32_t> ya(4000 * 2), yb(4000 * 2);
    ASSERT_EQ(SrcConvertStereo(&a, two.data(), frames, ya.data(), 4000),
              SrcConvertMulti(&b, two.data(), frames, yb.data(), 4000, 2));
    EXPECT_EQ(ya, yb);

    int32_t made = 0;
    EXPECT_EQ(kSrcBadChannels, SrcConvertMulti(&a, two.data(), frames, ya.data(), 10, 9));
    EXPECT_EQ(kSrcBadChannels,
              SrcConvertMultiShared(&a, two.data(), frames, ya.data(), 10, &made, 0));
}

// Input exactly as long as the converter asks for, followed by a marker tail: the output must not
// depend on the tail.
TEST(SrcConverter, NeverReadsPastTheInputItIsGiven)
{
    for (const int32_t in : {8000, 44100, 96000}) {
        const int32_t outFrames = 1000;
        auto run = [&](int32_t marker, bool shared) {
            SrcState s;
            EXPECT_EQ(kSrcOk, SrcInit(&s, in, 48000, 2));
            s.phase = s.phaseCount - 1;  // the worst phase reads the most
            const int32_t need = SrcInputFramesNeeded(&s, outFrames);
            std::vector<int32_t> x = Tone(440, in, need + 64, 2, 0.5);
            std::fill(x.begin() + need * 2, x.end(), marker);
            std::vector<int32_t> y(outFrames * 2 + 2, 0x5A5A5A5A);
            if (shared) {
                int32_t made = 0;
                EXPECT_GE(SrcConvertStereoShared(&s, x.data(), need, y.data(), outFrames, &made),
                          0);
                EXPECT_EQ(outFrames, made);  // exactly the need allows exactly these frames
            } else {
                EXPECT_GE(SrcConvertStereo(&s, x.data(), need, y.data(), outFrames), 0);
            }
            EXPECT_EQ(0x5A5A5A5A, y[outFrames * 2]) << "wrote past the requested frames";
            return y;
        };
        EXPECT_EQ(run(INT32_MAX, false), run(INT32_MIN, false)) << in;
        EXPECT_EQ(run(INT32_MAX, true), run(INT32_MIN, true)) << in;
        EXPECT_EQ(run(0, false), run(0, true)) << in;

        // One input frame short: refused, nothing written, state unchanged.
        SrcState s;
        ASSERT_EQ(kSrcOk, SrcInit(&s, in, 48000, 2));
        const int32_t need = SrcInputFramesNeeded(&s, outFrames);
        std::vector<int32_t> x(need * 2, 1);
        std::vector<int32_t> y(outFrames * 2, 7);
        EXPECT_EQ(kSrcShortInput, SrcConvertStereo(&s, x.data(), need - 1, y.data(), outFrames));
        EXPECT_EQ(std::vector<int32_t>(outFrames * 2, 7), y);
        EXPECT_EQ(0, s.phase);
    }
}

// Converting in pieces of any size gives the same samples as converting at once; the shared
// variant keeps exactly its reserve.
TEST(SrcConverter, PiecesGiveTheSameStreamAndKeepTheReserve)
{
    const std::vector<int32_t> x = Tone(1234, 22050, 22050, 1, 0.7);
    SrcState whole;
    ASSERT_EQ(kSrcOk, SrcInit(&whole, 22050, 48000, 1));
    const std::vector<int32_t> ref = ConvertAll(&whole, x, 1);

    SrcState s;
    ASSERT_EQ(kSrcOk, SrcInit(&s, 22050, 48000, 1));
    std::vector<int32_t> got;
    std::vector<int32_t> block(600);
    int32_t pos = 0;
    int32_t avail = 0;
    const int32_t pieces[] = {5, 300, 17, 1, 2000};
    for (int i = 0; avail < static_cast<int32_t>(x.size()); ++i) {
        avail = std::min<int32_t>(avail + pieces[i % 5], static_cast<int32_t>(x.size()));
        int32_t made = 0;
        const int32_t used =
            SrcConvertMonoShared(&s, x.data() + pos, avail - pos, block.data(), 600, &made);
        ASSERT_GE(used, 0);
        pos += used;
        got.insert(got.end(), block.begin(), block.begin() + made);
        if (made < 600) {  // stopped by the input: it keeps less than one frame's reserve
            ASSERT_LT(avail - pos, SrcReserveFrames(&s));
        }
    }
    for (int32_t made = 1; made > 0;) {
        pos += SrcConvertMonoShared(&s, x.data() + pos, avail - pos, block.data(), 600, &made);
        got.insert(got.end(), block.begin(), block.begin() + made);
    }
    EXPECT_EQ(ref, got);
}

// The encoder's use: append a device block, make network frames while enough is held. The
// receiver's: decode into the space, make what the input allows. Output 0 lies on input frame 0.
TEST(SrcConverter, OwnBufferServesTheEncoderAndTheReceiver)
{
    constexpr int32_t kFrame = 1152;  // a Layer II frame at the network rate
    SrcState enc;
    ASSERT_EQ(kSrcOk, SrcInit(&enc, 48000, 44100, 2));
    const int32_t capacity = SrcInputSamplesFor(48000, 44100, 2, kFrame, kFrame);
    ASSERT_GT(capacity, 0);
    ASSERT_EQ(kSrcOk, SrcReserve(&enc, SrcCoefficientsNeeded(48000, 44100), capacity));
    ASSERT_EQ(kSrcOk, SrcInitReserved(&enc, 48000, 44100, 2));
    std::vector<int32_t> block = Tone(1000, 48000, kFrame, 2, 0.5);
    block[0] = block[1] = 0x40000000;  // an impulse on the first frame
    std::vector<int32_t> out(kFrame * 2);
    int64_t made = 0;
    for (int call = 0; call < 500; ++call) {
        ASSERT_EQ(kSrcOk, SrcAppendInput(&enc, block.data(), kFrame)) << call;
        block[0] = block[1] = 0;
        while (SrcConvertBuffered(&enc, out.data(), kFrame) == kFrame)
            made += kFrame;
    }
    // 500 x 1152 frames at 48 kHz are 529200 frames at 44.1 kHz, less what the reserve holds back.
    EXPECT_LE(made, 529200);
    EXPECT_GT(made, 529200 - kFrame - enc.taps);

    SrcState rcv;
    ASSERT_EQ(kSrcOk,
              SrcReserve(&rcv,
                         SrcCoefficientsBound(48000, 48000),
                         SrcInputSamplesFor(48000, 48000, 2, 1, 960)));
    ASSERT_EQ(kSrcOk, SrcInitReserved(&rcv, 48000, 48000, 2));
    int32_t room = 0;
    int32_t* space = SrcInputSpace(&rcv, &room);
    ASSERT_GE(room, 960);
    std::fill(space, space + 960 * 2, 0);
    space[0] = 0x40000000;
    ASSERT_EQ(kSrcOk, SrcCommitInput(&rcv, 960));
    std::vector<int32_t> y(4096 * 2);
    const int32_t n = SrcConvertBufferedAll(&rcv, y.data(), 4096);
    EXPECT_EQ(960 - rcv.taps + rcv.leadFrames + 1, n);
    int32_t peak = 0;
    for (int32_t i = 0; i < n; ++i)
        if (std::abs(y[2 * i]) > std::abs(y[2 * peak]))
            peak = i;
    EXPECT_EQ(0, peak);
    EXPECT_EQ(kSrcBadCount, SrcCommitInput(&rcv, room + 1));
}

// The receiver reserves once for any decoded rate up to 48 kHz at its output rate; every such
// rate then sets up on the decoding thread without allocation.
TEST(SrcConverter, ReservedStorageCoversEveryRateUpToTheBound)
{
    for (const int32_t outRate : {44100, 48000, 96000}) {
        SrcState s;
        ASSERT_EQ(kSrcOk,
                  SrcReserve(&s,
                             SrcCoefficientsBound(48000, outRate),
                             SrcInputSamplesFor(48000, outRate, 8, 1, 2048)));
        for (const int32_t in :
             {8000, 9600, 11025, 16000, 22050, 24000, 32000, 44100, 44101, 47999, 48000}) {
            EXPECT_LE(SrcCoefficientsNeeded(in, outRate), SrcCoefficientsBound(48000, outRate));
            EXPECT_EQ(kSrcOk, SrcInitReserved(&s, in, outRate, 8)) << in << " to " << outRate;
        }
        // Twice the output rate less 1 Hz: twice the taps, and as many phases as kept.
        EXPECT_EQ(kSrcNoRoom, SrcInitReserved(&s, 2 * outRate - 1, outRate, 2));
        EXPECT_EQ(kSrcNoRoom, SrcInit(&s, 2 * outRate - 1, outRate, 2));  // reserved: never grows
    }
}

struct BadSetUp {
    const char* name;
    int32_t in;
    int32_t out;
    int32_t channels;
    int status;
};

class SrcBadSetUp : public testing::TestWithParam<BadSetUp> {};

TEST_P(SrcBadSetUp, IsRefusedAndLeavesTheStateUnusable)
{
    const BadSetUp& p = GetParam();
    SrcState s;
    ASSERT_EQ(kSrcOk, SrcInit(&s, 44100, 48000, 2));
    EXPECT_EQ(p.status, SrcInit(&s, p.in, p.out, p.channels));
    int32_t x[64] = {};
    int32_t y[64];
    int32_t made = 1;
    EXPECT_EQ(kSrcNotReady, SrcConvertStereo(&s, x, 32, y, 1));
    EXPECT_EQ(kSrcNotReady, SrcConvertStereoShared(&s, x, 32, y, 1, &made));
    EXPECT_EQ(0, made);
    EXPECT_EQ(kSrcNotReady, SrcAppendInput(&s, x, 1));
    EXPECT_EQ(kSrcNotReady, SrcConvertBuffered(&s, y, 1));
}

const BadSetUp kBadSetUps[] = {
    {"in_zero", 0, 48000, 2, kSrcBadRate},
    {"out_zero", 48000, 0, 2, kSrcBadRate},
    {"in_negative", -44100, 48000, 2, kSrcBadRate},
    {"out_above_384000", 48000, 384001, 2, kSrcBadRate},
    {"in_above_384000", 400000, 48000, 2, kSrcBadRate},
    {"ratio_above_48", 7999, 384000, 2, kSrcBadRate},
    {"channels_zero", 44100, 48000, 0, kSrcBadChannels},
    {"channels_nine", 44100, 48000, 9, kSrcBadChannels},
};
INSTANTIATE_TEST_SUITE_P(Table, SrcBadSetUp, testing::ValuesIn(kBadSetUps), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(SrcConverter, BadCountsAreRefused)
{
    SrcState s;
    int32_t x[256] = {};
    int32_t y[256];
    int32_t made = 0;
    EXPECT_EQ(kSrcNotReady, SrcConvertMono(&s, x, 256, y, 1));  // never set up
    ASSERT_EQ(kSrcOk, SrcInit(&s, 48000, 48000, 1));
    EXPECT_EQ(kSrcBadCount, SrcConvertMono(&s, x, 256, y, -1));
    EXPECT_EQ(kSrcBadCount, SrcConvertMono(&s, nullptr, 256, y, 1));
    EXPECT_EQ(kSrcBadCount, SrcConvertMono(&s, x, -5, y, 1));
    EXPECT_EQ(kSrcBadCount, SrcConvertMonoShared(&s, x, 256, y, -1, &made));
    EXPECT_EQ(kSrcBadCount, SrcConvertMonoShared(&s, x, 256, y, 4, nullptr));
    EXPECT_EQ(kSrcBadCount, SrcConvertBuffered(&s, nullptr, 4));
    EXPECT_EQ(kSrcBadCount, SrcConvertBufferedAll(&s, y, -1));
    EXPECT_EQ(kSrcShortInput, SrcConvertMono(&s, x, 256, y, 256));  // more than 256 frames give
    // More than the own buffer holds: refused whole.
    std::vector<int32_t> big(kSrcDefaultInputSamples, 0);
    EXPECT_EQ(kSrcBadCount, SrcAppendInput(&s, big.data(), kSrcDefaultInputSamples));
    EXPECT_EQ(s.leadFrames, SrcHeldFrames(&s));
    EXPECT_EQ(kSrcBadCount, SrcReserve(&s, -1, 10));
    EXPECT_EQ(kSrcBadRate, SrcCoefficientsNeeded(0, 48000));
    EXPECT_EQ(kSrcBadCount, SrcInputSamplesFor(44100, 48000, 2, 0, 10));
    EXPECT_STRNE("", SrcStatusText(kSrcNoRoom));
    EXPECT_STREQ("unknown converter status", SrcStatusText(-99));
}

// ---- sox ----------------------------------------------------------------------------------
// sox makes the input files and measures what the converter made of them. The converter works
// on the raw 32-bit samples that sox writes and reads ("-t raw -e signed -b 32").

std::string RunCommand(const std::string& command, int* exitCode)
{
    std::string text;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        *exitCode = -1;
        return text;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    *exitCode = pclose(p);
    return text;
}

class SrcSox : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("sox"));
        char pattern[] = "/tmp/src_sox_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override
    {
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string Raw(int rate) const
    {
        return "-t raw -e signed -b 32 -c 1 -r " + std::to_string(rate) + " ";
    }

    // sox's samples of `synth` at a rate, raw 32-bit. The rate goes before -n: after it, sox would
    // synthesise at its default rate and convert.
    std::vector<int32_t> Synth(int rate, const std::string& what)
    {
        const std::string path = dir_ + "/in.raw";
        int code = 0;
        const std::string log = RunCommand("sox -r " + std::to_string(rate) +
                                               " -n -c 1 -e signed -b 32 " + path + " " + what,
                                           &code);
        EXPECT_EQ(0, code) << log;
        std::vector<int32_t> x;
        if (FILE* f = fopen(path.c_str(), "rb")) {
            int32_t v;
            while (fread(&v, sizeof v, 1, f) == 1)
                x.push_back(v);
            fclose(f);
        }
        return x;
    }

    // sox's RMS level in dB of a raw file at a rate, after its effects.
    double SoxRmsDb(const std::vector<int32_t>& y, int rate, const std::string& effects)
    {
        const std::string path = dir_ + "/out.raw";
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        if (!f)
            return 0;
        fwrite(y.data(), sizeof(int32_t), y.size(), f);
        fclose(f);
        int code = 0;
        const std::string log =
            RunCommand("sox " + Raw(rate) + path + " -n " + effects + " stats", &code);
        EXPECT_EQ(0, code) << log;
        const size_t at = log.find("RMS lev dB");
        EXPECT_NE(std::string::npos, at) << log;
        return at == std::string::npos ? 0 : std::atof(log.c_str() + at + 10);
    }

    std::string dir_;
};

// Converts a whole file through the own buffer as a file player does: blocks of input appended,
// blocks of output made; at the end the input is followed by silence, and frames are made while
// they lie before the end of the input (output n lies at input position n x in / out).
std::vector<int32_t> ConvertFile(const std::vector<int32_t>& x, int32_t in, int32_t out)
{
    SrcState s;
    EXPECT_EQ(kSrcOk, SrcInit(&s, in, out, 1));
    std::vector<int32_t> y;
    std::vector<int32_t> block(512);
    const int64_t frames = static_cast<int64_t>(x.size());
    int64_t appended = 0;
    int64_t consumed = 0;  // frames of the input (the lead counts from its start)
    while (appended < frames) {
        int32_t room = 0;
        SrcInputSpace(&s, &room);
        const int32_t n =
            static_cast<int32_t>(std::min<int64_t>(std::min(room, 4000), frames - appended));
        EXPECT_EQ(kSrcOk, SrcAppendInput(&s, x.data() + appended, n));
        appended += n;
        for (;;) {
            const int32_t before = s.readFrame;
            if (SrcConvertBuffered(&s, block.data(), 512) != 512)
                break;
            consumed += s.readFrame - before;
            y.insert(y.end(), block.begin(), block.end());
        }
    }
    const std::vector<int32_t> silence(s.taps, 0);
    EXPECT_EQ(kSrcOk, SrcAppendInput(&s, silence.data(), s.taps));
    // The next frame lies at input position consumed - lead + lead + phase / L.
    while (consumed < frames) {
        const int32_t before = s.readFrame;
        EXPECT_EQ(1, SrcConvertBuffered(&s, block.data(), 1));
        consumed += s.readFrame - before;
        y.push_back(block[0]);
    }
    return y;
}

TEST_F(SrcSox, TenSecondsAt22050HzBecome480000FramesAt48kHz)
{
    const std::vector<int32_t> x = Synth(22050, "synth 10 sine 1000 vol 0.5");
    ASSERT_EQ(220500u, x.size());
    const std::vector<int32_t> y = ConvertFile(x, 22050, 48000);
    EXPECT_NEAR(480000.0, static_cast<double>(y.size()), 1.0);
    // And sox hears the tone at the level it made it (-9.03 dB RMS for amplitude 0.5).
    EXPECT_NEAR(-9.03, SoxRmsDb(y, 48000, "trim 0.1 9.8"), 0.05);
}

TEST_F(SrcSox, AliasFrom96kHzAndImageTo96kHzAreAtLeast40dBDown)
{
    const double reference =
        SoxRmsDb(ConvertFile(Synth(96000, "synth 2 sine 1000 vol 0.5"), 96000, 48000),
                 48000,
                 "trim 0.1 1.8");
    // Nothing above 24 kHz survives in a 48 kHz file: all that sox measures of the converted
    // 30 kHz tone is its alias at 18 kHz.
    const double alias =
        SoxRmsDb(ConvertFile(Synth(96000, "synth 2 sine 30000 vol 0.5"), 96000, 48000),
                 48000,
                 "trim 0.1 1.8");
    EXPECT_LT(alias - reference, -40.0) << "reference " << reference << " dB";

    // The image of a 20 kHz tone at 28 kHz, isolated by sox's band-pass.
    const double image =
        SoxRmsDb(ConvertFile(Synth(48000, "synth 2 sine 20000 vol 0.5"), 48000, 96000),
                 96000,
                 "trim 0.1 1.8 sinc 26k-30k");
    EXPECT_LT(image - reference, -40.0) << "reference " << reference << " dB";
}

}  // namespace

}  // namespace resampler_test
