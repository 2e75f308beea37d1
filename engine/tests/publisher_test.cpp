// Publisher: fades, the list walk (start item and position, zero-length parts, bad parts), the
// declared sizes of WAV and BWF output, mixed rates, the header bytes, storing parts, the
// totals refused beyond 32 bits, and a render beside a running Layer II encoder.
#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "encoder.h"
#include "peer_runner.h"
#include "publisher.h"
#include "wav_builder.h"

namespace publisher_test {

using namespace wavtest;

namespace {

using Parts = std::vector<std::pair<int32_t, int32_t>>;

// Gives part k the cue points 2k + 1 for its start and 2k + 2 for its end, and a playlist entry
// that names the start point and the length. Parts {0, 1000} and {2000, 3000} become points 1 to 4
// at 0, 1000, 2000 and 3000, with entries (1, 1000) and (3, 1000). The order of the entries is the
// playing order.
std::string PartChunks(const Parts& parts)
{
    // Without parts the file gets neither chunk, so the whole file plays.
    if (parts.empty())
        return "";
    std::vector<std::pair<uint32_t, int32_t>> points;
    std::vector<std::pair<uint32_t, int32_t>> entries;
    for (size_t k = 0; k < parts.size(); ++k) {
        points.emplace_back(uint32_t(2 * k + 1), parts[k].first);
        points.emplace_back(uint32_t(2 * k + 2), parts[k].second);
        entries.emplace_back(uint32_t(2 * k + 1), parts[k].second - parts[k].first);
    }
    return Cue(points) + Plst(entries);
}

// A 16-bit file of a sine tone (amplitude 0.5) at freq Hz, every channel alike.
std::string ToneWav(int rate, int channels, int64_t frames, double freq, const Parts& parts = {})
{
    std::vector<int16_t> s(size_t(frames) * channels);
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(i) * channels + c] = int16_t(16384 * std::sin(2 * M_PI * freq * i / rate));
    return Riff(Fmt(1, channels, rate, 16) + Chunk("data", Pcm16(s)) + PartChunks(parts));
}

// A 32-bit mono file whose frame i holds i x 256: what plays tells where it came from.
std::string IndexWav(int rate, int32_t frames, const Parts& parts = {})
{
    std::string data;
    for (int32_t i = 0; i < frames; ++i)
        data += Le32(uint32_t(i) << 8);
    return Riff(Fmt(1, 1, rate, 32) + Chunk("data", data) + PartChunks(parts));
}

// A mono 16-bit file of one constant value.
std::string ConstantWav(int rate, int32_t frames, int16_t value)
{
    return Riff(Fmt(1, 1, rate, 16) + Chunk("data", Pcm16(std::vector<int16_t>(frames, value))));
}

// Items the test owns; the renderer fills their parts and peaks.
struct Items {
    // JobFor hands out a pointer into this vector, so it must not grow or go away while a job made
    // from it is in use.
    std::vector<PlaylistItem> v;
    explicit Items(const std::vector<std::string>& paths)
    {
        for (const std::string& p : paths)
            v.push_back(ItemFor(p));
    }
    ~Items()
    {
        for (PlaylistItem& i : v)
            FreePlaylistItem(&i);
    }
};

// What one rendering leaves behind, copied out of the handle before Render destroys it.
struct Rendered {
    RenderJob job;  // as the renderer wrote it back
    // Good for a comparison with null and nothing more: the handle it came from is gone when the
    // caller sees it.
    const uint8_t* headerPointer = nullptr;
    std::string header;
    std::string ext;
    std::string data;             // bytes of every block
    std::vector<int32_t> frames;  // codec 28: the samples of every block
    std::string levl;
    int blocks = 0;
    int32_t lastFramesDone = 0;
};

// Runs a whole rendering in the order the interface needs: create, header, blocks until null,
// progress and peaks, destroy. The job is taken by value, so the fields the renderer writes do not
// reach the caller's job and the same job can be rendered again.
Rendered Render(RenderJob job, bool levl = false)
{
    Rendered r;
    Publisher* h = nullptr;
    PublishCreate(&h, &job);
    // Copied straight after creation: the totals, the rate and the error are already set then,
    // before a header or block is asked for.
    r.job = job;
    int32_t length = -1;
    // The text stands for "not written": a rendering without frames must leave it as it is, which
    // BadInput checks.
    char ext[8] = "none";
    r.headerPointer = PublishHeader(&h, &length, ext, levl);
    // With no header, as for a bare Layer II stream or a refused job, r.header stays empty and
    // length is not used.
    if (r.headerPointer != nullptr)
        r.header.assign(reinterpret_cast<const char*>(r.headerPointer), size_t(length));
    r.ext = ext;
    for (AudioBlock* b = PublishNextBlock(&h, levl); b != nullptr; b = PublishNextBlock(&h, levl)) {
        ++r.blocks;
        // The unit of count depends on the codec: frames for raw output, so it is multiplied by
        // the channels, but bytes for the others, whose data lies in the same samples field.
        if (job.codec == kCodecRawFrames)
            r.frames.insert(r.frames.end(), b->samples, b->samples + b->count * job.channels);
        else
            r.data.append(reinterpret_cast<const char*>(b->samples), size_t(b->count));
        // Ends a rendering that would go on forever and reports it as a failure, so that the test
        // program does not hang.
        if (r.blocks > 100000) {
            ADD_FAILURE() << "no end";
            break;
        }
    }
    // The progress is read after the last block, so it is the final count; without a handle there
    // is no info and the field stays 0.
    if (const PublishInfo* info = PublishGetInfo(&h))
        r.lastFramesDone = info->framesDone.load();
    int32_t levlLength = 0;
    // Asked for after the last block, because the peaks are measured on the output frames as they
    // are rendered.
    if (const uint8_t* l = PublishLevelChunk(&h, &levlLength))
        r.levl.assign(reinterpret_cast<const char*>(l), size_t(levlLength));
    PublishDestroy(&h);
    EXPECT_EQ(h, nullptr);
    return r;
}

// Fills a plain job that borrows the items, so they must outlive the rendering. An output rate of
// 0 keeps the rate of the files: 80000 frames at 8 kHz come out as 80000 frames.
RenderJob JobFor(Items& items, int32_t codec, int32_t outputRate = 0)
{
    RenderJob job;
    job.kind = kRenderPlain;
    job.codec = codec;
    job.outputRate = outputRate;
    job.items = items.v.data();
    job.itemCount = int32_t(items.v.size());
    // At 48 kHz this makes a Layer II frame of 768 bytes: 1152 samples last 24 ms, which is 6144
    // bits. The tests below count in these 768 bytes.
    job.bitrate = 256000;
    return job;
}

// Positive-going zero crossings per second over samples [from, to) of channel 0.
double Frequency(const std::vector<int32_t>& s, int channels, int64_t from, int64_t to, int rate)
{
    // The result spans from the first to the last crossing, so partial periods at the ends of the
    // range do not count. Crossings at 48, 96 and 144 are two periods in 96 frames: 2 x 48000 / 96
    // = 1000 Hz.
    int crossings = 0;
    int64_t first = -1, last = -1;
    for (int64_t i = from + 1; i < to; ++i) {
        // A sample of exactly zero belongs to the positive side, so a wave that touches zero on
        // its way up is counted once.
        if (s[size_t((i - 1) * channels)] < 0 && s[size_t(i * channels)] >= 0) {
            ++crossings;
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Fewer than two crossings make no period; returning 0 also avoids a division by zero.
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0.0;
}

// Joins little-endian byte pairs into signed samples. Bytes 00 C0 make 0xC000, which is -16384.
// The casts to uint8_t come first, since a negative char would spread its sign over the upper
// byte.
std::vector<int32_t> Pcm16Samples(const std::string& bytes)
{
    std::vector<int32_t> v(bytes.size() / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    return v;
}

// Gives each test a scratch folder of its own. The assertion in SetUp is fatal, so the test body
// does not run when the folder could not be made.
class PublisherTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()) << dir.error; }
    std::string Put(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        // An ASSERT needs a function that returns void; here a failed write is recorded and the
        // path is returned all the same.
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    ScratchDir dir;
};

// ---- fades

TEST_F(PublisherTest, LinearFadeInStartsSilentAndReachesFullLevelAfterExactlyRateFrames)
{
    const int rate = 8000;
    Items items({Put("c.wav", ConstantWav(rate, 10 * rate, 16384))});
    RenderJob job = JobFor(items, kCodecRawFrames);
    job.channels = 1;
    // 1000 ms at 8 kHz are 8000 frames and frame i gets the gain i / 8000, so frame 7999 is still
    // below the full level and frame 8000 is the first to reach it.
    job.fadeIn = MakeFade(1000, kFadeLinear);
    const Rendered r = Render(job);
    ASSERT_EQ(r.frames.size(), size_t(10 * rate));
    // Raw frames are 32-bit samples: a 16-bit value arrives in the upper half, so 16384 becomes
    // 1073741824.
    const int32_t full = 16384 << 16;
    EXPECT_EQ(r.frames[0], 0);
    EXPECT_LT(r.frames[rate - 1], full);
    EXPECT_EQ(r.frames[rate], full);
    for (int i = 1; i < rate; ++i)
        ASSERT_LE(r.frames[i - 1], r.frames[i]) << i;
    // The middle frame is 1073741824 x 4000 / 8000 = 536870912. The product passes 32 bits, hence
    // the 64-bit step.
    EXPECT_EQ(r.frames[rate / 2], int32_t(int64_t(full) * (rate / 2) / rate));
    EXPECT_EQ(r.frames.back(), full);
}

struct ShapeCase {
    const char* name;
    uint8_t shape;
    double gainAtHalf;  // of the fade-in, at its middle frame
};

class FadeShapes : public PublisherTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(FadeShapes, GainFollowsTheShapeAndTheFadeOutEndsAtTheTablesFirstValue)
{
    const ShapeCase& c = GetParam();
    const int rate = 8000;
    // Long enough that the fade-out lies in a block of its own: a block is faded in or out.
    Items items({Put("c.wav", ConstantWav(rate, 8 * rate, 16384))});
    RenderJob job = JobFor(items, kCodecRawFrames);
    job.channels = 2;  // per channel: the mono file on both
    job.fadeIn = MakeFade(1000, c.shape);
    job.fadeOut = MakeFade(1000, c.shape);
    const Rendered r = Render(job);
    ASSERT_EQ(r.frames.size(), size_t(2 * 8 * rate));
    const double full = 16384 << 16;
    // Frames are interleaved in stereo, so frame 4000, the middle of the fade-in, starts at index
    // 8000.
    EXPECT_NEAR(r.frames[2 * (rate / 2)] / full, c.gainAtHalf, 0.002);
    EXPECT_EQ(r.frames[2 * (rate / 2)], r.frames[2 * (rate / 2) + 1]);
    // The fade-out mirrors the fade-in, and its last frame is the table's first value.
    const size_t last = r.frames.size() - 2;
    // The last of the 64000 frames starts at index 127998, so this is index 120000, or frame
    // 60000: 3999 frames before the end, and close to half the gain step for step.
    EXPECT_NEAR(r.frames[last - 2 * (rate / 2) + 2] / full, c.gainAtHalf, 0.002);
    // The tolerance is half of 0.001, so it tells a logarithmic fade that ends just above silence
    // from one that ends at zero.
    EXPECT_NEAR(r.frames[last] / full, c.shape == kFadeLogarithmic ? 0.001 : 0.0, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         FadeShapes,
                         testing::Values(ShapeCase{"linear", kFadeLinear, 0.5},
                                         ShapeCase{"quadratic", kFadeQuadratic, 0.25},
                                         ShapeCase{"logarithmic", kFadeLogarithmic, 0.0316},
                                         ShapeCase{"unknown_is_linear", 7, 0.5}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PublisherTest, FadeOutLongerThanTheRenderingStartsAtTheFirstFrame)
{
    Items items({Put("c.wav", ConstantWav(8000, 4000, 16384))});
    RenderJob job = JobFor(items, kCodecRawFrames);
    job.channels = 1;
    job.fadeOut = MakeFade(2000, kFadeLinear);  // 16000 frames over 4000
    const Rendered r = Render(job);
    ASSERT_EQ(r.frames.size(), 4000u);
    // A fade-out longer than the output is not squeezed to fit: it begins at its own first step,
    // 15999 / 16000, and at that slope frame 3999 stands near 12000 / 16000, so the rendering ends
    // well above silence.
    EXPECT_EQ(r.frames[0], int32_t(int64_t(16384 << 16) * 15999 / 16000));
    EXPECT_GT(r.frames[0], r.frames[3999]);
}

// ---- the list walk

TEST_F(PublisherTest, StartPositionPlaysOnlyThePartThatHoldsIt)
{
    // Parts in playing order; the last lies before the position. The start item plays from
    // 1500 ms (frame 66150 at 44.1 kHz) to the end of its part and nothing else.
    const std::string two =
        Put("two.wav", IndexWav(44100, 120000, {{0, 44100}, {44100, 100000}, {10000, 20000}}));
    Items items({Put("a.wav", IndexWav(44100, 1000)),
                 Put("b.wav", IndexWav(44100, 1000)),
                 two,
                 Put("c.wav", IndexWav(44100, 5000))});
    // The output rate equals the rate of the files, so no conversion blurs the frame numbers that
    // IndexWav stores as samples.
    RenderJob job = JobFor(items, kCodecRawFrames, 44100);
    job.channels = 1;
    job.startItem = 2;
    job.startPosition = 1500;
    const Rendered r = Render(job);
    // 33850 frames: the total leaves out the third part of the start item and the 5000 frames of
    // the item after it.
    EXPECT_EQ(r.job.totalFrames, 100000 - 66150);
    ASSERT_EQ(r.frames.size(), size_t(100000 - 66150));
    EXPECT_EQ(r.frames.front(), 66150 << 8);
    // The end of a part is exclusive, so a part that ends at 100000 plays frame 99999 last.
    EXPECT_EQ(r.frames.back(), 99999 << 8);
    // Every item from the start item on was read.
    EXPECT_EQ(items.v[3].totalFrames, 5000);
    EXPECT_EQ(items.v[3].sampleRate, 44100);
    // Items before the start item are not read, so their counts keep the value they had when the
    // item was made.
    EXPECT_EQ(items.v[0].totalFrames, 0);
}

TEST_F(PublisherTest, PartsPlayInOrderAndAZeroLengthPartPlaysOneFrame)
{
    Items items({Put("a.wav", IndexWav(8000, 3000, {{2000, 2003}, {500, 500}, {10, 12}})),
                 Put("b.wav", IndexWav(8000, 10))});
    RenderJob job = JobFor(items, kCodecRawFrames);
    job.channels = 1;
    const Rendered r = Render(job);
    // Three frames from {2000, 2003}, one from {500, 500}, two from {10, 12}, then the ten frames
    // of the second file: 16 in all. A part with equal ends counts as one frame in the total as
    // well as in the output.
    const std::vector<int32_t> want = {2000 << 8,
                                       2001 << 8,
                                       2002 << 8,
                                       500 << 8,
                                       10 << 8,
                                       11 << 8,
                                       0,
                                       1 << 8,
                                       2 << 8,
                                       3 << 8,
                                       4 << 8,
                                       5 << 8,
                                       6 << 8,
                                       7 << 8,
                                       8 << 8,
                                       9 << 8};
    EXPECT_EQ(r.job.totalFrames, int32_t(want.size()));
    EXPECT_EQ(r.frames, want);
    // The progress must reach the announced total, with the frame of the zero-length part
    // included.
    EXPECT_EQ(r.lastFramesDone, int32_t(want.size()));
    ASSERT_EQ(items.v[0].partCount, 3);
    EXPECT_EQ(items.v[0].parts[1].start, 500);
}

struct BadCase {
    const char* name;
    std::string bytes;  // the file; empty: missing
    Parts itemParts;    // set on the item when not empty
    int32_t total;
    int32_t error;
};

class BadInput : public PublisherTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, GivesFewerFramesOrTheErrorAndNoOverrun)
{
    const BadCase& c = GetParam();
    const std::string path = c.bytes.empty() ? dir.File("missing.wav") : Put("f.wav", c.bytes);
    Items items({path});
    // Parts set on the item beforehand take the place of the file's own, which lets a row use
    // ranges that fit no file.
    if (!c.itemParts.empty()) {
        items.v[0].partCount = int32_t(c.itemParts.size());
        // The item takes over this array, and ~Items releases it through FreePlaylistItem. calloc
        // leaves the fields not set below at zero.
        items.v[0].parts =
            static_cast<PlaylistPart*>(std::calloc(c.itemParts.size(), sizeof(PlaylistPart)));
        for (size_t k = 0; k < c.itemParts.size(); ++k) {
            items.v[0].parts[k].start = c.itemParts[k].first;
            items.v[0].parts[k].end = c.itemParts[k].second;
        }
    }
    for (int32_t codec : {int32_t(kCodecRawFrames), int32_t(kCodecL16)}) {
        RenderJob job = JobFor(items, codec, 48000);
        // The low 24 bits hold the milliseconds: 16777215 of them are 805306320 frames at 48 kHz,
        // far beyond these short files, so the fade must be cut off by the end of the output.
        job.fadeIn = 0xFFFFFFFFu;  // shape 255: linear, 16777 s
        const Rendered r = Render(job, true);
        // With a single source rate the total counts frames of the file, not of the 48 kHz output:
        // part {90, 5000} is cut at the file's end and gives 10, not 60.
        EXPECT_EQ(r.job.totalFrames, c.total);
        EXPECT_EQ(r.job.error, c.error);
        // With nothing to play there is no header, the extension buffer is left untouched and the
        // first call for a block returns null, for both codecs.
        if (c.total == 0) {
            EXPECT_EQ(r.headerPointer, nullptr);
            EXPECT_EQ(r.ext, "none");
            EXPECT_EQ(r.blocks, 0);
        }
    }
}

// One hundred frames without stored parts. The part rows are cut against this length: {90, 5000}
// leaves 10 frames, {-20, 5} leaves 5 and {50, 10} leaves none.
const std::string kGood = IndexWav(8000, 100);

// A missing file and a reversed part both end in zero frames with kWavOk, so the error alone does
// not tell whether there is something to play. The last row declares 4000 bytes of data where 20
// follow.
INSTANTIATE_TEST_SUITE_P(
    Table,
    BadInput,
    testing::Values(BadCase{"missing_file", "", {}, 0, kWavOk},
                    BadCase{"not_wav", std::string(100, 'x'), {}, 0, kWavUnsupportedFormat},
                    BadCase{"extensible_unknown_subformat",
                            Riff(Chunk("fmt ",
                                       Le16(0xFFFE) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) +
                                           Le16(16) + Le16(22) + Le16(16) + Le32(0) +
                                           std::string(16, '\x07')) +
                                 Chunk("data", std::string(200, '\0'))),
                            {},
                            0,
                            kWavUnsupportedFormat},
                    BadCase{"part_ends_before_start", kGood, {{50, 10}}, 0, kWavOk},
                    BadCase{"part_beyond_file", kGood, {{90, 5000}}, 10, kWavOk},
                    BadCase{"part_before_file", kGood, {{-20, 5}}, 5, kWavOk},
                    BadCase{"data_longer_than_file",
                            Riff(Fmt(1, 1, 8000, 16) + Chunk("data", std::string(20, '\0'), 4000)),
                            {},
                            0,
                            kWavDataPastEnd}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(PublisherTest, JobsWithoutItemsOrWithNegativeFieldsAreSafe)
{
    Publisher* h = nullptr;
    // Without a job no handle is made, and the calls for a block and for the progress then answer
    // null through the same empty handle.
    PublishCreate(&h, nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(PublishNextBlock(&h, 1), nullptr);
    EXPECT_EQ(PublishGetInfo(&h), nullptr);

    RenderJob none;
    none.itemCount = 5;  // and no array
    EXPECT_EQ(Render(none).job.totalFrames, 0);

    Items items({Put("a.wav", IndexWav(8000, 100)), Put("b.wav", IndexWav(8000, 50))});
    RenderJob job = JobFor(items, kCodecRawFrames);
    job.channels = 1;
    job.startItem = -7;      // every item
    job.startPosition = -3;  // from the first part
    EXPECT_EQ(Render(job).frames.size(), 150u);
    // The list has two items, so index 2 is the first one past its end.
    job.startItem = 2;  // past the list
    EXPECT_EQ(Render(job).job.totalFrames, 0);
}

TEST_F(PublisherTest, AFileThatShrinksAfterReadingStillFillsTheDeclaredSize)
{
    const std::string path = Put("a.wav", ToneWav(48000, 2, 48000, 1000));
    Items items({path});
    RenderJob job = JobFor(items, kCodecL16, 48000);
    // The calls are made one by one here, not through Render, because the file must shrink between
    // the header and the first block.
    Publisher* h = nullptr;
    PublishCreate(&h, &job);
    ASSERT_EQ(job.totalFrames, 48000);
    int32_t length = 0;
    char ext[8] = {};
    const uint8_t* header = PublishHeader(&h, &length, ext, 0);
    ASSERT_EQ(length, 44);
    // The size of the data stands at byte 40 of the 44-byte header; for 48000 stereo frames it is
    // 192000.
    const uint32_t declared = Rd32(std::string(reinterpret_cast<const char*>(header), 44), 40);
    // Keeps the header and 1000 frames of 4 bytes, so the other 47000 announced frames can no
    // longer be read.
    ASSERT_EQ(0, truncate(path.c_str(), 44 + 1000 * 4));
    int64_t bytes = 0;
    for (AudioBlock* b = PublishNextBlock(&h, 0); b != nullptr; b = PublishNextBlock(&h, 0))
        bytes += b->count;
    PublishDestroy(&h);
    // The header may already have been sent, so the promised number of bytes must still come even
    // when the source runs dry.
    EXPECT_EQ(bytes, int64_t(declared));
}

// ---- declared sizes

struct SizeCase {
    const char* name;
    int fileRate;
    int outputRate;
    int channels;
    int32_t frames;
};

class WavSizes : public PublisherTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(WavSizes, BytesDeliveredEqualTheHeadersDataSizeAndThePeaksCountOutputFrames)
{
    const SizeCase& c = GetParam();
    Items items({Put("a.wav", ToneWav(c.fileRate, c.channels, c.frames, 1000))});
    const Rendered r = Render(JobFor(items, kCodecL16, c.outputRate), true);
    // Rounded down: 24007 frames from 48 to 44.1 kHz give 22056.43, so 22056. The product is taken
    // in 64 bits because 20000 x 192000 does not fit in 32.
    const int64_t outFrames = int64_t(c.frames) * c.outputRate / c.fileRate;
    ASSERT_EQ(r.header.size(), 44u);
    EXPECT_EQ(r.ext, ".wav");
    const uint32_t dataSize = Rd32(r.header, 40);
    EXPECT_EQ(int64_t(dataSize), 2 * c.channels * outFrames);
    EXPECT_EQ(r.data.size(), size_t(dataSize));
    // An incomplete last group gets no peak: 48001 frames make 187 groups of 256, and with two
    // channels 374 peak bytes after the 128 bytes that precede them.
    const int64_t peakCount = outFrames / 256;
    EXPECT_EQ(r.levl.size(), size_t(peakCount * c.channels + 128));
    // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44. It also includes the
    // level chunk, whose length must therefore be known before the first block is rendered.
    EXPECT_EQ(Rd32(r.header, 4), dataSize + 36 + uint32_t(r.levl.size()));
    // A peak byte is the loudest sample of its 256 output frames: a tone of amplitude 0.5.
    ASSERT_GT(peakCount, 2);
    // This is the second group of the first channel. A peak byte has 256 steps for full scale, so
    // half of full scale is 128.
    EXPECT_NEAR(uint8_t(r.levl[128 + c.channels]), 128, 1);
    // The tone arrives at its frequency.
    const std::vector<int32_t> s = Pcm16Samples(r.data);
    // Two hertz of tolerance is narrow enough to notice samples played at the wrong rate: 44.1 kHz
    // data taken as 48 kHz would sound at 1088 Hz.
    EXPECT_NEAR(Frequency(s, c.channels, 0, int64_t(s.size()) / c.channels, c.outputRate), 1000, 2);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         WavSizes,
                         testing::Values(SizeCase{"equal_rates_stereo", 48000, 48000, 2, 48001},
                                         SizeCase{"equal_rates_mono", 44100, 44100, 1, 30000},
                                         SizeCase{"up_44k_to_48k", 44100, 48000, 2, 44100},
                                         SizeCase{"down_48k_to_44k", 48000, 44100, 1, 24007},
                                         SizeCase{"up_8k_to_192k", 8000, 192000, 2, 20000}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PublisherTest, PcmHeaderIsByteExact)
{
    uint8_t h[44];
    BuildPcmHeader(h, 2, 44100, 1000);
    // The derived fields for 1000 bytes of 16-bit stereo: 1000 + 36 = 1036 for RIFF, 2 x 2 = 4
    // bytes per frame and 44100 x 4 = 176400 bytes per second.
    const std::string want = "RIFF" + Le32(1036) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(2) +
                             Le32(44100) + Le32(176400) + Le16(4) + Le16(16) + "data" + Le32(1000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 44), want);
}

TEST_F(PublisherTest, BwfFrameCountIsTheCeilingOfOutputFramesAndTheDataMatchIt)
{
    // 40 Layer II frames of 44.1 kHz are 50155 frames at 48 kHz: 44 frames, not 43.
    Items items({Put("a.wav", ToneWav(44100, 2, 40 * 1152, 1000))});
    RenderJob job = JobFor(items, kCodecMp2, 44100);
    job.kind = kRenderBwf;
    const Rendered r = Render(job);
    EXPECT_EQ(r.ext, ".bwf");
    // The job asked for 44.1 kHz, but the BWF is made at 48 kHz and the renderer writes that rate
    // back.
    EXPECT_EQ(r.job.rate, 48000);
    // h is the length of the history text, the one part of the header that varies. It lies before
    // the later chunks, so their offsets are a fixed number plus h.
    const size_t h = r.header.size() - 712;
    // The fact chunk counts samples per channel, 50688 here, and 1152 of them make one Layer II
    // frame.
    const uint32_t frames = Rd32(r.header, 672 + h + 8) / 1152;
    EXPECT_EQ(frames, 44u);
    EXPECT_EQ(Rd32(r.header, 704 + h + 4), 44u * 768);
    EXPECT_EQ(r.data.size(), size_t(44 * 768));
    // 704 + h is the whole header of 712 + h bytes without the 8 bytes that open the file.
    EXPECT_EQ(Rd32(r.header, 4), 44u * 768 + 704 + h);
    // Whole frames, each opening with a sync word.
    for (size_t at = 0; at < r.data.size(); at += 768)
        ASSERT_EQ(uint8_t(r.data[at]), 0xFF) << at;
}

TEST_F(PublisherTest, OutputExtensionsFollowKindAndCodec)
{
    Items items({Put("a.wav", ToneWav(48000, 2, 9000, 1000))});
    // A header size of 0 marks a bare stream that is told by its extension alone. The last row
    // adds 82 bytes of history text to the fixed 712.
    struct {
        int32_t kind, codec;
        const char* ext;
        size_t header;
    } rows[] = {{kRenderPlain, kCodecMp2, ".mp2", 0},
                {kRenderPlain, kCodecAacHe, ".aac", 0},
                {kRenderPlain, kCodecL16, ".wav", 44},
                {kRenderPlain, kCodecG711A, ".wav", 44},
                {kRenderBwf, kCodecL16, ".bwf", 712 + 82}};
    for (const auto& row : rows) {
        RenderJob job = JobFor(items, row.codec, 48000);
        job.kind = row.kind;
        const Rendered r = Render(job);
        EXPECT_EQ(r.ext, row.ext) << row.codec;
        EXPECT_EQ(r.header.size(), row.header) << row.codec;
        EXPECT_FALSE(r.data.empty()) << row.codec;
        if (row.header == 44) {
            EXPECT_EQ(r.data.size(), size_t(Rd32(r.header, 40)));  // G.711 written as PCM
        }
    }
}

// ---- the BWF header

std::string BwfFor(const RenderJob& job, int channels = 2)
{
    // Ten frames give round numbers to look for: 7680 data bytes and 11520 samples. The clock
    // bytes are fixed, so the same job gives the same header and those two bytes can be found in
    // it.
    BwfShape shape;
    shape.channels = channels;
    shape.fileRate = 44100;
    shape.bitrate = 256000;
    shape.frames = 10;
    shape.umidClock[0] = 0xAB;
    shape.umidClock[1] = 0xCD;
    // Sized for the longest history; the returned length then cuts the text to what was written.
    std::vector<uint8_t> out(kBwfFixedBytes + kBwfMaxHistoryBytes);
    const int32_t n = BuildBwfHeader(out.data(), job, shape);
    return std::string(reinterpret_cast<char*>(out.data()), size_t(n));
}

TEST(BwfHeader, FieldsAndChunksLieWhereTheyBelong)
{
    RenderJob job;
    job.description = "interview";
    job.originator = "Orva";
    job.countryCode = "DEU";
    job.organisation = "ORVX";
    // Copied as 12 plain bytes without a terminator: the field has a fixed width and is not a C
    // string.
    std::memcpy(job.serial, "0123456789AB", 12);
    job.hour = 13;
    job.minute = 5;
    job.second = 9;
    job.year = 21;
    job.month = 12;
    job.day = 31;
    const std::string b = BwfFor(job);
    ASSERT_GE(b.size(), 712u);
    const size_t h = b.size() - 712;
    // The history is kept at an even length, so the chunks after it begin at even offsets.
    EXPECT_EQ(h % 2, 0u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(Rd32(b, 4), 10u * 768 + 704 + h);
    EXPECT_EQ(b.substr(8, 8), "WAVEbext");
    // The chunk's content starts at byte 20, so 604 + h bytes end at 624 + h, exactly where the
    // fmt chunk must begin.
    EXPECT_EQ(Rd32(b, 16), 604 + h);
    EXPECT_EQ(b.substr(20, 10), std::string("interview\0", 10));
    EXPECT_EQ(b.substr(276, 5), std::string("Orva\0", 5));
    // Two letters of the country code, three of the organisation and the 12 serial bytes fill 17
    // places; the time of day follows at byte 325.
    EXPECT_EQ(b.substr(308, 17), "DEORV0123456789AB");
    EXPECT_EQ(b.substr(325, 6), "130509");
    // The date takes ten places and the time eight, with nothing between them. The year is stored
    // as an offset from 2000, so 21 gives 2021.
    EXPECT_EQ(b.substr(340, 18), "2021-12-3113:05:09");
    // Samples since midnight: 47109 s x 48000 = 2261232000, too large for a signed 32-bit value.
    // Even 23:59:59 gives 4147152000, which still fits unsigned, so the upper word at byte 362 is
    // zero.
    const uint32_t reference = (13 * 3600 + 5 * 60 + 9) * 48000u;
    EXPECT_EQ(Rd32(b, 358), reference);
    EXPECT_EQ(Rd32(b, 362), 0u);
    EXPECT_EQ(b.substr(366, 2), Le16(1));
    EXPECT_EQ(b.substr(368, 16),
              std::string("\x06\x0A\x2B\x34\x01\x01\x01\x01\x01\x01\x09\x13\x33"
                          "\x01\x12\x34",
                          16));
    // The same sample count appears a second time here, followed by the packed day of 2021-12-31
    // (79 95 05) and, after one more byte, the two clock bytes set in BwfFor.
    EXPECT_EQ(Rd32(b, 384), reference);
    EXPECT_EQ(b.substr(388, 6), std::string("\x79\x95\x05\x80\xAB\xCD", 6));
    // Three fields of four bytes each, shortened to two or three letters and filled up with zeros.
    EXPECT_EQ(b.substr(420, 12), std::string("DE\0\0ORV\0ORV\0", 12));
    EXPECT_EQ(b.substr(622, 4), "A=PC");
    // Searched for and not read at an offset, since the line before it in the history may differ
    // in length.
    EXPECT_NE(b.find("A=MPEG1L2,F=48000,B=256,M=stereo,T=Orva by Halvorn \r\n"), std::string::npos);
    const size_t fmt = 624 + h;
    EXPECT_EQ(b.substr(fmt, 4), "fmt ");
    EXPECT_EQ(Rd32(b, fmt + 4), 40u);
    EXPECT_EQ(b.substr(fmt + 8, 4), Le16(0x50) + Le16(2));
    EXPECT_EQ(Rd32(b, fmt + 12), 48000u);
    // Bytes per second: 256000 bit/s divided by 8.
    EXPECT_EQ(Rd32(b, fmt + 16), 32000u);
    EXPECT_EQ(b.substr(fmt + 20, 8), Le16(768) + Le16(0) + Le16(22) + Le16(2));
    EXPECT_EQ(Rd32(b, fmt + 28), 256000u);
    EXPECT_EQ(b.substr(fmt + 32, 8), Le16(1) + Le16(0) + Le16(0) + Le16(0x10));
    EXPECT_EQ(b.substr(672 + h, 12), "fact" + Le32(4) + Le32(11520));
    EXPECT_EQ(b.substr(684 + h, 20),
              "mext" + Le32(12) + Le16(3) + Le16(768) + std::string(8, '\0'));
    EXPECT_EQ(b.substr(704 + h, 8), "data" + Le32(7680));
    // Byte 378 is the eleventh of the 16 compared above, where stereo has 09; mono differs in this
    // byte.
    EXPECT_EQ(BwfFor(job, 1)[378], '\x08');
}

struct TextCase {
    const char* name;
    size_t description;
    size_t originator;
    bool descriptionKept;
    bool originatorKept;
};

class BwfTexts : public testing::TestWithParam<TextCase> {};

// A text is stored whole or not at all, never shortened: 254 characters fit the 256-byte
// description and 30 the 32-byte originator, while one character more leaves the field all zeros.
TEST_P(BwfTexts, TextsThatDoNotFitLeaveTheirFieldEmpty)
{
    const TextCase& c = GetParam();
    const std::string description(c.description, 'd');
    const std::string originator(c.originator, 'o');
    RenderJob job;
    job.description = description.c_str();
    job.originator = originator.c_str();
    const std::string b = BwfFor(job);
    EXPECT_EQ(b.substr(20, 256),
              c.descriptionKept ? description + std::string(256 - c.description, '\0')
                                : std::string(256, '\0'));
    EXPECT_EQ(b.substr(276, 32),
              c.originatorKept ? originator + std::string(32 - c.originator, '\0')
                               : std::string(32, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         BwfTexts,
                         testing::Values(TextCase{"longest_kept", 254, 30, true, true},
                                         TextCase{"one_too_long", 255, 31, false, false},
                                         TextCase{"far_too_long", 2000, 300, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BwfHeader, ModifiedJulianDayIsPackedLowestPairFirst)
{
    // The bytes are the decimal digits in pairs from the right: 59579 is 05 95 79 and is stored as
    // 79 95 05. The dates include a leap day and the first day of 2000.
    struct {
        int y, m, d;
        int32_t mjd;
        const char* bytes;
    } rows[] = {{2021, 12, 31, 59579, "\x79\x95\x05"},
                {2000, 1, 1, 51544, "\x44\x15\x05"},
                {2024, 2, 29, 60369, "\x69\x03\x06"}};
    for (const auto& r : rows) {
        EXPECT_EQ(ModifiedJulianDay(r.y, r.m, r.d), r.mjd);
        uint8_t out[3];
        PackMjdBcd(r.mjd, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), std::string(r.bytes, 3));
    }
}

// 255 needs three digits where two are planned, so each text must be cut at the width of its field
// and not run into the next one.
TEST(BwfHeader, ByteFieldsOutOfRangeStayInsideTheirFields)
{
    RenderJob job;
    job.hour = job.minute = job.second = job.month = job.day = job.year = 255;
    const std::string b = BwfFor(job);
    ASSERT_GE(b.size(), 712u);
    EXPECT_EQ(b.substr(331, 9), std::string(9, '\0'));
    // Hour and minute already fill the six bytes, so the second is dropped.
    EXPECT_EQ(b.substr(325, 6), "255255");
    // Year 2000 + 255 and month 255 take nine of the ten places with their dashes, which leaves
    // one digit for the day.
    EXPECT_EQ(b.substr(340, 10), "2255-255-2");
    EXPECT_EQ(b.substr(350, 8), "255:255:");
}

// ---- mixed rates

TEST_F(PublisherTest, MixedRatesPlayEveryItemAtItsOwnSpeed)
{
    // Counted at the first file's rate, the 48 kHz item would play as if it were 44.1 kHz: 92100
    // frames at the source rate, 100244 at 48 kHz, and the second tone at 1088 Hz.
    Items items({Put("a.wav", ToneWav(44100, 1, 44100, 1000)),
                 Put("b.wav", ToneWav(48000, 2, 48000, 1000))});
    for (int32_t codec : {int32_t(kCodecL16), int32_t(kCodecRawFrames)}) {
        RenderJob job = JobFor(items, codec, 48000);
        job.channels = 2;
        const Rendered r = Render(job);
        // Here the sources differ in rate, so the total counts output frames: 44100 at 44.1 kHz
        // become 48000, plus 48000 from the second file.
        EXPECT_EQ(r.job.totalFrames, 96000);
        std::vector<int32_t> s = r.frames;
        if (codec == kCodecL16) {
            EXPECT_EQ(Rd32(r.header, 40), 96000u * 4);
            s = Pcm16Samples(r.data);
        }
        ASSERT_EQ(s.size(), 96000u * 2);
        // The two ranges stay 100 frames away from the switch at frame 48000, so the seam between
        // the files does not disturb the measurement.
        EXPECT_NEAR(Frequency(s, 2, 100, 47900, 48000), 1000, 2);
        EXPECT_NEAR(Frequency(s, 2, 48100, 95900, 48000), 1000, 2);
    }
}

TEST_F(PublisherTest, MixedRatesFadeInOutputFrames)
{
    Items items({Put("a.wav", ConstantWav(44100, 44100, 16384)),
                 Put("b.wav", ConstantWav(48000, 48000, 16384))});
    RenderJob job = JobFor(items, kCodecRawFrames, 48000);
    job.channels = 1;
    job.fadeIn = MakeFade(500, kFadeLinear);
    const Rendered r = Render(job);
    ASSERT_EQ(r.frames.size(), 96000u);
    // 24000 output frames of fade (the converter settles on the constant within a few frames).
    EXPECT_NEAR(double(r.frames[12000]) / (16384 << 16), 0.5, 0.01);
    EXPECT_NEAR(double(r.frames[24100]) / (16384 << 16), 1.0, 0.01);
}

// ---- storing parts

TEST_F(PublisherTest, WritePartsRewritesChangedFilesInPlaceAndLeavesOthersAlone)
{
    const std::string a = Put("a.wav", IndexWav(8000, 4000, {{0, 1000}, {2000, 3000}}));
    const std::string b = Put("b.wav", IndexWav(8000, 4000, {{100, 200}}));
    const std::string bad = Put("bad.wav", std::string(64, 'z'));
    Items items({a, b, bad});
    // A parse-only job reads the stored parts into the items, so the edits below start from what
    // the files hold. The unreadable third file adds nothing to the total.
    RenderJob parse;
    parse.kind = kRenderParseOnly;
    parse.items = items.v.data();
    parse.itemCount = 3;
    EXPECT_EQ(Render(parse).job.totalFrames, 1000 + 1000 + 100);
    const std::string aBefore = ReadFile(a);
    const std::string bBefore = ReadFile(b);
    // One part moves but the number of parts stays two, so the new chunks need no more room than
    // the old ones.
    items.v[0].parts[1].start = 2500;
    items.v[0].parts[1].end = 3900;
    items.v[2].partCount = 1;
    items.v[2].parts = static_cast<PlaylistPart*>(std::calloc(1, sizeof(PlaylistPart)));
    items.v[2].parts[0].end = 10;

    Publisher* handle = nullptr;
    // Started at 9, so that an entry the call did not set would show.
    int32_t results[3] = {9, 9, 9};
    // The return value counts the files rewritten, not those looked at. The empty handle shows
    // that no rendering has to be open for this.
    EXPECT_EQ(PublishWriteParts(&handle, items.v.data(), 3, results), 1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(results[0], kPartsWritten);
    EXPECT_EQ(results[1], kPartsUnchanged);
    EXPECT_EQ(results[2], kPartsFailed);
    const std::string aAfter = ReadFile(a);
    EXPECT_EQ(aAfter.size(), aBefore.size());  // in place
    EXPECT_NE(aAfter, aBefore);
    EXPECT_EQ(ReadFile(b), bBefore);
    // Read through a new item, so the values come from the disk and not from the edited memory.
    Items again({a});
    WavFile w(&again.v[0]);
    ASSERT_EQ(w.partCount(), 2);
    EXPECT_EQ(w.parts()[1].start, 2500);
    EXPECT_EQ(w.parts()[1].end, 3900);
}

// ---- limits

TEST_F(PublisherTest, TotalsBeyond32BitsAreRefused)
{
    // Two sparse files of 2^31 - 8 frames each: their sum does not fit the job's int32 fields.
    const uint32_t dataBytes = 0xFFFFFFF0u;
    // The file brings its own levl chunk, so that parsing has no envelope to build from 4 GB of
    // samples.
    std::string levl(120, '\0');
    const std::string head = "RIFF" + Le32(0xFFFFFFF0u) + "WAVE" + Fmt(1, 1, 48000, 16) +
                             Chunk("levl", levl) + "data" + Le32(dataBytes);
    std::vector<std::string> paths;
    for (const char* name : {"a.wav", "b.wav"}) {
        paths.push_back(Put(name, head));
        // Extends the file to its full declared length without writing the data, so it takes up
        // little room where the file system supports holes.
        ASSERT_EQ(0, truncate(paths.back().c_str(), off_t(head.size()) + dataBytes));
    }
    Items items(paths);
    const Rendered r = Render(JobFor(items, kCodecL16, 48000));
    // 2 x 2147483640 is far above the int32 limit of 2147483647, so the job is refused as a whole,
    // with zero frames, and not cut to what would fit.
    EXPECT_EQ(r.job.totalFrames, 0);
    EXPECT_EQ(r.job.error, kWavTooLong);
    EXPECT_EQ(r.blocks, 0);
    // Each file on its own was still read and counted; it is the sum that is refused.
    EXPECT_EQ(items.v[0].totalFrames, int32_t(dataBytes / 2));
    // One of them alone fits the counts, but not a 16-bit WAV's 32-bit sizes in stereo.
    Items one({paths[0]});
    RenderJob job = JobFor(one, kCodecL16, 48000);
    // Two channels of 16 bits need 4 bytes per frame, about 8.6 GB, twice what a 32-bit size can
    // state.
    job.channels = 2;
    EXPECT_EQ(Render(job).job.error, kWavTooLong);
}

// ---- a render beside a live Layer II encoder

std::string LiveMp2(int frames)
{
    EngineConfig cfg{};
    cfg.codec = kCodecMp2;
    cfg.bitrate = 256000;
    cfg.protocol = 255;
    cfg.networkRate = 48000;
    cfg.inputRate = 48000;
    cfg.channels = 2;
    Encoder enc;
    // A fixed seed makes two runs give the same bytes, which the comparison of the live streams
    // depends on.
    enc.prng.Seed(11);
    EXPECT_EQ(enc.Init(&cfg), kEncoderOk);
    std::vector<int32_t> frame(1152 * 2);
    std::string out;
    for (int f = 0; f < frames; ++f) {
        // The sine runs on the sample number over the whole stream, f x 1152 + i, so it has no
        // jump at the frame borders.
        for (int i = 0; i < 1152; ++i)
            frame[2 * i] = frame[2 * i + 1] =
                int32_t(1e9 * std::sin(2 * M_PI * 440 * (f * 1152 + i) / 48000));
        const int n = enc.EncodeAndSend(frame.data());
        // A negative result adds nothing. The payload is copied at once, before the next call
        // encodes another frame.
        out.append(reinterpret_cast<const char*>(enc.Payload()), size_t(std::max(n, 0)));
    }
    return out;
}

TEST_F(PublisherTest, Mp2RenderBesideALiveEncoderLeavesBothIntact)
{
    Items items({Put("a.wav", ToneWav(48000, 2, 5 * 48000, 1000))});
    const RenderJob job = JobFor(items, kCodecMp2, 48000);
    // Both sides are first run alone, to have bytes to compare with; a state shared between the
    // two encoders would change one of the later results.
    const std::string aloneRender = Render(job).data;
    const std::string aloneLive = LiveMp2(400);
    ASSERT_FALSE(aloneRender.empty());

    std::string live;
    std::atomic<bool> started{false};
    std::thread t([&] {
        started = true;
        live = LiveMp2(400);
    });
    // Waits until the thread is running, so that the renders do not finish before it begins.
    while (!started)
        std::this_thread::yield();
    std::string rendered;
    // Three renders lengthen the overlap with the live encoder; the last one is kept for the
    // comparison.
    for (int i = 0; i < 3; ++i)
        rendered = Render(job).data;
    // live is an ordinary string written by the thread, so it may be read only after the join.
    t.join();
    EXPECT_EQ(rendered, aloneRender);
    EXPECT_EQ(live, aloneLive);
    // The last frame is filled up: 240000 samples are 208.3 frames, so 209 are written, 160512
    // bytes.
    EXPECT_EQ(aloneRender.size(), size_t((5 * 48000 + 1151) / 1152) * 768);
}

}  // namespace

}  // namespace publisher_test
