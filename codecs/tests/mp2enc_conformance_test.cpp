// Layer II conformance against real decoders. For every setting our encoder codes a sweep, speech,
// a full-scale square wave and full-scale impulses into a .mp2 file; each stream must decode with
// no error in madplay (-q: it still prints errors), mpg123 (to WAV; -q prints nothing, so every
// frame must also come out) and ffmpeg (-v error, nothing printed); ffprobe must report mp2 with
// the rate, channels, bitrate and frame count; the side-information walker must find no
// scale-factor index 63 and no code past its class; the three decoders must agree at 60 dB SNR.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "mp2_quality.h"
#include "mp2_walker.h"
#include "peer_runner.h"

namespace mp2enc_conformance_test {

namespace {

using mp2q::kSettings;
using mp2q::Setting;
const char* const kSignals[] = {"sweep", "speech", "square", "impulses"};

// Runs one tool to completion (bounded). False with the reason when it is missing, fails or
// prints anything (stdout and stderr share the log).
bool RunQuiet(const ScratchDir& t, const std::vector<std::string>& argv, std::string* why)
{
    std::string log;
    if (RunToExit(t, argv, &log) && log.empty())
        return true;
    *why = argv[0] + " failed or printed:\n" + log;
    return false;
}

// The output of a tool (its stdout and stderr), for ffprobe.
std::string RunText(const ScratchDir& t, const std::vector<std::string>& argv)
{
    std::string out;
    RunToExit(t, argv, &out);
    return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
}

std::vector<double> S16ToDouble(const uint8_t* p, size_t bytes)
{
    std::vector<double> v(bytes / 2);
    for (size_t i = 0; i < v.size(); ++i) {
        int16_t s;
        std::memcpy(&s, p + 2 * i, 2);
        v[i] = s / 32768.0;
    }
    return v;
}

// The samples of a 16-bit WAV file's data chunk.
std::vector<double> ReadWav(const std::string& path)
{
    const std::vector<uint8_t> b = ReadBytes(path);
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &b[pos + 4], 4);
        if (std::memcmp(&b[pos], "data", 4) == 0)
            return S16ToDouble(&b[pos + 8], std::min<size_t>(size, b.size() - pos - 8));
        pos += 8 + size + (size & 1);
    }
    return {};
}

// SNR of b against a, b aligned to a by cross-correlation near 0.
double Agreement(const std::vector<double>& a, const std::vector<double>& b, int32_t channels)
{
    const int32_t lag = mp2q::Align(a, b, channels, 0, 1200);
    const size_t n = std::min(a.size() / channels, b.size() / channels - lag) * channels;
    double sig = 0;
    double err = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = a[i] - b[i + lag * channels];
        sig += a[i] * a[i];
        err += d * d;
    }
    return 10 * std::log10((sig + 1e-30) / (err + 1e-30));
}

TEST(Mp2Conformance, StreamsDecodeCleanlyInMadplayMpg123AndFfmpeg)
{
    // espeak-ng and sox make the speech signal.
    for (const char* tool : {"madplay", "mpg123", "ffmpeg", "ffprobe", "espeak-ng", "sox"})
        ASSERT_TRUE(RequirePeer(tool));
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    double lowest = 200;
    for (const Setting& s : kSettings) {
        const int32_t frameBytes = s.kbps * 2880 / (s.rateHz / 50);
        for (const char* signal : kSignals) {
            SCOPED_TRACE(std::string(signal) + " at " + std::to_string(s.rateHz) + " Hz " +
                         std::to_string(s.channels) + " ch " + std::to_string(s.kbps) + " kbit/s");
            const std::vector<uint8_t> stream =
                mp2q::EncodeOurs(mp2q::MakeSignal(signal, s.rateHz, s.channels), s);
            ASSERT_EQ(0u, stream.size() % frameBytes);
            const size_t frames = stream.size() / frameBytes;
            ASSERT_GT(frames, 50u);
            for (size_t f = 0; f < frames; ++f) {
                const std::vector<uint8_t> frame(stream.begin() + f * frameBytes,
                                                 stream.begin() + (f + 1) * frameBytes);
                const WalkResult w = Walk(frame, frameBytes);
                ASSERT_TRUE(w.ok) << "frame " << f;
                ASSERT_EQ(0, w.index63) << "frame " << f;
                ASSERT_EQ(0, w.overflowing) << "frame " << f;
            }
            const std::string in = t.File("in.mp2");
            {
                std::ofstream out(in, std::ios::binary);
                out.write(reinterpret_cast<const char*>(stream.data()),
                          static_cast<std::streamsize>(stream.size()));
            }
            std::string why;
            ASSERT_TRUE(RunQuiet(
                t, {"madplay", "-q", "-d", "-b", "16", "-o", "raw:" + t.File("m.raw"), in}, &why))
                << why;
            ASSERT_TRUE(RunQuiet(t, {"mpg123", "-q", "-w", t.File("g.wav"), in}, &why)) << why;
            ASSERT_TRUE(RunQuiet(t,
                                 {"ffmpeg",
                                  "-nostdin",
                                  "-v",
                                  "error",
                                  "-y",
                                  "-i",
                                  in,
                                  "-f",
                                  "null",
                                  "-",
                                  "-f",
                                  "s16le",
                                  t.File("f.raw")},
                                 &why))
                << why;

            const std::string probe =
                RunText(t,
                        {"ffprobe",
                         "-v",
                         "error",
                         "-count_frames",
                         "-show_entries",
                         "stream=codec_name,sample_rate,channels,bit_rate,nb_read_frames",
                         "-of",
                         "default=nw=1",
                         in});
            const std::string expect = "codec_name=mp2\nsample_rate=" + std::to_string(s.rateHz) +
                                       "\nchannels=" + std::to_string(s.channels) +
                                       "\nbit_rate=" + std::to_string(s.kbps * 1000) +
                                       "\nnb_read_frames=" + std::to_string(frames) + "\n";
            EXPECT_EQ(expect, probe);

            const std::vector<uint8_t> mRaw = ReadBytes(t.File("m.raw"));
            const std::vector<uint8_t> fRaw = ReadBytes(t.File("f.raw"));
            const std::vector<double> m = S16ToDouble(mRaw.data(), mRaw.size());
            const std::vector<double> g = ReadWav(t.File("g.wav"));
            const std::vector<double> f = S16ToDouble(fRaw.data(), fRaw.size());
            // Every frame comes out of every decoder.
            const size_t samples = frames * kMp2FrameSamples * s.channels;
            EXPECT_EQ(samples, m.size());
            EXPECT_EQ(samples, g.size());
            EXPECT_EQ(samples, f.size());
            ASSERT_FALSE(m.empty() || g.empty() || f.empty());
            const double mg = Agreement(m, g, s.channels);
            const double mf = Agreement(m, f, s.channels);
            EXPECT_GE(mg, 60.0) << "madplay and mpg123";
            EXPECT_GE(mf, 60.0) << "madplay and ffmpeg";
            lowest = std::min(lowest, std::min(mg, mf));
        }
    }
    std::printf("lowest agreement between the decoders: %.1f dB SNR\n", lowest);
}

}  // namespace

}  // namespace mp2enc_conformance_test
