// Device records, driver strings and the listings of the three back-ends. GUI thread only.
#include "audiodevice.h"

#include <algorithm>

#include "backends/asio/asiohost.h"
#include "backends/quietprobe.h"
#include "backends/wasapi/wasapi.h"

const char kSystemDefaultName[] = "System default";

namespace audiokeys {
const char kInterface[] = "Audio/Interface";
const char kAsioDriver[] = "Audio/ASIODriver";
const char kInput[] = "Audio/Input";
const char kOutput[] = "Audio/Output";
const char kMonoInput[] = "Audio/MonoInput";
const char kMonoOutput[] = "Audio/MonoOutput";
const char kUseInputsMode[] = "Audio/UseInputsMode";
const char kUseOutputsMode[] = "Audio/UseOutputsMode";
const char kWasapiLatency[] = "Audio/WasapiLatency";
const char kInputMChns[] = "Audio/InputMChns";
const char kOutputMChns[] = "Audio/OutputMChns";
}  // namespace audiokeys

namespace {

QList<AudioChannel> StereoPair()
{
    return {AudioChannel{0, QStringLiteral("L")}, AudioChannel{1, QStringLiteral("R")}};
}

OrvaAudioDevice Entry(const QString& name, const QAudioDeviceInfo& info = QAudioDeviceInfo())
{
    OrvaAudioDevice d;
    d.name = name;
    d.channels = StereoPair();
    d.info = info;
    return d;
}

}  // namespace

OrvaAudioDevice::OrvaAudioDevice(bool systemDefault)
{
    if (systemDefault) {
        name = QLatin1String(kSystemDefaultName);
        channels = StereoPair();
    }
}

void RegisterAudioDeviceMetaTypes()
{
    static const int id = qRegisterMetaType<OrvaAudioDevice>("OrvaAudioDevice");
    (void)id;
}

namespace {
// Registered when the program loads, so a queued NewAudioIO works before anyone asks for it.
const bool kAudioMetaTypesRegistered = (RegisterAudioDeviceMetaTypes(), true);
}  // namespace

AudioBackendKind BackendOfDriver(const QString& driver)
{
    if (driver.isEmpty() || driver == QLatin1String("Off") ||
        driver == QLatin1String("Standard Windows"))
        return AudioBackendKind::kQt;
    if (driver.contains(QLatin1String("Wasapi")))
        return AudioBackendKind::kWasapi;
    return AudioBackendKind::kAsio;
}

bool IsExclusiveDriver(const QString& driver)
{
    return driver.contains(QLatin1String("Exclusive"));
}

QString AsioDriverOfChoice(const QString& driver, const QString& inputName)
{
    return BackendOfDriver(driver) == AudioBackendKind::kAsio ? inputName : QStringLiteral("Off");
}

std::vector<int> SurvivorsOfDuplicateNames(const QStringList& names,
                                           const std::vector<int>& channelCounts)
{
    std::vector<int> keep;
    const int n = std::min(int(names.size()), int(channelCounts.size()));
    for (int i = 0; i < n; ++i)
        keep.push_back(i);
    // The walk as the listing does it: entry i meets every later entry k of the same name; when
    // k offers at least as many channel counts, i goes and the entry now at i starts over,
    // otherwise k goes and the entry now at k is compared next.
    size_t i = 0;
    while (i < keep.size()) {
        bool removedI = false;
        size_t k = i + 1;
        while (k < keep.size()) {
            if (names.at(keep[k]) != names.at(keep[i])) {
                ++k;
                continue;
            }
            if (channelCounts[size_t(keep[k])] >= channelCounts[size_t(keep[i])]) {
                keep.erase(keep.begin() + long(i));
                removedI = true;
                break;
            }
            keep.erase(keep.begin() + long(k));
        }
        if (!removedI)
            ++i;
    }
    return keep;
}

QList<OrvaAudioDevice> BuildQtListing(const QList<QAudioDeviceInfo>& devices,
                                      const QAudioDeviceInfo& defaultDevice)
{
    QStringList names;
    std::vector<int> counts;
    for (const QAudioDeviceInfo& d : devices) {
        names.append(d.deviceName());
        counts.push_back(d.supportedChannelCounts().size());
    }
    QList<OrvaAudioDevice> list;
    for (int i : SurvivorsOfDuplicateNames(names, counts))
        list.append(Entry(names.at(i), devices.at(i)));
    list.append(Entry(QLatin1String(kSystemDefaultName), defaultDevice));
    return list;
}

QList<OrvaAudioDevice> ListQtAudioDevices(int direction)
{
    const QAudio::Mode mode = direction == 0 ? QAudio::AudioInput : QAudio::AudioOutput;
    const QuietProbe quiet;  // Qt's ALSA plug-in opens every PCM: jack, oss, pulse...
    const QAudioDeviceInfo def = direction == 0 ? QAudioDeviceInfo::defaultInputDevice()
                                                : QAudioDeviceInfo::defaultOutputDevice();
    return BuildQtListing(QAudioDeviceInfo::availableDevices(mode), def);
}

QList<OrvaAudioDevice> ListWasapiDevices(const Wasapi* wasapi, int direction, const QString& device)
{
    QList<OrvaAudioDevice> list;
    if (wasapi == nullptr)
        return list;
    const QList<WasapiDevice>& endpoints =
        direction == 0 ? wasapi->captureDevices : wasapi->renderDevices;
    const QString systemDefault = QLatin1String(kSystemDefaultName);
    for (const WasapiDevice& e : endpoints) {
        const bool isDefault = direction == 0 ? e.isDefaultCapture : e.isDefaultRender;
        if (device.isEmpty()) {
            list.append(Entry(e.name));
            if (isDefault)
                list.append(Entry(systemDefault));
            continue;
        }
        const bool asDefault = device == systemDefault && isDefault;
        if (device != e.name && !asDefault)
            continue;
        const int n = e.mixChannels;
        for (int j = 0; j < n; ++j) {
            OrvaAudioDevice d;
            d.name = asDefault ? systemDefault : e.name;
            d.sampleRates = {e.mixRate, e.exclusiveRate};
            QString label;
            if (n == 1)
                label = QStringLiteral("M");
            else if (n == 2)
                label = j == 0 ? QStringLiteral("L") : QStringLiteral("R");
            else
                label = QString::number(j + 1);
            d.channels = {AudioChannel{j, label}};
            list.append(d);
        }
    }
    return list;
}

QStringList ListAsioDriverNames()
{
    AsioDriverList* drivers = AsioDriversInstance();
    char buffers[AsioDriverList::kMaxDrivers][AsioDriverList::kNameBytes];
    char* pointers[AsioDriverList::kMaxDrivers];
    for (int i = 0; i < AsioDriverList::kMaxDrivers; ++i)
        pointers[i] = buffers[i];
    const long n = drivers->getDriverNames(pointers, AsioDriverList::kMaxDrivers);
    QStringList names;
    for (long i = 0; i < n; ++i)
        names.append(QString::fromLatin1(buffers[i]));
    return names;
}

QList<OrvaAudioDevice> ListAsioDevices(int direction, const QString& device)
{
    QList<OrvaAudioDevice> list;
    if (device.isEmpty()) {
        for (const QString& name : ListAsioDriverNames()) {
            OrvaAudioDevice d;
            d.name = name;
            list.append(d);
        }
        return list;
    }
    AsioChannelNames names;
    if (!AsioProbeChannels(device, &names))
        return list;
    const QStringList& channels = direction == 0 ? names.inputs : names.outputs;
    for (int i = 0; i < channels.size(); ++i) {
        OrvaAudioDevice d;
        d.name = device;
        d.channels = {AudioChannel{i, channels.at(i)}};
        list.append(d);
    }
    return list;
}
