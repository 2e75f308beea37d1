// The engine's WAV reader and the live recorder against the real tools: files sox and ffmpeg
// write read back sample for sample as `sox f.wav -t s32` gives them, and still read in soxi and
// ffprobe after the reader appended its peak envelope; a recording made through the recorder's
// threads reads in soxi, ffprobe (its Broadcast Wave fields) and sox's tone statistics.
#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "peer_runner.h"
#include "recordfile_core.h"
#include "wavfile.h"

namespace wav_tools_e2e_test {

namespace {

std::string Bytes(const std::string& path)
{
    return ReadText(path);
}

// The first number after label in text; NAN when missing.
double NumberAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return NAN;
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

std::string RunTool(const ScratchDir& dir, const std::vector<std::string>& argv)
{
    std::string log;
    EXPECT_TRUE(RunToExit(dir, argv, &log)) << argv[0] << ": " << log;
    return log;
}

struct ToolCase {
    const char* name;
    std::vector<std::string> argv;  // "@F@" is the file
    int channels;
    int32_t tolerance;  // of a 32-bit sample against sox's conversion (float: rounding)
};

class WavTools : public testing::TestWithParam<ToolCase> {};

TEST_P(WavTools, ReaderDeliversWhatSoxDeliversAndTheEnvelopeBreaksNoTool)
{
    const ToolCase& c = GetParam();
    ASSERT_TRUE(RequirePeer("sox"));
    ASSERT_TRUE(RequirePeer("ffmpeg"));
    ScratchDir dir;
    ASSERT_TRUE(dir.ok()) << dir.error;
    const std::string file = dir.File("in.wav");
    std::vector<std::string> argv = c.argv;
    for (std::string& a : argv) {
        if (a == "@F@")
            a = file;
    }
    RunTool(dir, argv);
    RunTool(dir, {"sox", file, "-t", "s32", dir.File("ref.raw")});
    const std::string ref = Bytes(dir.File("ref.raw"));
    const double duration = NumberAfter(RunTool(dir, {"soxi", "-D", file}), "");

    PlaylistItem item;
    ClearPlaylistItem(&item);
    ASSERT_TRUE(SetPlaylistItemPath(&item, file.c_str()));
    WavFile w(&item);
    ASSERT_EQ(w.error(), kWavOk) << WavFileErrorText(w.error());
    ASSERT_EQ(w.channels(), c.channels);
    ASSERT_EQ(size_t(w.totalFrames() * w.channels() * 4), ref.size());
    ASSERT_TRUE(w.Open(false));
    int64_t at = 0;
    int64_t worst = 0;
    const int64_t samples = w.totalFrames() * w.channels();
    for (AudioBlock* b = w.ReadBlock(0); b != nullptr && b->count > 0 && at < samples;
         b = w.ReadBlock(0)) {
        for (int64_t i = 0; i < int64_t(b->count) * w.channels() && at < samples; ++i, ++at) {
            int32_t want;
            std::memcpy(&want, ref.data() + at * 4, 4);
            worst = std::max<int64_t>(worst, std::llabs(int64_t(b->samples[i]) - want));
        }
        b->inUse.store(0, std::memory_order_release);
    }
    EXPECT_EQ(at, samples);
    EXPECT_LE(worst, c.tolerance);

    // The appended envelope: found again, and the tools read the file as before.
    WavFile again(&item);
    EXPECT_TRUE(again.hadLevl());
    EXPECT_NE(Bytes(file).find("levl"), std::string::npos);
    EXPECT_DOUBLE_EQ(NumberAfter(RunTool(dir, {"soxi", "-D", file}), ""), duration);
    EXPECT_EQ(RunTool(dir, {"ffprobe", "-v", "error", file}), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    WavTools,
    testing::Values(ToolCase{"sox_u8_mono_44k",
                             {"sox",
                              "-n",
                              "-r",
                              "44100",
                              "-c",
                              "1",
                              "-b",
                              "8",
                              "@F@",
                              "synth",
                              "0.3",
                              "sine",
                              "440"},
                             1,
                             0},
                    ToolCase{"sox_s16_stereo_48k",
                             {"sox",
                              "-n",
                              "-r",
                              "48000",
                              "-c",
                              "2",
                              "-b",
                              "16",
                              "@F@",
                              "synth",
                              "0.3",
                              "sine",
                              "440",
                              "sine",
                              "1000"},
                             2,
                             0},
                    // 24-bit mono with an odd frame count: sox writes EXTENSIBLE and a pad byte.
                    ToolCase{"sox_s24_mono_odd_padded",
                             {"sox",
                              "-n",
                              "-r",
                              "44100",
                              "-c",
                              "1",
                              "-b",
                              "24",
                              "@F@",
                              "synth",
                              "22051s",
                              "sine",
                              "440"},
                             1,
                             0},
                    ToolCase{"sox_s32_stereo_48k",
                             {"sox",
                              "-n",
                              "-r",
                              "48000",
                              "-c",
                              "2",
                              "-b",
                              "32",
                              "-e",
                              "signed-integer",
                              "@F@",
                              "synth",
                              "0.3",
                              "sine",
                              "440"},
                             2,
                             0},
                    ToolCase{"sox_float_mono_44k",
                             {"sox",
                              "-n",
                              "-r",
                              "44100",
                              "-c",
                              "1",
                              "-b",
                              "32",
                              "-e",
                              "floating-point",
                              "@F@",
                              "synth",
                              "0.3",
                              "sine",
                              "440",
                              "vol",
                              "0.9"},
                             1,
                             256},
                    ToolCase{"ffmpeg_s24_stereo_extensible_list",
                             {"ffmpeg",
                              "-v",
                              "error",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=f=440:d=0.3",
                              "-ac",
                              "2",
                              "-c:a",
                              "pcm_s24le",
                              "@F@"},
                             2,
                             0},
                    ToolCase{"ffmpeg_s16_six_channels",
                             {"ffmpeg",
                              "-v",
                              "error",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=f=440:d=0.3:sample_rate=48000",
                              "-ac",
                              "6",
                              "-c:a",
                              "pcm_s16le",
                              "@F@"},
                             6,
                             0},
                    ToolCase{"ffmpeg_float_stereo",
                             {"ffmpeg",
                              "-v",
                              "error",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=f=1000:d=0.3",
                              "-ac",
                              "2",
                              "-c:a",
                              "pcm_f32le",
                              "@F@"},
                             2,
                             256}),
    [](const auto& i) { return std::string(i.param.name); });

struct Names {
    std::string dir;
    static bool Call(void* user, int32_t number, char* out, size_t capacity)
    {
        return std::snprintf(out,
                             capacity,
                             "%s/Studio_%03d.wav",
                             static_cast<Names*>(user)->dir.c_str(),
                             number) < int(capacity);
    }
};

TEST(RecordTools, TwoToneRecordingReadsInSoxiFfprobeAndSoxStat)
{
    ASSERT_TRUE(RequirePeer("sox"));
    ASSERT_TRUE(RequirePeer("ffprobe"));
    ScratchDir dir;
    ASSERT_TRUE(dir.ok()) << dir.error;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 1);
    ASSERT_EQ(w.WriteHeader({2, 48000, 24}), kRecordOk);
    constexpr int32_t kFrames = 48000 * 3;
    constexpr int32_t kBlock = 480;  // 10 ms device blocks
    // A producer thread stands in for the device, this thread for the record timer.
    std::atomic<bool> done{false};
    std::atomic<int32_t> produced{0};
    std::thread device([&] {
        std::vector<int32_t> buf(kBlock * 2);
        for (int32_t f = 0; f < kFrames; f += kBlock) {
            for (int32_t i = 0; i < kBlock; ++i) {
                const double t = double(f + i) / 48000.0;
                buf[size_t(i) * 2] = int32_t(0.5 * 2147483647.0 * std::sin(2 * M_PI * 440 * t));
                buf[size_t(i) * 2 + 1] =
                    int32_t(0.5 * 2147483647.0 * std::sin(2 * M_PI * 1000 * t));
            }
            w.WriteAudio(buf.data(), kBlock, 2);
            produced.fetch_add(kBlock);
            // At most one ring buffer ahead of the timer, as a device is in real time.
            while (produced.load() - w.FramesWritten() > 3 * 8192 / 2)
                std::this_thread::yield();
        }
        done.store(true);
    });
    while (!done.load()) {
        w.WritePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    device.join();
    ASSERT_EQ(w.Finish(), 1);
    EXPECT_EQ(w.DroppedSamples(), 0);
    const std::string file = names.dir + "/Studio_001.wav";

    EXPECT_EQ(NumberAfter(RunTool(dir, {"soxi", "-r", file}), ""), 48000);
    EXPECT_EQ(NumberAfter(RunTool(dir, {"soxi", "-c", file}), ""), 2);
    EXPECT_EQ(NumberAfter(RunTool(dir, {"soxi", "-b", file}), ""), 24);
    EXPECT_EQ(NumberAfter(RunTool(dir, {"soxi", "-s", file}), ""), kFrames);

    const std::string tags = RunTool(
        dir,
        {"ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "default=nw=1", file});
    // ffprobe of Debian 12 names the bext date and time "date" and "creation_time"; later
    // versions "origination_date" and "origination_time".
    std::smatch m;
    EXPECT_TRUE(std::regex_search(tags, std::regex(R"((origination_)?date=\d{4}-\d\d-\d\d)")))
        << tags;
    ASSERT_TRUE(std::regex_search(
        tags, m, std::regex(R"((origination_time|creation_time)=(\d\d):(\d\d):(\d\d))")))
        << tags;
    const int64_t second = std::stoi(m[2]) * 3600 + std::stoi(m[3]) * 60 + std::stoi(m[4]);
    ASSERT_TRUE(std::regex_search(tags, m, std::regex(R"(time_reference=(\d+))"))) << tags;
    // Samples since midnight at 48 kHz: the same second as the time field (to the millisecond,
    // truncated).
    EXPECT_EQ(std::stoll(m[1]) / 48000, second) << tags;

    const double left =
        NumberAfter(RunTool(dir, {"sox", file, "-n", "remix", "1", "stat"}), "Rough   frequency:");
    const double right =
        NumberAfter(RunTool(dir, {"sox", file, "-n", "remix", "2", "stat"}), "Rough   frequency:");
    EXPECT_NEAR(left, 440, 440 * 0.03);
    EXPECT_NEAR(right, 1000, 1000 * 0.03);
}

}  // namespace

}  // namespace wav_tools_e2e_test
