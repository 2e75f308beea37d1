// The driver list and the one loaded driver of the process, and the ASIO* calls that forward to
// it. GUI thread only; a running driver's callbacks never touch this file's state.
#include <cstring>

#include <QSettings>

#include "appcore.h"
#include "asiodriver.h"
#include "backends/quietprobe.h"
#include "jackdriver.h"

namespace asio {

namespace {

const AsioTestDriverHook* g_testHook = nullptr;
std::unique_ptr<AsioDriver> g_driver;
std::string g_driverName;

// A store could hold any number of entries; the list never shows more than 32, and each JACK
// entry costs a connection attempt, so only the first entries are read.
constexpr int kMaxEntriesRead = 256;

}  // namespace

int AsioSampleBytes(ASIOSampleType type)
{
    switch (type) {
    case ASIOSTInt16MSB:
    case ASIOSTInt16LSB: return 2;
    case ASIOSTInt24MSB:
    case ASIOSTInt24LSB: return 3;
    case ASIOSTFloat64MSB:
    case ASIOSTFloat64LSB: return 8;
    case ASIOSTInt32MSB:
    case ASIOSTFloat32MSB:
    case ASIOSTInt32MSB16:
    case ASIOSTInt32MSB18:
    case ASIOSTInt32MSB20:
    case ASIOSTInt32MSB24:
    case ASIOSTInt32LSB:
    case ASIOSTFloat32LSB:
    case ASIOSTInt32LSB16:
    case ASIOSTInt32LSB18:
    case ASIOSTInt32LSB20:
    case ASIOSTInt32LSB24: return 4;
    default: return 0;
    }
}

void SetAsioTestDriverHook(const AsioTestDriverHook* hook)
{
    g_testHook = hook;
}

std::vector<AsioDriverEntry> ConfiguredAsioDrivers()
{
    std::vector<AsioDriverEntry> entries;
    int stored = 0;
    if (SettingsStore != nullptr) {
        stored = SettingsStore->beginReadArray(QStringLiteral("AsioDrivers"));
        for (int i = 0; i < stored && i < kMaxEntriesRead; ++i) {
            SettingsStore->setArrayIndex(i);
            AsioDriverEntry e;
            e.name =
                SettingsStore->value(QStringLiteral("Name")).toString().toLatin1().toStdString();
            e.kind = SettingsStore->value(QStringLiteral("Kind")).toString().toStdString();
            e.server = SettingsStore->value(QStringLiteral("Server")).toString().toStdString();
            if (e.name.empty() || e.name.find('\0') != std::string::npos || e.kind != "jack")
                continue;
            entries.push_back(std::move(e));
        }
        SettingsStore->endArray();
    }
    if (stored == 0)
        entries.push_back(AsioDriverEntry{"JACK", "jack", std::string()});
    return entries;
}

std::vector<std::string> PresentAsioDrivers(int max)
{
    std::vector<std::string> names;
    const QuietProbe quiet;  // a server that does not run makes libjack complain
    if (g_testHook != nullptr)
        for (const std::string& n : g_testHook->names)
            if (int(names.size()) < max)
                names.push_back(n);
    for (const AsioDriverEntry& e : ConfiguredAsioDrivers()) {
        if (int(names.size()) >= max)
            break;
        // The loaded driver's server was seen running when it was loaded; asking again while it
        // runs would only cost a connection.
        if ((!g_driverName.empty() && e.name == g_driverName) || JackServerRuns(e.server))
            names.push_back(e.name);
    }
    return names;
}

bool loadAsioDriver(const char* name)
{
    removeCurrentAsioDriver();
    if (name == nullptr)
        return false;
    const std::string wanted(name);
    std::unique_ptr<AsioDriver> made;
    if (g_testHook != nullptr && g_testHook->make != nullptr)
        for (const std::string& n : g_testHook->names)
            if (n == wanted) {
                made = g_testHook->make(wanted, g_testHook->user);
                break;
            }
    if (made == nullptr)
        for (const AsioDriverEntry& e : ConfiguredAsioDrivers())
            if (e.name == wanted) {
                made = CreateJackAsioDriver(e.name, e.server);
                break;
            }
    if (made == nullptr)
        return false;
    g_driver = std::move(made);
    g_driverName = wanted;
    return true;
}

void removeCurrentAsioDriver()
{
    g_driver.reset();
    g_driverName.clear();
}

std::string CurrentAsioDriverName()
{
    return g_driverName;
}

void AsioDriverErrorText(char* text, int size)
{
    if (text == nullptr || size <= 0)
        return;
    text[0] = 0;
    if (g_driver == nullptr)
        return;
    char message[124] = {0};
    g_driver->getErrorMessage(message);
    message[sizeof message - 1] = 0;
    std::strncpy(text, message, size_t(size) - 1);
    text[size - 1] = 0;
}

ASIOError ASIOInit(ASIODriverInfo* info)
{
    if (g_driver == nullptr || info == nullptr)
        return ASE_NotPresent;
    info->driverVersion = 0;
    info->name[0] = 0;
    info->errorMessage[0] = 0;
    if (!g_driver->init(info->sysRef)) {
        g_driver->getErrorMessage(info->errorMessage);
        return ASE_NotPresent;
    }
    g_driver->getDriverName(info->name);
    info->driverVersion = g_driver->getDriverVersion();
    return ASE_OK;
}

ASIOError ASIOExit()
{
    if (g_driver == nullptr)
        return ASE_NotPresent;
    removeCurrentAsioDriver();
    return ASE_OK;
}

#define ASIO_FORWARD(call)                                                                         \
    do {                                                                                           \
        if (g_driver == nullptr)                                                                   \
            return ASE_NotPresent;                                                                 \
        return g_driver->call;                                                                     \
    } while (0)

ASIOError ASIOStart()
{
    ASIO_FORWARD(start());
}

ASIOError ASIOStop()
{
    ASIO_FORWARD(stop());
}

ASIOError ASIOGetChannels(long* inputs, long* outputs)
{
    ASIO_FORWARD(getChannels(inputs, outputs));
}

ASIOError ASIOGetLatencies(long* input, long* output)
{
    ASIO_FORWARD(getLatencies(input, output));
}

ASIOError ASIOGetBufferSize(long* minSize, long* maxSize, long* preferred, long* granularity)
{
    ASIO_FORWARD(getBufferSize(minSize, maxSize, preferred, granularity));
}

ASIOError ASIOCanSampleRate(ASIOSampleRate rate)
{
    ASIO_FORWARD(canSampleRate(rate));
}

ASIOError ASIOGetSampleRate(ASIOSampleRate* rate)
{
    ASIO_FORWARD(getSampleRate(rate));
}

ASIOError ASIOSetSampleRate(ASIOSampleRate rate)
{
    ASIO_FORWARD(setSampleRate(rate));
}

ASIOError ASIOGetChannelInfo(ASIOChannelInfo* info)
{
    ASIO_FORWARD(getChannelInfo(info));
}

ASIOError ASIOCreateBuffers(ASIOBufferInfo* infos,
                            long channels,
                            long bufferSize,
                            const ASIOCallbacks* callbacks)
{
    ASIO_FORWARD(createBuffers(infos, channels, bufferSize, callbacks));
}

ASIOError ASIODisposeBuffers()
{
    ASIO_FORWARD(disposeBuffers());
}

ASIOError ASIOControlPanel()
{
    ASIO_FORWARD(controlPanel());
}

ASIOError ASIOOutputReady()
{
    ASIO_FORWARD(outputReady());
}

#undef ASIO_FORWARD

}  // namespace asio
