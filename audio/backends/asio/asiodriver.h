// The ASIO-shaped driver interface: the records, error codes, sample types and message selectors
// a host and a driver exchange, the driver object (AsioDriver, shaped like the calls a host
// makes), and the free functions that forward to the one driver loaded in the process. The
// numbers are the ones drivers and hosts agree on; a call without a loaded driver answers
// ASE_NotPresent.
//
// Threads: loading, the ASIO* calls and the driver list run on the GUI thread. A running driver
// calls the ASIOCallbacks on its own thread (bufferSwitch, bufferSwitchTimeInfo, asioMessage).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace asio {

using ASIOError = long;
using ASIOBool = long;
using ASIOSampleRate = double;  // [Hz]
using ASIOSampleType = long;

constexpr ASIOBool ASIOFalse = 0;
constexpr ASIOBool ASIOTrue = 1;

enum : ASIOError {
    ASE_OK = 0,
    ASE_NotPresent = -1000,  // no driver, or no such channel
    ASE_HWMalfunction = -999,
    ASE_InvalidParameter = -998,
    ASE_InvalidMode = -997,
    ASE_NoClock = -995,
    ASE_NoMemory = -994,
};

enum : ASIOSampleType {
    ASIOSTInt16MSB = 0,
    ASIOSTInt24MSB = 1,
    ASIOSTInt32MSB = 2,
    ASIOSTFloat32MSB = 3,
    ASIOSTFloat64MSB = 4,
    ASIOSTInt32MSB16 = 8,
    ASIOSTInt32MSB18 = 9,
    ASIOSTInt32MSB20 = 10,
    ASIOSTInt32MSB24 = 11,
    ASIOSTInt16LSB = 16,
    ASIOSTInt24LSB = 17,
    ASIOSTInt32LSB = 18,
    ASIOSTFloat32LSB = 19,
    ASIOSTFloat64LSB = 20,
    ASIOSTInt32LSB16 = 24,
    ASIOSTInt32LSB18 = 25,
    ASIOSTInt32LSB20 = 26,
    ASIOSTInt32LSB24 = 27,
};

// Bytes of one sample of the type; 0 for a type this layer does not know.
int AsioSampleBytes(ASIOSampleType type);

// asioMessage selectors.
enum : long {
    kAsioSelectorSupported = 1,
    kAsioEngineVersion = 2,
    kAsioResetRequest = 3,
    kAsioBufferSizeChange = 4,
    kAsioResyncRequest = 5,
    kAsioLatenciesChanged = 6,
    kAsioSupportsTimeInfo = 7,
    kAsioSupportsTimeCode = 8,
    kAsioMMCCommand = 9,
    kAsioSupportsInputMonitor = 10,
};

struct ASIODriverInfo {
    long asioVersion;    // in: the host's version (2)
    long driverVersion;  // out
    char name[32];
    char errorMessage[124];
    void* sysRef;
};

struct ASIOBufferInfo {
    ASIOBool isInput;  // in
    long channelNum;   // in: the driver's channel number
    void* buffers[2];  // out: the two halves
};

struct ASIOChannelInfo {
    long channel;      // in
    ASIOBool isInput;  // in
    ASIOBool isActive;
    long channelGroup;
    ASIOSampleType type;
    char name[32];  // Latin-1, terminated
};

struct AsioTimeInfo {
    double speed;
    int64_t systemTime;      // [ns]
    int64_t samplePosition;  // [frames]
    ASIOSampleRate sampleRate;
    unsigned long flags;
    char reserved[12];
};

struct ASIOTimeCode {
    double speed;
    int64_t timeCodeSamples;
    unsigned long flags;
    char future[64];
};

struct ASIOTime {
    long reserved[4];
    AsioTimeInfo timeInfo;
    ASIOTimeCode timeCode;
};

struct ASIOCallbacks {
    void (*bufferSwitch)(long doubleBufferIndex, ASIOBool directProcess);
    void (*sampleRateDidChange)(ASIOSampleRate rate);
    long (*asioMessage)(long selector, long value, void* message, double* opt);
    ASIOTime* (*bufferSwitchTimeInfo)(ASIOTime* params, long doubleBufferIndex, ASIOBool direct);
};

// One driver. The host makes it by loading, calls init once, then the rest; deleting it is the
// driver's exit (it releases everything it holds, also after a failed init).
class AsioDriver {
public:
    virtual ~AsioDriver() = default;
    virtual ASIOBool init(void* sysHandle) = 0;
    virtual void getDriverName(char* name) = 0;  // at most 32 bytes with the terminator
    virtual long getDriverVersion() = 0;
    virtual void getErrorMessage(char* text) = 0;  // at most 124 bytes with the terminator
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError getChannels(long* inputs, long* outputs) = 0;
    virtual ASIOError getLatencies(long* input, long* output) = 0;
    virtual ASIOError
    getBufferSize(long* minSize, long* maxSize, long* preferred, long* granularity) = 0;
    virtual ASIOError canSampleRate(ASIOSampleRate rate) = 0;
    virtual ASIOError getSampleRate(ASIOSampleRate* rate) = 0;
    virtual ASIOError setSampleRate(ASIOSampleRate rate) = 0;
    virtual ASIOError getChannelInfo(ASIOChannelInfo* info) = 0;
    virtual ASIOError createBuffers(ASIOBufferInfo* infos,
                                    long channels,
                                    long bufferSize,
                                    const ASIOCallbacks* callbacks) = 0;
    virtual ASIOError disposeBuffers() = 0;
    virtual ASIOError controlPanel() = 0;
    virtual ASIOError outputReady() = 0;
};

// --- the driver list ---

// One configured driver: its listed name, its kind ("jack") and, for JACK, the server name
// (empty: the default server).
struct AsioDriverEntry {
    std::string name;  // Latin-1
    std::string kind;
    std::string server;
};

// The factory of an in-process driver for tests. The hook's names are listed before the
// configured drivers; make returns null when the name is not one of them.
struct AsioTestDriverHook {
    std::vector<std::string> names;
    std::unique_ptr<AsioDriver> (*make)(const std::string& name, void* user);
    void* user;
};
// Installs the hook (null: none). GUI thread, while no driver is loaded.
void SetAsioTestDriverHook(const AsioTestDriverHook* hook);

// Reads the configured entries from the settings store ("AsioDrivers": "Name", "Kind",
// "Server"); entries with an empty name or an unknown kind are left out. When the store holds no
// entry, the list is one "JACK" entry for the default server.
std::vector<AsioDriverEntry> ConfiguredAsioDrivers();

// The names of the drivers present now, in the list's order: the test hook's, then the configured
// entries whose JACK server runs. At most max names.
std::vector<std::string> PresentAsioDrivers(int max);

// Releases the loaded driver and loads the named one; true when it could be made. A name that is
// not present leaves no driver loaded.
bool loadAsioDriver(const char* name);
// Releases the loaded driver (its exit).
void removeCurrentAsioDriver();
// The name of the loaded driver; empty when none.
std::string CurrentAsioDriverName();
// The loaded driver's error text into text (size bytes with the terminator); empty without one.
void AsioDriverErrorText(char* text, int size);

// The calls on the loaded driver. Each answers ASE_NotPresent without one.
ASIOError ASIOInit(ASIODriverInfo* info);
ASIOError ASIOExit();  // releases the driver
ASIOError ASIOStart();
ASIOError ASIOStop();
ASIOError ASIOGetChannels(long* inputs, long* outputs);
ASIOError ASIOGetLatencies(long* input, long* output);
ASIOError ASIOGetBufferSize(long* minSize, long* maxSize, long* preferred, long* granularity);
ASIOError ASIOCanSampleRate(ASIOSampleRate rate);
ASIOError ASIOGetSampleRate(ASIOSampleRate* rate);
ASIOError ASIOSetSampleRate(ASIOSampleRate rate);
ASIOError ASIOGetChannelInfo(ASIOChannelInfo* info);
ASIOError ASIOCreateBuffers(ASIOBufferInfo* infos,
                            long channels,
                            long bufferSize,
                            const ASIOCallbacks* callbacks);
ASIOError ASIODisposeBuffers();
ASIOError ASIOControlPanel();
ASIOError ASIOOutputReady();

}  // namespace asio
