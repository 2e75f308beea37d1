// The device watcher (audiodevicenotifications.h).
// Threads: the poll thread runs Run, which calls both sources. The destructor wakes and joins the
// thread, and only then lets the members go.
#include "audiodevicenotifications.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <pthread.h>

#include <QAudioDeviceInfo>

#include "backends/qtaudio/qtpulseengine.h"
#include "backends/quietprobe.h"
#include "backends/wasapi/corelayer.h"

namespace {

constexpr unsigned int kStateActive = 1;
constexpr unsigned int kStateNotPresent = 4;

QStringList QtDeviceNames()
{
    const QuietProbe quiet;
    QStringList names;
    for (QAudio::Mode mode : {QAudio::AudioInput, QAudio::AudioOutput})
        for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(mode))
            names.append(d.deviceName());
    names.removeDuplicates();
    return names;
}

// The full ALSA snapshot reads the configuration and every card: it is taken again only when
// the stamp of the configuration files and /dev/snd changed, and after this many polls in any
// case (45 s at 1.5 s), for a change the stamp does not see (a file an .asoundrc includes).
constexpr int kPollsPerFullSnapshot = 30;

struct StampedSnapshot {
    std::string stamp;
    DeviceSnapshot last;
    int polls = 0;

    void Take(DeviceSnapshot* out)
    {
        std::string now = coreaudio::AlsaDevicesStamp();
        if (polls == 0 || now != stamp || polls >= kPollsPerFullSnapshot) {
            AudioDeviceNotifications::AlsaSnapshot(&last);
            stamp = std::move(now);
            polls = 0;
        }
        ++polls;
        *out = last;
    }
};

}  // namespace

AudioDeviceNotifications::SnapshotSource AudioDeviceNotifications::StampedAlsaSource()
{
    auto cache = std::make_shared<StampedSnapshot>();
    return [cache](DeviceSnapshot* out) { cache->Take(out); };
}

AudioDeviceNotifications::AudioDeviceNotifications(int intervalMs,
                                                   SnapshotSource endpoints,
                                                   NameSource qtNames)
    : endpoints_(std::move(endpoints)), qtNames_(std::move(qtNames)),
      intervalMs_(intervalMs > 0 ? intervalMs : 1500)
{
    if (!endpoints_)
        endpoints_ = StampedAlsaSource();
    if (!qtNames_)
        qtNames_ = &QtDeviceNames;
    InstallQuietProbeHandlers();  // here on the GUI thread, before the thread's first probe
    // Qt's PulseAudio plug-in must not be first touched by the watcher's thread (see there).
    WatchQtPulseEngine();
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "deviceWatch");
        Run();
    });
}

AudioDeviceNotifications::~AudioDeviceNotifications()
{
    {
        std::lock_guard<std::mutex> lock(stopLock_);
        stop_ = true;
    }
    stopWake_.notify_all();
    pulse_.Wake();
    thread_.join();
}

void AudioDeviceNotifications::Run()
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(intervalMs_);
    // The Qt names first: a test that waits for the first endpoint poll then has both lists.
    PollQtNames();
    PollEndpoints();
    Clock::time_point nextPoll = Clock::now() + interval;
    // Qt's plug-in hears of a server change when we do and updates its lists on its own thread
    // (a removal at once, an addition after one more question to the server, a few ms on this
    // machine). Its names are read 200 ms after the report, and once more 1 s after it for a
    // plug-in that was slow: both well inside the 2 s in which a removal is to be reported.
    constexpr auto kFirstRead = std::chrono::milliseconds(200);
    constexpr auto kSecondRead = std::chrono::milliseconds(1000);
    Clock::time_point qtReads[2] = {Clock::time_point::max(), Clock::time_point::max()};
    for (;;) {
        bool refresh;
        {
            std::lock_guard<std::mutex> lock(stopLock_);
            if (stop_)
                break;
            refresh = refresh_;
            refresh_ = false;
        }
        Clock::time_point now = Clock::now();
        for (Clock::time_point& at : qtReads) {
            if (now >= at) {
                at = Clock::time_point::max();
                refresh = true;
            }
        }
        if (refresh)
            PollQtNames();
        if (now >= nextPoll) {
            PollEndpoints();
            now = Clock::now();
            nextPoll = now + interval;
        }
        const Clock::time_point until = std::min({nextPoll, qtReads[0], qtReads[1]});
        if (pulse_.Available()) {
            if (pulse_.Wait(until)) {
                now = Clock::now();
                qtReads[0] = now + kFirstRead;
                qtReads[1] = now + kSecondRead;
            }
        } else {
            std::unique_lock<std::mutex> lock(stopLock_);
            stopWake_.wait_until(lock, until, [this] { return stop_ || refresh_; });
        }
    }
}

void AudioDeviceNotifications::RefreshQtNames()
{
    {
        std::lock_guard<std::mutex> lock(stopLock_);
        refresh_ = true;
    }
    stopWake_.notify_all();
    pulse_.Wake();
}

void AudioDeviceNotifications::AlsaSnapshot(DeviceSnapshot* out)
{
    const QuietProbe quiet;
    out->capture = coreaudio::AlsaEndpointNames(coreaudio::DataFlow::kCapture);
    out->render = coreaudio::AlsaEndpointNames(coreaudio::DataFlow::kRender);
    out->defaultDefinition = coreaudio::AlsaDefaultPcmDefinition();
}

void AudioDeviceNotifications::PollEndpoints()
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(pollLock_);
        DeviceSnapshot now;
        endpoints_(&now);
        if (havePoll_) {
            changed = DiffNames(last_.capture, now.capture);
            changed = DiffNames(last_.render, now.render) || changed;
            if (now.defaultDefinition != last_.defaultDefinition) {
                OnDefaultDeviceChanged(0, 0);
                OnDefaultDeviceChanged(1, 0);
                changed = true;
            }
        }
        last_ = std::move(now);
        havePoll_ = true;
    }
    // What changed in ALSA may have changed what Qt lists.
    if (changed)
        PollQtNames();
}

bool AudioDeviceNotifications::DiffNames(const std::vector<std::string>& before,
                                         const std::vector<std::string>& now)
{
    // Names are compared as a multiset: of two endpoints named alike, one going away is one
    // removal.
    std::vector<std::string> a = before, b = now;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> added, removed;
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(removed));
    for (const std::string& n : added)
        OnDeviceStateChanged(QString::fromStdString(n), kStateActive);
    for (const std::string& n : removed)
        OnDeviceStateChanged(QString::fromStdString(n), kStateNotPresent);
    return !added.empty() || !removed.empty();
}

void AudioDeviceNotifications::PollQtNames()
{
    std::lock_guard<std::mutex> lock(pollLock_);
    const QStringList now = qtNames_();
    if (haveQtNames_) {
        for (const QString& n : now)
            if (!lastQtNames_.contains(n))
                OnDeviceStateChanged(n, kStateActive);
        for (const QString& n : lastQtNames_)
            if (!now.contains(n))
                OnDeviceStateChanged(n, kStateNotPresent);
    }
    lastQtNames_ = now;
    haveQtNames_ = true;
}

void AudioDeviceNotifications::OnDeviceStateChanged(const QString& name, unsigned int state)
{
    emit DeviceChanged(nullptr, name, state);
}

void AudioDeviceNotifications::OnDefaultDeviceChanged(int flow, int role)
{
    emit DefaultDeviceChanged(FlowText(flow), RoleText(role));
}

QString AudioDeviceNotifications::FlowText(int flow)
{
    switch (flow) {
    case 0: return QStringLiteral("eRender");
    case 1: return QStringLiteral("eCapture");
    case 2: return QStringLiteral("eAll");
    default: return QStringLiteral("?????");
    }
}

QString AudioDeviceNotifications::RoleText(int role)
{
    switch (role) {
    case 0: return QStringLiteral("eConsole");
    case 1: return QStringLiteral("eMultimedia");
    case 2: return QStringLiteral("eCommunications");
    default: return QStringLiteral("?????");
    }
}
