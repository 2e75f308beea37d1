// Layer II quality against libtwolame (model 1, padding and CRC off) on the same signals and
// settings, both decoded by libmad and aligned by cross-correlation: segmental SNR at most 1.5 dB
// below twolame's in any case and 0.5 dB below on average, the tones' level within 0.2 dB, the
// bandwidth of the chosen table; and the bit allocation close to twolame's, frame by frame, which
// holds the model's level scale to the one its thresholds are meant for. The table of every case
// is written to mp2_quality.txt in the working directory (the build folder).
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "mp2_quality.h"
#include "mp2_walker.h"
#include "peer_runner.h"

namespace mp2enc_quality_test {

namespace {

using mp2q::kSettings;
using mp2q::Setting;

struct Row {
    std::string signal;
    Setting setting;
    mp2q::Measures ours;
    mp2q::Measures twolame;
    double bandwidthHz;
    double allocDiff;  // mean |ours - twolame| per allocation field
};

// Frame bytes of a setting (no padding).
int32_t FrameBytes(const Setting& s)
{
    return static_cast<int32_t>(144LL * s.kbps * 1000 / s.rateHz);
}

// The mean difference of the allocation fields of two streams of one setting, frame by frame;
// ours starts with the silent priming frame, so its frame f + 1 is twolame's frame f.
double AllocationDifference(const std::vector<uint8_t>& ours,
                            const std::vector<uint8_t>& twolame,
                            const Setting& s)
{
    const size_t bytes = static_cast<size_t>(FrameBytes(s));
    double sum = 0;
    int64_t fields = 0;
    for (size_t f = 1; (f + 1) * bytes <= ours.size() && f * bytes <= twolame.size(); ++f) {
        const WalkResult a = Walk({ours.begin() + f * bytes, ours.begin() + (f + 1) * bytes},
                                  static_cast<int32_t>(bytes));
        const WalkResult b = Walk({twolame.begin() + (f - 1) * bytes, twolame.begin() + f * bytes},
                                  static_cast<int32_t>(bytes));
        if (!a.ok || !b.ok || a.alloc.size() != b.alloc.size())
            return 1e9;
        for (size_t i = 0; i < a.alloc.size(); ++i)
            sum += std::abs(a.alloc[i] - b.alloc[i]);
        fields += static_cast<int64_t>(a.alloc.size());
    }
    return fields > 0 ? sum / static_cast<double>(fields) : 1e9;
}

std::string SettingName(const Setting& s)
{
    char b[64];
    std::snprintf(b,
                  sizeof(b),
                  "%g kHz %s %d",
                  s.rateHz / 1000.0,
                  s.channels == 2 ? "stereo" : "mono",
                  s.kbps);
    return b;
}

TEST(Mp2Quality, SegmentalSnrAndLevelHoldAgainstTwolame)
{
    // The speech signal comes from them (silence in its place would pass unseen).
    for (const char* tool : {"espeak-ng", "sox"})
        ASSERT_TRUE(RequirePeer(tool));
    std::vector<Row> rows;
    for (const Setting& s : kSettings) {
        int32_t table = 0;
        int32_t sblimit = 0;
        Mp2ChooseTable(mp2q::RateCode(s.rateHz), s.kbps, s.channels, &table, &sblimit);
        for (const std::string& name : mp2q::SignalNames()) {
            const std::vector<int16_t> pcm = mp2q::MakeSignal(name, s.rateHz, s.channels);
            const std::vector<double> ref = mp2q::ToDouble(pcm);
            const std::vector<uint8_t> oursStream = mp2q::EncodeOurs(pcm, s);
            const std::vector<uint8_t> twolameStream = mp2q::EncodeTwolame(pcm, s);
            const mp2q::Decoded ours = mp2q::DecodeMad(oursStream, s.channels);
            const mp2q::Decoded twolame = mp2q::DecodeMad(twolameStream, s.channels);
            ASSERT_EQ(0, ours.errors) << name << " " << SettingName(s);
            ASSERT_EQ(0, twolame.errors) << name << " " << SettingName(s);
            ASSERT_GT(ours.frames, 50);
            ASSERT_GT(twolame.frames, 50);
            const bool silent = name == "silence";
            const int32_t lagOurs = silent
                                        ? mp2q::kOursDelay
                                        : mp2q::Align(ref, ours.pcm, s.channels, mp2q::kOursDelay);
            const int32_t lagTwolame =
                silent ? mp2q::kTwolameDelay
                       : mp2q::Align(ref, twolame.pcm, s.channels, mp2q::kTwolameDelay);
            Row row{name,
                    s,
                    mp2q::Measure(ref, ours.pcm, s.channels, s.rateHz, lagOurs),
                    mp2q::Measure(ref, twolame.pcm, s.channels, s.rateHz, lagTwolame),
                    sblimit * s.rateHz / 64.0,
                    AllocationDifference(oursStream, twolameStream, s)};
            rows.push_back(row);
        }
    }

    FILE* f = std::fopen("mp2_quality.txt", "w");
    ASSERT_NE(nullptr, f);
    std::fprintf(f,
                 "%-20s %-10s | %8s %8s %7s %7s %6s | %8s %8s %7s %7s %6s | %8s %6s %6s\n",
                 "setting",
                 "signal",
                 "SNR",
                 "segSNR",
                 "level",
                 "NMR",
                 "NMR>0",
                 "SNR",
                 "segSNR",
                 "level",
                 "NMR",
                 "NMR>0",
                 "dSegSNR",
                 "kHz",
                 "dAlloc");
    std::fprintf(f, "%-31s | %-44s | %-44s |\n", "", "ours", "twolame -P 1");
    double diffSum = 0;
    int32_t diffCount = 0;
    double allocSum = 0;
    for (const Row& r : rows) {
        const double d = r.ours.segSnr - r.twolame.segSnr;
        std::fprintf(
            f,
            "%-20s %-10s | %8.2f %8.2f %7.2f %7.2f %6.3f | %8.2f %8.2f %7.2f %7.2f %6.3f | "
            "%8.2f %6.2f %6.3f\n",
            SettingName(r.setting).c_str(),
            r.signal.c_str(),
            r.ours.snr,
            r.ours.segSnr,
            r.ours.levelDiff,
            r.ours.nmrMean,
            r.ours.nmrShare,
            r.twolame.snr,
            r.twolame.segSnr,
            r.twolame.levelDiff,
            r.twolame.nmrMean,
            r.twolame.nmrShare,
            d,
            r.bandwidthHz / 1000.0,
            r.allocDiff);
        if (r.signal != "silence")
            allocSum += r.allocDiff;
        if (!std::isnan(d)) {
            diffSum += d;
            ++diffCount;
        }
    }
    const double mean = diffCount > 0 ? diffSum / diffCount : 0;
    std::fprintf(f,
                 "mean segmental SNR difference (ours - twolame): %.3f dB over %d cases\n",
                 mean,
                 diffCount);
    const double allocMean = diffCount > 0 ? allocSum / diffCount : 1e9;
    std::fprintf(f,
                 "mean allocation difference (|ours - twolame| per field): %.3f over %d cases\n",
                 allocMean,
                 diffCount);
    std::fclose(f);

    for (const Row& r : rows) {
        const std::string what = r.signal + " at " + SettingName(r.setting);
        if (r.signal == "silence") {
            // Silence stays silent.
            EXPECT_LT(r.ours.decodedRms, -90) << what;
            continue;
        }
        EXPECT_GE(r.ours.segSnr, r.twolame.segSnr - 1.5) << what;
        if (r.signal == "sine1k-20" || r.signal == "sine1k-3") {
            EXPECT_NEAR(0, r.ours.levelDiff, 0.2) << what;
        }
    }
    EXPECT_GE(mean, -0.5);
    // About 0.09 on the model's own scale; 2 dB higher gives 0.15, 4 dB lower 0.15 and the 96 dB
    // scale 0.35.
    EXPECT_LE(allocMean, 0.12);
}

}  // namespace

}  // namespace mp2enc_quality_test
