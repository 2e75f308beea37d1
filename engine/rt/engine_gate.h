// The gate around engine creation and end. The GUI thread closes it before it creates, rebuilds
// or deletes the engine; device threads enter it at the top of each callback and skip the engine
// while it is closed. All operations are seq_cst, so the GUI's busy store and its inside load
// cannot pass each other, and neither can a device thread's add and load.
#pragma once

#include <atomic>
#include <thread>

struct EngineGate {
    std::atomic<bool> busy{true};  // the GUI stores false once the engine is ready
    std::atomic<int> inside{0};    // device callbacks currently inside the engine
};

// Device thread, at the top of each callback. True: the engine may be used, and the caller calls
// EngineGateLeave when done. False: no engine; the caller outputs silence.
inline bool EngineGateEnter(EngineGate* g)
{
    g->inside.fetch_add(1);
    if (!g->busy.load())
        return true;
    g->inside.fetch_sub(1);
    return false;
}

inline void EngineGateLeave(EngineGate* g)
{
    g->inside.fetch_sub(1);
}

// GUI thread, before the engine is touched: waits at most one device block.
inline void EngineGateClose(EngineGate* g)
{
    g->busy.store(true);
    while (g->inside.load() != 0)
        std::this_thread::yield();
}

inline void EngineGateOpen(EngineGate* g)
{
    g->busy.store(false);
}

// Closes the gate for the lifetime of a scope and opens it again afterwards when asked.
class EngineGateScope {
public:
    EngineGateScope(EngineGate* g, bool reopen) : g_(g), reopen_(reopen) { EngineGateClose(g_); }
    ~EngineGateScope()
    {
        if (reopen_)
            EngineGateOpen(g_);
    }
    void SetReopen(bool reopen) { reopen_ = reopen; }
    EngineGateScope(const EngineGateScope&) = delete;
    EngineGateScope& operator=(const EngineGateScope&) = delete;

private:
    EngineGate* g_;
    bool reopen_;
};
