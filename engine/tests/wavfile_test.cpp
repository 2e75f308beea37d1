// WavFile: the chunk walk on well-formed and damaged files, the block reader's conversion and
// channel adaptation, the appended peak envelope and the parts chunks.
#include <cmath>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "peer_runner.h"
#include "unprivileged.h"
#include "wav_builder.h"
#include "wavfile.h"

namespace wavfile_test {

using namespace wavtest;

namespace {

// Fills n frames of interleaved samples that climb by 37 from -16000, so neighbouring channels
// differ by 37. 1000 mono frames end at 999 * 37 - 16000 = 20963; from index 1319 on the sum
// passes 32767 and the cast wraps it round.
std::vector<int16_t> Ramp(int n, int channels = 1)
{
    std::vector<int16_t> v(size_t(n) * channels);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(int(i * 37) - 16000);
    return v;
}

// A "levl" body in the smallest form these tests need: a 120-byte header, zero but for the 1 at
// byte 4, then peakBytes peak bytes of 0x11. The caller wraps it with Chunk.
std::string LevlBody(uint32_t peakBytes)
{
    std::string b(120, '\0');
    b.replace(0, 4, Le32(0));
    b.replace(4, 4, Le32(1));
    return b + std::string(peakBytes, '\x11');
}

// What a parse left behind, copied into plain values because the WavFile it came from is gone when
// ParseBytes returns.
struct Parsed {
    int32_t error;
    int64_t frames;
    std::vector<std::pair<int32_t, int32_t>> parts;
    bool changed;  // the file's bytes after the parse differ
    int32_t peakFrames;
};

// Writes bytes to t.wav in dir and parses it through the WavFile constructor, which may append to
// the file. The file stays there afterwards, so a caller can parse it a second time; the next call
// overwrites it.
Parsed ParseBytes(const ScratchDir& dir, const std::string& bytes)
{
    const std::string path = dir.File("t.wav");
    EXPECT_TRUE(WriteFile(path, bytes));
    PlaylistItem item = ItemFor(path);
    WavFile w(&item);
    // Braced initialisers run from left to right and w is already built, so ReadFile sees the file
    // after the parse and an appended envelope counts as a change.
    Parsed p{w.error(), w.totalFrames(), {}, ReadFile(path) != bytes, w.peakFrames()};
    for (int i = 0; i < w.partCount(); ++i)
        p.parts.emplace_back(w.parts()[i].start, w.parts()[i].end);
    return p;
}

// One row of the parse table: the file's bytes and what the parse must report. The name becomes
// part of the test's name.
struct ParseCase {
    const char* name;
    std::string bytes;
    int32_t error;
    int64_t frames;
    std::vector<std::pair<int32_t, int32_t>> parts;  // empty: not checked
    bool changed;
};

// 2000 data bytes behind an 8-byte chunk header: 1000 frames when the format is 16-bit mono.
const std::string kData1000 = Chunk("data", Pcm16(Ramp(1000)));

// Rows that parse without damage expect changed to be true, since the parse appends an envelope.
// Files that are refused, or whose end does not fit the chunk walk, must keep their bytes, even
// where the audio itself is readable and the error is kWavOk.
std::vector<ParseCase> ParseCases()
{
    // Shared by the rows that test something other than the format. With the 12-byte RIFF header
    // it puts the "data" id at offset 36, so cutting a file to 40 bytes leaves the id without its
    // size, and cutting it to 600 leaves 556 of the 2000 data bytes.
    const std::string fmt = Fmt(1, 1, 48000, 16);
    // Parts come from pairing each "plst" entry with the cue of the same id, in "plst" order. Cue
    // 1 at 100 with length -40 gives 100 to 60, swapped to 60 to 100; cue 3 at 500 with length 0
    // stays as the empty part 500 to 500; entry 9 has no cue and is dropped. With two sets of
    // chunks the later ones count: entry 2 gives 30 to 35, then entry 1 gives 10 to 17. Without
    // usable pairs the whole file is one part.
    std::vector<ParseCase> c = {
        {"pcm16_gains_levl", Riff(fmt + kData1000), kWavOk, 1000, {{0, 1000}}, true},
        {"cue_without_plst_is_one_part",
         Riff(fmt + kData1000 + Cue({{1, 10}, {2, 20}})),
         kWavOk,
         1000,
         {{0, 1000}},
         true},
        {"negative_length_swaps_zero_is_empty",
         Riff(fmt + kData1000 + Cue({{1, 100}, {3, 500}}) + Plst({{1, -40}, {3, 0}, {9, 5}})),
         kWavOk,
         1000,
         {{60, 100}, {500, 500}},
         true},
        {"last_cue_and_plst_count",
         Riff(fmt + kData1000 + Cue({{1, 1}}) + Plst({{1, 2}}) + Cue({{1, 10}, {2, 30}}) +
              Plst({{2, 5}, {1, 7}})),
         kWavOk,
         1000,
         {{30, 35}, {10, 17}},
         true},
        {"tag_0_unsupported",
         Riff(Fmt(0, 1, 48000, 16) + kData1000),
         kWavUnsupportedFormat,
         0,
         {},
         false},
        {"tag_2_unsupported",
         Riff(Fmt(2, 1, 48000, 16) + kData1000),
         kWavUnsupportedFormat,
         0,
         {},
         false},
        {"mpeg_tag_reports_tag", Riff(Fmt(0x50, 1, 48000, 16) + kData1000), 0x50, 0, {}, false},
        {"no_fmt", Riff(kData1000), kWavUnsupportedFormat, 0, {}, false},
        {"rate_7999", Riff(Fmt(1, 1, 7999, 16) + kData1000), kWavBadRate, 0, {}, false},
        {"rate_192001", Riff(Fmt(1, 1, 192001, 16) + kData1000), kWavBadRate, 0, {}, false},
        {"bits_12", Riff(Fmt(1, 1, 48000, 12) + kData1000), kWavBadBits, 0, {}, false},
        {"float_16", Riff(Fmt(3, 1, 48000, 16) + kData1000), kWavBadBits, 0, {}, false},
        {"channels_0", Riff(Fmt(1, 0, 48000, 16) + kData1000), kWavBadChannels, 0, {}, false},
        {"channels_9", Riff(Fmt(1, 9, 48000, 16) + kData1000), kWavBadChannels, 0, {}, false},
        {"data_size_0", Riff(fmt + Chunk("data", "")), kWavEmptyData, 0, {}, false},
        {"data_past_end",
         Riff(fmt + Chunk("data", Pcm16(Ramp(10)), 4000)),
         kWavDataPastEnd,
         0,
         {},
         false},
        {"data_size_ffffffff",
         Riff(fmt + Chunk("data", Pcm16(Ramp(10)), 0xFFFFFFFF)),
         kWavDataPastEnd,
         0,
         {},
         false},
        {"fmt_under_16",
         Riff(Chunk("fmt ", std::string(12, '\1')) + kData1000),
         kWavReadError,
         0,
         {},
         false},
        {"truncated_in_size_field",
         Riff(fmt + kData1000).substr(0, 40),
         kWavReadError,
         0,
         {},
         false},
        {"truncated_in_data", Riff(fmt + kData1000).substr(0, 600), kWavDataPastEnd, 0, {}, false},
        // One byte after the last chunk that is no pad byte: a chunk appended after it would be
        // lost to the walk.
        {"trailing_byte_not_a_pad", Riff(fmt + kData1000) + "\xff", kWavOk, 1000, {}, false},
        {"riff_size_lies",
         "RIFF" + Le32(999999) + "WAVE" + fmt + kData1000,
         kWavOk,
         1000,
         {},
         false},
        {"cue_count_in_millions",
         Riff(fmt + kData1000 + Chunk("cue ", Le32(50000000) + std::string(48, '\0'), 0xFFFFFFF0)),
         kWavOk,
         1000,
         {{0, 1000}},
         false},
        {"levl_under_120",
         Riff(fmt + kData1000 + Chunk("levl", std::string(60, '\0'))),
         kWavOk,
         1000,
         {},
         false},
        {"not_a_wav",
         std::string("id,name,server\n1,Studio,sip:studio@example.org\n"),
         kWavUnsupportedFormat,
         0,
         {},
         false},
        {"mp3_like",
         std::string("ID3\x03\0\0\0\0\0\x21\xff\xfb\x90\x64", 14) + std::string(300, '\x55'),
         kWavUnsupportedFormat,
         0,
         {},
         false},
    };
    return c;
}

class WavParse : public testing::TestWithParam<ParseCase> {};

TEST_P(WavParse, ErrorFramesPartsAndWhetherTheFileChanged)
{
    const ParseCase& c = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok()) << dir.error;
    const Parsed p = ParseBytes(dir, c.bytes);
    EXPECT_EQ(p.error, c.error) << WavFileErrorText(p.error);
    EXPECT_EQ(p.frames, c.frames);
    // An empty list cannot say "no parts expected", so rows that leave it empty make no statement
    // about the parts at all.
    if (!c.parts.empty()) {
        EXPECT_EQ(p.parts, c.parts);
    }
    EXPECT_EQ(p.changed, c.changed);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the name field of every row.
INSTANTIATE_TEST_SUITE_P(Table, WavParse, testing::ValuesIn(ParseCases()), [](const auto& i) {
    return std::string(i.param.name);
});

// Follows one file through two parses: the first appends the envelope and corrects the RIFF size,
// the second finds the envelope and must add nothing.
TEST(WavFile, AppendedLevlGrowsTheFileOnceAndUpdatesRiff)
{
    ScratchDir dir;
    const std::string bytes = Riff(Fmt(1, 2, 48000, 16) + Chunk("data", Pcm16(Ramp(1000, 2))));
    const std::string path = dir.File("a.wav");
    ASSERT_TRUE(WriteFile(path, bytes));
    PlaylistItem item = ItemFor(path);
    WavFile w(&item);
    ASSERT_EQ(w.error(), kWavOk);
    // 1000 frames: 1000 / 256 + 1 = 4 peak frames of 2 channels; 3 full groups written.
    EXPECT_EQ(w.peakFrames(), 4);
    EXPECT_EQ(w.peakBytes(), 8);
    const std::string after = ReadFile(path);
    // 4044 bytes grow to 4180: 8 bytes of chunk header, 120 of "levl" header and 4 peak frames of
    // 2 channels at one byte each.
    ASSERT_EQ(after.size(), bytes.size() + 128 + 8);
    // The RIFF size leaves out its own id and size field, 8 bytes, so it must move along with
    // every append.
    EXPECT_EQ(Rd32(after, 4), after.size() - 8);
    EXPECT_EQ(after.substr(bytes.size(), 4), "levl");
    EXPECT_EQ(Rd32(after, bytes.size() + 4), 120u + 8);
    // The offset counts from the chunk's id, not from its body: 8 + 120 = 128, which is where the
    // peaks are read below.
    EXPECT_EQ(Rd32(after, bytes.size() + 8 + 28), 128u);  // offset to the peaks
    // The ramp's first group peaks near -16000 and the last partial group stays 0.
    EXPECT_EQ(uint8_t(after[bytes.size() + 128]), (16000u << 16) >> 23);
    // Three groups of 256 frames cover 768 of the 1000; the 232 left over belong to the fourth
    // peak frame, whose two channel bytes are the last in the file.
    EXPECT_EQ(after.substr(after.size() - 2), std::string(2, '\0'));

    // A new object has nothing in memory from the first parse, so what it reports about the
    // envelope comes from the file.
    WavFile again(&item);
    EXPECT_TRUE(again.hadLevl());
    EXPECT_EQ(again.peakFrames(), 4);
    EXPECT_EQ(ReadFile(path).size(), after.size());
}

// The number of peak frames depends on chunk order: the channel count comes from "fmt ", so a
// "levl" met earlier cannot be divided by it.
TEST(WavFile, LevlBeforeFmtKeepsItsCountInBytes)
{
    ScratchDir dir;
    const Parsed p = ParseBytes(
        dir,
        Riff(Chunk("levl", LevlBody(8)) + Fmt(1, 2, 48000, 16) + Chunk("data", Pcm16(Ramp(8, 2)))));
    EXPECT_EQ(p.error, kWavOk);
    // 8 peak bytes are reported as 8 frames here, while the same chunk after a stereo "fmt " gives
    // 8 / 2 = 4.
    EXPECT_EQ(p.peakFrames, 8);
    const Parsed q = ParseBytes(
        dir,
        Riff(Fmt(1, 2, 48000, 16) + Chunk("levl", LevlBody(8)) + Chunk("data", Pcm16(Ramp(8, 2)))));
    EXPECT_EQ(q.peakFrames, 4);
}

TEST(WavFile, OddChunkWithOrWithoutPadByteReadsTheChunkAfterIt)
{
    ScratchDir dir;
    // 24-bit mono, 3 frames: a 9-byte "data" chunk, as sox writes it (pad) and as this system
    // does (none); a "LIST" chunk follows.
    const std::string data = Chunk("data", std::string(9, '\x10'));
    // The length is passed explicitly because the text holds zero bytes, at which a plain C string
    // would end: 8 + 4 + 4 = 16.
    const std::string list = Chunk("LIST", std::string("INFOISFT\4\0\0\0sox\0", 16));
    for (const std::string& pad : {std::string(1, '\0'), std::string()}) {
        const std::string bytes = Riff(Fmt(1, 1, 44100, 24) + data + pad + list);
        const Parsed first = ParseBytes(dir, bytes);
        EXPECT_EQ(first.error, kWavOk);
        // 9 bytes at 3 per frame; a pad byte must not count as audio.
        EXPECT_EQ(first.frames, 3);
        EXPECT_TRUE(first.changed) << "levl appended";
        // The second parse finds the appended levl after the padded or unpadded chunk.
        const std::string path = dir.File("t.wav");
        // Taken before the second parse, so the comparison at the end of the loop shows that this
        // parse wrote nothing.
        const std::string withLevl = ReadFile(path);
        PlaylistItem item = ItemFor(path);
        WavFile w(&item);
        EXPECT_TRUE(w.hadLevl()) << "pad " << pad.size();
        EXPECT_EQ(ReadFile(path), withLevl);
    }
}

// One WavFile is parsed again and again here, so each call must also replace the error left by the
// one before.
TEST(WavFile, DirectoryMissingAndOverlongPaths)
{
    ScratchDir dir;
    PlaylistItem item = ItemFor(dir.path());
    WavFile w(&item);
    EXPECT_EQ(w.error(), kWavReadError);
    SetPlaylistItemPath(&item, dir.File("missing.wav").c_str());
    // A missing file is no parse error: the result is kWavOk with 0 frames, and the failure shows
    // only when Open is called. Callers cannot take kWavOk as proof that the file exists.
    EXPECT_EQ(w.ParseHeader(&item), kWavOk);
    EXPECT_EQ(w.totalFrames(), 0);
    EXPECT_FALSE(w.Open(false));
    // A path of 4096 bytes has no room for its terminator: an error, never an empty path.
    std::memset(item.path, 'a', sizeof(item.path));
    EXPECT_EQ(w.ParseHeader(&item), kWavPathTooLong);
    // The longest path that fits is 4095 bytes, since the terminator takes the last of the 4096.
    // The array was filled directly above because this setter refuses such a path.
    EXPECT_FALSE(SetPlaylistItemPath(&item, std::string(4096, 'b').c_str()));
    EXPECT_TRUE(SetPlaylistItemPath(&item, std::string(4095, 'b').c_str()));
}

// When the envelope cannot be written, the parse still succeeds and the peaks remain available
// from the object.
TEST(WavFile, ReadOnlyFileKeepsItsPeaksInMemory)
{
    ScratchDir dir;
    const std::string bytes = Riff(Fmt(1, 1, 48000, 16) + kData1000);
    const std::string path = dir.File("ro.wav");
    ASSERT_TRUE(WriteFile(path, bytes));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    UnprivilegedTree tree(dir.path());
    ASSERT_TRUE(tree.ok());
    // Root passes every permission check: the parse runs as an ordinary user.
    std::string out;
    // The outcome comes back as text through out, so the checks on it are made out here and not
    // inside the callback.
    ASSERT_TRUE(RunUnprivileged(
        [&] {
            PlaylistItem item = ItemFor(path);
            WavFile w(&item);
            return std::to_string(w.error()) + " " + std::to_string(w.peakBytes());
        },
        &out));
    // Error 0 and 4 peak bytes: 1000 / 256 + 1 = 4 peak frames of one channel.
    EXPECT_EQ(out, "0 4");
    EXPECT_EQ(ReadFile(path), bytes);
}

// Samples in each format and what ReadBlock makes of them.
struct ConvertCase {
    const char* name;
    int tag, bits;
    // Raw body of the "data" chunk, in the file's sample format.
    std::string data;
    // The files are mono, so the length of this list is also the frame count the parse must
    // report.
    std::vector<int32_t> expected;
};

float F(float x)
{
    return x;
}
// Copies the floats in the machine's own byte order, which matches the file format on
// little-endian machines only.
std::string FloatBytes(std::vector<float> v)
{
    std::string s(v.size() * 4, '\0');
    std::memcpy(&s[0], v.data(), s.size());
    return s;
}

class WavConvert : public testing::TestWithParam<ConvertCase> {};

// Every format must come out as 32-bit samples with the value in the top bits and zeros below, so
// later code needs no knowledge of the file's bit depth.
TEST_P(WavConvert, LeftJustified32Bit)
{
    const ConvertCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.File("c.wav");
    ASSERT_TRUE(WriteFile(path, Riff(Fmt(c.tag, 1, 48000, c.bits) + Chunk("data", c.data))));
    PlaylistItem item = ItemFor(path);
    WavFile w(&item);
    ASSERT_EQ(w.error(), kWavOk);
    ASSERT_TRUE(w.Open(false));
    AudioBlock* b = w.ReadBlock(0);
    ASSERT_NE(b, nullptr);
    // The read runs on past the data (into the appended levl): callers bound it by the total.
    ASSERT_EQ(w.totalFrames(), int64_t(c.expected.size()));
    ASSERT_GE(b->count, int32_t(c.expected.size()));
    // Only the first expected.size() samples are compared; what follows them in the block is not
    // audio.
    EXPECT_EQ(std::vector<int32_t>(b->samples, b->samples + c.expected.size()), c.expected);
}

const int32_t kMax = std::numeric_limits<int32_t>::max();
const int32_t kMin = std::numeric_limits<int32_t>::min();

// 8-bit samples are unsigned around 0x80, so 0x80 gives 0, 0xff gives 127 << 24 and 0x00 gives the
// minimum. The 24-bit bytes 01 02 83 become 0x83020100. Floats are scaled by 2^31: 0.5 gives 1 <<
// 30, while 1.0 would be one more than an int32_t holds and is clamped to kMax. Values beyond the
// range clamp to the nearer end, and NaN becomes 0. Strings with zero bytes carry an explicit
// length.
INSTANTIATE_TEST_SUITE_P(
    Table,
    WavConvert,
    testing::Values(
        ConvertCase{"u8", 1, 8, std::string("\x80\xff\x00\x81", 4), {0, 127 << 24, kMin, 1 << 24}},
        ConvertCase{
            "s16", 1, 16, Le16(0x8000) + Le16(0x7FFF) + Le16(1), {kMin, 0x7FFF0000, 0x10000}},
        ConvertCase{"s24",
                    1,
                    24,
                    std::string("\x01\x02\x83\xff\xff\x7f", 6),
                    {int32_t(0x83020100), 0x7FFFFF00}},
        ConvertCase{"s32", 1, 32, Le32(0x80000000) + Le32(5), {kMin, 5}},
        ConvertCase{
            "float_scaled_and_clamped",
            3,
            32,
            FloatBytes({F(0.5f), F(-0.25f), F(1.0f), F(-1.0f), F(3.0f), F(-7.0f), std::nanf("")}),
            {1 << 30, -(1 << 29), kMax, kMin, kMax, kMin, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

// In an extensible format the tag 0xFFFE only points to the sub-format, so that decides whether
// the file is read: 1 and 3 are accepted, 2 is refused although everything else is the same.
TEST(WavFile, ExtensibleSubFormatsAreRead)
{
    ScratchDir dir;
    // The 14 bytes that follow the 2 bytes of sub and complete the 16-byte sub-format. The
    // extension size of 22 written below covers 2 + 4 + 16.
    const std::string tail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    for (int sub : {1, 3, 2}) {
        const std::string body = Le16(0xFFFE) + Le16(2) + Le32(48000) + Le32(48000 * 8) + Le16(8) +
                                 Le16(32) + Le16(22) + Le16(32) + Le32(3) + Le16(sub) + tail;
        const Parsed p =
            ParseBytes(dir, Riff(Chunk("fmt ", body) + Chunk("data", std::string(64, '\0'))));
        EXPECT_EQ(p.error, sub == 2 ? kWavUnsupportedFormat : kWavOk) << sub;
        // 64 data bytes at 8 per frame, two channels of 32 bits.
        EXPECT_EQ(p.frames, sub == 2 ? 0 : 8) << sub;
    }
}

TEST(WavFile, ReadBlockAdaptsChannelsAndRespectsInUse)
{
    ScratchDir dir;
    const std::string mono = dir.File("m.wav");
    // One block more than the reader owns, 33 * 16384 = 540672 frames, so audio is still left when
    // every block is taken.
    const int frames = (WavFile::kBlocks + 1) * WavFile::kBlockFrames;
    ASSERT_TRUE(WriteFile(mono, Riff(Fmt(1, 1, 48000, 16) + Chunk("data", Pcm16(Ramp(frames))))));
    PlaylistItem item = ItemFor(mono);
    WavFile w(&item);
    ASSERT_TRUE(w.Open(false));
    AudioBlock* b = w.ReadBlock(2);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->count, WavFile::kBlockFrames);
    const std::vector<int16_t> ramp = Ramp(frames);
    for (int i = 0; i < b->count; i += 997) {
        // Going through the unsigned types keeps the bit pattern of a negative sample and avoids
        // shifting a negative number.
        EXPECT_EQ(b->samples[2 * i], int32_t(uint32_t(uint16_t(ramp[i])) << 16)) << i;
        EXPECT_EQ(b->samples[2 * i + 1], b->samples[2 * i]) << i;
    }
    // 31 more blocks without handing any back: the 33rd is the first again, still in use.
    for (int i = 1; i < WavFile::kBlocks; ++i)
        ASSERT_NE(w.ReadBlock(0), nullptr);
    // With every block taken, ReadBlock returns null at once; it neither waits nor overwrites a
    // block the caller still holds.
    EXPECT_EQ(w.ReadBlock(0), nullptr);
    // Storing 0 is how a caller hands a block back. The release order makes its last accesses to
    // the samples complete before the reader may fill the block again.
    b->inUse.store(0, std::memory_order_release);
    AudioBlock* again = w.ReadBlock(0);
    EXPECT_EQ(again, b);
    // The frame right after the first 32 blocks: the refused call has skipped no audio.
    EXPECT_EQ(again->samples[0], int32_t(uint32_t(uint16_t(ramp[32 * 16384])) << 16));

    const std::string stereo = dir.File("s.wav");
    ASSERT_TRUE(WriteFile(
        stereo, Riff(Fmt(1, 2, 48000, 16) + Chunk("data", Pcm16({1000, 3000, -2000, -4000})))));
    SetPlaylistItemPath(&item, stereo.c_str());
    // All 32 blocks are still held from the mono file at this point. Moving to another file with
    // ParseHeader, Open and Seek must make ReadBlock work again even so.
    ASSERT_EQ(w.ParseHeader(&item), kWavOk);
    ASSERT_TRUE(w.Open(false));
    ASSERT_TRUE(w.Seek(0));
    b = w.ReadBlock(1);
    ASSERT_NE(b, nullptr);
    ASSERT_GE(b->count, 2);
    // Stereo to mono is the mean of both channels: (1000 + 3000) / 2 = 2000 and (-2000 - 4000) / 2
    // = -3000.
    EXPECT_EQ(b->samples[0], 2000 << 16);
    EXPECT_EQ(b->samples[1], -3000 << 16);
}

// Gives the item a parts array of its own from malloc, which the tests release with
// FreePlaylistItem. A copy of the item shares that pointer, so only one of them may be freed.
PlaylistItem ItemWithParts(const std::string& path, std::vector<PlaylistPart> parts)
{
    PlaylistItem item = ItemFor(path);
    item.partCount = int32_t(parts.size());
    item.parts = static_cast<PlaylistPart*>(std::malloc(sizeof(PlaylistPart) * parts.size()));
    std::memcpy(item.parts, parts.data(), sizeof(PlaylistPart) * parts.size());
    return item;
}

// Reduces the parts to start and end, so they can be compared with a plain list.
std::vector<std::pair<int32_t, int32_t>> PartsOf(const WavFile& w)
{
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int i = 0; i < w.partCount(); ++i)
        v.emplace_back(w.parts()[i].start, w.parts()[i].end);
    return v;
}

TEST(WavFile, WriteCuesAppendsRewritesInPlaceAndReplaces)
{
    ScratchDir dir;
    const std::string path = dir.File("p.wav");
    ASSERT_TRUE(WriteFile(path, Riff(Fmt(1, 1, 48000, 16) + kData1000)));
    WavFile w;
    // No "cue ": appended, with "plst".
    PlaylistItem two = ItemWithParts(path, {{0, 10, 200, 0}, {0, 400, 900, 0}});
    // w has parsed nothing yet: WriteCues takes the path from the item, reads the file itself and
    // afterwards reports the new parts.
    ASSERT_TRUE(w.WriteCues(&two));
    EXPECT_EQ(PartsOf(w), (std::vector<std::pair<int32_t, int32_t>>{{10, 200}, {400, 900}}));
    const size_t grown = ReadFile(path).size();
    EXPECT_EQ(Rd32(ReadFile(path), 4), grown - 8);
    // The same count: rewritten in place.
    PlaylistItem moved = ItemWithParts(path, {{0, 20, 100, 0}, {0, 500, 999, 0}});
    ASSERT_TRUE(w.WriteCues(&moved));
    // Two cues and two entries take the same space as before, so an unchanged size shows that
    // nothing was appended.
    EXPECT_EQ(ReadFile(path).size(), grown);
    // Read with a new object, so the parts come from the file and not from what w remembers.
    WavFile reread(&moved);
    EXPECT_EQ(PartsOf(reread), (std::vector<std::pair<int32_t, int32_t>>{{20, 100}, {500, 999}}));
    // Another count: new chunks replace the old ones.
    PlaylistItem three = ItemWithParts(path, {{0, 1, 2, 0}, {0, 3, 4, 0}, {0, 5, 6, 0}});
    ASSERT_TRUE(w.WriteCues(&three));
    WavFile third(&three);
    EXPECT_EQ(PartsOf(third), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(third.error(), kWavOk);
    FreePlaylistItem(&two);
    FreePlaylistItem(&moved);
    FreePlaylistItem(&three);
}

// An odd-sized chunk followed by a pad byte that is zero, missing, or some other byte (some
// writers leave whatever was in their buffer, a printable letter here), last in the file, before
// a "LIST" chunk, or last after an envelope (nothing is appended before the parts): the envelope
// and the parts written after the chunk are found again.
TEST(WavFile, PartsAfterAnOddChunkSurviveWhateverItsPadByte)
{
    ScratchDir dir;
    const std::string path = dir.File("odd.wav");
    const std::string fmt = Fmt(1, 1, 44100, 24);
    const std::string data = Chunk("data", std::string(9, '\x10'));  // 24-bit mono, 3 frames
    const std::string list = Chunk("LIST", std::string("INFOISFT\4\0\0\0sox\0", 16));
    // 3 frames give 3 / 256 + 1 = 1 peak frame of one channel; the body of 122 bytes is even, so
    // the "data" chunk stays the only odd one.
    const std::string levl = Chunk("levl", LevlBody(2));
    const std::pair<const char*, std::string> pads[] = {
        {"zero pad", std::string(1, '\0')}, {"no pad", std::string()}, {"letter pad", "X"}};
    // Three pads in three layouts give nine files, each written afresh under the same path.
    for (const auto& [padName, pad] : pads) {
        const std::pair<std::string, std::string> files[] = {
            {" last", Riff(fmt + data + pad)},
            {" then LIST", Riff(fmt + data + pad + list)},
            {" last after an envelope", Riff(fmt + levl + data + pad)},
        };
        for (const auto& [where, bytes] : files) {
            const std::string what = padName + where;
            ASSERT_TRUE(WriteFile(path, bytes));
            PlaylistItem item = ItemWithParts(path, {{0, 0, 1, 0}, {0, 2, 3, 0}});
            // For the first two layouts this parse already appends an envelope after the odd
            // chunk, so WriteCues then has to find the end of a file that has grown.
            WavFile w(&item);
            ASSERT_EQ(w.error(), kWavOk) << what;
            EXPECT_TRUE(w.WriteCues(&item)) << what;
            WavFile again(&item);
            EXPECT_EQ(again.error(), kWavOk) << what;
            // Still 3 frames: neither the pad byte nor the chunks added behind it may be taken for
            // audio.
            EXPECT_EQ(again.totalFrames(), 3) << what;
            EXPECT_TRUE(again.hadLevl()) << what;
            EXPECT_EQ(PartsOf(again), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {2, 3}}))
                << what;
            FreePlaylistItem(&item);
        }
    }
}

// Writes that fail part-way (a full disk: the file size limit) leave the file as it was: no
// half envelope and no half parts chunks. Run in a child whose file size is capped.
TEST(WavFile, ShortWritesLeaveTheFileAsItWas)
{
    ScratchDir dir;
    const std::string path = dir.File("full.wav");
    const std::string bytes = Riff(Fmt(1, 1, 48000, 16) + kData1000);
    ASSERT_TRUE(WriteFile(path, bytes));
    // The size limit and the ignored signal would hold for the whole process, so they are set in a
    // child and the parent's later tests are not affected.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends a process that writes past its limit; ignored, the write
        // fails with an error that the code under test has to handle.
        signal(SIGXFSZ, SIG_IGN);
        // 40 bytes of room let a write begin but not finish: the envelope needs 128 + 4 bytes, and
        // the "cue " chunk for two parts alone needs 8 + 4 + 2 * 24 = 60.
        const struct rlimit r = {bytes.size() + 40, bytes.size() + 40};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            _exit(99);
        PlaylistItem item = ItemFor(path);
        WavFile w(&item);  // the envelope does not fit: kept in memory
        if (w.error() != kWavOk || w.peakBytes() != 4 || w.hadLevl())
            _exit(1);
        // This array is on the stack, so the item must not go to FreePlaylistItem; the child
        // leaves through _exit without releasing it.
        PlaylistPart parts[2] = {{0, 0, 10, 0}, {0, 20, 30, 0}};
        item.parts = parts;
        item.partCount = 2;
        // The exit code tells the parent which step failed: 99 for the limit, 1 for the parse, 2
        // for a WriteCues that reported success, 0 when all went as expected. _exit also skips the
        // exit handlers and buffered output inherited from the parent.
        _exit(w.WriteCues(&item) ? 2 : 0);  // nor do the parts chunks
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case the exit code below would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path), bytes);
}

// WriteCues appends to whatever path the item names, so a file that is no WAV must be refused
// before the first byte is written.
TEST(WavFile, WriteCuesNeverWritesToAFileThatDidNotParse)
{
    ScratchDir dir;
    const std::string path = dir.File("notes.wav");
    const std::string text = "these are my notes, not audio\n";
    ASSERT_TRUE(WriteFile(path, text));
    PlaylistItem item = ItemWithParts(path, {{0, 0, 10, 0}});
    WavFile w;
    EXPECT_FALSE(w.WriteCues(&item));
    EXPECT_EQ(ReadFile(path), text);
    FreePlaylistItem(&item);
}

}  // namespace

}  // namespace wavfile_test
