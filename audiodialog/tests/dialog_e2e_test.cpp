// The dialog over the real ALSA layer, against a private ALSA configuration (the scratch home's
// .asoundrc). A jackd of the test's own (dummy driver, 8 ports each way) gives a 2-channel and an
// 8-channel endpoint through integer PCMs over JACK PCMs: their channels become the matrix rows.
// With the real watcher, a chosen output (a hinted file PCM) removed from the configuration while
// the dialog is hidden raises the warning with its name.
#include <atomic>
#include <cstdlib>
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
#include "jack_support.h"
#include "progress_watchdog.h"
#include "scratch_home.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

namespace dialog_e2e_test {

namespace {

std::string Home()
{
    return (ScratchRoot() + QStringLiteral("/home")).toStdString();
}

bool WriteRc(const std::string& text)
{
    // Truncate makes each call replace the whole configuration, so a PCM is removed by writing the
    // text again without it. The file is flushed and closed as f goes out of scope, before the
    // caller continues.
    QFile f(QString::fromStdString(Home() + "/.asoundrc"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

std::string FilePcm(const char* name, const char* description)
{
    // The null slave means no sound hardware is needed, and what is played lands in a raw file in
    // the scratch home. The hint is what gets the PCM listed, under its description.
    return std::string("pcm.") + name + " {\n type file\n slave.pcm \"null\"\n file \"" + Home() +
           "/" + name + ".raw\"\n format \"raw\"\n hint { show on description \"" + description +
           "\" }\n}\n";
}

// A JACK PCM of `ports` ports each way and an integer PCM over it, listed as `description`.
std::string JackPcm(const char* name, int ports, const char* description)
{
    std::string play, capture;
    // ALSA channels count from 0 and JACK ports from 1, so two ports give " 0 system:playback_1 1
    // system:playback_2".
    for (int i = 0; i < ports; ++i) {
        play += " " + std::to_string(i) + " system:playback_" + std::to_string(i + 1);
        capture += " " + std::to_string(i) + " system:capture_" + std::to_string(i + 1);
    }
    // Two PCMs come out: for "jstereo", the JACK one is "jstereof" and "jstereo" is the lfloat PCM
    // that converts integer samples to the float JACK needs. Only the outer one has a hint, so the
    // inner one is not offered under a description.
    return std::string("pcm.") + name + "f {\n type jack\n playback_ports {" + play +
           " }\n capture_ports {" + capture + " }\n}\npcm." + name +
           " {\n type lfloat\n slave { pcm \"" + name +
           "f\" format FLOAT_LE }\n hint { show on description \"" + description + "\" }\n}\n";
}

void Select(QTreeWidget* list, const char* name)
{
    const QList<QTreeWidgetItem*> found = list->findItems(QLatin1String(name), Qt::MatchExactly);
    // A fatal assertion only leaves this helper, not the test, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_FALSE(found.isEmpty()) << name;
    list->setCurrentItem(found.first());
}

}  // namespace

TEST(DialogOnJack, EndpointChannelsBecomeRowsAndSurroundNeedsSixMarks)
{
    JackServer jack;
    ASSERT_TRUE(jack.Start(48000, 256, 8));
    // Set before any JACK PCM is opened: the first points clients at this test's server, and the
    // second keeps the JACK library from starting another one if that cannot be reached.
    setenv("JACK_DEFAULT_SERVER", jack.name().c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    ASSERT_TRUE(WriteRc(JackPcm("jstereo", 2, "Jack Stereo") + JackPcm("jeight", 8, "Jack Eight")));
    ScopedSettingsStore store;
    QStringList boxes;
    const MessageBoxHook previous = SetMessageBoxHook([&](QMessageBox* box) {
        boxes << box->text();
        return int(QMessageBox::Ok);
    });
    SetWasapiFactory(&CreateAlsaWasapi);
    // This test runs without a device watcher, so no device-change warning can add to the boxes
    // collected above.
    chooseaudioio::notificationsFactory = [] { return nullptr; };
    {
        CLiveLib lib;
        chooseaudioio dialog;
        dialog.show();
        Ui::chooseaudioio& f = *dialog.form;
        f.asio->setCurrentIndex(f.asio->findData(QStringLiteral("Wasapi Shared Mode")));
        ASSERT_NO_FATAL_FAILURE(Select(f.outputdevices, "Jack Stereo"));
        ASSERT_NO_FATAL_FAILURE(Select(f.inputdevices, "Jack Stereo"));
        // A two-channel endpoint leaves nothing to assign for Stereo: the matrix stays hidden and
        // the channels are taken as "L" and "R".
        EXPECT_TRUE(f.InputMatrix->isHidden());
        EXPECT_EQ(f.UseInputsModes->currentIndex(), 1);
        ASSERT_EQ(dialog.input.channels.size(), 2);
        EXPECT_EQ(dialog.input.channels[0].name, QStringLiteral("L"));
        EXPECT_EQ(dialog.input.channels[1].name, QStringLiteral("R"));
        EXPECT_TRUE(f.OK->isEnabled());

        ASSERT_NO_FATAL_FAILURE(Select(f.inputdevices, "Jack Eight"));
        ASSERT_EQ(f.InputMatrix->rowCount(), 8);
        EXPECT_EQ(f.InputMatrix->verticalHeaderItem(7)->text(), QStringLiteral("8"));
        f.UseInputsModes->setCurrentIndex(2);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends
        // it to act as the user would.
        emit f.UseInputsModes->activated(2);
        ASSERT_EQ(f.InputMatrix->columnCount(), 6);
        for (int c = 0; c < 6; ++c) {
            // Checked before each mark, so OK is seen disabled with zero to five of the six
            // columns marked. The marks run backwards, column 0 to row 7 and column 5 to row 2.
            EXPECT_FALSE(f.OK->isEnabled()) << c;
            f.InputMatrix->check(7 - c, c);
        }
        EXPECT_TRUE(f.OK->isEnabled());
        f.OK->click();
        ASSERT_EQ(lib.input.channels.size(), 6);
        // Row 7 was marked for the first sound channel. Simply taking the first six channels in
        // order would give 0 here.
        EXPECT_EQ(lib.input.channels[0].index, 7);
        EXPECT_EQ(lib.input.name, QStringLiteral("Jack Eight"));
    }
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join('\n'));
    // The hooks are global, so they are put back only after the dialog and the library that use
    // them are gone, and before the next test.
    chooseaudioio::notificationsFactory = {};
    SetWasapiFactory(nullptr);
    SetMessageBoxHook(previous);
    EXPECT_TRUE(jack.Stop());
}

TEST(DialogDeviceWarning, RemovedOutputPcmRaisesTheWarningWhileHidden)
{
    // Kept apart so that the second configuration can repeat it unchanged and only the output
    // disappears.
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
    // Atomic so that the count can be raised on the watcher's thread while the test reads it.
    std::atomic<int> polls{0};
    chooseaudioio::notificationsFactory = [&polls] {
        return new AudioDeviceNotifications(
            50,
            [&polls](DeviceSnapshot* s) {
                // The real list is taken before the count goes up, so a poll that has been counted
                // has a complete snapshot.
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
        // Waits until the given number of polls has been made. qWait keeps the event loop running,
        // so a warning can be delivered meanwhile, and the watchdog is fed only when the count
        // changes, so a stalled watcher ends the run.
        const auto pump = [&](int until) {
            while (polls.load() < until) {
                QTest::qWait(5);
                if (polls.load() != seen) {
                    seen = polls.load();
                    watchdog.Progress();
                }
            }
        };
        // Two polls ensure that the watcher has seen the list with "Studio Speakers" in it; a PCM
        // removed before the first poll would never be noticed as missing.
        pump(2);
        ASSERT_TRUE(WriteRc(mic));
        // How many polls pass before the warning is not fixed, so the test goes on one poll at a
        // time. The dialog was never shown, which is the hidden state the warning is meant for.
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

}  // namespace dialog_e2e_test
