// SDP profiles written by real programs on loopback and read through ReadSdpProfile: ffmpeg's
// -sdp_file for the static types it writes without an rtpmap (MP2, A-law, G.722) and for L24 and
// Opus, and the INVITE body of baresip with its N/ACIP module, caught by a sipp callee.
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "profiles_xml.h"

namespace profiles_sdp_e2e_test {

namespace {

// The directory comes from the build as a macro; the sipp scenario and the baresip config template
// are read from below it.
const std::string kPeers = SIGNALLING_PEERS_DIR;

// Runs a program to its end within a bound; false (with the log printed) when it fails.
bool RunToEnd(const ScratchDir& dir, const std::string& name, const std::vector<std::string>& argv)
{
    // The log is named after the run, so runs that share a directory need different names, such as
    // ffmpeg-mp2 and ffmpeg-alaw.
    PeerRunner run(name, dir.File(name + ".log"));
    if (!run.Start(argv)) {
        // ADD_FAILURE is used because the ASSERT macros return no value and so do not compile in a
        // bool function. The caller has to wrap the call in ASSERT_TRUE to end the test.
        ADD_FAILURE() << run.error;
        return false;
    }
    if (!run.WaitForExit(60000)) {
        // The program is still running after a timeout, so it is stopped before the function
        // returns.
        run.Stop(3000);
        ADD_FAILURE() << name << " did not finish";
        return false;
    }
    const int st = run.exitStatus();
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first; death by a
    // signal counts as a failure too.
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        run.PrintLog();
        ADD_FAILURE() << name << " failed";
        return false;
    }
    return true;
}

// One row: the encoder arguments for ffmpeg and the values the reader must return. Rows are filled
// by position, so the field order matters. The codec is the reader's own number, not the RTP
// payload type: A-law is 7 here, while its static payload type is 8.
struct FfmpegCase {
    const char* name;
    std::vector<std::string> codecArgs;
    int32_t codec, sampleRate, bitrate, channels;
};

// For each row ffmpeg encodes a short tone to RTP and writes the SDP that describes it, which is
// then read back and compared. Nothing here receives the RTP; only the SDP file counts.
TEST(ProfilesSdpE2e, FfmpegSdpFilesReadAsTheirFormats)
{
    ASSERT_TRUE(RequirePeer("ffmpeg"));
    ScratchDir dir("profiles-sdp");
    ASSERT_TRUE(dir.ok()) << dir.error;
    // Bit rates are in bits per second: L24 gives 48000 x 24 x 2 = 2304000, and A-law 8000 x 8 x 1
    // = 64000. The G.722 row encodes at 16000 Hz but expects 48000 from the reader.
    const FfmpegCase cases[] = {
        {"mp2", {"-c:a", "mp2"}, 0, 48000, 64000, 1},
        {"alaw", {"-c:a", "pcm_alaw", "-ar", "8000"}, 7, 8000, 64000, 1},
        {"g722", {"-c:a", "g722", "-ar", "16000"}, 9, 48000, 64000, 1},
        {"l24", {"-c:a", "pcm_s24be", "-ac", "2"}, 21, 48000, 2304000, 2},
        {"opus", {"-c:a", "libopus", "-ac", "2"}, 20, 48000, 64000, 2},
    };
    for (const FfmpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t port = PickFreePort(SOCK_DGRAM);
        ASSERT_NE(0, port);
        const std::string sdpFile = dir.File(std::string(c.name) + ".sdp");
        std::vector<std::string> argv = {"ffmpeg",
                                         "-hide_banner",
                                         "-nostdin",
                                         "-loglevel",
                                         "error",
                                         "-y",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "sine=frequency=1000:duration=0.2:sample_rate=48000"};
        // ffmpeg applies options to the next file named, so the codec arguments must come after
        // the input and before the RTP address.
        argv.insert(argv.end(), c.codecArgs.begin(), c.codecArgs.end());
        // The literals are wrapped in std::string because a braced list in a range-for needs one
        // common element type.
        for (const std::string& a : {std::string("-f"),
                                     std::string("rtp"),
                                     std::string("-sdp_file"),
                                     sdpFile,
                                     "rtp://127.0.0.1:" + std::to_string(port)})
            argv.push_back(a);
        ASSERT_TRUE(RunToEnd(dir, std::string("ffmpeg-") + c.name, argv));
        // The file is read only after ffmpeg has exited, so it is complete.
        const std::string sdp = ReadText(sdpFile);
        ASSERT_NE(std::string::npos, sdp.find("m=audio")) << sdp;
        SdpProfile p{};
        ASSERT_EQ(0, ReadSdpProfile(&p, sdp.c_str())) << sdp;
        EXPECT_EQ(c.codec, p.codec) << sdp;
        EXPECT_EQ(c.sampleRate, p.sampleRate) << sdp;
        EXPECT_EQ(c.bitrate, p.bitrate) << sdp;
        EXPECT_EQ(c.channels, p.channels) << sdp;
        EXPECT_STREQ("", p.attributes);
    }
}

// Copies the baresip template with its marks filled in.
bool FillTemplate(const ScratchDir& dir,
                  const std::string& name,
                  std::string text,
                  const std::vector<std::pair<std::string, std::string>>& values)
{
    // The search resumes behind the inserted value, so a value that contains its own mark cannot
    // loop forever. Pairs are applied in order, so a later mark inside an earlier value would be
    // replaced as well. A mark must not be empty, and one that the text lacks is passed over
    // silently.
    for (const auto& kv : values)
        for (size_t at = text.find(kv.first); at != std::string::npos;
             at = text.find(kv.first, at + kv.second.size()))
            text.replace(at, kv.first.size(), kv.second);
    return dir.Write(name, text);
}

// The body of the first INVITE in sipp's message trace: after its empty line, up to the next
// entry's separator line.
std::string InviteBody(const std::string& trace)
{
    // This matches the request line but not a CSeq header, where the method name ends the line.
    // Without an INVITE or an empty line after it the result is empty, which the caller's search
    // for m=audio then reports.
    const size_t invite = trace.find("INVITE sip:");
    if (invite == std::string::npos)
        return "";
    size_t body = trace.find("\n\n", invite);
    const size_t crlf = trace.find("\r\n\r\n", invite);
    size_t skip = 2;
    // The empty line may be written with LF or CRLF, and the earlier one wins. In a CRLF message a
    // plain double LF can only turn up later, so taking it first would cut the body in the wrong
    // place. The skip is 4 characters for CRLF and 2 for LF.
    if (crlf != std::string::npos && (body == std::string::npos || crlf < body)) {
        body = crlf;
        skip = 4;
    }
    if (body == std::string::npos)
        return "";
    body += skip;
    // If no separator follows, find returns npos, the length stays huge and substr stops at the
    // end of the trace.
    return trace.substr(body, trace.find("\n-----", body) - body);
}

// baresip calls a sipp callee, which logs the INVITE; the SDP is cut out of that log and given to
// ReadSdpProfile. The tone, the free ports and the config files must be ready before baresip
// starts.
TEST(ProfilesSdpE2e, BaresipInviteWithNacipAttributes)
{
    for (const char* program : {"baresip", "sipp", "ffmpeg"})
        ASSERT_TRUE(RequirePeer(program));
    ScratchDir dir("profiles-baresip");
    ASSERT_TRUE(dir.ok()) << dir.error;
    ASSERT_TRUE(RunToEnd(dir,
                         "ffmpeg-tone",
                         {"ffmpeg",
                          "-hide_banner",
                          "-nostdin",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=1000:duration=2:sample_rate=48000",
                          "-ac",
                          "1",
                          dir.File("tone48k.wav")}));

    // The callee: sipp refuses the call with 486 and logs every message.
    const uint16_t sippPort = PickFreePort(SOCK_DGRAM);
    ASSERT_NE(0, sippPort);
    PeerRunner sipp("sipp", dir.File("sipp.log"));
    // sipp ends after one call (-m 1). If no call comes within 10 s, -timeout_error turns the
    // timeout into a failing exit status. The message file gets a fixed name so that the test can
    // find it.
    ASSERT_TRUE(sipp.Start({"sipp",
                            "-sf",
                            kPeers + "/sipp/call-uas-refuse.xml",
                            "-i",
                            "127.0.0.1",
                            "-p",
                            std::to_string(sippPort),
                            "-m",
                            "1",
                            "-timeout",
                            "10s",
                            "-timeout_error",
                            "-nostdin",
                            "-trace_msg",
                            "-message_file",
                            dir.File("msg.log")}))
        << sipp.error;
    // baresip dials as soon as it starts, so sipp must already be listening.
    ASSERT_TRUE(sipp.WaitForPort(SOCK_DGRAM, "127.0.0.1", sippPort, kPeerReadyBoundMs))
        << sipp.error;

    // The caller: baresip with only Opus stereo, dialling at once and quitting after 5 s.
    uint16_t sipPort = 0;
    // The SIP port has to be free for both UDP and TCP, but PickFreePort checks only the type it
    // is given. A port that fails the TCP check is dropped and another is tried; after 20 misses
    // sipPort is still 0 and the assertion below fails.
    for (int attempt = 0; attempt < 20 && sipPort == 0; ++attempt) {
        const uint16_t p = PickFreePort(SOCK_DGRAM);
        if (p != 0 && PortRangeIsFree(SOCK_STREAM, p, 1))
            sipPort = p;
    }
    // Ten ports in a row, used as an inclusive range: a start of 30000 gives 30000 to 30009, hence
    // the + 9 in the template values.
    const uint16_t rtpLo = PickFreePortRange(SOCK_DGRAM, 10);
    ASSERT_TRUE(sipPort != 0 && rtpLo != 0) << "no free ports for baresip";
    // The parent directory comes first. The results are not checked here, but a missing ua
    // directory would show when ua/config is written.
    mkdir(dir.File("ua").c_str(), 0700);
    mkdir(dir.File("ua/snd").c_str(), 0700);
    const std::string config = ReadText(kPeers + "/baresip/config.in");
    ASSERT_FALSE(config.empty()) << "template missing: " << kPeers << "/baresip/config.in";
    // The expected ebuacip lines come from this module, so a template that does not name it is
    // reported here and not as a puzzling mismatch at the end.
    ASSERT_NE(std::string::npos, config.find("ebuacip.so"));
    ASSERT_TRUE(FillTemplate(dir,
                             "ua/config",
                             config,
                             {{"@T@", dir.path()},
                              {"@NAME@", "ua"},
                              {"@SIP_PORT@", std::to_string(sipPort)},
                              {"@RTP_LO@", std::to_string(rtpLo)},
                              {"@RTP_HI@", std::to_string(rtpLo + 9)}}));
    // regint=0 turns registration off, as the test runs no registrar.
    ASSERT_TRUE(dir.Write("ua/accounts",
                          "<sip:ua@127.0.0.1:" + std::to_string(sipPort) +
                              ">;audio_codecs=opus/48000/2;regint=0\n"));
    ASSERT_TRUE(dir.Write("ua/contacts", ""));
    PeerRunner baresip("baresip", dir.File("baresip.log"));
    ASSERT_TRUE(baresip.Start({"baresip",
                               "-f",
                               dir.File("ua"),
                               "-t",
                               "5",
                               "-e",
                               "/dial sip:callee@127.0.0.1:" + std::to_string(sippPort)}))
        << baresip.error;

    // Once sipp has exited, its message log is complete and can be read.
    ASSERT_TRUE(sipp.WaitForExit(20000)) << "sipp did not finish";
    EXPECT_TRUE(WIFEXITED(sipp.exitStatus()) && WEXITSTATUS(sipp.exitStatus()) == 0) << sipp.Log();
    EXPECT_TRUE(baresip.WaitForExit(20000)) << "baresip did not end at its -t bound";
    // The EXPECT above does not end the test, so baresip may still be running here if it missed
    // its bound.
    baresip.Stop(3000);

    const std::string body = InviteBody(ReadText(dir.File("msg.log")));
    ASSERT_NE(std::string::npos, body.find("m=audio")) << ReadText(dir.File("msg.log"));
    SdpProfile p{};
    ASSERT_EQ(0, ReadSdpProfile(&p, body.c_str())) << body;
    EXPECT_EQ(20, p.codec) << body;
    EXPECT_EQ(2, p.channels) << body;
    EXPECT_EQ(20, p.ptime) << body;
    EXPECT_EQ(48000, p.sampleRate);
    // The comparison is exact: only the ebuacip lines, in this order, each ending in a bare LF
    // although SDP lines end in CRLF. The packet time and the codec are checked through their own
    // fields above.
    EXPECT_STREQ("a=ebuacip:version 0\na=ebuacip:jb 0\na=ebuacip:qosrec 46\n", p.attributes)
        << body;
}

}  // namespace

}  // namespace profiles_sdp_e2e_test
