// The device watcher: tells the audio I/O dialog when an audio endpoint comes or goes and when
// the default device changes. Linux raises no such events for ALSA's configured devices, so the
// watcher polls, on a thread of its own, the endpoints an ALSA enumerator lists, taken from the
// sound cards and the configuration's name hints (no PCM is opened), and the definition of the
// PCM "default"; those are read again only when the configuration files or /dev/snd changed
// (StampedAlsaSource). The dialog compares names in the chosen back-end's name space, so Qt's device
// names are diffed too; reading them opens every PCM of the configuration, so the thread reads
// them only at its start, after a poll saw an endpoint or the default change, after the
// PulseAudio server reported a change of its sinks, sources or defaults (pulseevents.h: the
// server's own reports, waited for between the polls, so nothing more is polled), and when
// RefreshQtNames asks (the dialog is shown). Every read is a quiet probe
// (backends/quietprobe.h): an idle watcher opens no device and prints nothing.
//
// The first poll only learns the lists. Afterwards an endpoint that appears gives
// DeviceChanged(null, name, 1) and one that vanished gives DeviceChanged(null, its last name, 4);
// a changed definition of "default" gives DefaultDeviceChanged("eRender", "eConsole") and
// DefaultDeviceChanged("eCapture", "eConsole").
//
// Threads: construct and destroy on the GUI thread. Every source is called on the watcher's
// thread (or on a test's, through the Poll functions); the signals are emitted there, queued to
// receivers in the GUI thread; nothing of the watcher runs on the GUI thread. The destructor
// stops and joins the thread before anything goes. The id pointer of DeviceChanged is always
// null: the id names nothing a receiver could keep.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QObject>
#include <QStringList>

#include "pulseevents.h"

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

    // intervalMs: [ms] between polls of the endpoints, 1000 to 2000 in the program (1500 by
    // default); tests may pass less. Null sources take ALSA's endpoints and Qt's device names.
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

    // One poll of the endpoints now, on the caller's thread (tests); when it sees a change, Qt's
    // names are read and diffed after it.
    void PollEndpoints();
    // One read of Qt's device names now, on the caller's thread (tests).
    void PollQtNames();
    // Asks the watcher's thread to read Qt's device names again now (the dialog is shown). Any
    // thread; returns at once.
    void RefreshQtNames();

    // The ALSA snapshot from the name hints: endpoints of both directions and the definition of
    // "default". A quiet probe.
    static void AlsaSnapshot(DeviceSnapshot* out);
    // The program's endpoint source: AlsaSnapshot again only when coreaudio::AlsaDevicesStamp
    // changed, and every 30th poll in any case; otherwise the last snapshot. One poller at a
    // time.
    static SnapshotSource StampedAlsaSource();

signals:
    void DeviceChanged(wchar_t* pwstrId, QString name, unsigned int dwNewState);
    void DefaultDeviceChanged(QString flow, QString role);

private:
    void Run();
    // Emits the additions and removals; true when there was one.
    bool DiffNames(const std::vector<std::string>& before, const std::vector<std::string>& now);

    SnapshotSource endpoints_;
    NameSource qtNames_;
    int intervalMs_;
    std::mutex pollLock_;  // one poll at a time: the thread's and a test's
    bool havePoll_ = false;
    DeviceSnapshot last_;
    bool haveQtNames_ = false;
    QStringList lastQtNames_;
    std::mutex stopLock_;  // guards stop_ and refresh_
    std::condition_variable stopWake_;
    bool stop_ = false;
    bool refresh_ = false;  // RefreshQtNames asked
    PulseEvents pulse_;     // waited on by the thread; woken by the destructor and RefreshQtNames
    std::thread thread_;
};
