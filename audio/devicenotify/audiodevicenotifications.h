// The device watcher: tells the audio I/O dialog when an audio endpoint comes or goes and when
// the default device changes. Linux raises no such events for ALSA's configured devices, so the
// watcher polls: on a thread of its own, the endpoints of an ALSA enumerator of its own (never
// the one a running back-end uses) and the definition of the PCM "default"; on the GUI thread,
// Qt's device names, because the dialog compares names in the chosen back-end's name space.
//
// The first poll only learns the lists. Afterwards an endpoint that appears gives
// DeviceChanged(null, name, 1) and one that vanished gives DeviceChanged(null, its last name, 4);
// a changed definition of "default" gives DefaultDeviceChanged("eRender", "eConsole") and
// DefaultDeviceChanged("eCapture", "eConsole").
//
// Threads: construct and destroy on the GUI thread. The signals of the endpoint poll are emitted
// on the watcher's thread (queued to receivers in the GUI thread); the Qt names are polled by a
// timer on the GUI thread. The destructor stops and joins the thread before anything goes. The
// id pointer of DeviceChanged is always null: the id names nothing a receiver could keep.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QStringList>

class QTimer;

// What one poll of the endpoints sees.
struct DeviceSnapshot {
    std::vector<std::string> capture, render;  // endpoint names (UTF-8), in enumeration order
    std::string defaultDefinition;             // the configuration text of the PCM "default"
};

class AudioDeviceNotifications : public QObject {
    Q_OBJECT

public:
    using SnapshotSource = std::function<void(DeviceSnapshot*)>;
    using NameSource = std::function<QStringList()>;

    // intervalMs: [ms] between polls, 1000 to 2000 in the program (1500 by default); tests may
    // pass less. Null sources take ALSA's endpoints and Qt's device names.
    explicit AudioDeviceNotifications(int intervalMs = 1500,
                                      SnapshotSource endpoints = {},
                                      NameSource qtNames = {});
    ~AudioDeviceNotifications() override;

    // Emit as an endpoint's state change and a default-device change would (any thread).
    void OnDeviceStateChanged(const QString& name, unsigned int state);
    void OnDefaultDeviceChanged(int flow, int role);

    // "eRender", "eCapture", "eAll"; "eConsole", "eMultimedia", "eCommunications"; "?????" for
    // any other number.
    static QString FlowText(int flow);
    static QString RoleText(int role);

    // One poll of the endpoints now, on the caller's thread (tests).
    void PollEndpoints();
    // One poll of Qt's device names now (GUI thread).
    void PollQtNames();

    // The ALSA snapshot: endpoints of both directions and the definition of "default".
    static void AlsaSnapshot(DeviceSnapshot* out);

signals:
    void DeviceChanged(wchar_t* pwstrId, QString name, unsigned int dwNewState);
    void DefaultDeviceChanged(QString flow, QString role);

private:
    void Run();
    void DiffNames(const std::vector<std::string>& before, const std::vector<std::string>& now);

    SnapshotSource endpoints_;
    NameSource qtNames_;
    int intervalMs_;
    std::mutex pollLock_;  // one poll at a time: the thread's and a test's
    bool havePoll_ = false;
    DeviceSnapshot last_;
    bool haveQtNames_ = false;
    QStringList lastQtNames_;
    QTimer* qtTimer_ = nullptr;
    std::mutex stopLock_;
    std::condition_variable stopWake_;
    bool stop_ = false;
    std::thread thread_;
};
