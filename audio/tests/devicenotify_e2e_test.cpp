// The device watcher over the real ALSA enumeration (the program's stamped source), against a
// private ALSA configuration: the scratch home's .asoundrc. A hinted PCM appended to it is
// reported as a new endpoint with its description, its removal as a vanished one with the name
// it had, and a redefined "default" as the two default changes. ALSA reads a changed
// configuration again within the process.
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include <QFile>

#include "devicenotify/audiodevicenotifications.h"
#include "scratch_home.h"

namespace devicenotify_e2e_test {

namespace {

std::string Home()
{
    return (ScratchRoot() + QStringLiteral("/home")).toStdString();
}

void WriteRc(const std::string& text)
{
    QFile f(QString::fromStdString(Home() + "/.asoundrc"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(qint64(text.size()), f.write(text.data(), qint64(text.size())));
}

std::string FilePcm(const char* name, const char* description)
{
    return std::string("pcm.") + name + " {\n type file\n slave.pcm \"null\"\n file \"" + Home() +
           "/" + name + ".raw\"\n format \"raw\"\n hint { show on description \"" + description +
           "\" }\n}\n";
}

std::string Default(const char* playback)
{
    return std::string("pcm.!default {\n type asym\n playback.pcm \"") + playback +
           "\"\n capture.pcm \"mic\"\n}\n";
}

struct Events {
    std::mutex lock;
    std::vector<std::pair<QString, unsigned int>> devices;
    QStringList defaults;
    bool Has(const QString& name, unsigned int state)
    {
        std::lock_guard<std::mutex> g(lock);
        for (const auto& d : devices)
            if (d.first == name && d.second == state)
                return true;
        return false;
    }
    int Defaults()
    {
        std::lock_guard<std::mutex> g(lock);
        return defaults.size();
    }
};

template <typename F> bool WaitUntil(F done)
{
    for (int i = 0; i < 60000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(DeviceWatcherAlsa, AddedRemovedAndRedefinedDefault)
{
    const std::string base = FilePcm("mic", "Watch Mic") + FilePcm("spk", "Watch Speakers");
    WriteRc(base + Default("spk"));
    std::atomic<int> polls{0};
    Events ev;
    // The program's source: the snapshot again when the stamp of the configuration changed.
    AudioDeviceNotifications::SnapshotSource alsa = AudioDeviceNotifications::StampedAlsaSource();
    AudioDeviceNotifications w(
        50,
        [&](DeviceSnapshot* s) {
            alsa(s);
            polls.fetch_add(1);
        },
        [] { return QStringList(); });
    QObject::connect(
        &w,
        &AudioDeviceNotifications::DeviceChanged,
        &w,
        [&](wchar_t*, QString name, unsigned int state) {
            std::lock_guard<std::mutex> g(ev.lock);
            ev.devices.emplace_back(name, state);
        },
        Qt::DirectConnection);
    QObject::connect(
        &w,
        &AudioDeviceNotifications::DefaultDeviceChanged,
        &w,
        [&](QString flow, QString role) {
            std::lock_guard<std::mutex> g(ev.lock);
            ev.defaults.append(flow + "/" + role);
        },
        Qt::DirectConnection);
    ASSERT_TRUE(WaitUntil([&] { return polls.load() >= 2; }));

    WriteRc(base + Default("spk") + FilePcm("usb", "Watch USB Headset"));
    ASSERT_TRUE(WaitUntil([&] { return ev.Has(QStringLiteral("Watch USB Headset"), 1); }));
    WriteRc(base + Default("spk"));
    ASSERT_TRUE(WaitUntil([&] { return ev.Has(QStringLiteral("Watch USB Headset"), 4); }));
    EXPECT_EQ(0, ev.Defaults());

    WriteRc(base + Default("mic"));
    ASSERT_TRUE(WaitUntil([&] { return ev.Defaults() >= 2; }));
    const int seen = polls.load();
    ASSERT_TRUE(WaitUntil([&] { return polls.load() >= seen + 2; }));
    std::lock_guard<std::mutex> g(ev.lock);
    EXPECT_EQ((QStringList{"eRender/eConsole", "eCapture/eConsole"}), ev.defaults);
}

}  // namespace

}  // namespace devicenotify_e2e_test
