// The WAV reader and tone measurement on files written by the real tools the end-to-end tests
// measure with: sox, ffmpeg (also to a pipe, where it cannot fill in the sizes) and GStreamer.
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "peer_runner.h"
#include "tone.h"

namespace wav_interop_test {

namespace {

struct WriterCase {
    const char* name;
    // The program comes first. The mark may sit inside a longer argument, as in "location=@F@" or
    // the shell command line of the pipe case, so it is replaced as a substring and not as a whole
    // argument.
    std::vector<std::string> argv;  // "@F@" stands for the output file
    int rate;
    int channels;
    // Expected tone per channel, in channel order. A mono row sets the second entry to 0, which
    // the test does not read; two entries also limit a row to two channels.
    double hz[2];
    // Counted from the sine's amplitude, not its RMS: an amplitude of 0.5 is 20*log10(0.5) =
    // -6.02.
    double dbfs;  // every channel
};

class WavInterop : public testing::TestWithParam<WriterCase> {};

TEST_P(WavInterop, ReadsAndMeasuresTheWritersTone)
{
    const WriterCase& c = GetParam();
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const std::string file = t.File(std::string(c.name) + ".wav");
    // A copy, because the parameter is const and shared by reference.
    std::vector<std::string> argv = c.argv;
    for (std::string& a : argv) {
        // Each search starts again at the front of the argument, so the path put in must not
        // contain the mark itself; the case name is part of that path.
        for (size_t at = a.find("@F@"); at != std::string::npos; at = a.find("@F@"))
            a.replace(at, 3, file);
    }
    PeerRunner writer(c.name, t.File("writer.log"));
    ASSERT_TRUE(writer.Start(argv)) << writer.error;
    // The file is read only after the writer has exited, since a WAV writer may fill in the
    // header's sizes last.
    ASSERT_TRUE(writer.WaitForExit(30000)) << writer.error;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
    ASSERT_TRUE(WIFEXITED(writer.exitStatus()) && WEXITSTATUS(writer.exitStatus()) == 0)
        << writer.Log();

    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(file, &wav, &error)) << error;
    EXPECT_EQ(wav.rate, c.rate);
    // Fatal, unlike the rate check: the loop below indexes the measurements by the expected
    // channel count.
    ASSERT_EQ(wav.channels, c.channels);
    // Every case writes about one second, and 5% may be missing: at 48000 Hz at least 45600
    // frames, where the GStreamer cases ask for 47 * 1024 = 48128.
    EXPECT_GE(wav.Frames(), static_cast<size_t>(c.rate * 95 / 100));
    const std::vector<ToneMeasure> m = MeasureTone(wav.samples, wav.channels, wav.rate);
    for (int ch = 0; ch < c.channels; ++ch) {
        EXPECT_NEAR(m[ch].hz, c.hz[ch], 1.0) << "channel " << ch;
        EXPECT_NEAR(m[ch].dbfs, c.dbfs, 0.05) << "channel " << ch;
    }
}

// ffmpeg's lavfi sine has amplitude 1/8 (-18.06 dBFS); sox's is full scale before the gain.
const WriterCase kWriters[] = {
    {"sox_pcm16_stereo",
     {"sox",
      "-D",
      "-n",
      "-r",
      "48000",
      "-b",
      "16",
      "-c",
      "2",
      "@F@",
      "synth",
      "1",
      "sine",
      "1000",
      "sine",
      "440",
      "gain",
      "-6"},
     48000,
     2,
     {1000, 440},
     -6.0},
    {"sox_float_mono",
     {"sox",
      "-n",
      "-r",
      "44100",
      "-e",
      "floating-point",
      "-b",
      "32",
      "-c",
      "1",
      "@F@",
      "synth",
      "1",
      "sine",
      "440",
      "gain",
      "-12"},
     44100,
     1,
     {440, 0},
     -12.0},
    {"ffmpeg_pcm16",
     {"ffmpeg",
      "-nostdin",
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      "sine=frequency=1000:sample_rate=48000:duration=1",
      "-c:a",
      "pcm_s16le",
      "@F@"},
     48000,
     1,
     {1000, 0},
     -18.06},
    {"ffmpeg_float_to_pipe",
     {"sh",
      "-c",
      "ffmpeg -nostdin -v error -f lavfi -i sine=frequency=997:sample_rate=48000:duration=1 "
      "-c:a pcm_f32le -f wav - > '@F@'"},
     48000,
     1,
     {997, 0},
     -18.06},
    {"gstreamer_pcm16_stereo",
     {"gst-launch-1.0",
      "-q",
      "audiotestsrc",
      "num-buffers=47",
      "samplesperbuffer=1024",
      "freq=1000",
      "volume=0.5",
      "!",
      "audio/x-raw,format=S16LE,rate=48000,channels=2",
      "!",
      "wavenc",
      "!",
      "filesink",
      "location=@F@"},
     48000,
     2,
     {1000, 1000},
     -6.02},
    {"gstreamer_float_mono",
     {"gst-launch-1.0",
      "-q",
      "audiotestsrc",
      "num-buffers=47",
      "samplesperbuffer=1024",
      "freq=1000",
      "volume=0.5",
      "!",
      "audio/x-raw,format=F32LE,rate=48000,channels=1",
      "!",
      "wavenc",
      "!",
      "filesink",
      "location=@F@"},
     48000,
     1,
     {1000, 0},
     -6.02},
};
INSTANTIATE_TEST_SUITE_P(Table, WavInterop, testing::ValuesIn(kWriters), [](const auto& i) {
    // The row's name becomes the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    return std::string(i.param.name);
});

}  // namespace

}  // namespace wav_interop_test
