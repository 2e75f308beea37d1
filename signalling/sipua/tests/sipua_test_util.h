// Helpers for the user agent's tests: a started context on loopback, bounded event waits and
// sipp's command line.
#pragma once

#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "sipua.h"

namespace sipuatest {

// Owns a context; T1 = 50 ms so transaction time-outs end in about 3 s.
struct Ua {
    sipua::eXosip_t* ctx = nullptr;
    int port = 0;
    std::vector<int> seen;  // every event type taken by Wait, in order
    int t1 = 50;            // [ms] T1 given to the context by Start

    // secure 1 with IPPROTO_TCP: TLS. caFile (not null): trusted in addition to the system store.
    int Start(int transport = IPPROTO_UDP,
              const char* addr = "127.0.0.1",
              int family = AF_INET,
              int secure = 0,
              const char* caFile = nullptr)
    {
        ctx = sipua::eXosip_malloc();
        sipua::eXosip_set_option(ctx, sipua::SIPUA_OPT_TIMER_T1, &t1);
        int rc = sipua::eXosip_init(ctx);
        if (rc != 0)
            return rc;
        sipua::eXosip_set_user_agent(ctx, "sipua-test/1");
        if (caFile != nullptr)
            sipua::eXosip_set_option(ctx, sipua::SIPUA_OPT_TLS_CA_FILE, caFile);
        rc = sipua::eXosip_listen_addr(ctx, transport, addr, 0, family, secure);
        port = sipua::sipua_get_listen_port(ctx);
        return rc;
    }
    // The context's successor (what its calls left) ends with it: nothing outlives a test.
    ~Ua()
    {
        if (ctx != nullptr)
            sipua::eXosip_free(ctx);
        sipua::sipua_end_successors();
    }

    // The next event of type within timeoutMs (others are recorded in seen and freed); null on
    // time-out. The caller frees the result with eXosip_event_free. The default only ends a wait
    // for an event that never comes: a sanitizer build on busy cores may take seconds.
    sipua::eXosip_event_t* Wait(int type, int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            sipua::eXosip_event_t* ev = sipua::eXosip_event_wait(ctx, 0, 50);
            sipua::eXosip_automatic_action(ctx);
            if (ev == nullptr)
                continue;
            seen.push_back(ev->type);
            if (ev->type == type)
                return ev;
            sipua::eXosip_event_free(ev);
        }
        return nullptr;
    }

    // Drains events for ms, recording their types.
    void Drain(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            sipua::eXosip_event_t* ev = sipua::eXosip_event_wait(ctx, 0, 20);
            sipua::eXosip_automatic_action(ctx);
            if (ev != nullptr) {
                seen.push_back(ev->type);
                sipua::eXosip_event_free(ev);
            }
        }
    }

    bool Saw(int type) const
    {
        for (int t : seen)
            if (t == type)
                return true;
        return false;
    }
};

// sipp's command line for one call of scenario (a file path) bound to ip:port, which fails itself
// after 20 s and reads no keyboard; its messages go to logDir/msg.log and its errors to
// logDir/err.log. remote, when given, is the target of a UAC. The caller appends media, transport
// and other options.
inline std::vector<std::string> SippArgv(const std::string& scenario,
                                         const std::string& ip,
                                         int port,
                                         const std::string& logDir,
                                         const std::string& remote = "")
{
    std::vector<std::string> argv = {"sipp"};
    if (!remote.empty())
        argv.push_back(remote);
    argv.insert(argv.end(),
                {"-sf",
                 scenario,
                 "-i",
                 ip,
                 "-p",
                 std::to_string(port),
                 "-m",
                 "1",
                 "-timeout",
                 "20s",
                 "-timeout_error",
                 "-nostdin",
                 "-trace_err",
                 "-trace_msg",
                 "-message_file",
                 logDir + "/msg.log",
                 "-error_file",
                 logDir + "/err.log"});
    return argv;
}

inline const char* kOfferSdp = "v=0\r\n"
                               "o=- 1 1 IN IP4 127.0.0.1\r\n"
                               "s=-\r\n"
                               "c=IN IP4 127.0.0.1\r\n"
                               "t=0 0\r\n"
                               "m=audio 40000 RTP/AVP 0\r\n"
                               "a=rtpmap:0 PCMU/8000\r\n";

}  // namespace sipuatest
