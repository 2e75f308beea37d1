// The installed hand-over table. Install: GUI thread; calls: device threads.
#include "audiobackend.h"

#include <atomic>

namespace {
AudioHandover g_host = {nullptr, nullptr, nullptr};
// The table the device threads use: &g_host, a test hook, or null. Release on install and
// acquire on use, so a device thread that sees the pointer also sees the table's contents.
std::atomic<const AudioHandover*> g_active{nullptr};
std::atomic<const AudioHandover*> g_hook{nullptr};
}  // namespace

void InstallAudioHandover(const AudioHandover& handover)
{
    g_host = handover;
    if (g_hook.load(std::memory_order_relaxed) == nullptr)
        g_active.store(&g_host, std::memory_order_release);
}

void InstallAudioHandoverHook(const AudioHandover* hook)
{
    g_hook.store(hook, std::memory_order_relaxed);
    const bool hostSet = g_host.input != nullptr || g_host.output != nullptr;
    g_active.store(hook != nullptr ? hook : hostSet ? &g_host : nullptr, std::memory_order_release);
}

int AudioHandoverInput(const char* data, int bytes, int64_t timeStamp)
{
    const AudioHandover* h = g_active.load(std::memory_order_acquire);
    if (h == nullptr || h->input == nullptr)
        return 0;
    return h->input(h->user, data, bytes, timeStamp);
}

int AudioHandoverOutput(char* data, int bytes)
{
    const AudioHandover* h = g_active.load(std::memory_order_acquire);
    if (h == nullptr || h->output == nullptr)
        return 0;
    return h->output(h->user, data, bytes);
}
