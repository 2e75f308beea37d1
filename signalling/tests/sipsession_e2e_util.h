// SIP session e2e helpers: one sipp child running a scenario with its marks filled in, and the
// session under test polled the way the engine polls it.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipsession.h"
#include "sipsession_test_util.h"
#include "sipua.h"

namespace sipsessione2e {

using sipsessiontest::Config;
using sipsessiontest::Replace;

inline const std::string kSipp = std::string(SIGNALLING_PEERS_DIR) + "/sipp/";

// Puts the status in the upper 16 bits and the type in the lower 16: Word(200, 1) is 200 x 65536 +
// 1 = 13107201. The unsigned casts matter for status -1, where the shift gives 0xFFFF0000 and
// leaves the type intact. type must lie in 0 to 65535, or it would spill into the status.
constexpr int Word(int status, int type)
{
    return static_cast<int>((static_cast<uint32_t>(status) << 16) | static_cast<uint32_t>(type));
}
inline int TypeOf(int word)
{
    // The mask also works on the negative words that a status of -1 gives. TypeOf(13107201) is 1.
    return word & 0xFFFF;
}

// Text for an XML CDATA section or attribute of a scenario.
inline std::string XmlText(const std::string& t)
{
    // One pass over the input, so the ampersand of an entity already written isn't escaped again.
    std::string out;
    for (char c : t) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The option, the socket type and sipp's mode must name the same protocol. There is no address
// here, since both sides use 127.0.0.1.
struct Net {
    const char* name;
    int transportOption;  // kParamSipTransport
    int sockType;
    const char* sippTransport;  // -t
};
inline const Net kUdp = {"udp", 0, SOCK_DGRAM, "u1"};
inline const Net kTcp = {"tcp", 1, SOCK_STREAM, "t1"};

// One sipp: a scenario with its marks filled in; a caller when target is set, else a callee
// listening on port.
class Sipp {
public:
    // The port is known before Start, so HostPort can be given to a Station as its server while
    // sipp is not yet running.
    explicit Sipp(const Net& n) : net(n), port(PickFreePort(n.sockType, "127.0.0.1")) {}

    bool Start(const std::string& scenario,
               const std::vector<std::pair<std::string, std::string>>& marks,
               const std::string& target = "",
               int calls = 1)
    {
        if (FindProgram("sipp").empty()) {
            ADD_FAILURE() << MissingPeer("sipp");
            return false;
        }
        if (port == 0) {
            ADD_FAILURE() << "no free port";
            return false;
        }
        std::string text = ReadText(kSipp + scenario);
        if (text.empty()) {
            ADD_FAILURE() << "scenario missing: " << scenario;
            return false;
        }
        for (const auto& m : marks)
            Replace(&text, m.first, m.second);
        if (!dir.Write("scenario.xml", text))
            return false;
        // sipp takes the remote address as a bare argument; without it the scenario waits for
        // calls.
        std::vector<std::string> argv = {"sipp"};
        if (!target.empty())
            argv.push_back(target);
        // The 15 s count from the start of sipp and Passed's default 20 s from its later call, so
        // a stalled sipp normally ends by its own time-out before Passed has to stop it.
        for (const std::string& a : {std::string("-sf"),
                                     dir.File("scenario.xml"),
                                     std::string("-i"),
                                     std::string("127.0.0.1"),
                                     std::string("-p"),
                                     std::to_string(port),
                                     std::string("-m"),
                                     std::to_string(calls),
                                     std::string("-t"),
                                     std::string(net.sippTransport),
                                     std::string("-timeout"),
                                     std::string("15s"),
                                     std::string("-timeout_error"),
                                     std::string("-nostdin"),
                                     std::string("-trace_err"),
                                     std::string("-trace_msg"),

                                     std::string("-message_file"),
                                     dir.File("msg.log"),
                                     std::string("-error_file"),
                                     dir.File("err.log")})
            argv.push_back(a);
        peer = std::make_unique<PeerRunner>("sipp", dir.File("sipp.log"));
        if (!peer->Start(argv)) {
            ADD_FAILURE() << peer->error;
            return false;
        }
        if (!target.empty())
            return true;  // a caller: it sends first
        // A callee must hold its port before the session calls it, or the first request would meet
        // a closed port.
        if (!peer->WaitForPort(net.sockType, "127.0.0.1", port, kPeerReadyBoundMs)) {
            ADD_FAILURE() << peer->error;
            return false;
        }
        return true;
    }

    // sipp ends by itself after its calls; exit status 0 means every check passed.
    bool Passed(const std::function<void()>& whileWaiting = nullptr, int timeoutMs = 20000)
    {
        if (peer == nullptr)
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The callback runs in the test's own thread with 10 ms between calls, so a session can be
        // polled through it while sipp still expects messages. The clock is read between calls, so
        // a slow callback stretches the bound.
        while (peer->Running() && std::chrono::steady_clock::now() < end) {
            if (whileWaiting)
                whileWaiting();
            usleep(10000);
        }
        if (peer->Running()) {
            peer->Stop(3000);
            ADD_FAILURE() << "sipp did not finish";
            return false;
        }
        const int st = peer->exitStatus();
        const bool ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
        if (!ok) {
            peer->PrintLog();
            printf("sipp exit status %d\nsipp errors:\n%s\nsipp messages:\n%s\n",
                   WIFEXITED(st) ? WEXITSTATUS(st) : -1,
                   ReadText(dir.File("err.log")).c_str(),
                   Messages().c_str());
        }
        return ok;
    }

    std::string Messages() const { return ReadText(dir.File("msg.log")); }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port); }

    Net net;
    uint16_t port;
    ScratchDir dir{"sipsession-call-e2e"};
    std::unique_ptr<PeerRunner> peer;
};

// The session under test and its poll, as the engine drives them.
struct Station {
    explicit Station(const Net& n, const std::string& server) : net(n)
    {
        c.server = server;
        c.local4 = "127.0.0.1";
        c.cfg.codec = 9;  // G.722
        c.cfg.networkRate = 16000;
        c.cfg.bitrate = 64000;
        c.cfg.channels = 1;
        c.cfg.rxCodec.store(-1);
    }
    SipSession& Start(int sdpLayout = 2)
    {
        s = std::make_unique<SipSession>(c.Get());
        // The timers and both options are set before Init, so that the session comes up with them.
        sipsessiontest::FastTimers(*s);
        s->SetOption(kParamSipTransport, net.transportOption);
        s->SetOption(kParamSdpLayout, sdpLayout);
        EXPECT_EQ(0, s->Init());
        return *s;
    }
    std::string Target() const
    {
        // Needs a prior Start: s is null before it, and the listening port comes from Init.
        return "127.0.0.1:" + std::to_string(sipua::sipua_get_listen_port(s->library));
    }
    int PollOnce()
    {
        char t1[256], t2[256], t3[256];
        // -1 stands for nothing to report. Any other result is kept in results, including those
        // that PollFor passes over, so a test can check the whole sequence later.
        const int r = s->Poll(t1, t2, t3);
        EXPECT_LT(strlen(t1), 256u);
        EXPECT_LT(strlen(t3), 256u);
        if (r != -1)
            results.push_back(r);
        return r;
    }
    // Polls until a result that match accepts (returned) or timeoutMs; -1 then.
    int PollFor(const std::function<bool(int)>& match, int timeoutMs = 30000)
    {
        // Results that match rejects are consumed: a later PollFor won't return them, though they
        // remain in results. The search looks at new events, not at those already stored.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            const int r = PollOnce();
            if (r != -1 && match(r))
                return r;
            usleep(10000);
        }
        return -1;
    }
    int PollForType(int type, int timeoutMs = 30000)
    {
        return PollFor([type](int r) { return TypeOf(r) == type; }, timeoutMs);
    }
    ~Station()
    {
        // s is null when Start was never called. The shutdown runs while net and c still exist,
        // because the destructor's body comes before the members are destroyed, and s is destroyed
        // before c.
        if (s != nullptr)
            s->ConnectOff();
    }

    Net net;
    Config c;
    std::unique_ptr<SipSession> s;
    std::vector<int> results;
};

}  // namespace sipsessione2e
