// Signal processing: gain law, limiter, LED tables, channel helpers, input stage and meters.
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "crc32.h"
#include "dsp.h"
#include "tone.h"

namespace dsp_test {

namespace {

template <typename T> std::string RowName(const testing::TestParamInfo<T>& i)
{
    return i.param.name;
}

// ---- gain law

struct Q10Case {
    const char* name;
    double db;
    double makeUpDb;
    bool on;
    int32_t q10;
};
class InputGainLaw : public testing::TestWithParam<Q10Case> {};

TEST_P(InputGainLaw, GivesTheQ10Value)
{
    const Q10Case& c = GetParam();
    EXPECT_EQ(c.q10, InputGainQ10FromDb(c.db, c.makeUpDb, c.on));
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const Q10Case kQ10Cases[] = {
    {"minus_60_is_off", -60.0, 0, true, 0},
    {"minus_59_9_is_one", -59.9, 0, true, 1},
    {"zero_is_unity", 0.0, 0, true, 1024},
    {"zero_with_6_db_make_up", 0.0, 6, true, 2043},
    {"make_up_does_not_reopen_minus_60", -60.0, 6, true, 0},
    {"plus_6", 6.0, 0, true, 2043},
    {"input_off", 0.0, 0, false, 0},
    {"nan", std::nan(""), 0, true, 0},
    {"plus_infinity", kInf, 0, true, 0},
    {"minus_infinity", -kInf, 0, true, 0},
    {"huge_is_capped", 1000.0, 0, true, kMaxInputGainQ10},
};
INSTANTIATE_TEST_SUITE_P(Table, InputGainLaw, testing::ValuesIn(kQ10Cases), RowName<Q10Case>);

// ---- limiter

constexpr int32_t kUnity = 1 << 24;

struct LimitCase {
    const char* name;
    std::vector<int32_t> in;  // through a fresh follower at unity gain
    int32_t lastOut;
};
class LimiterLaw : public testing::TestWithParam<LimitCase> {};

TEST_P(LimiterLaw, LastSampleOfTheRun)
{
    const LimitCase& c = GetParam();
    std::vector<int32_t> out(c.in.size());
    LimiterPeak peak = 0;
    Limit(out.data(), c.in.data(), kUnity, static_cast<int32_t>(c.in.size()), &peak);
    EXPECT_EQ(c.lastOut, out.back());
}

const LimitCase kLimitCases[] = {
    {"threshold_passes", {0x7E000000}, 0x7E000000},
    {"negative_threshold_passes", {-0x7E000000}, -0x7E000000},
    {"low_8_bits_dropped", {0x123456FF}, 0x12345600},
    {"full_scale_is_limited", {0x7FFFFFFF}, 0x7DF6FE00},
    {"most_negative_is_limited", {INT32_MIN}, -0x7DF70000},
    // The follower still holds the full-scale peak: the next threshold sample is scaled too.
    {"follower_holds_after_a_peak", {0x7FFFFFFF, 0x7E000000}, 0x7BFF2400},
};
INSTANTIATE_TEST_SUITE_P(Table, LimiterLaw, testing::ValuesIn(kLimitCases), RowName<LimitCase>);

TEST(Limiter, TableEntriesFollowTheirLaw)
{
    EXPECT_EQ(0x7DF70000, kLimiterTable.v[0]);
    for (int i = 0; i < kLimiterTableSize; ++i)
        ASSERT_EQ(static_cast<int32_t>(static_cast<uint32_t>(0x3E0000 / (126 + 4 * i)) << 16),
                  kLimiterTable.v[i])
            << i;
}

TEST(Limiter, LoudMixesStayBelowFullScaleWithoutWrapping)
{
    // Two full-scale square waves at +36 dB each, the largest gains the engine sets, and the
    // most negative sample in runs: every output is a valid sample near the limit, none wraps.
    constexpr int kFrames = 4800;
    std::vector<int32_t> a(2 * kFrames), b(2 * kFrames), out(2 * kFrames);
    for (int i = 0; i < 2 * kFrames; ++i) {
        a[i] = (i / 96) % 2 ? INT32_MAX : INT32_MIN;
        b[i] = (i / 50) % 3 ? INT32_MIN : INT32_MAX;
    }
    constexpr int32_t kMax = 1 << 30;
    LimiterPeak peak = 0;
    MixStereo(out.data(), a.data(), kMax, kMax, b.data(), kMax, kMax, kFrames, &peak);
    for (int i = 0; i < 2 * kFrames; ++i)
        ASSERT_LE(Magnitude(out[i]), 0x7FEE0000u) << i;
    MixMulti(out.data(), a.data(), kMax, b.data(), -kMax, 2 * kFrames, &peak);
    for (int i = 0; i < 2 * kFrames; ++i)
        ASSERT_LE(Magnitude(out[i]), 0x7FEE0000u) << i;
}

TEST(Limiter, StereoPairSharesOneGain)
{
    // A full-scale left channel pulls the quiet right channel down by the same table gain.
    const int32_t in[2] = {0x7FFFFFFF, 0x10000000};
    int32_t out[2];
    LimiterPeak peak = 0;
    MixStereoCross(out, in, kUnity, kUnity, 1, &peak);
    EXPECT_EQ(0x7DF6FE00, out[0]);
    EXPECT_EQ(static_cast<int32_t>((((0x10000000 >> 8) * int64_t{0x7DF70000}) >> 32) * 2 * 256),
              out[1]);
    EXPECT_LT(out[1], 0x10000000);
}

TEST(Mix, SumsTwoSourcesWithTheirGains)
{
    const int32_t a[2] = {0x20000000, -0x20000000};
    const int32_t b[2] = {0x10000000, 0x10000000};
    int32_t out[2];
    LimiterPeak peak = 0;
    MixMono(out, a, kUnity, b, kUnity / 2, 2, &peak);
    EXPECT_EQ(0x28000000, out[0]);
    EXPECT_EQ(-0x18000000, out[1]);
    MixMono(out, nullptr, kUnity, b, kUnity, 2, &peak);  // a missing source counts as silence
    EXPECT_EQ(0x10000000, out[0]);
}

// ---- LED steps

TEST(MeterLed, TablesFollowTheirLaws)
{
    EXPECT_EQ(79, kMeterTableA[0]);
    for (int i = 1; i < 512; ++i) {
        const double x = 20.0 * std::log10(i / 511.0);
        const double v = x >= -30.0 ? std::floor(-2.0 * x + 0.5) : std::floor(48.0 - 0.4 * x + 0.5);
        ASSERT_EQ(std::min(79, static_cast<int>(v)), kMeterTableA[i]) << i;
    }
    EXPECT_EQ(79, kMeterTableB[0]);
    for (int i = 1; i < 256; ++i) {
        const double v = std::floor(48.0 - 0.4 * (20.0 * std::log10(i / 255.0) - 42.0) + 0.5);
        ASSERT_EQ(std::min(79, static_cast<int>(v)), kMeterTableB[i]) << i;
    }
}

struct LedCase {
    const char* name;
    uint32_t level;
    int32_t step;
};
class MeterStep : public testing::TestWithParam<LedCase> {};

TEST_P(MeterStep, OfALevel)
{
    EXPECT_EQ(GetParam().step, MeterDbIndex(GetParam().level));
}

const LedCase kLedCases[] = {
    {"full_scale", 0x7FFFFFFF, 0},
    {"most_negative_magnitude", 0x80000000u, 0},
    {"minus_6_db", 1076291388u, 12},
    {"minus_30_db", 67908264u, 60},
    {"minus_60_db", 2147484u, 72},
    {"silence", 0, 79},
};
INSTANTIATE_TEST_SUITE_P(Table, MeterStep, testing::ValuesIn(kLedCases), RowName<LedCase>);

TEST(Crc32, CheckValue)
{
    EXPECT_EQ(0xCBF43926u, Crc32("123456789", 9));
}

TEST(ByteOrder, Swaps)
{
    EXPECT_EQ(0x3412u, Swap16(0x1234));
    EXPECT_EQ(0x78563412u, Swap32(0x12345678));
}

// ---- channel helpers

enum class Helper { kCopy, kIntoStereo, kHalf };
struct ChannelCase {
    const char* name;
    Helper helper;
    int dstChannels;
    int srcChannels;
    std::vector<int32_t> dst;  // before
    std::vector<int32_t> src;
    std::vector<int32_t> want;
};
class ChannelHelpers : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelHelpers, Result)
{
    const ChannelCase& c = GetParam();
    std::vector<int32_t> dst = c.dst;
    const int32_t frames = static_cast<int32_t>(c.src.size()) / c.srcChannels;
    switch (c.helper) {
    case Helper::kCopy:
        CopyChannels(dst.data(), c.dstChannels, c.src.data(), c.srcChannels, frames);
        break;
    case Helper::kIntoStereo: MixIntoStereo(dst.data(), c.src.data(), c.srcChannels, frames); break;
    case Helper::kHalf:
        MixChannelsHalf(dst.data(), c.dstChannels, c.src.data(), c.srcChannels, frames);
        break;
    }
    EXPECT_EQ(c.want, dst);
}

const ChannelCase kChannelCases[] = {
    {"copy_equal", Helper::kCopy, 2, 2, {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    {"copy_one_to_two", Helper::kCopy, 2, 1, {0, 0, 0, 0}, {5, -7}, {5, 5, -7, -7}},
    {"copy_two_to_one", Helper::kCopy, 1, 2, {0, 0}, {100, 51, -3, -5}, {75, -5}},
    {"copy_three_to_two", Helper::kCopy, 2, 3, {0, 0}, {1, 2, 3}, {1, 2}},
    {"copy_two_to_four", Helper::kCopy, 4, 2, {9, 9, 9, 9}, {1, 2}, {1, 2, 0, 0}},
    {"into_stereo_from_one", Helper::kIntoStereo, 2, 1, {100, 50, 8, 8}, {7, -9}, {75, 7, 8, -9}},
    {"into_stereo_from_two", Helper::kIntoStereo, 2, 2, {100, 50}, {10, 30}, {75, 20}},
    {"half_equal", Helper::kHalf, 2, 2, {100, 40, 0, 0}, {20, 60, 8, 8}, {60, 50, 4, 4}},
    {"half_one_into_two", Helper::kHalf, 2, 1, {100, 40}, {20}, {60, 30}},
    {"half_two_into_one", Helper::kHalf, 1, 2, {100}, {40, 80}, {80}},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         ChannelHelpers,
                         testing::ValuesIn(kChannelCases),
                         RowName<ChannelCase>);

// ---- input stage

FilterSettings Settings(int32_t type, uint16_t hz, bool filterOn, bool processingOn)
{
    FilterSettings s{};
    s.type[0] = type;
    s.frequencyHz[0] = hz;
    s.qualityTenths[0] = 7;
    s.filterOn = filterOn ? 1 : 0;
    s.processingOn = processingOn ? 1 : 0;
    return s;
}

std::vector<int32_t> RunStage(const FilterSettings& settings,
                              const std::vector<int32_t>& in,
                              int channels,
                              const int32_t gains[2],
                              int32_t rate = 48000,
                              int32_t block = 480)
{
    InputStage stage;
    PublishDesign(&stage, DesignInputFilter(settings, rate));
    std::vector<int32_t> out(in.size());
    const int32_t frames = static_cast<int32_t>(in.size()) / channels;
    for (int32_t done = 0; done < frames; done += block) {
        const int32_t n = std::min(block, frames - done);
        FilterApply(&stage,
                    gains,
                    rate,
                    channels,
                    in.data() + static_cast<size_t>(done) * channels,
                    n,
                    out.data() + static_cast<size_t>(done) * channels);
    }
    return out;
}

// The input stage written out plainly from its fixed-point law: DC blocker, one low-cut,
// Q10 gain, limiter with one follower per channel.
std::vector<int32_t> ReferenceStage(
    const std::vector<int32_t>& in, int channels, int32_t hz, int32_t rate, const int32_t gains[2])
{
    const int64_t freq = static_cast<int32_t>(6.283 * hz / rate * 268435456.0);
    const int64_t damping = static_cast<int32_t>(1.4 * 268435456.0);
    int64_t acc[2] = {}, s1[2] = {}, s2[2] = {};
    uint32_t peak[2] = {};
    std::vector<int32_t> out(in.size());
    for (size_t k = 0; k < in.size(); ++k) {
        const int c = static_cast<int>(k % channels);
        int64_t y = (in[k] >> 8) - (acc[c] >> 10);
        acc[c] += y;
        const int64_t hp = y - ((damping * s1[c]) >> 32) * 16 - s2[c];
        s1[c] += ((freq * hp) >> 32) * 16;
        s2[c] += ((freq * s1[c]) >> 32) * 16;
        int64_t v = (hp * gains[c]) >> 10;
        const uint32_t mag = static_cast<uint32_t>(v < 0 ? -v : v);
        peak[c] = mag > peak[c] ? mag : peak[c] - (peak[c] >> 13);
        if (peak[c] > 0x7E0000) {
            const uint32_t i = ((peak[c] - 0x7E0000) >> 18) & 4095;
            v = ((v *
                  static_cast<int64_t>(static_cast<uint32_t>(0x3E0000 / (126 + 4 * i)) << 16)) >>
                 32) *
                2;
        }
        out[k] = static_cast<int32_t>(v * 256);
    }
    return out;
}

std::vector<int32_t> NoiseAndTone(size_t frames, int channels, uint32_t seed)
{
    ToneSpec spec;
    spec.hz = 97.0;
    spec.dbfs = -8.0;
    spec.channels = channels;
    std::vector<int32_t> v = MakeToneInt32(spec, frames);
    for (int32_t& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<int32_t>(s / 2 + (static_cast<int32_t>(seed) >> 3) + 0x01000000);  // + DC
    }
    return v;
}

TEST(InputStage, LowCutMatchesItsFixedPointLawBitForBit)
{
    const int32_t gains[2] = {1024, 1800};
    const std::vector<int32_t> in = NoiseAndTone(9600, 2, 7);
    const std::vector<int32_t> out =
        RunStage(Settings(kBandLowCut, 80, true, true), in, 2, gains, 48000, 333);
    EXPECT_EQ(ReferenceStage(in, 2, 80, 48000, gains), out);
}

TEST(InputStage, LowCutRemovesRumbleAndKeepsVoice)
{
    const int32_t gains[2] = {1024, 1024};
    ToneSpec rumble;
    rumble.hz = 20.0;
    rumble.dbfs = -6.0;
    rumble.channels = 1;
    ToneSpec voice = rumble;
    voice.hz = 1000.0;
    const FilterSettings lowCut = Settings(kBandLowCut, 80, true, true);
    const std::vector<int32_t> r = RunStage(lowCut, MakeToneInt32(rumble, 96000), 1, gains);
    const std::vector<int32_t> v = RunStage(lowCut, MakeToneInt32(voice, 96000), 1, gains);
    // The second second, after the filter has settled.
    const std::vector<int32_t> rTail(r.begin() + 48000, r.end());
    const std::vector<int32_t> vTail(v.begin() + 48000, v.end());
    EXPECT_LT(MeasureTone(rTail, 1, 48000)[0].dbfs, -6.0 - 18.0);
    EXPECT_NEAR(-6.0, MeasureTone(vTail, 1, 48000)[0].dbfs, 0.3);
}

TEST(InputStage, DcBlockerSettlesToZeroAndGainsScale)
{
    std::vector<int32_t> in(2 * 48000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0x40000000;
    const int32_t gains[2] = {1024, 512};
    const std::vector<int32_t> out = RunStage(Settings(kBandOff, 0, false, true), in, 2, gains);
    EXPECT_EQ(0x40000000, out[0]);  // the first sample passes whole
    EXPECT_EQ(0x20000000, out[1]);  // right at half gain
    EXPECT_LT(Magnitude(out[out.size() - 2]), 0x100000u);
}

TEST(InputStage, BothSwitchesOffPassesTheInputUnchanged)
{
    const std::vector<int32_t> in = NoiseAndTone(4800, 2, 3);
    const int32_t gains[2] = {0, 4096};
    EXPECT_EQ(in, RunStage(Settings(kBandLowCut, 80, false, false), in, 2, gains));
}

struct BandCase {
    const char* name;
    FilterSettings settings;
    int32_t rate;
};
class BadBand : public testing::TestWithParam<BandCase> {};

TEST_P(BadBand, PassesTheSignalAndStaysBounded)
{
    // Full-scale square waves and runs of the most negative sample: the band must behave as if
    // it were off (no NaN coefficient, no runaway), and UBSan must stay quiet.
    const BandCase& c = GetParam();
    std::vector<int32_t> in(2 * 9600);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (i / 40) % 2 ? INT32_MAX : INT32_MIN;
    const int32_t gains[2] = {1024, 10240};
    FilterSettings off = c.settings;
    off.type[0] = kBandOff;
    const std::vector<int32_t> out = RunStage(c.settings, in, 2, gains, c.rate);
    EXPECT_EQ(RunStage(off, in, 2, gains, c.rate), out);
    for (int32_t s : out)
        ASSERT_LE(Magnitude(s), 0x7FEE0000u);
}

FilterSettings With(FilterSettings s, int32_t type, uint16_t hz)
{
    s.type[0] = type;
    s.frequencyHz[0] = hz;
    return s;
}
const FilterSettings kOn = Settings(kBandLowCut, 80, true, true);
const BandCase kBandCases[] = {
    {"frequency_zero", With(kOn, kBandLowCut, 0), 48000},
    {"half_the_rate", With(kOn, kBandLowCut, 24000), 48000},
    {"above_half_the_rate", With(kOn, kBandLowCut, 60000), 48000},
    {"where_the_recursion_diverges", With(kOn, kBandLowCut, 7700), 48000},
    {"unknown_type", With(kOn, 7, 80), 48000},
    {"negative_type", With(kOn, -1, 80), 48000},
    {"no_rate", kOn, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, BadBand, testing::ValuesIn(kBandCases), RowName<BandCase>);

TEST(InputStage, QualityDoesNotEnterTheLowCut)
{
    FilterSettings zero = kOn;
    zero.qualityTenths[0] = 0;
    const std::vector<int32_t> in = NoiseAndTone(4800, 1, 11);
    const int32_t gains[2] = {1024, 1024};
    EXPECT_EQ(RunStage(kOn, in, 1, gains), RunStage(zero, in, 1, gains));
}

TEST(InputStage, OverloadLightsOnlyItsChannelForOneSecond)
{
    InputStage stage;
    PublishDesign(&stage, DesignInputFilter(Settings(kBandOff, 0, false, true), 48000));
    const int32_t gains[2] = {1024, 1024};
    std::vector<int32_t> block(2 * 480, 0);
    block[1] = 0x72FF0001;  // right, just above the threshold
    block[2] = 0x72FF0000;  // left, at the threshold: not an overload
    FilterApply(&stage, gains, 48000, 2, block.data(), 480, block.data());
    EXPECT_EQ(0, stage.overload[0].load());
    EXPECT_EQ(48000, stage.overload[1].load());
    std::fill(block.begin(), block.end(), 0);
    for (int i = 0; i < 99; ++i)
        FilterApply(&stage, gains, 48000, 2, block.data(), 480, block.data());
    EXPECT_EQ(480, stage.overload[1].load());
    FilterApply(&stage, gains, 48000, 2, block.data(), 480, block.data());
    EXPECT_EQ(0, stage.overload[1].load());

    // One channel: the second indicator mirrors the first.
    const int32_t most[1] = {INT32_MIN};
    int32_t out[1];
    FilterApply(&stage, gains, 48000, 1, most, 1, out);
    EXPECT_EQ(48000, stage.overload[0].load());
    EXPECT_EQ(48000, stage.overload[1].load());
}

TEST(InputStage, NewDesignClearsTheFilterState)
{
    // The same block after a re-design gives the same output as from a fresh stage.
    const int32_t gains[2] = {1024, 1024};
    const std::vector<int32_t> in = NoiseAndTone(960, 1, 5);
    InputStage stage;
    std::vector<int32_t> first(in.size()), again(in.size());
    PublishDesign(&stage, DesignInputFilter(kOn, 48000));
    FilterApply(&stage, gains, 48000, 1, in.data(), 960, first.data());
    FilterApply(&stage, gains, 48000, 1, in.data(), 960, again.data());
    EXPECT_NE(first, again);
    PublishDesign(&stage, DesignInputFilter(kOn, 48000));
    FilterApply(&stage, gains, 48000, 1, in.data(), 960, again.data());
    EXPECT_EQ(first, again);
}

// ---- meters

TEST(Meters, TimesFromTheRateAndDefaultsWithout)
{
    MeterTimes t;
    SetMeterTimes(&t, 48000, 0, 300);
    EXPECT_EQ(1, t.attack);
    EXPECT_EQ(14401, t.release);
    EXPECT_EQ(48000, t.holdSamples);
    SetMeterTimes(&t, 0, 10, 300);
    EXPECT_EQ(1, t.attack);
    EXPECT_EQ(16000, t.release);
}

TEST(Meters, ReadersKeepTheirOwnMaximaAndThePeakHoldsOneSecond)
{
    MeterRecord m[kMeterChannels];
    MeterTimes t;
    SetMeterTimes(&t, 48000, 0, 300);
    ClearMeters(m, kMeterChannels);
    std::vector<int32_t> block(2 * 480, 0);
    block[0] = 0x40000000;
    block[3] = INT32_MIN;  // right: magnitude 2^31, no overflow
    MeterRun(m, t, block.data(), 2, 480);
    EXPECT_EQ(0x40000000u, m[0].maximum[0].load());
    EXPECT_EQ(0x80000000u, m[1].maximum[1].load());
    EXPECT_EQ(0x40000000u, m[0].heldPeak.load());

    // Reader 0 reads (and asks for a reset); reader 1 does not: only reader 0 restarts.
    m[0].reset[0] = true;
    std::fill(block.begin(), block.end(), 0);
    MeterRun(m, t, block.data(), 2, 480);
    const uint32_t decayed = m[0].maximum[0].load();
    EXPECT_LT(decayed, 0x40000000u);
    EXPECT_GT(decayed, 0x38000000u);  // 300 ms release: about 0.3 dB in 10 ms
    EXPECT_EQ(0x40000000u, m[0].maximum[1].load());

    // The held peak stays one second, then follows the block's level.
    for (int i = 0; i < 98; ++i)
        MeterRun(m, t, block.data(), 2, 480);
    EXPECT_EQ(0x40000000u, m[0].heldPeak.load());
    MeterRun(m, t, block.data(), 2, 480);
    EXPECT_LT(m[0].heldPeak.load(), 0x40000000u);
}

}  // namespace

}  // namespace dsp_test
