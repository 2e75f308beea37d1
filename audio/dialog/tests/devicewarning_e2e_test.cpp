// The device-change warning over the real watcher and the ALSA layer, against a private ALSA
// configuration (the scratch home's .asoundrc): the chosen WASAPI output is a hinted file PCM, and
// removing it from the configuration while the dialog is hidden raises the warning with its name.
#include <atomic>
#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include "appcore.h"
#include "backends/wasapi/layerwasapi.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "devicenotify/audiodevicenotifications.h"
#include "progress_watchdog.h"
#include "scratch_home.h"
#include "windowhelpers.h"

namespace {

std::string Home()
{
    return (ScratchRoot() + QStringLiteral("/home")).toStdString();
}

bool WriteRc(const std::string& text)
{
    QFile f(QString::fromStdString(Home() + "/.asoundrc"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

std::string FilePcm(const char* name, const char* description)
{
    return std::string("pcm.") + name + " {\n type file\n slave.pcm \"null\"\n file \"" + Home() +
           "/" + name + ".raw\"\n format \"raw\"\n hint { show on description \"" + description +
           "\" }\n}\n";
}

}  // namespace

TEST(DialogDeviceWarning, RemovedOutputPcmRaisesTheWarningWhileHidden)
{
    const std::string mic = FilePcm("mic", "Desk Mic");
    ASSERT_TRUE(WriteRc(mic + FilePcm("spk", "Studio Speakers")));
    ScopedSettingsStore store;
    store.settings()->setValue("Audio/Interface", "Wasapi Shared Mode");
    store.settings()->setValue("Audio/Input", "Desk Mic");
    store.settings()->setValue("Audio/Output", "Studio Speakers");
    QStringList texts;
    const MessageBoxHook previous = SetMessageBoxHook([&](QMessageBox* box) {
        texts << box->text();
        return int(QMessageBox::Ok);
    });
    SetWasapiFactory(&CreateAlsaWasapi);
    std::atomic<int> polls{0};
    chooseaudioio::notificationsFactory = [&polls] {
        return new AudioDeviceNotifications(
            50,
            [&polls](DeviceSnapshot* s) {
                AudioDeviceNotifications::AlsaSnapshot(s);
                polls.fetch_add(1);
            },
            [] { return QStringList(); });
    };
    {
        CLiveLib lib;
        chooseaudioio dialog;
        // The layer lists the hinted PCM by its description, the name the choice keeps.
        bool listed = false;
        for (const OrvaAudioDevice& d :
             lib.GetAudioDevices(1, QStringLiteral("Wasapi Shared Mode"), QString()))
            listed = listed || d.name == QLatin1String("Studio Speakers");
        EXPECT_TRUE(listed);
        // The watcher's polls are the progress: it learns the list, then sees the PCM go.
        ProgressWatchdog watchdog("device warning", std::chrono::seconds(30));
        int seen = 0;
        const auto pump = [&](int until) {
            while (polls.load() < until) {
                QTest::qWait(5);
                if (polls.load() != seen) {
                    seen = polls.load();
                    watchdog.Progress();
                }
            }
        };
        pump(2);
        ASSERT_TRUE(WriteRc(mic));
        while (texts.isEmpty()) {
            const int now = polls.load();
            pump(now + 1);
        }
        EXPECT_EQ(
            texts.first(),
            QStringLiteral("Your currently selected audio output is removed:\nStudio Speakers"));
    }
    chooseaudioio::notificationsFactory = {};
    SetWasapiFactory(nullptr);
    SetMessageBoxHook(previous);
}
