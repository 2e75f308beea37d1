// The ASIO-shaped host part as the listings and CLiveLib use it: the process-wide driver list
// and the operations on one driver (probe its channels, open, start, stop, close). The driver
// layer (JACK client driver, in-process test driver) installs itself with SetAsioHostLayer;
// without one no driver is installed, every probe yields nothing and every open fails.
//
// Threads: GUI thread. The driver's own callback thread reaches CLiveLib through the hand-over of
// backends/audiobackend.h.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct OrvaAudioDevice;

// What a probe of one driver reports: channel names per direction (each list at most 256).
struct AsioChannelNames {
    QStringList inputs;
    QStringList outputs;
};

// The operations a driver layer provides. Every pointer may be null (the operation then fails).
struct AsioHostLayer {
    // The installed drivers' names, in the list's order, as the driver store holds them (any
    // length; the driver list cuts them).
    QStringList (*driverNames)();
    // Loads the driver, reads its channels and unloads it. False when it does not load.
    bool (*probeChannels)(const QString& driver, AsioChannelNames* names);
    // Loads the driver for the chosen channels at rate; returns the rate the driver runs at, or a
    // value below 10 on failure.
    int (*open)(const QString& driver,
                const OrvaAudioDevice& input,
                const OrvaAudioDevice& output,
                int rate);
    int (*bufferFrames)();  // [frames] of one driver buffer after open
    bool (*start)();
    void (*stop)();
    void (*close)();         // disposes the buffers and unloads the driver
    QString (*lastError)();  // the loaded driver's last error text; may be null
};

// Installs a driver layer (null: none). GUI thread, while no driver is open.
void SetAsioHostLayer(const AsioHostLayer* layer);

// The process-wide driver list, made on first use and released by CLiveLib's teardown.
class AsioDriverList {
public:
    static constexpr int kNameBytes = 32;  // one name buffer, terminator included
    static constexpr int kMaxDrivers = 32;

    explicit AsioDriverList(QStringList names);
    // Copies at most maxDrivers names into names[i] (buffers of kNameBytes each). A name that
    // does not fit with its terminator arrives as its first 28 bytes and "...". Returns the
    // number of names copied.
    long getDriverNames(char** names, long maxDrivers) const;
    void removeCurrentDriver();

private:
    QList<QByteArray> names_;  // Latin-1
};

AsioDriverList* AsioDriversInstance();  // makes the list from the layer when it does not exist
void ReleaseAsioDrivers();              // unloads the current driver and deletes the list
bool AsioDriversExist();

// The driver operations, with the names the back-end code calls them by.
bool AsioProbeChannels(const QString& driver, AsioChannelNames* names);
int AsioOpen(const QString& driver,
             const OrvaAudioDevice& input,
             const OrvaAudioDevice& output,
             int rate);
int AsioBufferFrames();
bool ASIOStart();
void AsioStop();
void AsioClose();
// The loaded driver's last error text (why it asked for a reset); empty without one.
QString AsioLastError();

// A running driver that can no longer run (its server went away) asks for a reset. The handler
// runs once per request on the driver's own notification thread, never inside its audio
// callback; it must only hand the news to the GUI thread. Install on the GUI thread while no
// driver runs; null removes it.
void SetAsioResetHandler(void (*handler)(void* user), void* user);
// Called by the driver layer when a reset is requested (any thread).
void AsioReportReset();
