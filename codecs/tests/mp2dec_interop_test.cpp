// Layer II decoding of streams other encoders make (twolame with joint stereo, CRC, padding,
// dual channel and the MPEG-2 rates; ffmpeg's mp2; a bit-rate change; 1728-byte frames at
// 384 kbit/s and 32 kHz): each is split by its own headers and must match madplay's decode of
// the same file (32-bit, no dither) at 80 dB SNR or better. Signals are made here with sox.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "mp2dec.h"
#include "peer_runner.h"

namespace mp2dec_interop_test {

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct ForeignCase {
    const char* name;
    int32_t rate;
    int32_t inputChannels;
    // The encoder: "twolame" or "ffmpeg", with its options after the input.
    std::vector<std::string> encode;
    // A second stream appended to the first (a bit-rate change), or empty.
    std::vector<std::string> second;
    int32_t openChannels;  // the detected count the decoder keeps
    int32_t firstLength;   // [bytes] the first frame's length, 0 to skip the check
};

class ForeignStream : public testing::TestWithParam<ForeignCase> {};

// Encodes the signal with the case's tool into path.
bool Encode(const ScratchDir& t,
            const ForeignCase& c,
            const std::vector<std::string>& options,
            const std::string& in,
            const std::string& path,
            std::string* log)
{
    std::vector<std::string> argv;
    if (options[0] == "twolame") {
        argv = {"twolame",
                "--quiet",
                "-r",
                "-s",
                std::to_string(c.rate),
                "-N",
                std::to_string(c.inputChannels)};
        argv.insert(argv.end(), options.begin() + 1, options.end());
        argv.push_back(in);
        argv.push_back(path);
    } else {
        argv = {"ffmpeg",
                "-v",
                "error",
                "-nostdin",
                "-y",
                "-f",
                "s16le",
                "-ar",
                std::to_string(c.rate),
                "-ac",
                std::to_string(c.inputChannels),
                "-i",
                in};
        argv.insert(argv.end(), options.begin() + 1, options.end());
        argv.push_back("-f");
        argv.push_back("mp2");
        argv.push_back(path);
    }
    return RunToExit(t, argv, log);
}

TEST_P(ForeignStream, SplitByItsOwnHeadersAndMatchesMadplay)
{
    const ForeignCase& c = GetParam();
    for (const char* tool : {"sox", "twolame", "ffmpeg", "madplay"})
        ASSERT_TRUE(RequirePeer(tool));
    ScratchDir t(std::string("mp2dec-") + c.name);
    ASSERT_TRUE(t.ok()) << t.error;
    std::string log;
    // Two seconds: a tone and pink noise, different in each channel.
    const std::string in = t.File("in.raw");
    std::vector<std::string> sox = {"sox",
                                    "-n",
                                    "-r",
                                    std::to_string(c.rate),
                                    "-c",
                                    std::to_string(c.inputChannels),
                                    "-b",
                                    "16",
                                    "-e",
                                    "signed",
                                    in,
                                    "synth",
                                    "2",
                                    "sine",
                                    "1000",
                                    "pinknoise"};
    if (c.inputChannels == 1)
        sox.pop_back();
    sox.insert(sox.end(), {"vol", "0.4"});
    ASSERT_TRUE(RunToExit(t, sox, &log)) << log;
    const std::string file = t.File("stream.mp2");
    ASSERT_TRUE(Encode(t, c, c.encode, in, file, &log)) << log;
    std::vector<uint8_t> stream = ReadFile(file);
    if (!c.second.empty()) {
        const std::string other = t.File("second.mp2");
        ASSERT_TRUE(Encode(t, c, c.second, in, other, &log)) << log;
        const auto more = ReadFile(other);
        stream.insert(stream.end(), more.begin(), more.end());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()),
                   static_cast<std::streamsize>(stream.size()));
    }
    ASSERT_GT(stream.size(), 4u);

    const std::string ref = t.File("ref.raw");
    ASSERT_TRUE(RunToExit(t, {"madplay", "-Q", "-d", "-b", "32", "-o", "raw:" + ref, file}, &log))
        << log;
    const auto refBytes = ReadFile(ref);
    std::vector<int32_t> expected(refBytes.size() / 4);
    std::memcpy(expected.data(), refBytes.data(), expected.size() * 4);
    // madplay writes two channels for stereo and joint stereo, the first one for dual channel.
    const bool refStereo = stream[3] >> 6 < 2;

    // Opened at 64 kbit/s whatever the stream carries: only free format would use it.
    auto d = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(d.get(), stream.data(), c.openChannels, 64000);
    if (c.firstLength > 0) {
        EXPECT_EQ(c.firstLength, d->frameLength);
    }
    std::vector<int32_t> decoded;
    std::vector<int32_t> out(2 * kMp2FrameSamples);
    size_t at = 0;
    int frames = 0;
    while (at + kMp2HeaderBytes <= stream.size()) {
        const int32_t n = Mp2FrameLength(d.get(), stream.data() + at);
        ASSERT_GT(n, 0) << "no header at byte " << at;
        ASSERT_LE(at + n, stream.size());
        const uint8_t* next = at + n + kMp2HeaderBytes <= stream.size() ? &stream[at + n] : nullptr;
        ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(d.get(), &stream[at], n, next, out.data()))
            << frames;
        decoded.insert(decoded.end(), out.begin(), out.begin() + kMp2FrameSamples * c.openChannels);
        at += static_cast<size_t>(n);
        ++frames;
    }
    Mp2CloseDecoder(d.get());
    EXPECT_EQ(0, d->counters.badHeader.load() + d->counters.badLength.load());

    // Compare channel by channel: a one-channel output of a two-channel stream is its first.
    const int32_t refCh = refStereo ? 2 : 1;
    const size_t count = expected.size() / refCh;
    ASSERT_EQ(static_cast<size_t>(frames) * kMp2FrameSamples, count);
    double signal = 0, noise = 0;
    for (size_t i = 0; i < count; ++i) {
        for (int32_t ch = 0; ch < c.openChannels; ++ch) {
            const double r = expected[i * refCh + (refCh == 2 ? ch : 0)];
            const double e = decoded[i * c.openChannels + ch] - r;
            signal += r * r;
            noise += e * e;
        }
    }
    ASSERT_GT(signal, 0.0);
    const double snr = 10.0 * std::log10(signal / (noise > 0 ? noise : 1e-9));
    EXPECT_GE(snr, 80.0) << frames << " frames";
    std::printf("%s: %d frames, %.1f dB against madplay\n", c.name, frames, snr);
}

const ForeignCase kForeign[] = {
    {"twolame_joint_stereo", 48000, 2, {"twolame", "-m", "j", "-b", "192"}, {}, 2, 576},
    {"twolame_crc", 48000, 2, {"twolame", "-m", "s", "-b", "128", "-p"}, {}, 2, 384},
    {"twolame_padding_44k1", 44100, 2, {"twolame", "-m", "s", "-b", "128", "-d"}, {}, 2, 417},
    {"twolame_dual_channel_first", 48000, 2, {"twolame", "-m", "d", "-b", "192"}, {}, 1, 576},
    {"twolame_mpeg2_24k_mono", 24000, 1, {"twolame", "-m", "m", "-b", "64"}, {}, 1, 384},
    {"twolame_mpeg2_22k05", 22050, 2, {"twolame", "-m", "j", "-b", "96"}, {}, 2, 0},
    {"twolame_mpeg2_16k", 16000, 1, {"twolame", "-m", "m", "-b", "32"}, {}, 1, 288},
    {"ffmpeg_mp2", 48000, 2, {"ffmpeg", "-c:a", "mp2", "-b:a", "256k"}, {}, 2, 768},
    {"bit_rate_change",
     48000,
     2,
     {"twolame", "-m", "s", "-b", "128"},
     {"twolame", "-m", "s", "-b", "256"},
     2,
     384},
    {"ffmpeg_384k_32k", 32000, 2, {"ffmpeg", "-c:a", "mp2", "-b:a", "384k"}, {}, 2, 1728},
};

INSTANTIATE_TEST_SUITE_P(Streams, ForeignStream, testing::ValuesIn(kForeign), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace mp2dec_interop_test
