// The user agent against real SIP stacks on loopback: baresip (an auto-answering UA) called by us
// and calling us, kamailio as registrar and record-routing proxy, and TLS (a server whose
// certificate is self-signed is refused; kamailio's TLS listener with the test's own CA is
// accepted). Every peer is a child of the test, stopped by its PID with bounded waits.
#include <arpa/inet.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipua_test_util.h"

namespace sipua_peers_e2e_test {

using namespace sipua;
using sipuatest::Ua;

namespace {

// The directory comes from the SIPUA_PEERS_DIR macro set at build time, and FillTemplate resolves
// every template name against it.
const std::string kPeers = SIPUA_PEERS_DIR;

// Copies a template into the scratch directory with its @KEY@ placeholders filled in.
bool FillTemplate(const ScratchDir& dir,
                  const std::string& templ,
                  const std::string& name,
                  const std::map<std::string, std::string>& values)
{
    // An empty result counts as a missing template, so a template that really is empty fails the
    // test too.
    std::string text = ReadText(kPeers + "/" + templ);
    if (text.empty()) {
        ADD_FAILURE() << "template missing: " << kPeers << "/" << templ;
        return false;
    }
    for (const auto& kv : values) {
        const std::string key = "@" + kv.first + "@";
        // The search resumes behind the inserted text, so a value that contains its own
        // placeholder is not expanded again and the loop ends. Keys are handled in map order, and
        // a placeholder without an entry in values stays in the output as it is.
        for (size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + kv.second.size()))
            text.replace(at, key.size(), kv.second);
    }
    return dir.Write(name, text);
}

// Runs a short helper program (openssl) to completion within a bound.
bool RunTool(const ScratchDir& dir, const std::vector<std::string>& argv)
{
    // The log is named after the program, so successive openssl runs in one scratch directory all
    // use openssl.log.
    PeerRunner tool(argv[0], dir.File(argv[0] + ".log"));
    if (!tool.Start(argv)) {
        ADD_FAILURE() << tool.error;
        return false;
    }
    if (!tool.WaitForExit(20000)) {
        tool.Stop(2000);
        ADD_FAILURE() << argv[0] << " did not finish";
        return false;
    }
    const int st = tool.exitStatus();
    // exitStatus() is a raw wait status. WEXITSTATUS means something only after WIFEXITED holds,
    // so a tool killed by a signal is caught by the first half of the test and a non-zero exit
    // code by the second.
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
        tool.PrintLog();
        ADD_FAILURE() << argv[0] << " failed";
        return false;
    }
    return true;
}

// A P-256 key and a certificate for 127.0.0.1 (subjectAltName IP, as the user agent checks the
// address it connected to). With caName empty the certificate signs itself; otherwise the CA
// caName.pem/.key (made first by MakeCa) signs it.
bool MakeCa(const ScratchDir& dir, const std::string& name)
{
    // -x509 makes req emit a self-signed certificate instead of a request. -nodes leaves the key
    // unencrypted, so the later signing step can read it without a passphrase prompt that a child
    // process could not answer.
    return RunTool(dir,
                   {"openssl",
                    "req",
                    "-x509",
                    "-newkey",
                    "ec",
                    "-pkeyopt",
                    "ec_paramgen_curve:prime256v1",
                    "-nodes",
                    "-keyout",
                    dir.File(name + ".key"),
                    "-out",
                    dir.File(name + ".pem"),
                    "-days",
                    "2",
                    "-subj",
                    "/CN=sipua test CA"});
}

// Leaves name.key and name.pem in dir on either path. The CA path also leaves name.csr, and it
// fails unless caName.pem and caName.key are already there.
bool MakeServerCert(const ScratchDir& dir, const std::string& name, const std::string& caName)
{
    // Only the CA path reads this file, through -extfile; the self-signed path passes the same
    // extension with -addext.
    if (!dir.Write("san.cnf", "subjectAltName=IP:127.0.0.1\n"))
        return false;
    if (caName.empty())
        return RunTool(dir,
                       {"openssl",
                        "req",
                        "-x509",
                        "-newkey",
                        "ec",
                        "-pkeyopt",
                        "ec_paramgen_curve:prime256v1",
                        "-nodes",
                        "-keyout",
                        dir.File(name + ".key"),
                        "-out",
                        dir.File(name + ".pem"),
                        "-days",
                        "2",
                        "-subj",
                        "/CN=127.0.0.1",
                        "-addext",
                        "subjectAltName=IP:127.0.0.1"});
    // Signing by a CA takes two runs: the first makes the key and a request, the second turns the
    // request into a certificate. The && skips the signing when the request failed. The
    // subjectAltName is supplied in the second run because x509 -req does not carry extensions
    // over from the request by default. -CAcreateserial creates the CA's serial number file when
    // there is none yet.
    return RunTool(dir,
                   {"openssl",
                    "req",
                    "-newkey",
                    "ec",
                    "-pkeyopt",
                    "ec_paramgen_curve:prime256v1",
                    "-nodes",
                    "-keyout",
                    dir.File(name + ".key"),
                    "-out",
                    dir.File(name + ".csr"),
                    "-subj",
                    "/CN=127.0.0.1"}) &&
           RunTool(dir,
                   {"openssl",
                    "x509",
                    "-req",
                    "-in",
                    dir.File(name + ".csr"),
                    "-CA",
                    dir.File(caName + ".pem"),
                    "-CAkey",
                    dir.File(caName + ".key"),
                    "-CAcreateserial",
                    "-out",
                    dir.File(name + ".pem"),
                    "-days",
                    "2",
                    "-extfile",
                    dir.File("san.cnf")});
}

// A plain PCMU offer or answer with our media port (a free one, though nothing listens on it).
std::string PcmuSdp(uint16_t port)
{
    // Payload type 0 is the static number for PCMU. As it is the only one on the m= line, an
    // answer to this offer has nothing else to choose, which the first baresip test relies on when
    // it expects exactly "0".
    return "v=0\r\n"
           "o=- 1 1 IN IP4 127.0.0.1\r\n"
           "s=-\r\n"
           "c=IN IP4 127.0.0.1\r\n"
           "t=0 0\r\n"
           "m=audio " +
           std::to_string(port) +
           " RTP/AVP 0\r\n"
           "a=rtpmap:0 PCMU/8000\r\n";
}

// Call this before the message goes to an eXosip send function, which takes the message over. The
// content type is what tells the peer to read the body as SDP.
void SetSdp(osip_message_t* m, const std::string& sdp)
{
    osip_message_set_body(m, sdp.c_str(), sdp.size());
    osip_message_set_content_type(m, "application/sdp");
}

// The payload types of the audio line of the peer's newest SDP in did.
std::vector<std::string> AudioPayloads(Ua& ua, int did)
{
    // Stays empty both when the dialog has no remote SDP and when that SDP has no audio line, so
    // callers must check before they index it.
    std::vector<std::string> out;
    sdp_message_t* sdp = eXosip_get_remote_sdp(ua.ctx, did);
    if (sdp == nullptr)
        return out;
    sdp_media_t* audio = eXosip_get_audio_media(sdp);
    // audio points into sdp and so do the payload strings. Each one is copied into a std::string
    // here, before sdp_message_free releases them.
    for (int i = 0; audio != nullptr && !osip_list_eol(&audio->m_payloads, i); ++i)
        out.push_back(static_cast<char*>(osip_list_get(&audio->m_payloads, i)));
    sdp_message_free(sdp);
    return out;
}

// 16-bit mono WAV of a 1 kHz tone at 48 kHz, the audio source of a baresip UA.
bool WriteToneWav(const ScratchDir& dir, const std::string& name, int seconds)
{
    // For the 10 seconds used by BaresipPeer this is 480000 frames, or 960000 bytes of samples at
    // two bytes each.
    const uint32_t rate = 48000, frames = rate * static_cast<uint32_t>(seconds);
    std::string wav;
    // WAV fields are little-endian, so the low byte goes first whatever the host order: 48000 is
    // 0xBB80 and is written as 80 BB 00 00.
    auto u32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&wav](uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xff));
        wav.push_back(static_cast<char>(v >> 8));
    };
    wav += "RIFF";
    // The RIFF size counts everything after its own field: 4 bytes of "WAVE", 24 of the fmt chunk
    // and 8 of the data chunk header make 36, plus the samples. Ten seconds give 960036.
    u32(36 + frames * 2);
    wav += "WAVEfmt ";
    // The fmt chunk body is 16 bytes: format 1 (PCM), 1 channel, sample rate, bytes per second, 2
    // bytes per frame and 16 bits per sample. A change of rate or sample width has to be carried
    // through all the derived fields.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(frames * 2);
    // A 1 kHz tone is 48 samples per period at 48 kHz: one period repeated.
    int16_t period[48];
    // The amplitude of 16000 is about half of the 16-bit range, so the samples cannot overflow.
    // The peak falls at i = 12 and the trough at i = 36.
    for (int i = 0; i < 48; ++i)
        period[i] = static_cast<int16_t>(16000.0 * std::sin(2.0 * 3.14159265358979 * i / 48));
    // The cast to unsigned keeps the two's complement bits, so a sample of -16000 becomes 49536
    // (0xC180) and is written as 80 C1.
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(period[i % 48]));
    return dir.Write(name, wav);
}

// --- baresip ---

class BaresipPeer {
public:
    // Only a reference to the scratch directory is kept, so the directory must outlive the peer.
    // The tests declare it first, and it is therefore destroyed last.
    explicit BaresipPeer(ScratchDir& d) : dir(d) {}

    // One UA in dir/name, account line accounts (with @SIP_PORT@ filled in), running -t seconds,
    // with extra arguments (-e commands).
    bool Start(const std::string& name,
               const std::string& account,
               int seconds,
               const std::vector<std::string>& extra = {})
    {
        // A machine without baresip fails the test here instead of skipping it.
        if (FindProgram("baresip").empty()) {
            ADD_FAILURE() << MissingPeer("baresip");
            return false;
        }
        if (!WriteToneWav(dir, "tone48k.wav", 10))
            return false;
        // baresip listens on UDP and TCP with the same port; RTP takes a range.
        for (int attempt = 0; attempt < 20 && sipPort == 0; ++attempt) {
            // The port is picked as free on UDP and then checked on TCP, and a candidate taken on
            // TCP is dropped for another, up to 20 times. If none fits, sipPort stays 0, which the
            // check below reports.
            const uint16_t p = PickFreePort(SOCK_DGRAM);
            if (p != 0 && PortRangeIsFree(SOCK_STREAM, p, 1))
                sipPort = p;
        }
        // The ten ports are handed to the template as an inclusive range, so a start of 20000
        // gives RTP_LO 20000 and RTP_HI 20009.
        const uint16_t rtpLo = PickFreePortRange(SOCK_DGRAM, 10);
        if (sipPort == 0 || rtpLo == 0) {
            ADD_FAILURE() << "no free ports for baresip";
            return false;
        }
        // mkdir creates one level at a time, so the UA's directory has to come before its snd
        // subdirectory, and both before the files written below.
        mkdir(dir.File(name).c_str(), 0700);
        mkdir(dir.File(name + "/snd").c_str(), 0700);
        const std::map<std::string, std::string> values = {{"T", dir.path()},
                                                           {"NAME", name},
                                                           {"SIP_PORT", std::to_string(sipPort)},
                                                           {"RTP_LO", std::to_string(rtpLo)},
                                                           {"RTP_HI", std::to_string(rtpLo + 9)}};
        std::string acc = account;
        // The port is known only now, so the caller's account line carries a placeholder for it.
        // The 10 in the replace is the length of "@SIP_PORT@", and only the first occurrence is
        // filled in.
        const size_t at = acc.find("@SIP_PORT@");
        if (at != std::string::npos)
            acc.replace(at, 10, std::to_string(sipPort));
        if (!FillTemplate(dir, "baresip/config.in", name + "/config", values) ||
            !dir.Write(name + "/accounts", acc + "\n") || !dir.Write(name + "/contacts", ""))
            return false;
        // -f points baresip at the directory holding the config, accounts and contacts files just
        // written, which is why they must all exist before Start.
        std::vector<std::string> argv = {
            "baresip", "-f", dir.File(name), "-t", std::to_string(seconds)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        peer = std::make_unique<PeerRunner>("baresip", dir.File(name + ".log"));
        if (!peer->Start(argv)) {
            ADD_FAILURE() << peer->error;
            return false;
        }
        // Returning only once the UDP port is in use lets a test send its INVITE straight away
        // without racing baresip's startup.
        if (!peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kPeerReadyBoundMs)) {
            ADD_FAILURE() << peer->error;
            return false;
        }
        return true;
    }

    // baresip ends by itself at its -t bound; exit status 0.
    bool Finished(int timeoutMs)
    {
        if (!peer->WaitForExit(timeoutMs)) {
            ADD_FAILURE() << "baresip did not exit";
            peer->Stop(3000);
            return false;
        }
        const int st = peer->exitStatus();
        return WIFEXITED(st) && WEXITSTATUS(st) == 0;
    }

    ScratchDir& dir;
    std::unique_ptr<PeerRunner> peer;
    // Zero means that no port has been chosen yet; Start picks one only in that state.
    uint16_t sipPort = 0;
};

TEST(SipuaBaresip, WeCallAutoAnsweringBaresipAndHangUp)
{
    ScratchDir dir("sipua-baresip");
    BaresipPeer callee(dir);
    // regint=0 turns registration off, as there is no registrar here, and answermode=auto makes
    // baresip pick up unattended. The 20 seconds only cap its life, as the test stops it at the
    // end.
    ASSERT_TRUE(callee.Start(
        "callee", "<sip:callee@127.0.0.1:@SIP_PORT@;transport=udp>;regint=0;answermode=auto", 20));
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    const uint16_t media = PickFreePort(SOCK_DGRAM);
    osip_message_t* inv = nullptr;
    const std::string to = "<sip:callee@127.0.0.1:" + std::to_string(callee.sipPort) + ">";
    // The null argument is the route: without one the INVITE goes straight to the address in the
    // To URI.
    ASSERT_EQ(0,
              eXosip_call_build_initial_invite(
                  ua.ctx, &inv, to.c_str(), "<sip:alice@127.0.0.1>", nullptr, "test call"));
    SetSdp(inv, PcmuSdp(media));
    const int cid = eXosip_call_send_initial_invite(ua.ctx, inv);
    ASSERT_GT(cid, 0);
    eXosip_event_t* ans = ua.Wait(EXOSIP_CALL_ANSWERED, 8000);
    ASSERT_NE(nullptr, ans) << callee.peer->Log();
    EXPECT_EQ(cid, ans->cid);
    // The dialog id first becomes known with the answer. It is copied because the event is freed
    // before the call is terminated.
    const int did = ans->did;
    EXPECT_EQ(std::vector<std::string>{"0"}, AudioPayloads(ua, did));
    osip_message_t* ack = nullptr;
    // The ACK for a 2xx answer is the application's job, not that of the INVITE transaction.
    // Without it the callee keeps repeating its 200 and in the end gives the call up.
    ASSERT_EQ(0, eXosip_call_build_ack(ua.ctx, ans->tid, &ack));
    ASSERT_EQ(0, eXosip_call_send_ack(ua.ctx, ans->tid, ack));
    eXosip_event_free(ans);
    // Handles events for one second, so that a BYE from baresip in that time would be on record
    // for Saw.
    ua.Drain(1000);
    EXPECT_FALSE(ua.Saw(EXOSIP_CALL_CLOSED)) << "baresip hung up: the ACK did not reach it";
    // The dialog is established, so terminating it sends a BYE, whose 200 comes back as
    // EXOSIP_CALL_MESSAGE_ANSWERED.
    ASSERT_EQ(0, eXosip_call_terminate(ua.ctx, cid, did));
    eXosip_event_t* byeOk = ua.Wait(EXOSIP_CALL_MESSAGE_ANSWERED);
    ASSERT_NE(nullptr, byeOk) << callee.peer->Log();
    EXPECT_EQ(200, byeOk->response->status_code);
    eXosip_event_free(byeOk);
    EXPECT_TRUE(callee.peer->Stop(30000)) << callee.peer->error;
}

TEST(SipuaBaresip, BaresipCallsUsAndHangsUp)
{
    ScratchDir dir("sipua-baresip");
    Ua ua;
    // The user agent starts before baresip here, the reverse of the previous test: its port goes
    // into the dial command, and it must be listening when baresip dials at startup.
    ASSERT_EQ(0, ua.Start());
    BaresipPeer caller(dir);
    const std::string dial = "/dial sip:ua@127.0.0.1:" + std::to_string(ua.port);
    // baresip hangs up (BYE) when it quits at its -t bound.
    ASSERT_TRUE(caller.Start("caller",
                             "<sip:caller@127.0.0.1:@SIP_PORT@;transport=udp>;regint=0;"
                             "audio_codecs=PCMU/8000/1",
                             4,
                             {"-e", dial}));
    eXosip_event_t* in = ua.Wait(EXOSIP_CALL_INVITE, 8000);
    ASSERT_NE(nullptr, in) << caller.peer->Log();
    const int did = in->did;
    // PCMU first; baresip adds telephone-event.
    const std::vector<std::string> offered = AudioPayloads(ua, did);
    // A fatal check, because the next line reads the first element.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ("0", offered[0]);
    osip_message_t* ok = nullptr;
    ASSERT_EQ(0, eXosip_call_build_answer(ua.ctx, in->tid, 200, &ok));
    SetSdp(ok, PcmuSdp(PickFreePort(SOCK_DGRAM)));
    ASSERT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 200, ok));
    eXosip_event_free(in);
    eXosip_event_t* acked = ua.Wait(EXOSIP_CALL_ACK);
    ASSERT_NE(nullptr, acked) << caller.peer->Log();
    EXPECT_EQ(did, acked->did);
    eXosip_event_free(acked);
    // baresip runs for 4 seconds, so its BYE falls well inside the 8-second wait.
    eXosip_event_t* closed = ua.Wait(EXOSIP_CALL_CLOSED, 8000);
    ASSERT_NE(nullptr, closed) << caller.peer->Log();
    EXPECT_EQ(did, closed->did);
    eXosip_event_free(closed);
    EXPECT_TRUE(caller.Finished(8000)) << caller.peer->Log();
}

// --- kamailio ---

class KamailioPeer {
public:
    // As with BaresipPeer, the directory is held by reference and must outlive this object.
    explicit KamailioPeer(ScratchDir& d) : dir(d) {}

    bool Start(bool tls)
    {
        if (FindProgram("kamailio").empty()) {
            ADD_FAILURE() << MissingPeer("kamailio");
            return false;
        }
        // A port picked free can be taken before kamailio binds it: then other ports.
        std::string error;
        // Each attempt goes through StartOnFreePorts with fresh ports, and the second lambda
        // supplies the log of the latest attempt. It checks peer for null because an attempt can
        // end before a PeerRunner exists. The error text is collected in a string and reported
        // once after the last attempt, so a port conflict cured by a retry does not fail the test.
        const bool ready =
            RetryWhilePortTaken([&] { return StartOnFreePorts(tls, &error); },
                                [this] { return peer != nullptr ? peer->Log() : std::string(); });
        if (!ready)
            ADD_FAILURE() << error;
        return ready;
    }

    // Overwrites the ports, the config file and peer on every call, so the port numbers are to be
    // read only after Start has returned true.
    bool StartOnFreePorts(bool tls, std::string* error)
    {
        // Both ports are picked even without TLS, since the same set of values fills the main
        // config in either mode.
        sipPort = PickFreePort(SOCK_DGRAM);
        tlsPort = PickFreePort(SOCK_STREAM);
        if (sipPort == 0 || tlsPort == 0) {
            *error = "no free ports for kamailio";
            return false;
        }
        const std::map<std::string, std::string> values = {{"T", dir.path()},
                                                           {"SIP_PORT", std::to_string(sipPort)},
                                                           {"TLS_PORT", std::to_string(tlsPort)}};
        if (!FillTemplate(dir, "kamailio/kamailio.cfg.in", "kamailio.cfg", values) ||
            (tls && !FillTemplate(dir, "kamailio/tls.cfg.in", "tls.cfg", values))) {
            *error = "cannot write the kamailio config";
            return false;
        }
        std::vector<std::string> argv = KamailioArgv(dir, dir.File("kamailio.cfg"));
        // -A defines a symbol for kamailio's config preprocessor, so one config template serves
        // both modes.
        if (tls) {
            argv.push_back("-A");
            argv.push_back("WITH_TLS");
        }
        peer = std::make_unique<PeerRunner>("kamailio", dir.File("kamailio.log"));
        // The && leaves out the port wait when the process did not start. The probe follows the
        // mode, TCP on tlsPort or UDP on sipPort, so that the listener the test is about to use is
        // the one known to be up.
        const bool ready =
            peer->Start(argv) &&
            (tls ? peer->WaitForPort(SOCK_STREAM, "127.0.0.1", tlsPort, kPeerReadyBoundMs)
                 : peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kPeerReadyBoundMs));
        if (!ready)
            *error = peer->error;
        return ready;
    }

    ScratchDir& dir;
    std::unique_ptr<PeerRunner> peer;
    uint16_t sipPort = 0;
    uint16_t tlsPort = 0;
};

// REGISTER with digest: the challenge (event 1 with 401), then event 0.
void Register(Ua& ua, const std::string& registrar)
{
    // The credentials must be in place before the REGISTER goes out: eXosip uses them to answer
    // the challenge by itself, which is why nothing is sent a second time below. The ASSERT macros
    // need a void function, and a fatal failure returns from Register only, not from the calling
    // test.
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    osip_message_t* reg = nullptr;
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", registrar.c_str(), nullptr, 60, &reg);
    ASSERT_GT(rid, 0);
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    eXosip_event_t* challenged = ua.Wait(EXOSIP_REGISTRATION_FAILURE, 8000);
    ASSERT_NE(nullptr, challenged);
    // A failure event carries no response when no answer arrived at all, so this is checked before
    // the status code is read, with textinfo giving the reason.
    ASSERT_NE(nullptr, challenged->response) << challenged->textinfo;
    EXPECT_EQ(401, challenged->response->status_code);
    eXosip_event_free(challenged);
    eXosip_event_t* ok = ua.Wait(EXOSIP_REGISTRATION_SUCCESS, 8000);
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(rid, ok->rid);
    eXosip_event_free(ok);
}

// Port of the top Via of m (the hop the message came from).
int TopViaPort(const osip_message_t* m)
{
    // Index 0 is the topmost Via, the one added by the last hop. The port is held as a string and
    // may be absent; the result is then 0, which can never equal a port kamailio was started on,
    // as zero is rejected there.
    osip_via_t* via = nullptr;
    if (m == nullptr || osip_message_get_via(m, 0, &via) < 0 || via == nullptr ||
        via->port == nullptr)
        return 0;
    return atoi(via->port);
}

TEST(SipuaKamailio, RegisterThenCallThroughRecordRoutingProxy)
{
    ScratchDir dir("sipua-kamailio");
    KamailioPeer kam(dir);
    ASSERT_TRUE(kam.Start(false));
    const std::string proxy = "sip:127.0.0.1:" + std::to_string(kam.sipPort);

    // alice registers with the proxy; bob calls her through it by her address of record.
    Ua alice;
    ASSERT_EQ(0, alice.Start());
    // This has to come before bob's INVITE: the proxy finds alice through the contact that her
    // registration stored.
    Register(alice, proxy);
    Ua bob;
    ASSERT_EQ(0, bob.Start());
    osip_message_t* inv = nullptr;
    const std::string route = "<" + proxy + ";lr>";
    ASSERT_EQ(0,
              eXosip_call_build_initial_invite(bob.ctx,
                                               &inv,
                                               "<sip:alice@test.local>",
                                               "<sip:bob@test.local>",
                                               route.c_str(),
                                               "via proxy"));
    SetSdp(inv, PcmuSdp(PickFreePort(SOCK_DGRAM)));
    const int cid = eXosip_call_send_initial_invite(bob.ctx, inv);
    ASSERT_GT(cid, 0);

    eXosip_event_t* in = alice.Wait(EXOSIP_CALL_INVITE, 8000);
    ASSERT_NE(nullptr, in) << kam.peer->Log();
    osip_record_route_t* rr = nullptr;
    // A non-negative result means the header is present. Record-Route is what keeps the proxy on
    // the path of the ACK and the BYE checked further down.
    EXPECT_GE(osip_message_get_record_route(in->request, 0, &rr), 0);
    EXPECT_EQ(kam.sipPort, TopViaPort(in->request));
    osip_message_t* ok = nullptr;
    ASSERT_EQ(0, eXosip_call_build_answer(alice.ctx, in->tid, 200, &ok));
    SetSdp(ok, PcmuSdp(PickFreePort(SOCK_DGRAM)));
    ASSERT_EQ(0, eXosip_call_send_answer(alice.ctx, in->tid, 200, ok));
    const int aliceDid = in->did;
    eXosip_event_free(in);

    eXosip_event_t* ans = bob.Wait(EXOSIP_CALL_ANSWERED, 8000);
    ASSERT_NE(nullptr, ans) << kam.peer->Log();
    const int bobDid = ans->did;
    osip_message_t* ack = nullptr;
    ASSERT_EQ(0, eXosip_call_build_ack(bob.ctx, ans->tid, &ack));
    // The ACK goes to alice's Contact by way of the recorded route: the proxy is its next hop.
    osip_route_t* ackRoute = nullptr;
    // The route set was learned from the Record-Route in the 200 answer. The port in the parsed
    // URL is a string, hence the string comparison.
    ASSERT_GE(osip_message_get_route(ack, 0, &ackRoute), 0);
    ASSERT_NE(nullptr, ackRoute);
    EXPECT_STREQ(std::to_string(kam.sipPort).c_str(), ackRoute->url->port);
    ASSERT_EQ(0, eXosip_call_send_ack(bob.ctx, ans->tid, ack));
    eXosip_event_free(ans);

    eXosip_event_t* acked = alice.Wait(EXOSIP_CALL_ACK);
    ASSERT_NE(nullptr, acked) << kam.peer->Log();
    EXPECT_EQ(aliceDid, acked->did);
    // For this event the message is in the ack field, not in request.
    EXPECT_EQ(kam.sipPort, TopViaPort(acked->ack));
    eXosip_event_free(acked);

    ASSERT_EQ(0, eXosip_call_terminate(bob.ctx, cid, bobDid));
    eXosip_event_t* closed = alice.Wait(EXOSIP_CALL_CLOSED);
    ASSERT_NE(nullptr, closed) << kam.peer->Log();
    // The request of the closing event is the BYE, so its top Via shows that the hang-up passed
    // through the proxy as well.
    EXPECT_EQ(kam.sipPort, TopViaPort(closed->request));
    eXosip_event_free(closed);
    eXosip_event_t* byeOk = bob.Wait(EXOSIP_CALL_MESSAGE_ANSWERED);
    ASSERT_NE(nullptr, byeOk);
    EXPECT_EQ(200, byeOk->response->status_code);
    eXosip_event_free(byeOk);

    // The BYE is the last request of the call, so its log line is awaited first, and the REGISTER
    // and ACK lines are then looked up in one snapshot taken afterwards.
    EXPECT_TRUE(kam.peer->WaitForLog("LOOSE-ROUTED BYE", 30000)) << kam.peer->Log();
    const std::string log = kam.peer->Log();
    EXPECT_NE(std::string::npos, log.find("REGISTERED alice")) << log;
    EXPECT_NE(std::string::npos, log.find("LOOSE-ROUTED ACK")) << log;
    EXPECT_TRUE(kam.peer->Stop(30000)) << kam.peer->error;
}

// --- TLS ---

TEST(SipuaTls, SelfSignedServerIsRefused)
{
    ScratchDir dir("sipua-tls");
    // The empty CA name selects the self-signed path.
    ASSERT_TRUE(MakeServerCert(dir, "self", ""));
    const uint16_t port = PickFreePort(SOCK_STREAM);
    ASSERT_NE(0, port);
    // -www: s_server answers each connection by itself instead of reading stdin, which is empty
    // for a child and would end it after the readiness probe.
    PeerRunner server("openssl", dir.File("s_server.log"));
    ASSERT_TRUE(server.Start({"openssl",
                              "s_server",
                              "-accept",
                              "127.0.0.1:" + std::to_string(port),
                              "-cert",
                              dir.File("self.pem"),
                              "-key",
                              dir.File("self.key"),
                              "-www"}))
        << server.error;
    ASSERT_TRUE(server.WaitForPort(SOCK_STREAM, "127.0.0.1", port, kPeerReadyBoundMs))
        << server.error;

    Ua ua;
    // No CA file is passed, unlike in the kamailio TLS test, so the server's certificate has
    // nothing to chain to.
    ASSERT_EQ(0, ua.Start(IPPROTO_TCP, "127.0.0.1", AF_INET, 1));
    osip_message_t* reg = nullptr;
    const std::string registrar = "sip:127.0.0.1:" + std::to_string(port);
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", registrar.c_str(), nullptr, 60, &reg);
    ASSERT_GT(rid, 0);
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    // No response at all (the SIP session reports this as status -1), with the reason.
    eXosip_event_t* ev = ua.Wait(EXOSIP_REGISTRATION_FAILURE, 8000);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(rid, ev->rid);
    // A null response separates a connection that never carried SIP from a registrar that answered
    // with an error such as 401.
    EXPECT_EQ(nullptr, ev->response);
    EXPECT_NE(nullptr, strstr(ev->textinfo, "certificate")) << ev->textinfo;
    eXosip_event_free(ev);
    // Nothing was sent in the clear or over the refused channel.
    EXPECT_EQ(std::string::npos, server.Log().find("REGISTER")) << server.Log();
    EXPECT_TRUE(server.Stop(30000)) << server.error;
}

TEST(SipuaTls, KamailioAcceptsRegisterWithTestCa)
{
    ScratchDir dir("sipua-tls");
    // The CA must be made first, because signing the server certificate reads ca.pem and ca.key.
    ASSERT_TRUE(MakeCa(dir, "ca"));
    ASSERT_TRUE(MakeServerCert(dir, "server", "ca"));
    KamailioPeer kam(dir);
    ASSERT_TRUE(kam.Start(true));
    Ua ua;
    const std::string ca = dir.File("ca.pem");
    // The CA certificate is the only difference from the refused case on the client side, and it
    // lets the chain from server.pem be verified.
    ASSERT_EQ(0, ua.Start(IPPROTO_TCP, "127.0.0.1", AF_INET, 1, ca.c_str()));
    // Register expects the same 401 and success as over UDP, now on the TLS port.
    Register(ua, "sip:127.0.0.1:" + std::to_string(kam.tlsPort));
    // The proxy logs after it has answered: a bounded wait for the line.
    EXPECT_TRUE(kam.peer->WaitForLog("REGISTERED alice", 3000)) << kam.peer->Log();
    EXPECT_TRUE(kam.peer->Stop(30000)) << kam.peer->error;
}

}  // namespace

}  // namespace sipua_peers_e2e_test
