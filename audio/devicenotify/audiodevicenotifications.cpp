// The device watcher (audiodevicenotifications.h).
// Threads: the poll thread runs Run; PollQtNames runs on the GUI thread from qtTimer_. The
// destructor stops the timer, wakes and joins the thread, and only then lets the members go.
#include "audiodevicenotifications.h"

#include <algorithm>
#include <chrono>

#include <QAudioDeviceInfo>
#include <QTimer>

#include "backends/wasapi/corelayer.h"

namespace {

constexpr unsigned int kStateActive = 1;
constexpr unsigned int kStateNotPresent = 4;

std::vector<std::string> EndpointNames(coreaudio::DeviceEnumerator* e, coreaudio::DataFlow flow)
{
    std::vector<std::string> names;
    std::unique_ptr<coreaudio::EndpointCollection> list;
    uint32_t count = 0;
    if (coreaudio::Failed(e->EnumAudioEndpoints(flow, &list)) || list == nullptr ||
        coreaudio::Failed(list->GetCount(&count)))
        return names;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<coreaudio::Endpoint> endpoint;
        std::string name;
        if (!coreaudio::Failed(list->Item(i, &endpoint)) && endpoint != nullptr)
            endpoint->GetFriendlyName(&name);
        names.push_back(name);
    }
    return names;
}

QStringList QtDeviceNames()
{
    QStringList names;
    for (QAudio::Mode mode : {QAudio::AudioInput, QAudio::AudioOutput})
        for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(mode))
            names.append(d.deviceName());
    names.removeDuplicates();
    return names;
}

}  // namespace

AudioDeviceNotifications::AudioDeviceNotifications(int intervalMs,
                                                   SnapshotSource endpoints,
                                                   NameSource qtNames)
    : endpoints_(std::move(endpoints)), qtNames_(std::move(qtNames)),
      intervalMs_(intervalMs > 0 ? intervalMs : 1500)
{
    if (!endpoints_)
        endpoints_ = &AudioDeviceNotifications::AlsaSnapshot;
    if (!qtNames_)
        qtNames_ = &QtDeviceNames;
    qtTimer_ = new QTimer(this);
    connect(qtTimer_, &QTimer::timeout, this, &AudioDeviceNotifications::PollQtNames);
    qtTimer_->start(intervalMs_);
    thread_ = std::thread([this] { Run(); });
}

AudioDeviceNotifications::~AudioDeviceNotifications()
{
    qtTimer_->stop();
    {
        std::lock_guard<std::mutex> lock(stopLock_);
        stop_ = true;
    }
    stopWake_.notify_all();
    thread_.join();
}

void AudioDeviceNotifications::Run()
{
    std::unique_lock<std::mutex> lock(stopLock_);
    while (!stop_) {
        lock.unlock();
        PollEndpoints();
        lock.lock();
        stopWake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stop_; });
    }
}

void AudioDeviceNotifications::AlsaSnapshot(DeviceSnapshot* out)
{
    // An enumerator of the watcher's own: a running back-end's object is never touched here.
    std::unique_ptr<coreaudio::DeviceEnumerator> e = coreaudio::CreateAlsaEnumerator();
    out->capture = EndpointNames(e.get(), coreaudio::DataFlow::kCapture);
    out->render = EndpointNames(e.get(), coreaudio::DataFlow::kRender);
    out->defaultDefinition = coreaudio::AlsaDefaultPcmDefinition();
}

void AudioDeviceNotifications::PollEndpoints()
{
    std::lock_guard<std::mutex> lock(pollLock_);
    DeviceSnapshot now;
    endpoints_(&now);
    if (havePoll_) {
        DiffNames(last_.capture, now.capture);
        DiffNames(last_.render, now.render);
        if (now.defaultDefinition != last_.defaultDefinition) {
            OnDefaultDeviceChanged(0, 0);
            OnDefaultDeviceChanged(1, 0);
        }
    }
    last_ = std::move(now);
    havePoll_ = true;
}

void AudioDeviceNotifications::DiffNames(const std::vector<std::string>& before,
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
}

void AudioDeviceNotifications::PollQtNames()
{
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
