// The edits' files against sox: sox makes 10 s sources (noise and tones; 16 and 24-bit; 48 and
// 44.1 kHz; mono and stereo), the editor edits them through EditCommands, and sox cuts, fades and
// joins the same sources with -D (no dither). Cuts and joins are sample-identical; linear fades
// within 1 LSB of sox's; the quadratic and logarithmic fades, which sox lacks, within 1 LSB of
// the fade gain evaluated in double. soxi reads format and length of every result.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

#include "edit_fixture.h"
#include "editcommands.h"
#include "peer_runner.h"
#include "publisher.h"

namespace editor_sox_e2e_test {

namespace {

using edit_fixture::FakeOwner;
using edit_fixture::ReadWav16;
using edit_fixture::Wav16;

constexpr int64_t kS = 96000;   // 2 s at 48 kHz, column 100
constexpr int64_t kE = 240000;  // 5 s, column 250

std::string N(int64_t frames)
{
    return std::to_string(frames) + "s";
}

class SoxEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("sox"));
        ASSERT_TRUE(dir.ok()) << dir.error;
        commands = std::make_unique<EditCommands>(&owner, Q("work"));
    }
    QString Q(const std::string& name) const { return QString::fromStdString(dir.File(name)); }
    std::string F(const std::string& name) const { return dir.File(name); }
    void Tool(std::vector<std::string> argv)
    {
        std::string log;
        EXPECT_TRUE(RunToExit(dir, argv, &log)) << argv[0] << ": " << log;
    }
    // sox -D with the output's name and effects.
    void Sox(const std::vector<std::string>& inputs,
             const std::string& out,
             const std::vector<std::string>& effects)
    {
        std::vector<std::string> argv{"sox", "-D"};
        for (const std::string& i : inputs)
            argv.push_back(F(i));
        argv.push_back(F(out));
        argv.insert(argv.end(), effects.begin(), effects.end());
        Tool(argv);
    }
    // A 10 s source: whitenoise or a sine of hz.
    void Source(const std::string& name, int rate, int channels, int bits, int hz = 0)
    {
        std::vector<std::string> argv{"sox",
                                      "-D",
                                      "-n",
                                      "-r",
                                      std::to_string(rate),
                                      "-c",
                                      std::to_string(channels),
                                      "-b",
                                      std::to_string(bits),
                                      F(name),
                                      "synth",
                                      "10"};
        if (hz > 0) {
            argv.insert(argv.end(), {"sine", std::to_string(hz), "vol", "0.5"});
        } else {
            argv.insert(argv.end(), {"whitenoise", "vol", "0.5"});
        }
        Tool(argv);
    }
    void Load(const std::string& name)
    {
        owner.Load(commands.get(), Q(name));
        ASSERT_GT(owner.Item().totalFrames, 0);
    }
    // The result: 16 bits, the rate, channels and frames in soxi, and within tolerance of ref.
    void Compare(const std::string& got, const std::string& ref, int tolerance = 0)
    {
        Wav16 a, b;
        ASSERT_TRUE(ReadWav16(Q(got), &a)) << got;
        ASSERT_TRUE(ReadWav16(Q(ref), &b)) << ref;
        EXPECT_EQ(a.rate, b.rate);
        EXPECT_EQ(a.channels, b.channels);
        ASSERT_EQ(a.frames(), b.frames());
        size_t worst = 0;
        int most = 0;
        for (size_t i = 0; i < a.samples.size(); ++i) {
            const int d = std::abs(int(a.samples[i]) - int(b.samples[i]));
            if (d > most) {
                most = d;
                worst = i;
            }
        }
        EXPECT_LE(most, tolerance) << "at sample " << worst << " of " << a.samples.size();
        Soxi(got, b.rate, b.channels, b.frames());
    }
    void Soxi(const std::string& file, int rate, int channels, int64_t frames)
    {
        std::string out;
        ASSERT_TRUE(RunToExit(dir, {"soxi", F(file)}, &out)) << out;
        EXPECT_NE(out.find("Channels       : " + std::to_string(channels)), std::string::npos)
            << out;
        EXPECT_NE(out.find("Sample Rate    : " + std::to_string(rate)), std::string::npos) << out;
        EXPECT_NE(out.find("Precision      : 16-bit"), std::string::npos) << out;
        ASSERT_TRUE(RunToExit(dir, {"soxi", "-s", F(file)}, &out)) << out;
        EXPECT_EQ(std::atoll(out.c_str()), frames) << out;
    }

    ScratchDir dir;
    FakeOwner owner;
    std::unique_ptr<EditCommands> commands;
};

TEST_F(SoxEdit, DeleteInside)
{
    Source("in.wav", 48000, 2, 16);
    Sox({"in.wav"}, "ref.wav", {"trim", "0", "=" + N(kS), "=" + N(kE)});
    Load("in.wav");
    owner.Select(kS, kE);
    ASSERT_TRUE(commands->on_DelAction());
    Compare("in.wav", "ref.wav");
}

TEST_F(SoxEdit, DeleteAtStartOfMono44k)
{
    Source("in.wav", 44100, 1, 16);
    Sox({"in.wav"}, "ref.wav", {"trim", N(220500)});
    Load("in.wav");
    owner.Select(0, 220500);
    ASSERT_TRUE(commands->on_DelAction());
    Compare("in.wav", "ref.wav");
}

TEST_F(SoxEdit, CopyAndCrop)
{
    Source("in.wav", 48000, 2, 16);
    Sox({"in.wav"}, "ref.wav", {"trim", N(kS), "=" + N(kE)});
    Load("in.wav");
    owner.Select(kS, kE);
    ASSERT_TRUE(commands->on_CopyAction());
    Compare("work/copy.wav", "ref.wav");
    ASSERT_TRUE(commands->on_CropAction());
    Compare("in.wav", "ref.wav");
}

// A 24-bit source loses its low bits, rounded as sox rounds them.
TEST_F(SoxEdit, DeleteFrom24Bit)
{
    Source("in.wav", 48000, 2, 24);
    Sox({"in.wav"}, "ref.wav", {"trim", "0", "=" + N(kS), "=" + N(kE)});
    Tool({"sox", "-D", F("ref.wav"), "-b", "16", F("ref16.wav")});
    Load("in.wav");
    owner.Select(kS, kE);
    ASSERT_TRUE(commands->on_DelAction());
    Compare("in.wav", "ref16.wav");
}

TEST_F(SoxEdit, InsertInside)
{
    Source("in.wav", 48000, 2, 16);
    const int64_t p = 336000;  // column 350: 7 s
    Sox({"in.wav"}, "copy.wav", {"trim", N(kS), "=" + N(kE)});
    Sox({"in.wav"}, "a.wav", {"trim", "0", N(p)});
    Sox({"in.wav"}, "b.wav", {"trim", N(p)});
    Sox({"a.wav", "copy.wav", "b.wav"}, "ref.wav", {});
    Load("in.wav");
    owner.Select(kS, kE);
    ASSERT_TRUE(commands->on_CopyAction());
    owner.cursorColumn = 350;
    ASSERT_TRUE(commands->on_InsertAction());
    Compare("in.wav", "ref.wav");
}

// The selection lives in the file's own chunks: inserting at 0 still gives the clipboard and
// then the whole file.
TEST_F(SoxEdit, InsertAtZeroIntoAFileWithItsSelectionStored)
{
    Source("in.wav", 48000, 2, 16);
    Source("clip.wav", 48000, 2, 16, 440);
    Sox({"clip.wav"}, "copy.wav", {"trim", "0", N(48000)});
    Sox({"copy.wav", "in.wav"}, "ref.wav", {});
    Load("clip.wav");
    owner.Select(0, 48000);
    ASSERT_TRUE(commands->on_CopyAction());

    PlaylistItem stored;
    ClearPlaylistItem(&stored);
    SetPlaylistItemPath(&stored, F("in.wav").c_str());
    stored.parts = static_cast<PlaylistPart*>(std::calloc(1, sizeof(PlaylistPart)));
    stored.partCount = 1;
    stored.parts[0].start = int32_t(kS);
    stored.parts[0].end = int32_t(kE);
    Publisher* handle = nullptr;
    ASSERT_EQ(PublishWriteParts(&handle, &stored, 1), 0);
    FreePlaylistItem(&stored);
    Load("in.wav");
    ASSERT_EQ(owner.Item().partCount, 1);
    ASSERT_EQ(owner.Item().parts[0].start, kS);  // the stored selection

    owner.cursorColumn = 0;
    ASSERT_TRUE(commands->on_InsertAction());
    Compare("in.wav", "ref.wav");
}

TEST_F(SoxEdit, LinearFadeInFromOneToThreeSeconds)
{
    Source("in.wav", 48000, 2, 16);
    Sox({"in.wav"}, "ref.wav", {"trim", N(48000), "fade", "t", N(96000)});
    Load("in.wav");
    owner.Select(48000, 144000);
    ASSERT_TRUE(commands->on_FadeInAction());
    Compare("in.wav", "ref.wav", 1);  // 9 s, the first 2 s ramping up
}

TEST_F(SoxEdit, LinearFadeOut)
{
    Source("in.wav", 44100, 2, 16);
    Sox({"in.wav"},
        "ref.wav",
        {"trim", "0", "=" + N(220500), "fade", "t", "0", "-0", N(220500 - 88200)});
    Load("in.wav");
    owner.Select(88200, 220500);
    ASSERT_TRUE(commands->on_FadeOutAction());
    Compare("in.wav", "ref.wav", 1);
}

// Quadratic fade in and logarithmic fade out against the fade gain in double: j / n squared,
// and 10^((60 j / n - 60) / 20) from -60 dB, falling at the end for the fade-out. One second:
// longer fades share one gain among groups of frames.
TEST_F(SoxEdit, QuadraticAndLogarithmicFades)
{
    Source("in.wav", 48000, 1, 16);
    Wav16 source;
    ASSERT_TRUE(ReadWav16(Q("in.wav"), &source));
    ASSERT_TRUE(QFile::copy(Q("in.wav"), Q("second.wav")));
    Load("in.wav");
    const int64_t end = kS + 48000;
    const int64_t n = end - kS;
    for (const int type : {1, 2}) {
        if (type == 2)
            Load("second.wav");
        commands->SetFadeType(type);
        owner.Select(kS, end);
        ASSERT_TRUE(type == 1 ? commands->on_FadeInAction() : commands->on_FadeOutAction());
        Wav16 got;
        ASSERT_TRUE(ReadWav16(Q(type == 1 ? "in.wav" : "second.wav"), &got));
        const int64_t frames = type == 1 ? 480000 - kS : end;
        ASSERT_EQ(got.frames(), frames);
        int most = 0;
        int64_t worst = 0;
        for (int64_t i = 0; i < frames; ++i) {
            const double x = source.samples[size_t(type == 1 ? kS + i : i)];
            double g = 1.0;
            const int64_t j = type == 1 ? i : frames - 1 - i;  // frames from the silent end
            if (j < n) {
                const double r = double(j) / double(n);
                g = type == 1 ? r * r : std::pow(10.0, (60.0 * r - 60.0) / 20.0);
            }
            const int d = std::abs(int(std::lround(x * g)) - got.samples[size_t(i)]);
            if (d > most) {
                most = d;
                worst = i;
            }
        }
        EXPECT_LE(most, 1) << "type " << type << " at frame " << worst;
        Soxi(type == 1 ? "in.wav" : "second.wav", 48000, 1, frames);
    }
}

// A 48 kHz mono clipboard into a 44.1 kHz stereo file: 44.1 kHz stereo of exactly 11 s, the
// inserted second a 999 Hz tone on both channels.
TEST_F(SoxEdit, MixedRateAndChannelsInsert)
{
    Source("clip.wav", 48000, 1, 16, 999);
    Source("in.wav", 44100, 2, 16, 440);
    Load("clip.wav");
    owner.Select(0, 48000);
    ASSERT_TRUE(commands->on_CopyAction());
    Load("in.wav");
    owner.cursorColumn = 250;  // 5 s
    ASSERT_TRUE(commands->on_InsertAction());
    Soxi("in.wav", 44100, 2, 485100);
    for (const char* channel : {"1", "2"}) {
        std::string out;
        ASSERT_TRUE(RunToExit(
            dir,
            {"sox", F("in.wav"), "-n", "trim", N(220500), N(44100), "remix", channel, "stat"},
            &out))
            << out;
        const size_t at = out.find("Rough   frequency:");
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_NEAR(std::atof(out.c_str() + at + 18), 999.0, 3.0) << out;
    }
}

}  // namespace

}  // namespace editor_sox_e2e_test
