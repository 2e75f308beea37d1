// Helpers for the SIP session's tests: a configuration record with its texts kept alive, trace
// capture, and bounded waits for the library's events (the session's own polling is not used
// here, so registration outcomes are read from the library directly).
#pragma once

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine_config.h"
#include "engine_trace.h"
#include "sipsession.h"
#include "sipua.h"

namespace sipsessiontest {

// Replaces every occurrence of mark in text (template placeholders).
inline void Replace(std::string* text, const std::string& mark, const std::string& value)
{
    for (size_t at = text->find(mark); at != std::string::npos;
         at = text->find(mark, at + value.size()))
        text->replace(at, mark.size(), value);
}

// An EngineConfig whose text fields point into strings the object owns.
struct Config {
    EngineConfig cfg{};  // every field zero or null
    std::string server, user, password, sipServer, userAgent, displayName, local4, local6;
    std::vector<std::string> identities;
    std::vector<char> sipServerBuffer;

    // Points the record at the strings; call after changing them.
    EngineConfig* Get()
    {
        cfg.protocol = 34;
        cfg.server = server.c_str();
        cfg.user = user.empty() ? nullptr : user.c_str();
        cfg.password = password.c_str();
        sipServerBuffer.assign(sipServer.begin(), sipServer.end());
        sipServerBuffer.push_back('\0');
        cfg.sipServer = sipServerBuffer.data();
        cfg.userAgent = userAgent.empty() ? nullptr : userAgent.c_str();
        cfg.displayName = displayName.empty() ? nullptr : displayName.c_str();
        cfg.localAddress4 = local4.empty() ? nullptr : local4.c_str();
        cfg.localAddress6 = local6.empty() ? nullptr : local6.c_str();
        cfg.identityCount = static_cast<int32_t>(identities.size());
        for (size_t i = 0; i < identities.size() && i < kMaxSipIdentities; ++i)
            cfg.identities[i] = identities[i].c_str();
        return &cfg;
    }
};

// Collects every trace text while it lives.
class TraceCapture {
public:
    TraceCapture() { SetEngineTraceSink(&Sink, this); }
    ~TraceCapture() { SetEngineTraceSink(nullptr, nullptr); }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> g(mutex_);
        return texts_;
    }
    bool Contains(const std::string& part)
    {
        for (const std::string& t : Texts())
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Sink(void* user, int, const char* text)
    {
        auto* self = static_cast<TraceCapture*>(user);
        std::lock_guard<std::mutex> g(self->mutex_);
        self->texts_.push_back(text);
    }
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Sets the library's T1 to 50 ms so that transaction time-outs (timer F = 64 T1) end in 3.2 s.
inline void FastTimers(SipSession& s)
{
    const int t1 = 50;
    sipua::eXosip_set_option(s.library, sipua::SIPUA_OPT_TIMER_T1, &t1);
}

struct Outcome {
    int type = -1;
    int status = -1;  // the response's status code; -1 without response
    int rid = 0;
};

// Takes the session's library events (running the automatic actions as the session's polling
// would) until one of type arrives or timeoutMs pass. Every event taken is appended to seen. The
// default only ends a wait for an event that never comes: a sanitizer build on busy cores may
// take seconds.
inline bool
WaitFor(SipSession& s, int type, Outcome* out, std::vector<Outcome>* seen, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        sipua::eXosip_event_t* ev = sipua::eXosip_event_wait(s.library, 0, 50);
        {
            SipSession::LibraryLock lock(s.library);
            sipua::eXosip_automatic_action(s.library);
        }
        if (ev == nullptr)
            continue;
        Outcome o;
        o.type = ev->type;
        o.status = ev->response != nullptr ? ev->response->status_code : -1;
        o.rid = ev->rid;
        sipua::eXosip_event_free(ev);
        if (seen != nullptr)
            seen->push_back(o);
        if (o.type == type) {
            if (out != nullptr)
                *out = o;
            return true;
        }
    }
    return false;
}

inline int Count(const std::vector<Outcome>& seen, int type)
{
    int n = 0;
    for (const Outcome& o : seen)
        n += o.type == type ? 1 : 0;
    return n;
}

}  // namespace sipsessiontest
