// Audio devices as the rest of the program names them: the device and channel records, the
// driver string that picks a back-end, the "Audio/" settings keys of a choice, and the listings
// of what each back-end offers. GUI thread only.
//
// A driver string keeps the words the Windows program stored ("Standard Windows", "Wasapi Shared
// Mode", "Wasapi Exclusive Mode", an ASIO driver's name), so settings files carry over; on Linux
// "Standard Windows" means Qt audio (PulseAudio or ALSA), "Wasapi" the ALSA layer and any other
// string a driver of the ASIO-shaped host layer.
#pragma once

#include <functional>
#include <vector>

#include <QAudioDeviceInfo>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class Wasapi;

struct AudioChannel {
    int index = 0;  // 0-based channel number on the device
    QString name;   // "L", "R", "M", a decimal channel number, or a driver's own channel name
};

struct OrvaAudioDevice {
    OrvaAudioDevice() = default;
    // systemDefault true: "System default" with the channels {0, "L"} and {1, "R"}; the info
    // stays null until a listing or the format set-up fills in Qt's default device.
    explicit OrvaAudioDevice(bool systemDefault);

    QString name;
    QList<AudioChannel> channels;  // a choice: the selected channels in stream order
    QList<int> sampleRates;        // WASAPI channel entries only: mix rate, exclusive rate
    QAudioDeviceInfo info;         // Qt audio entries only; null for the others
};
Q_DECLARE_METATYPE(OrvaAudioDevice)

// Registers OrvaAudioDevice for queued signal and slot connections (once per process).
void RegisterAudioDeviceMetaTypes();

extern const char kSystemDefaultName[];  // "System default"

// --- Driver strings (every test case-sensitive) ---
enum class AudioBackendKind { kQt, kWasapi, kAsio };
// "", "Off" or "Standard Windows": Qt audio; contains "Wasapi": WASAPI; anything else: ASIO.
AudioBackendKind BackendOfDriver(const QString& driver);
// WASAPI in exclusive mode: the string also contains "Exclusive".
bool IsExclusiveDriver(const QString& driver);
// The ASIO driver a choice names: the input device's name for an ASIO driver string, else "Off".
QString AsioDriverOfChoice(const QString& driver, const QString& inputName);

// --- "Audio/" settings keys of a choice (read and written by the audio I/O dialog) ---
namespace audiokeys {
extern const char kInterface[];       // driver string; default: the value of kAsioDriver
extern const char kAsioDriver[];      // older form, read only; default "Off"
extern const char kInput[];           // default "System default"; names with "Primary" ignored
extern const char kOutput[];          // same
extern const char kMonoInput[];       // 0 default, 1 left, 2 right, 3 left + right mixed
extern const char kMonoOutput[];      // 0 both, 1 left, 2 right
extern const char kUseInputsMode[];   // 0 mono, 1 stereo, 2 "5.1", 3 "7.1"
extern const char kUseOutputsMode[];  // same
extern const char kWasapiLatency[];   // [ms]; negative: the device's default period; default -10
extern const char kInputMChns[];      // array of {"Chn", "Name"}; WASAPI and ASIO only
extern const char kOutputMChns[];
}  // namespace audiokeys

// --- Qt listing ---
// Which entries survive the duplicate-name rule, as indices into the input in their order.
// channelCounts[i] is the number of channel counts entry i's device reports. Of several entries
// with one name the one with the most counts survives; on a tie the later one. A pure function
// because QAudioDeviceInfo cannot be made up in a test; on Linux it fires for real, since Qt lists
// the ALSA and the PulseAudio realm side by side.
std::vector<int> SurvivorsOfDuplicateNames(const QStringList& names,
                                           const std::vector<int>& channelCounts);
// Qt's devices of a direction (0 input, else output) with duplicates removed and "System default"
// (Qt's default device, null without a sound server) last.
QList<OrvaAudioDevice> ListQtAudioDevices(int direction);
// The same over a given device list and default device, so the order and the "System default"
// rule can be tested with an empty list.
QList<OrvaAudioDevice> BuildQtListing(const QList<QAudioDeviceInfo>& devices,
                                      const QAudioDeviceInfo& defaultDevice);

// --- WASAPI listing (over the endpoint lists of a Wasapi object; null gives nothing) ---
QList<OrvaAudioDevice>
ListWasapiDevices(const Wasapi* wasapi, int direction, const QString& device);

// --- ASIO listing ---
// device empty: one entry per installed driver name, without channels. device set: one entry per
// input (direction 0) or output channel of that driver; a driver that does not load gives none.
QList<OrvaAudioDevice> ListAsioDevices(int direction, const QString& device);
// The installed ASIO driver names (at most 32, each cut to 28 characters and "..." when it does
// not fit a 32-byte buffer), read as Latin-1.
QStringList ListAsioDriverNames();
