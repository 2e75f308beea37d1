// What the engine sends as RTP, decoded by real receivers: ffmpeg from an SDP written here, and
// GStreamer's udpsrc ! rtpjitterbuffer ! rtpL16depay / rtpL24depay ! wavenc (rtppcmadepay,
// rtppcmudepay and rtpg722depay for the telephone codecs, which the engine codes from 48 kHz). L16 goes out on the
// static types 11 (mono) and 10 (stereo) at 44.1 kHz over plain RTP, and L16 and L24 on the
// negotiated type 97 at 48 kHz stereo from a SIP profile. Every stream carries the "LS" extension
// on every 8th packet and the redundant copies of 60 ms redundancy, and ends with the stop packet.
// The device runs at the network rate, or at 48 kHz for L16 at 44.1 kHz, which the encoder
// converts. Opus and AAC go out in their SIP form on a negotiated type: Opus packets with no header
// byte, AAC access units behind RFC 3640 AU headers, described by the AudioSpecificConfig text the
// encoder reports. A UDP socket stands in for the host's sender.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "free_port.h"
#include "peer_runner.h"
#include "sipsession.h"
#include "tone.h"

namespace rtp_send_e2e_test {

namespace {

// The host's sender in miniature: every datagram to the peer's port on loopback. It also counts
// the payload of the fresh packets, which is what the peer can decode.
struct UdpSender {
    int fd = -1;
    sockaddr_in to{};
    std::atomic<int64_t> freshPayloadBytes{0};
    std::atomic<int32_t> packets{0};
};

void SendUdp(const uint8_t* data, int32_t length, EngineConfig* config)
{
    UdpSender* s = static_cast<UdpSender*>(config->sendPacketUser);
    sendto(s->fd,
           data,
           static_cast<size_t>(length),
           0,
           reinterpret_cast<sockaddr*>(&s->to),
           sizeof s->to);
    s->packets.fetch_add(1, std::memory_order_relaxed);
    const bool copy = (data[4] & 1) != 0;
    const int type = data[1] & 0x7F;
    if (length > 12 && !copy && type != 0) {
        int32_t header = 12;
        if ((data[0] & 0x10) != 0)
            header += 4 + 4 * (data[14] << 8 | data[15]);
        s->freshPayloadBytes.fetch_add(length - header, std::memory_order_relaxed);
    }
}

enum class Peer { kFfmpeg, kGstreamer };

struct SendCase {
    const char* name;
    Peer peer;
    int32_t protocol;
    int32_t codec;
    int32_t channels;
    int32_t rate;  // the network rate the encoder sets for this profile
    int32_t payloadType;
    int32_t audioRate;                // the device's; 0: the network rate
    int32_t bitrate = 0;              // [bit/s]; 0: the engine's default
    const char* aacConfig = nullptr;  // the SDP's "config" text for AAC
};

class RtpSendE2e : public testing::TestWithParam<SendCase> {};

bool IsOpus(int32_t codec)
{
    return codec == kCodecOpusLowDelay || codec == kCodecOpusVoice || codec == kCodecOpusAudio;
}

bool IsAac(int32_t codec)
{
    return codec == kCodecAacLc || codec == kCodecAacLd || codec == kCodecAacEld;
}

bool IsMp2(int32_t codec)
{
    return codec == kCodecMp2;
}

bool IsTelephone(int32_t codec)
{
    return codec == kCodecG711A || codec == kCodecG711U || codec == kCodecG722;
}

const char* EncodingName(int32_t codec)
{
    switch (codec) {
    case kCodecL24: return "L24";
    case kCodecG711A: return "PCMA";
    case kCodecG711U: return "PCMU";
    case kCodecG722: return "G722";
    case kCodecOpusLowDelay:
    case kCodecOpusVoice:
    case kCodecOpusAudio: return "opus";
    case kCodecAacLc:
    case kCodecAacLd:
    case kCodecAacEld: return "mpeg4-generic";
    case kCodecMp2: return "MPA";
    default: return "L16";
    }
}

// The RTP clock of the payload format: 8000 for all three telephone codecs (G.722 included),
// 90 kHz for MPEG audio.
int32_t RtpClock(const SendCase& c)
{
    return IsTelephone(c.codec) ? 8000 : IsMp2(c.codec) ? 90000 : c.rate;
}

// The rate the peer decodes to.
int32_t DecodedRate(const SendCase& c)
{
    return c.codec == kCodecG722 ? 16000 : IsMp2(c.codec) ? c.rate : RtpClock(c);
}

// An AAC-LD configuration of 480-sample frames (frameLengthFlag set): B9 95 00 for stereo.
bool IsAacLd480(const SendCase& c)
{
    return c.codec == kCodecAacLd && std::string(c.aacConfig) == "B99500";
}

std::string SdpFor(const SendCase& c, uint16_t port)
{
    const std::string pt = std::to_string(c.payloadType);
    // Opus is always described as two channels at 48 kHz, whatever it carries.
    const int32_t channels = IsOpus(c.codec) ? 2 : c.channels;
    std::string sdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                      "m=audio " +
                      std::to_string(port) + " RTP/AVP " + pt + "\r\na=rtpmap:" + pt + " " +
                      EncodingName(c.codec) + "/" + std::to_string(RtpClock(c)) + "/" +
                      std::to_string(channels) + "\r\n";
    // The fmtp line in the form the session's SDP writer gives it.
    if (IsAac(c.codec))
        sdp += "a=fmtp:" + pt +
               " streamtype=5; profile-level-id=" + (c.channels == 2 ? "25" : "24") +
               "; config=" + c.aacConfig +
               ";mode=AAC-hbr; sizeLength=13; indexLength=3;indexDeltaLength=3\r\n";
    return sdp;
}

std::vector<std::string> ReceiverCommand(const SendCase& c, const ScratchDir& t, uint16_t port)
{
    if (c.peer == Peer::kFfmpeg) {
        std::vector<std::string> argv = {"ffmpeg",
                                         "-hide_banner",
                                         "-nostdin",
                                         "-y",
                                         "-protocol_whitelist",
                                         "file,udp,rtp",
                                         "-listen_timeout",
                                         "2",
                                         "-i",
                                         t.File("rx.sdp")};
        if (c.codec == kCodecL24) {
            argv.push_back("-c:a");
            argv.push_back("pcm_s24le");
        }
        argv.push_back(t.File("rx.wav"));
        return argv;
    }
    const std::string caps =
        std::string("caps=application/x-rtp,media=audio,clock-rate=") +
        std::to_string(RtpClock(c)) + ",encoding-name=" + EncodingName(c.codec) +
        ",channels=" + std::to_string(c.channels) + ",payload=" + std::to_string(c.payloadType);
    std::vector<std::string> depay;
    switch (c.codec) {
    case kCodecL24: depay = {"rtpL24depay"}; break;
    case kCodecG711A: depay = {"rtppcmadepay", "!", "alawdec"}; break;
    case kCodecG711U: depay = {"rtppcmudepay", "!", "mulawdec"}; break;
    case kCodecG722: depay = {"rtpg722depay", "!", "avdec_g722"}; break;
    case kCodecMp2: depay = {"rtpmpadepay", "!", "mpegaudioparse", "!", "mpg123audiodec"}; break;
    default: depay = {"rtpL16depay"}; break;
    }
    std::vector<std::string> argv = {"gst-launch-1.0",
                                     "-e",
                                     "udpsrc",
                                     "address=127.0.0.1",
                                     "port=" + std::to_string(port),
                                     caps,
                                     "!",
                                     // A packet that reaches the jitter buffer after its
                                     // latency is given up as lost: a second outlasts the
                                     // stalls of a busy machine (about 100 ms on two cores).
                                     "rtpjitterbuffer",
                                     "latency=1000",
                                     "!"};
    argv.insert(argv.end(), depay.begin(), depay.end());
    for (const char* tail : {"!", "audioconvert", "!", "wavenc", "!", "filesink"})
        argv.push_back(tail);
    argv.push_back("location=" + t.File("rx.wav"));
    return argv;
}

TEST_P(RtpSendE2e, PeerDecodesTheTone)
{
    const SendCase& c = GetParam();
    const char* program = c.peer == Peer::kFfmpeg ? "ffmpeg" : "gst-launch-1.0";
    ASSERT_FALSE(FindProgram(program).empty()) << MissingPeer(program);

    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const uint16_t port = PickFreePortPair(SOCK_DGRAM);
    ASSERT_NE(0, port);
    ASSERT_TRUE(t.Write("rx.sdp", SdpFor(c, port)));
    PeerRunner rx(program, t.File("rx.log"));
    ASSERT_TRUE(rx.Start(ReceiverCommand(c, t, port))) << rx.error;
    ASSERT_TRUE(rx.WaitForPort(SOCK_DGRAM, "127.0.0.1", port, kPeerReadyBoundMs)) << rx.error;

    UdpSender sender;
    sender.fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender.fd, 0);
    sender.to.sin_family = AF_INET;
    sender.to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &sender.to.sin_addr);

    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = c.protocol;
    cfg.codec = c.codec;
    cfg.channels = c.channels;
    cfg.networkRate = 48000;
    const int32_t audioRate = c.audioRate > 0 ? c.audioRate : c.rate;
    cfg.inputRate = cfg.outputRate = audioRate;
    cfg.outputChannels = 2;
    cfg.blockMs = 10;
    cfg.sendPacket = SendUdp;
    cfg.sendPacketUser = &sender;
    if (c.bitrate > 0)
        cfg.bitrate = c.bitrate;
    // AAC-LD in the frames its SDP's config names, as a peer's answer fixes them: 480 or 512.
    // Left to itself a SIP profile takes 480, and a config naming 512 over 480-sample frames
    // plays in ffmpeg at 937.5 Hz.
    if (c.codec == kCodecAacLd)
        cfg.frameSize = IsAacLd480(c) ? 256 : 512;
    Engine* engine = Engine::Create();
    ASSERT_NE(nullptr, engine);
    engine->SetParam(kParamRedundancy, 60);
    ASSERT_EQ(kEngineOk, engine->NewProfile(&cfg));
    // The session's SDP writer takes the AAC-ELD description from the opened encoder.
    if (c.codec == kCodecAacEld) {
        EXPECT_STREQ(c.aacConfig, cfg.aacConfigText);
    }
    ASSERT_EQ(c.rate, cfg.networkRate);
    if (c.codec == kCodecAacLd) {
        EXPECT_EQ(IsAacLd480(c) ? 480 : 512, cfg.aacUnitFrames);
    }
    if (c.protocol == kProtocolSip) {
        ASSERT_NE(nullptr, engine->sipSession);
        engine->sipSession->SetSendPayloadType(c.payloadType);
    }
    while (!engine->worker.running.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // 2 s of a 1 kHz tone at -10 dBFS, fed in real time as 10 ms device blocks.
    ToneSpec spec;
    spec.hz = 1000.0;
    spec.dbfs = -10.0;
    spec.rate = audioRate;
    spec.channels = c.channels;
    const size_t block = static_cast<size_t>(audioRate / 100);
    const size_t blocks = 200;
    std::vector<int32_t> tone = MakeToneInt32(spec, block * blocks);
    std::vector<int32_t> chunk(block * static_cast<size_t>(c.channels));
    auto next = std::chrono::steady_clock::now();
    for (size_t b = 0; b < blocks; ++b) {
        std::copy_n(tone.begin() + static_cast<std::ptrdiff_t>(b * chunk.size()),
                    chunk.size(),
                    chunk.begin());
        engine->AudioInputBuffer(chunk.data(), static_cast<int32_t>(block), 1);
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    // The worker sends what is still queued at its due time: the lead a busy machine's late
    // blocks raised holds more than a few milliseconds. Waits until the queue is empty; 10 s
    // end a hang.
    const FrameQueue* queue = engine->frameQueue;
    const auto drainBound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue->readIndex.load() != queue->writeIndex.load() &&
           std::chrono::steady_clock::now() < drainBound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(queue->readIndex.load(), queue->writeIndex.load()) << "the queue was not drained";
    engine->ConnectOff();
    EXPECT_EQ(0u, engine->encoder->RefusedPackets());
    delete engine;
    close(sender.fd);

    // ffmpeg ends by itself 2 s after the last packet ("-listen_timeout"). GStreamer is ended
    // as a user would (SIGINT with -e), once its jitter buffer has played out, so that wavenc
    // finishes the file.
    if (c.peer == Peer::kGstreamer) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(rx.pid(), SIGINT);
    }
    EXPECT_TRUE(rx.WaitForExit(10000)) << rx.Log();
    rx.Stop(30000);

    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(t.File("rx.wav"), &wav, &error)) << error << "\n" << rx.Log();
    ASSERT_EQ(DecodedRate(c), wav.rate);
    if (IsOpus(c.codec) || IsAac(c.codec) || IsMp2(c.codec)) {
        // Opus decodes to the SDP's two channels (equal ones for a mono stream). The coders
        // settle in their first frames: the tone is measured from 200 ms on.
        ASSERT_EQ(IsOpus(c.codec) ? 2 : c.channels, wav.channels);
        EXPECT_GT(wav.Frames(), static_cast<size_t>(wav.rate * 18 / 10));
        const size_t skip = static_cast<size_t>(wav.rate / 5) * static_cast<size_t>(wav.channels);
        ASSERT_GT(wav.samples.size(), skip);
        const std::vector<double> tail(wav.samples.begin() + static_cast<std::ptrdiff_t>(skip),
                                       wav.samples.end());
        const std::vector<ToneMeasure> m = MeasureTone(tail, wav.channels, wav.rate);
        for (int ch = 0; ch < wav.channels; ++ch) {
            // Debian 12's ffmpeg (5.1) plays the engine's 512-sample AAC-LD at 1 kHz but its
            // 480-sample AAC-LD a tenth low, at 900 Hz, while faad2 and fdk-aac play both at
            // 1 kHz (the AAC glue's round trip checks fdk-aac's): for that one stream, ffmpeg's
            // reading of it and the level count.
            if (!IsAacLd480(c)) {
                EXPECT_NEAR(1000.0, m[ch].hz, 2.0) << "channel " << ch;
            }
            EXPECT_NEAR(-10.0, m[ch].dbfs, IsAac(c.codec) ? 1.0 : 0.5) << "channel " << ch;
        }
        return;
    }
    ASSERT_EQ(c.channels, wav.channels);
    if (IsTelephone(c.codec)) {
        // 160 bytes per 20 ms packet; the decimator and the coder settle in the first 100 ms.
        EXPECT_GT(wav.Frames(), static_cast<size_t>(wav.rate * 19 / 10));
        const size_t skip = static_cast<size_t>(wav.rate / 10);
        const std::vector<double> tail(wav.samples.begin() + static_cast<std::ptrdiff_t>(skip),
                                       wav.samples.end());
        const ToneMeasure m = MeasureTone(tail, 1, wav.rate)[0];
        EXPECT_NEAR(1000.0, m.hz, 2.0);
        EXPECT_NEAR(-10.0, m.dbfs, 1.0);
        return;
    }
    const int32_t bytesPerSample = c.codec == kCodecL24 ? 3 : 2;
    const int64_t sentFrames =
        sender.freshPayloadBytes.load() / (static_cast<int64_t>(bytesPerSample) * c.channels);
    const int64_t packetFrames = c.codec == kCodecL24 ? 384 / c.channels : 512 / c.channels;
    EXPECT_GT(sentFrames, c.rate * 19 / 10);
    EXPECT_LE(std::llabs(static_cast<long long>(wav.Frames()) - sentFrames), packetFrames)
        << "received " << wav.Frames() << " frames of " << sentFrames << " sent";
    const std::vector<ToneMeasure> m = MeasureTone(wav.samples, wav.channels, wav.rate);
    ASSERT_EQ(static_cast<size_t>(c.channels), m.size());
    for (int ch = 0; ch < c.channels; ++ch) {
        EXPECT_NEAR(1000.0, m[ch].hz, 1.0) << "channel " << ch;
        EXPECT_NEAR(-10.0, m[ch].dbfs, 0.1) << "channel " << ch;
    }
}

constexpr int32_t kRtp = kProtocolRtp;

const SendCase kSendCases[] = {
    {"ffmpeg_l16_mono_pt11", Peer::kFfmpeg, kProtocolRtp, kCodecL16, 1, 44100, 11, 0},
    {"ffmpeg_l16_stereo_pt10", Peer::kFfmpeg, kProtocolRtp, kCodecL16, 2, 44100, 10, 0},
    {"ffmpeg_l16_sip_pt97", Peer::kFfmpeg, kProtocolSip, kCodecL16, 2, 48000, 97, 0},
    {"ffmpeg_l24_sip_pt97", Peer::kFfmpeg, kProtocolSip, kCodecL24, 2, 48000, 97, 0},
    {"gstreamer_l16_mono_pt11", Peer::kGstreamer, kProtocolRtp, kCodecL16, 1, 44100, 11, 0},
    {"gstreamer_l16_stereo_pt10", Peer::kGstreamer, kProtocolRtp, kCodecL16, 2, 44100, 10, 0},
    {"gstreamer_l16_sip_pt97", Peer::kGstreamer, kProtocolSip, kCodecL16, 2, 48000, 97, 0},
    {"gstreamer_l24_sip_pt97", Peer::kGstreamer, kProtocolSip, kCodecL24, 2, 48000, 97, 0},
    // A 48 kHz device: the encoder converts to the 44.1 kHz that L16 over RTP always uses.
    {"ffmpeg_l16_stereo_pt10_48k_in", Peer::kFfmpeg, kRtp, kCodecL16, 2, 44100, 10, 48000},
    {"ffmpeg_l16_mono_pt11_48k_in", Peer::kFfmpeg, kRtp, kCodecL16, 1, 44100, 11, 48000},
    {"gstreamer_l16_stereo_pt10_48k_in", Peer::kGstreamer, kRtp, kCodecL16, 2, 44100, 10, 48000},
    {"gstreamer_l16_mono_pt11_48k_in", Peer::kGstreamer, kRtp, kCodecL16, 1, 44100, 11, 48000},
    // The telephone codecs decimate from the 48 kHz network signal.
    {"ffmpeg_pcma_pt8", Peer::kFfmpeg, kRtp, kCodecG711A, 1, 48000, 8, 0},
    {"ffmpeg_pcmu_pt0", Peer::kFfmpeg, kRtp, kCodecG711U, 1, 48000, 0, 0},
    {"ffmpeg_g722_pt9", Peer::kFfmpeg, kRtp, kCodecG722, 1, 48000, 9, 0},
    {"gstreamer_pcma_pt8", Peer::kGstreamer, kRtp, kCodecG711A, 1, 48000, 8, 0},
    {"gstreamer_pcmu_pt0", Peer::kGstreamer, kRtp, kCodecG711U, 1, 48000, 0, 0},
    {"gstreamer_g722_pt9", Peer::kGstreamer, kRtp, kCodecG722, 1, 48000, 9, 0},
    // Opus in the SIP form, each application once: audio in stereo 20 ms frames, the voice and
    // low-delay ones in mono 10 ms frames.
    {"ffmpeg_opus_audio_sip",
     Peer::kFfmpeg,
     kProtocolSip,
     kCodecOpusAudio,
     2,
     48000,
     96,
     0,
     128000},
    {"ffmpeg_opus_voice_sip", Peer::kFfmpeg, kProtocolSip, kCodecOpusVoice, 1, 48000, 96, 0, 64000},
    {"ffmpeg_opus_lowdelay_sip",
     Peer::kFfmpeg,
     kProtocolSip,
     kCodecOpusLowDelay,
     1,
     48000,
     96,
     0,
     64000},
    // AAC in RFC 3640 framing with the AudioSpecificConfig the encoder reports for each profile
    // (AAC-ELD at 128 kbit/s, where the encoder adds no SBR).
    {"ffmpeg_aac_lc_sip",
     Peer::kFfmpeg,
     kProtocolSip,
     kCodecAacLc,
     2,
     48000,
     97,
     0,
     128000,
     "1190"},
    {"ffmpeg_aac_ld_sip",
     Peer::kFfmpeg,
     kProtocolSip,
     kCodecAacLd,
     2,
     48000,
     97,
     0,
     128000,
     "B99500"},
    // AAC-LD in 512-sample frames: B9 91 00, frameLengthFlag clear.
    {"ffmpeg_aac_ld_512_sip",
     Peer::kFfmpeg,
     kProtocolSip,
     kCodecAacLd,
     2,
     48000,
     97,
     0,
     128000,
     "B99100"},
    {"ffmpeg_aac_eld_sip",
     Peer::kFfmpeg,
     kProtocolSip,
     kCodecAacEld,
     2,
     48000,
     97,
     0,
     128000,
     "F8E65000"},
    // Layer II in payload type 14 with the RFC 2250 header, on the 90 kHz clock.
    {"ffmpeg_mp2_stereo_256k", Peer::kFfmpeg, kRtp, kCodecMp2, 2, 48000, 14, 0, 256000},
    {"gstreamer_mp2_stereo_256k", Peer::kGstreamer, kRtp, kCodecMp2, 2, 48000, 14, 0, 256000},
    {"gstreamer_mp2_mono_128k", Peer::kGstreamer, kRtp, kCodecMp2, 1, 48000, 14, 0, 128000},
};

INSTANTIATE_TEST_SUITE_P(Table, RtpSendE2e, testing::ValuesIn(kSendCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace rtp_send_e2e_test
