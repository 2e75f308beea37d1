// AAC interop with ffmpeg: our ADTS streams (AAC-LC, AAC-HE and AAC-HEv2 at 44.1 and 48 kHz,
// one and two channels) as ffprobe reads them and as ffmpeg decodes them.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "aac_glue.h"
#include "opus_aac_signal.h"
#include "peer_runner.h"

namespace opus_aac_interop_test {

namespace {

using opus_aac_test::FrequencyHz;
using opus_aac_test::LevelDb;
using opus_aac_test::To16;
using opus_aac_test::ToneFrames;

// `channels` is what the encoder is opened with, while `ffprobeChannels` is what ffmpeg's tools
// report and decode. The two differ for AAC-HE mono, where 1 goes in and 2 come out.
struct AdtsCase {
    const char* name;
    int32_t profile;  // 0 LC, 2 HE, 3 HEv2
    int32_t rate;
    int32_t channels;
    int32_t bitrate;
    const char* ffprobeProfile;
    int32_t ffprobeChannels;
};
class FfmpegAdts : public testing::TestWithParam<AdtsCase> {};

TEST_P(FfmpegAdts, ProfileRateAndToneAsFfmpegReadsThem)
{
    const AdtsCase& c = GetParam();
    ASSERT_TRUE(RequirePeer("ffmpeg"));
    ScratchDir t(std::string("adts-") + c.name);
    ASSERT_TRUE(t.ok()) << t.error;

    // Two seconds of a 1 kHz tone at -6 dBFS, every channel alike.
    AacEncoderState enc;
    ASSERT_EQ(0, AacOpenEncoder(&enc, c.rate, c.profile, c.channels, c.bitrate, 0, false));
    // Read after opening, because the tone has to be laid out for the channel count the encoder
    // settled on, not the one in the case.
    const int32_t coded = enc.inputChannels;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> out(8192);
    for (int64_t at = 0; at < 2 * c.rate; at += enc.frameLength) {
        const auto pcm = To16(ToneFrames(enc.frameLength, coded, c.rate, 1000.0, -6.0, at));
        const int32_t n =
            AacEncodeFrame(&enc, pcm.data(), static_cast<int32_t>(pcm.size()), out.data(), 8192);
        // A call that returns zero or less adds no bytes, and the loop goes on with the next
        // frame.
        stream.insert(stream.end(), out.begin(), out.begin() + (n > 0 ? n : 0));
    }
    AacCloseEncoder(&enc);
    // Also guards the reads of header bytes 2 and 3 below.
    ASSERT_GT(stream.size(), 100u);
    // ADTS channel configuration: what the stream's core carries.
    const int32_t config = ((stream[2] & 1) << 2) | (stream[3] >> 6);
    // The 3-bit field straddles two bytes: stereo (binary 010) has 0 in the low bit of byte 2 and
    // 10 at the top of byte 3, giving 0 | 2 = 2. HEv2 codes a mono core plus stereo parameters,
    // hence 1.
    EXPECT_EQ(c.profile == 3 ? 1 : c.channels, config);
    const std::string file = t.File("tone.aac");
    {
        // The inner scope closes the file, so all bytes are flushed before ffprobe opens it.
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char*>(stream.data()),
                static_cast<std::streamsize>(stream.size()));
    }

    std::string log;
    ASSERT_TRUE(RunToExit(t,
                          {"ffprobe",
                           "-v",
                           "error",
                           "-show_entries",
                           "stream=profile,sample_rate,channels",
                           "-of",
                           "default=noprint_wrappers=1",
                           file},
                          &log))
        << log;
    // The newline ends the match: without it "HE-AAC" would also be found in "HE-AACv2".
    EXPECT_NE(std::string::npos, log.find(std::string("profile=") + c.ffprobeProfile + "\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("sample_rate=" + std::to_string(c.rate))) << log;
    EXPECT_NE(std::string::npos, log.find("channels=" + std::to_string(c.ffprobeChannels))) << log;

    const std::string raw = t.File("decoded.raw");
    // No rate or channel option is given, so the raw samples keep the layout the decoder chose.
    ASSERT_TRUE(RunToExit(
        t, {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-f", "s16le", raw}, &log))
        << log;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const int32_t ch = c.ffprobeChannels;
    std::vector<int32_t> pcm(bytes.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        int16_t s;
        std::memcpy(&s, bytes.data() + 2 * i, 2);
        // Moves the sample to the top half of 32 bits, so 16384 becomes 2^30, still half of full
        // scale. Shifting as unsigned keeps negative samples well defined: -1 becomes -65536.
        pcm[i] = static_cast<int32_t>(static_cast<uint32_t>(s) << 16);
    }
    ASSERT_GT(pcm.size(), static_cast<size_t>(c.rate) * ch);
    // Starts half a second in, 24000 at 48 kHz, to keep the codec's delay and onset out of the
    // measurement.
    const size_t from = static_cast<size_t>(c.rate) / 2;
    for (int32_t k = 0; k < ch; ++k) {
        EXPECT_NEAR(1000.0, FrequencyHz(pcm, ch, k, from, c.rate), 2.0) << "channel " << k;
        EXPECT_NEAR(-6.0, LevelDb(pcm, ch, k, from), 1.0) << "channel " << k;
    }
    if (c.channels == 1 && ch == 2) {
        // Implicit parametric stereo: the two channels are the one coded channel.
        for (size_t i = 0; i + 1 < pcm.size(); i += 2)
            ASSERT_EQ(pcm[i], pcm[i + 1]) << i;
    }
}

// Names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
const AdtsCase kAdtsCases[] = {
    {"lc_48k_stereo", 0, 48000, 2, 128000, "LC", 2},
    {"lc_44k_mono", 0, 44100, 1, 64000, "LC", 1},
    {"he_48k_stereo", 2, 48000, 2, 64000, "HE-AAC", 2},
    // ffmpeg reads our AAC-HE mono as HE-AACv2 with two channels (implicit PS).
    {"he_44k_mono", 2, 44100, 1, 48000, "HE-AACv2", 2},
    {"hev2_48k", 3, 48000, 2, 48000, "HE-AACv2", 2},
    {"hev2_44k", 3, 44100, 2, 40000, "HE-AACv2", 2},
};
INSTANTIATE_TEST_SUITE_P(Ours, FfmpegAdts, testing::ValuesIn(kAdtsCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace opus_aac_interop_test
