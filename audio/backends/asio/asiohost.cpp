// The process-wide ASIO driver list and the hand-off of driver operations to the installed
// driver layer. GUI thread only.
#include "asiohost.h"

#include <atomic>
#include <cstring>

namespace {
const AsioHostLayer* g_layer = nullptr;
AsioDriverList* g_drivers = nullptr;
// Written on the GUI thread while no driver runs; the driver's thread reads them.
std::atomic<void (*)(void*)> g_resetHandler{nullptr};
std::atomic<void*> g_resetUser{nullptr};
}  // namespace

void SetAsioHostLayer(const AsioHostLayer* layer)
{
    g_layer = layer;
}

AsioDriverList::AsioDriverList(QStringList names)
{
    for (const QString& n : names)
        names_.append(n.toLatin1());
}

long AsioDriverList::getDriverNames(char** names, long maxDrivers) const
{
    if (names == nullptr || maxDrivers <= 0)
        return 0;
    long n = 0;
    for (const QByteArray& name : names_) {
        if (n >= maxDrivers)
            break;
        char* out = names[n];
        // A driver store may hold names of any length; callers hand buffers of 32 bytes, as the
        // drivers' own registry entries were limited to.
        if (name.size() < kNameBytes) {
            std::memcpy(out, name.constData(), size_t(name.size()) + 1);
        } else {
            std::memcpy(out, name.constData(), 28);
            std::memcpy(out + 28, "...", 4);
        }
        ++n;
    }
    return n;
}

void AsioDriverList::removeCurrentDriver()
{
    if (g_layer != nullptr && g_layer->close != nullptr)
        g_layer->close();
}

AsioDriverList* AsioDriversInstance()
{
    // Which drivers are present is asked anew each time: a sound server started after the list
    // was made is offered at the next listing.
    QStringList names;
    if (g_layer != nullptr && g_layer->driverNames != nullptr)
        names = g_layer->driverNames();
    if (g_drivers == nullptr)
        g_drivers = new AsioDriverList(names);
    else
        *g_drivers = AsioDriverList(names);
    return g_drivers;
}

void ReleaseAsioDrivers()
{
    if (g_drivers == nullptr)
        return;
    g_drivers->removeCurrentDriver();
    delete g_drivers;
    g_drivers = nullptr;
}

bool AsioDriversExist()
{
    return g_drivers != nullptr;
}

bool AsioProbeChannels(const QString& driver, AsioChannelNames* names)
{
    if (g_layer == nullptr || g_layer->probeChannels == nullptr || names == nullptr)
        return false;
    if (!g_layer->probeChannels(driver, names))
        return false;
    // A driver may report any count; the listings keep 256 per direction at most.
    if (names->inputs.size() > 256)
        names->inputs = names->inputs.mid(0, 256);
    if (names->outputs.size() > 256)
        names->outputs = names->outputs.mid(0, 256);
    return true;
}

int AsioOpen(const QString& driver,
             const OrvaAudioDevice& input,
             const OrvaAudioDevice& output,
             int rate)
{
    if (g_layer == nullptr || g_layer->open == nullptr)
        return 0;
    return g_layer->open(driver, input, output, rate);
}

int AsioBufferFrames()
{
    return g_layer != nullptr && g_layer->bufferFrames != nullptr ? g_layer->bufferFrames() : 0;
}

bool ASIOStart()
{
    return g_layer != nullptr && g_layer->start != nullptr && g_layer->start();
}

void AsioStop()
{
    if (g_layer != nullptr && g_layer->stop != nullptr)
        g_layer->stop();
}

void AsioClose()
{
    if (g_layer != nullptr && g_layer->close != nullptr)
        g_layer->close();
}

QString AsioLastError()
{
    return g_layer != nullptr && g_layer->lastError != nullptr ? g_layer->lastError() : QString();
}

void SetAsioResetHandler(void (*handler)(void* user), void* user)
{
    g_resetUser.store(user, std::memory_order_relaxed);
    g_resetHandler.store(handler, std::memory_order_release);  // pairs with the report's acquire
}

void AsioReportReset()
{
    void (*handler)(void*) = g_resetHandler.load(std::memory_order_acquire);
    if (handler != nullptr)
        handler(g_resetUser.load(std::memory_order_relaxed));
}
