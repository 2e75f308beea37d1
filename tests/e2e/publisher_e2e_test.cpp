// The renderer's output files against the real tools: 16-bit WAV in soxi and sox, raw Layer II
// in ffprobe and mpg123, ADTS AAC in ffprobe and ffmpeg, Layer II in Broadcast Wave with its bext
// fields in ffprobe, and a list mixing 44.1 and 48 kHz files in every form. Sources are made by
// sox (44.1 and 48 kHz, mono and stereo, 16 and 24-bit), one with parts stored by the reader.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "peer_runner.h"
#include "publisher.h"
#include "wavfile.h"

namespace publisher_e2e_test {

namespace {

// A failed run is recorded with EXPECT, not ASSERT, so the log still comes back and the caller
// goes on to check it. Callers search the returned text for what the tool printed.
std::string RunTool(const ScratchDir& dir, const std::vector<std::string>& argv)
{
    std::string log;
    EXPECT_TRUE(RunToExit(dir, argv, &log)) << argv[0] << ": " << log;
    return log;
}

// The first number after label in text; NAN when missing.
double NumberAfter(const std::string& text, const std::string& label)
{
    // An empty label is found at 0, so the text is read from its start; the soxi checks rely on
    // that, as soxi prints a bare number there. strtod skips leading blanks, and gives 0 when a
    // label is there but no number follows it.
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return NAN;
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Gives -1 when stat fails, which no expected size can equal, so a missing file fails the
// comparison instead of passing as empty.
int64_t FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Little-endian, as RIFF sizes are: the bytes 00 DC 05 00 give 0x0005DC00 = 384000. The uint8_t
// casts keep a char above 0x7F from being sign-extended into the higher bytes. There is no bounds
// check: at + 4 must not exceed s.size().
uint32_t Rd32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

// Channel 0 of interleaved 16-bit little-endian samples.
std::vector<double> FirstChannel(const std::string& raw, int channels)
{
    std::vector<double> v;
    // Steps one whole frame at a time: with 2 channels the samples start at bytes 0, 4, 8. The i +
    // 1 test drops a lone odd byte at the end. channels must match the data, or samples of other
    // channels are mixed in and the measured pitch is wrong.
    for (size_t i = 0; i + 1 < raw.size(); i += 2 * size_t(channels))
        v.push_back(int16_t(uint16_t(uint8_t(raw[i]) | uint8_t(raw[i + 1]) << 8)));
    return v;
}

// Frequency from the positive-going zero crossings in [from, to) seconds, each placed between
// its two samples: a 1 kHz tone over a second is measured to a few hundredths of a hertz.
double Frequency(const std::vector<double>& s, int rate, double from, double to)
{
    // Starts at 1 or later because the loop reads s[i - 1]; b is held to the samples there are, so
    // a short decode shortens the span rather than reading past the end.
    const size_t a = size_t(std::max(1.0, from * rate));
    const size_t b = std::min(s.size(), size_t(to * rate));
    int crossings = 0;
    double first = 0, last = 0;
    for (size_t i = a; i < b; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            // A straight line between the two samples gives the crossing: -100 followed by 300
            // crosses 100 / 400 = 0.25 of a sample after i - 1. The test above makes the divisor
            // negative, never zero.
            const double t = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (crossings++ == 0)
                first = t;
            last = t;
        }
    }
    // n crossings enclose n - 1 periods, and t counts samples, hence the factor rate. With fewer
    // than two crossings there is no period to measure, and the 0 fails the callers' checks
    // against 1000 Hz.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// Owns the playlist a RenderJob points into. The items freed at the end are the ones in v; the
// local item in the constructor is handed over by push_back and not freed there.
struct Items {
    std::vector<PlaylistItem> v;
    explicit Items(const std::vector<std::string>& paths)
    {
        for (const std::string& p : paths) {
            PlaylistItem item;
            ClearPlaylistItem(&item);
            SetPlaylistItemPath(&item, p.c_str());
            v.push_back(item);
        }
    }
    ~Items()
    {
        for (PlaylistItem& i : v)
            FreePlaylistItem(&i);
    }
};

// What a test needs after the Publisher is destroyed. header is a copy of the bytes PublishHeader
// gave, so sizes declared in it can be compared with the file on disk.
struct Output {
    std::string path;
    int32_t total = 0;
    int32_t channels = 0;
    std::string header;
    int32_t levlBytes = 0;
};

// Renders job into dir/stem plus the extension the renderer names.
Output RenderToFile(const ScratchDir& dir, const std::string& stem, RenderJob job, bool levl)
{
    Output out;
    Publisher* h = nullptr;
    // PublishCreate gets the address of the local copy of job, and the frame total and channel
    // count are read back from it, so the caller's job stays as it was.
    PublishCreate(&h, &job);
    out.total = job.totalFrames;
    out.channels = job.channels;
    int32_t length = 0;
    char ext[8] = {};
    // Has to come before the file is opened, since the extension in ext completes the path. ext
    // brings its own dot: "out" becomes "out.mp2".
    const uint8_t* header = PublishHeader(&h, &length, ext, levl);
    EXPECT_NE(header, nullptr);
    out.path = dir.File(stem + ext);
    FILE* f = std::fopen(out.path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f == nullptr || header == nullptr) {
        if (f != nullptr)
            std::fclose(f);
        PublishDestroy(&h);
        return out;
    }
    out.header.assign(reinterpret_cast<const char*>(header), size_t(length));
    std::fwrite(header, 1, size_t(length), f);
    // A null block ends the stream. count is written as a number of bytes, not of samples or
    // frames.
    for (AudioBlock* b = PublishNextBlock(&h, levl); b != nullptr; b = PublishNextBlock(&h, levl))
        std::fwrite(b->samples, 1, size_t(b->count), f);
    // Asked for after the last block, so the level chunk lies behind the audio data in the file.
    if (levl) {
        if (const uint8_t* chunk = PublishLevelChunk(&h, &out.levlBytes))
            std::fwrite(chunk, 1, size_t(out.levlBytes), f);
    }
    // Closing flushes the file; the tools and FileSize read it by path afterwards and would
    // otherwise see it cut short.
    std::fclose(f);
    PublishDestroy(&h);
    return out;
}

// Defaults to 48 kHz stereo; a test changes the returned job for anything else. The job holds a
// bare pointer into items.v, so items must outlive the rendering and v must not grow in between.
RenderJob Job(Items& items, int32_t kind, int32_t codec, int32_t bitrate)
{
    RenderJob job;
    job.kind = kind;
    job.codec = codec;
    job.bitrate = bitrate;
    job.outputRate = 48000;
    job.channels = 2;
    job.items = items.v.data();
    job.itemCount = int32_t(items.v.size());
    return job;
}

// ffmpeg's decoding of a file as 16-bit samples at the file's rate.
std::vector<double> Decode(const ScratchDir& dir, const std::string& file, int channels)
{
    // The raw file lands beside the source, as in out.mp2.raw. ffmpeg is given neither a rate nor
    // a channel count, so channels has to be the file's own.
    const std::string raw = file + ".raw";
    RunTool(
        dir,
        {"ffmpeg", "-v", "error", "-y", "-i", file, "-f", "s16le", "-acodec", "pcm_s16le", raw});
    return FirstChannel(ReadText(raw), channels);
}

// googletest builds a new fixture for each test, so every test has its own ScratchDir and names
// such as s.wav and out can recur. A fatal failure in SetUp keeps the test body from running.
class PublisherTools : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok()) << dir.error;
        for (const char* tool : {"sox", "soxi", "ffmpeg", "ffprobe", "mpg123"})
            ASSERT_TRUE(RequirePeer(tool));
    }
    // sox's 1 kHz tone at half level.
    std::string Tone(const std::string& name, int rate, int channels, int bits, double seconds)
    {
        const std::string path = dir.File(name);
        // The options between -n and path describe the output file, as the null input has no
        // format of its own; the .wav in name selects the file type.
        RunTool(dir,
                {"sox",
                 "-n",
                 "-r",
                 std::to_string(rate),
                 "-c",
                 std::to_string(channels),
                 "-b",
                 std::to_string(bits),
                 path,
                 "synth",
                 std::to_string(seconds),
                 "sine",
                 "1000",
                 "vol",
                 "0.5"});
        return path;
    }
    ScratchDir dir;
};

TEST_F(PublisherTools, WavOfStoredPartsReadsInSoxiAndSoxWithTheDeclaredSize)
{
    // A 3 s file whose stored parts are 0.5 s and 1 s long.
    const std::string source = Tone("parts.wav", 48000, 2, 16, 3);
    {
        // This scope only stores the parts in the file. The Items made after it knows nothing but
        // the path, so the parts can reach the renderer only by being read back from the WAV.
        Items items({source});
        items.v[0].partCount = 2;
        items.v[0].parts = static_cast<PlaylistPart*>(std::calloc(2, sizeof(PlaylistPart)));
        // The second and third values are the part's start and end in frames: 0 to 24000 is 0.5 s,
        // 48000 to 96000 is 1 s.
        items.v[0].parts[0] = {0, 0, 24000, 0};
        items.v[0].parts[1] = {0, 48000, 96000, 0};
        WavFile w;
        ASSERT_TRUE(w.WriteCues(&items.v[0]));
    }
    Items items({source, Tone("mono24.wav", 48000, 1, 24, 0.5)});
    const Output out = RenderToFile(dir, "out", Job(items, kRenderPlain, kCodecL16, 0), true);
    // Two parts of the first file plus 0.5 s of the second: 96000 frames, the 2.0 s soxi must
    // report. Had the parts been ignored, the 3 s file alone would give 144000.
    ASSERT_EQ(out.total, 24000 + 48000 + 24000);
    EXPECT_EQ(NumberAfter(RunTool(dir, {"soxi", "-r", out.path}), ""), 48000);
    EXPECT_EQ(NumberAfter(RunTool(dir, {"soxi", "-c", out.path}), ""), 2);
    EXPECT_DOUBLE_EQ(NumberAfter(RunTool(dir, {"soxi", "-D", out.path}), ""), 2.0);
    // sox prints stat's figures and its warnings on stderr, so both checks need a log that
    // includes stderr. A header whose size disagrees with the data would show as a warning.
    const std::string stat = RunTool(dir, {"sox", out.path, "-n", "stat"});
    EXPECT_EQ(stat.find("WARN"), std::string::npos) << stat;
    EXPECT_NEAR(NumberAfter(stat, "Maximum amplitude:"), 0.5, 0.01);
    // In a 44-byte WAV header the data chunk's size is at byte 40. 96000 frames of two 16-bit
    // samples make 384000 bytes.
    const uint32_t dataBytes = Rd32(out.header, 40);
    EXPECT_EQ(dataBytes, 96000u * 4);
    EXPECT_EQ(FileSize(out.path), int64_t(44 + dataBytes + out.levlBytes));
    // The first 128 bytes of the chunk come before the peaks, so more than 128 means that peaks
    // were written; peakBytes is checked below against the rest.
    EXPECT_GT(out.levlBytes, 128);
    // The reader takes the renderer's envelope as its own.
    Items again({out.path});
    WavFile w(&again.v[0]);
    EXPECT_TRUE(w.hadLevl());
    EXPECT_EQ(w.peakBytes(), out.levlBytes - 128);
    EXPECT_EQ(FileSize(out.path), int64_t(44 + dataBytes + out.levlBytes));  // nothing appended
}

TEST_F(PublisherTools, Mp2DecodesInFfprobeAndMpg123AtItsLengthAndPitch)
{
    Items items({Tone("s.wav", 48000, 2, 16, 2)});
    const Output out = RenderToFile(dir, "out", Job(items, kRenderPlain, kCodecMp2, 256000), false);
    ASSERT_EQ(out.path.substr(out.path.size() - 4), ".mp2");
    const std::string probe = RunTool(dir,
                                      {"ffprobe",
                                       "-v",
                                       "error",
                                       "-show_entries",
                                       "stream=codec_name,sample_rate,channels,bit_rate",
                                       "-of",
                                       "default=nw=1",
                                       out.path});
    EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("bit_rate=256000"), std::string::npos) << probe;
    const std::string decoded = dir.File("mpg123.raw");
    RunTool(dir, {"mpg123", "-q", "-w", decoded, out.path});
    const std::string wav = ReadText(decoded);
    // The chunk is searched for rather than assumed at a fixed offset; the 8 bytes skipped after
    // it are the chunk's id and size.
    const size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    const std::string pcm = wav.substr(data + 8);
    const int64_t frames = int64_t(pcm.size()) / 4;
    // Layer II comes in frames of 1152 samples, and 96000 is 83.3 of them: 83 frames give 95616
    // and 84 give 96768, both within one frame of the source.
    EXPECT_LE(std::llabs(frames - 96000), 1152);
    const std::vector<double> s = FirstChannel(pcm, 2);
    EXPECT_NEAR(Frequency(s, 48000, 0.1, 1.9), 1000, 1);
    EXPECT_NEAR(Frequency(Decode(dir, out.path, 2), 48000, 0.1, 1.9), 1000, 1);
}

TEST_F(PublisherTools, AacDecodesInFfprobeAndFfmpegAtItsPitch)
{
    Items items({Tone("s.wav", 48000, 2, 16, 2)});
    const Output out =
        RenderToFile(dir, "out", Job(items, kRenderPlain, kCodecAacHe, 64000), false);
    ASSERT_EQ(out.path.substr(out.path.size() - 4), ".aac");
    const std::string probe = RunTool(dir,
                                      {"ffprobe",
                                       "-v",
                                       "error",
                                       "-show_entries",
                                       "stream=codec_name,channels",
                                       "-of",
                                       "default=nw=1",
                                       out.path});
    EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    // The decoded rate is tested here too: samples that came out at 24 kHz would measure as 2000
    // Hz when counted at 48000.
    EXPECT_NEAR(Frequency(Decode(dir, out.path, 2), 48000, 0.3, 1.7), 1000, 1);
}

TEST_F(PublisherTools, BwfShowsItsBextFieldsInFfprobeAndItsDataDecode)
{
    Items items({Tone("s.wav", 44100, 1, 16, 2)});
    RenderJob job = Job(items, kRenderBwf, kCodecMp2, 192000);
    job.outputRate = 44100;  // a BWF is always rendered at 48 kHz
    job.channels = 1;
    job.description = "Interview at the harbour";
    job.originator = "Orvacast-VK";
    // The originator reference is put together from country, organisation, serial and time: NO,
    // HAL, 000000000042, 093015.
    job.countryCode = "NO";
    job.organisation = "HAL";
    // Copies the 12 digits without the terminating zero.
    std::memcpy(job.serial, "000000000042", 12);
    // The time reference counts 48 kHz samples since midnight: 09:30:15 is 34215 s, times 48000 is
    // 1642320000. At the 44100 asked for above it would be another number.
    job.hour = 9;
    job.minute = 30;
    job.second = 15;
    job.year = 26;
    job.month = 12;
    job.day = 15;
    const Output out = RenderToFile(dir, "out", job, false);
    ASSERT_EQ(out.path.substr(out.path.size() - 4), ".bwf");
    const std::string probe = RunTool(dir,
                                      {"ffprobe",
                                       "-v",
                                       "error",
                                       "-show_entries",
                                       "stream=codec_name,sample_rate,channels:format_tags",
                                       "-of",
                                       "default=nw=1",
                                       out.path});
    EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=1"), std::string::npos) << probe;
    // ffmpeg reads every bext field; four of them it shows under its own generic names.
    const std::pair<const char*, const char*> tags[] = {
        {"description", "comment=Interview at the harbour"},
        {"originator", "encoded_by=Orvacast-VK"},
        {"originator_reference", "originator_reference=NOHAL000000000042093015"},
        {"origination_date", "date=2026-12-15"},
        {"origination_time", "creation_time=09:30:15"},
        {"time_reference", "time_reference=1642320000"},
        {"umid", "umid=0x060A2B3401010101010108133301123480"},
        {"coding_history", "coding_history=A=PCM,F=44100,W=16,M=mono\r\n"}};
    for (const auto& tag : tags) {
        // Cuts at the first '=' and keeps it, so the coding history, which has more of them, stays
        // whole. Either key is then accepted: TAG:comment=... or TAG:description=... with the same
        // value.
        const std::string value = std::string(tag.second).substr(std::string(tag.second).find('='));
        const std::string shown = "TAG:" + std::string(tag.first) + value;
        EXPECT_TRUE(probe.find("TAG:" + std::string(tag.second)) != std::string::npos ||
                    probe.find(shown) != std::string::npos)
            << tag.first << "\n"
            << probe;
    }
    EXPECT_NE(probe.find("A=MPEG1L2,F=48000,B=192,M=mono,T=Orva by Halvorn"), std::string::npos)
        << probe;
    // The data decode, at the declared size.
    const size_t h = out.header.size() - 712;
    EXPECT_EQ(FileSize(out.path), int64_t(out.header.size() + Rd32(out.header, 704 + h + 4)));
    EXPECT_NEAR(Frequency(Decode(dir, out.path, 1), 48000, 0.1, 1.9), 1000, 1);
}

struct FormCase {
    const char* name;
    int32_t kind;
    int32_t codec;
    int32_t bitrate;
};

// Takes SetUp, dir and Tone from PublisherTools and adds just the parameter.
class MixedRateForms : public PublisherTools, public testing::WithParamInterface<FormCase> {};

TEST_P(MixedRateForms, BothItemsPlayTheirToneAtItsPitch)
{
    const FormCase& c = GetParam();
    Items items({Tone("a.wav", 44100, 1, 16, 2), Tone("b.wav", 48000, 2, 24, 2)});
    const Output out = RenderToFile(dir, "out", Job(items, c.kind, c.codec, c.bitrate), false);
    // Counted at the output rate: the first item's 88200 frames at 44.1 kHz become 96000, as many
    // as the second item has.
    EXPECT_EQ(out.total, 2 * 96000);
    const std::vector<double> s = Decode(dir, out.path, 2);
    // Layer II and AAC deliver their audio a frame or two late; the measured spans keep clear
    // of the start, the joint and the end.
    EXPECT_NEAR(Frequency(s, 48000, 0.3, 1.7), 1000, 2);
    // The second item starts at 2 s. A 44.1 kHz item played without conversion would sound at
    // about 1088 Hz, far outside the 2 Hz allowed.
    EXPECT_NEAR(Frequency(s, 48000, 2.3, 3.7), 1000, 2);
}

// name becomes part of the test's name, so it may hold only letters, digits and underscores and
// must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Table,
                         MixedRateForms,
                         testing::Values(FormCase{"wav", kRenderPlain, kCodecL16, 0},
                                         FormCase{"mp2", kRenderPlain, kCodecMp2, 256000},
                                         FormCase{"aac", kRenderPlain, kCodecAacHe, 64000},
                                         FormCase{"bwf", kRenderBwf, kCodecMp2, 256000}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace publisher_e2e_test
