// RecordWriter: the Broadcast Wave header, samples and envelope it writes, the channel rule, the
// two-second rule, exclusive creation, the ring's overrun, the 4 GiB split (under a small
// limit) and a recording killed mid-way.
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "peer_runner.h"
#include "recordfile_core.h"
#include "wav_builder.h"
#include "wavfile.h"

namespace recordfile_core_test {

using namespace wavtest;

namespace {

struct Names {
    std::string dir;
    static bool Call(void* user, int32_t number, char* out, size_t capacity)
    {
        const Names* n = static_cast<const Names*>(user);
        return std::snprintf(out, capacity, "%s/rec_%03d.wav", n->dir.c_str(), number) <
               int(capacity);
    }
    std::string Path(int number) const
    {
        char p[4096];
        Call(const_cast<Names*>(this), number, p, sizeof(p));
        return p;
    }
};

// Frame f, channel c of a recognisable source: distinct, full 32-bit values.
int32_t Source(int64_t f, int c)
{
    return int32_t(uint32_t(f * 2654435761u) ^ uint32_t(c * 0x9E3779B9u));
}

void Feed(RecordWriter& w, int64_t first, int32_t frames, int channels, int block = 480)
{
    std::vector<int32_t> buf(size_t(block) * channels);
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(block, frames - done);
        for (int32_t i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c)
                buf[size_t(i) * channels + c] = Source(first + done + i, c);
        }
        w.WriteAudio(buf.data(), n, channels);
        done += n;
        w.WritePending();
    }
}

// The samples of a file as WavFile reads them.
std::vector<int32_t> ReadAll(const std::string& path, int32_t* channels = nullptr)
{
    PlaylistItem item = ItemFor(path);
    WavFile w(&item);
    std::vector<int32_t> out;
    if (w.error() != kWavOk || !w.Open(false))
        return out;
    if (channels != nullptr)
        *channels = w.channels();
    const int64_t want = w.totalFrames() * w.channels();
    while (int64_t(out.size()) < want) {
        AudioBlock* b = w.ReadBlock(0);
        if (b == nullptr || b->count == 0)
            break;
        out.insert(out.end(), b->samples, b->samples + int64_t(b->count) * w.channels());
        b->inUse.store(0, std::memory_order_release);
    }
    out.resize(size_t(std::min<int64_t>(want, int64_t(out.size()))));
    return out;
}

int32_t Top(int32_t v, int bits)
{
    return int32_t(uint32_t(v) & (bits == 32   ? 0xFFFFFFFFu
                                  : bits == 24 ? 0xFFFFFF00u
                                               : 0xFFFF0000u));
}

TEST(RecordWriter, HeaderSamplesAndEnvelopeAreByteExact)
{
    ScratchDir dir;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 1);
    ASSERT_EQ(w.WriteHeader({2, 48000, 24}), kRecordOk);
    const int32_t frames = 48000 * 3 + 100;
    Feed(w, 0, frames, 2);
    ASSERT_EQ(w.Finish(), 1);
    EXPECT_EQ(w.WriteErrors(), 0);
    EXPECT_EQ(w.DroppedSamples(), 0);

    const std::string f = ReadFile(names.Path(1));
    const uint32_t dataBytes = uint32_t(frames) * 6;
    ASSERT_GE(f.size(), 656u + dataBytes + 128);
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(Rd32(f, 4), f.size() - 8);
    EXPECT_EQ(f.substr(8, 8), "WAVEbext");
    EXPECT_EQ(Rd32(f, 16), 604u);
    EXPECT_TRUE(std::regex_match(f.substr(20 + 320, 10), std::regex(R"(\d{4}-\d\d-\d\d)")));
    EXPECT_TRUE(std::regex_match(f.substr(20 + 330, 8), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_EQ(f.substr(624, 4), "fmt ");
    EXPECT_EQ(Rd32(f, 628), 16u);
    EXPECT_EQ(Rd32(f, 636), 48000u);
    EXPECT_EQ(Rd32(f, 640), 48000u * 6);
    EXPECT_EQ(f.substr(648, 4), "data");
    EXPECT_EQ(Rd32(f, 652), dataBytes);
    const size_t levl = 656 + dataBytes;
    EXPECT_EQ(f.substr(levl, 4), "levl");
    const uint32_t peakBytes = uint32_t(frames / 256) * 2;
    EXPECT_EQ(Rd32(f, levl + 4), 120 + peakBytes);
    EXPECT_EQ(Rd32(f, levl + 8 + 16), 2u);             // channels
    EXPECT_EQ(Rd32(f, levl + 8 + 20), peakBytes / 2);  // peak frames
    EXPECT_EQ(Rd32(f, levl + 8 + 24) % 256, 0u);       // a sample frame of a group
    EXPECT_EQ(Rd32(f, levl + 8 + 28), 128u);
    EXPECT_EQ(f.size(), levl + 128 + peakBytes);

    int32_t channels = 0;
    const std::vector<int32_t> s = ReadAll(names.Path(1), &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(s.size(), size_t(frames) * 2);
    for (int64_t i = 0; i < frames; i += 101) {
        ASSERT_EQ(s[size_t(i) * 2], Top(Source(i, 0), 24)) << i;
        ASSERT_EQ(s[size_t(i) * 2 + 1], Top(Source(i, 1), 24)) << i;
    }
}

struct ChannelCase {
    const char* name;
    int source, file, bits;
    // file channel c of frame f takes source channel pick[c] (-1: silence)
    std::vector<int> pick;
};

class RecordChannels : public testing::TestWithParam<ChannelCase> {};

TEST_P(RecordChannels, FileChannelsFollowTheRule)
{
    const ChannelCase& c = GetParam();
    ScratchDir dir;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 1);
    ASSERT_EQ(w.WriteHeader({c.file, 8000, c.bits}), kRecordOk);
    const int32_t frames = 8000 * 3;
    Feed(w, 0, frames, c.source, 160);
    ASSERT_EQ(w.Finish(), 1);
    const std::vector<int32_t> s = ReadAll(names.Path(1));
    ASSERT_EQ(s.size(), size_t(frames) * c.file);
    for (int64_t f = 0; f < frames; f += 37) {
        for (int ch = 0; ch < c.file; ++ch) {
            const int32_t want = c.pick[ch] < 0 ? 0 : Top(Source(f, c.pick[ch]), c.bits);
            ASSERT_EQ(s[size_t(f) * c.file + ch], want) << "frame " << f << " channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table,
                         RecordChannels,
                         testing::Values(ChannelCase{"stereo_into_mono_keeps_left", 2, 1, 16, {0}},
                                         ChannelCase{"mono_into_stereo", 1, 2, 24, {0, 0}},
                                         ChannelCase{"two_into_three", 2, 3, 32, {0, 1, -1}},
                                         ChannelCase{"six_as_six", 6, 6, 24, {0, 1, 2, 3, 4, 5}}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RecordWriter, TwoSecondsOrLessAreDeleted)
{
    ScratchDir dir;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 3);
    // 2.0 s at 48000 Hz mono 16 bits: 192000 data bytes, deleted.
    ASSERT_EQ(w.WriteHeader({1, 48000, 16}), kRecordOk);
    Feed(w, 0, 96000, 1);
    EXPECT_EQ(w.Finish(), 0);
    EXPECT_EQ(access(names.Path(3).c_str(), F_OK), -1);
    // Again into the same name: 2.1 s is kept.
    ASSERT_EQ(w.WriteHeader({1, 48000, 16}), kRecordOk);
    EXPECT_EQ(w.Number(), 3);
    Feed(w, 0, 100800, 1);
    EXPECT_EQ(w.Finish(), 1);
    EXPECT_EQ(ReadAll(names.Path(3)).size(), 100800u);
}

TEST(RecordWriter, RefusesWidthsItCannotPackAndNeverTruncatesARecording)
{
    ScratchDir dir;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 5);
    for (int bits : {8, 20, 0, 64})
        EXPECT_EQ(w.WriteHeader({2, 48000, bits}), kRecordBadFormat) << bits;
    EXPECT_EQ(w.WriteHeader({0, 48000, 16}), kRecordBadFormat);
    EXPECT_EQ(w.WriteHeader({9, 48000, 16}), kRecordBadFormat);
    // Number 5 exists (recorded meanwhile by someone else): 6 is taken, 5 stays as it was.
    ASSERT_TRUE(WriteFile(names.Path(5), "an earlier recording"));
    ASSERT_EQ(w.WriteHeader({1, 8000, 16}), kRecordOk);
    EXPECT_EQ(w.Number(), 6);
    EXPECT_EQ(w.Path(), names.Path(6));
    EXPECT_EQ(ReadFile(names.Path(5)), "an earlier recording");
    Feed(w, 0, 8000 * 3, 1);
    EXPECT_EQ(w.Finish(), 1);
}

TEST(RecordWriter, FullRingDropsNewSamplesAndCountsThem)
{
    ScratchDir dir;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 1);
    ASSERT_EQ(w.WriteHeader({1, 8000, 24}), kRecordOk);
    // Nine buffers' worth with no timer: the ninth finds its buffer unwritten.
    const int32_t ring = RecordWriter::kRingBuffers * RecordWriter::kRingSamples;
    std::vector<int32_t> buf(size_t(ring) + RecordWriter::kRingSamples);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = Source(int64_t(i), 0);
    w.WriteAudio(buf.data(), int32_t(buf.size()), 1);
    EXPECT_EQ(w.DroppedSamples(), RecordWriter::kRingSamples);
    EXPECT_EQ(w.WritePending(), RecordWriter::kRingBuffers);
    // Room again: recording goes on after the gap.
    w.WriteAudio(buf.data(), 100, 1);
    ASSERT_EQ(w.Finish(), 1);
    const std::vector<int32_t> s = ReadAll(names.Path(1));
    ASSERT_EQ(s.size(), size_t(ring) + 100);
    EXPECT_EQ(s[size_t(ring) - 1], Top(buf[size_t(ring) - 1], 24));
    EXPECT_EQ(s[size_t(ring)], Top(buf[0], 24));
}

TEST(RecordWriter, SplitsBeforeTheSizeLimitWithoutLosingASample)
{
    ScratchDir dir;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 7);
    // About 1.5 s of 8 kHz stereo 16 bits per file.
    w.SetMaxFileBytes(50000);
    ASSERT_EQ(w.WriteHeader({2, 8000, 16}), kRecordOk);
    const int32_t frames = 8000 * 4 + 77;
    Feed(w, 0, frames, 2, 160);
    EXPECT_EQ(w.Finish(), 1);
    ASSERT_GE(w.Splits(), 2);
    EXPECT_EQ(w.Number(), 7 + w.Splits());
    EXPECT_EQ(w.WriteErrors(), 0);
    std::vector<int32_t> all;
    for (int n = 7; n <= 7 + w.Splits(); ++n) {
        const std::string f = ReadFile(names.Path(n));
        EXPECT_LE(f.size(), 50000u) << n;
        EXPECT_EQ(Rd32(f, 4), f.size() - 8) << n;
        EXPECT_NE(f.find("levl"), std::string::npos) << n;
        const std::vector<int32_t> s = ReadAll(names.Path(n));
        EXPECT_EQ(s.size() % 2, 0u);
        all.insert(all.end(), s.begin(), s.end());
    }
    ASSERT_EQ(all.size(), size_t(frames) * 2);
    for (int64_t f = 0; f < frames; ++f)
        ASSERT_EQ(all[size_t(f) * 2 + 1], Top(Source(f, 1), 16)) << f;
}

TEST(RecordWriter, PeakOfPeaksNamesTheLoudestGroupsFirstFrame)
{
    ScratchDir dir;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 1);
    ASSERT_EQ(w.WriteHeader({1, 8000, 16}), kRecordOk);
    std::vector<int32_t> quiet(8000 * 3, 1 << 24);
    quiet[5000] = INT32_MIN;  // full-scale negative, in group 5000 / 256 = 19
    for (size_t at = 0; at < quiet.size(); at += 160) {
        w.WriteAudio(quiet.data() + at, 160, 1);
        w.WritePending();
    }
    ASSERT_EQ(w.Finish(), 1);
    const std::string f = ReadFile(names.Path(1));
    const size_t levl = 656 + 8000 * 3 * 2;
    ASSERT_EQ(f.substr(levl, 4), "levl");
    EXPECT_EQ(Rd32(f, levl + 8 + 24), 19u * 256);
    EXPECT_EQ(uint8_t(f[levl + 128 + 19]), 255);  // 2^31 >> 23 would be 256: the loudest byte
    EXPECT_EQ(uint8_t(f[levl + 128 + 18]), 2);    // 2^24 >> 23
}

// Runs step in a child whose files may grow to limit bytes at most (writes past it fail with
// EFBIG); returns the child's exit status, or -1.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& step)
{
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit r = {limit, limit};
        _exit(setrlimit(RLIMIT_FSIZE, &r) == 0 ? step() : 99);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(RecordWriter, WriteErrorsAreCountedAndTheFileStillReads)
{
    ScratchDir dir;
    Names names{dir.path()};
    // A disk that fills after 100000 bytes: the writes past it fail and are counted; the
    // sizes still describe what is on disk.
    const int code = WithFileSizeLimit(100000, [&] {
        RecordWriter w(Names::Call, &names, 1);
        if (w.WriteHeader({2, 8000, 16}) != kRecordOk)
            return 1;
        Feed(w, 0, 8000 * 5, 2, 160);
        if (w.WriteErrors() == 0)
            return 2;
        w.Finish();
        return w.WriteErrors() > 0 ? 0 : 3;
    });
    ASSERT_EQ(code, 0);
    const std::string f = ReadFile(names.Path(1));
    EXPECT_LE(f.size(), 100000u);
    EXPECT_EQ(Rd32(f, 4), f.size() - 8);
    const std::vector<int32_t> s = ReadAll(names.Path(1));
    ASSERT_GT(s.size(), 0u);
    EXPECT_EQ(s.size(), size_t(Rd32(f, 652)) / 2);
    for (size_t i = 0; i < s.size(); i += 2)
        ASSERT_EQ(s[i], Top(Source(int64_t(i / 2), 0), 16)) << i;
}

TEST(RecordWriter, KilledRecordingReadsBackToItsLastWrite)
{
    ScratchDir dir;
    Names names{dir.path()};
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        RecordWriter w(Names::Call, &names, 1);
        if (w.WriteHeader({2, 48000, 24}) != kRecordOk)
            _exit(2);
        std::vector<int32_t> buf(480 * 2);
        int reports = 0;
        for (int64_t f = 0;; f += 480) {
            if (reports == 50) {
                for (;;)
                    pause();  // enough on disk: wait for the kill
            }
            for (int i = 0; i < 480; ++i)
                buf[size_t(i) * 2] = buf[size_t(i) * 2 + 1] = Source(f + i, 0);
            w.WriteAudio(buf.data(), 480, 2);
            if (w.WritePending() > 0) {
                // What is on disk now, sizes included.
                const int64_t written = w.FramesWritten();
                if (write(report[1], &written, sizeof(written)) != sizeof(written))
                    _exit(3);
                ++reports;
            }
        }
    }
    close(report[1]);
    int64_t reported = 0, last = 0;
    // Let it write a few buffers, then kill it without warning.
    for (int i = 0; i < 6 && read(report[0], &last, sizeof(last)) == sizeof(last); ++i)
        reported = last;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(report[0]);
    ASSERT_GT(reported, 0);

    PlaylistItem item = ItemFor(names.Path(1));
    WavFile probe(&item);
    ASSERT_EQ(probe.error(), kWavOk);
    EXPECT_GE(probe.totalFrames(), reported);
    const std::vector<int32_t> s = ReadAll(names.Path(1));
    ASSERT_GE(s.size(), size_t(reported) * 2);
    for (int64_t f = 0; f < reported; f += 13)
        ASSERT_EQ(s[size_t(f) * 2], Top(Source(f, 0), 24)) << f;
}

}  // namespace

}  // namespace recordfile_core_test
