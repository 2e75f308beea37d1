// The open dialog on Qt audio against a PulseAudio server of the test's own (live/tests/
// pulse_server.h), with the program's device watcher hearing the server's reports: a sink loaded
// and unloaded while the user has picked devices but not yet pressed OK.
//
// Qt's PulseAudio plugin connects once per process, at its first audio call, so the server's
// socket is named before CLiveLib exists; ctest runs each test in a process of its own.
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

#include <QMessageBox>
#include <QProcess>
#include <QSettings>

#include "appcore.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "devicenotify/audiodevicenotifications.h"
#include "peer_runner.h"
#include "pulse_server.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

namespace dialog_pulse_e2e_test {

namespace {

// Runs pactl with args against the server PULSE_SERVER names; answers what it printed. pactl
// returns in tens of milliseconds; 30 s only catches a hang.
QString Pactl(const QStringList& args)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), args);
    const bool finished = pactl.waitForFinished(30000);
    EXPECT_TRUE(finished && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0)
        << "pactl " << qPrintable(args.join(' ')) << ": "
        << pactl.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(pactl.readAllStandardOutput());
}

bool Listed(QTreeWidget* list, const char* name)
{
    return !list->findItems(QLatin1String(name), Qt::MatchExactly).isEmpty();
}

QString Picked(QTreeWidget* list)
{
    return list->currentItem() != nullptr ? list->currentItem()->text(0) : QString();
}

}  // namespace

TEST(DialogOnPulse, ASinkComingAndGoingWhileOpenKeepsThePickedDevices)
{
    ASSERT_TRUE(RequirePeer("pulseaudio"));
    ASSERT_TRUE(RequirePeer("pactl"));
    ScratchDir dir("orvacast-dialog-pulse");
    ASSERT_TRUE(dir.ok()) << dir.error;
    PeerRunner pulse("pulseaudio", dir.File("pulse.log"));
    ASSERT_TRUE(StartPulseServer(dir, &pulse));
    // Qt's plugin, the watcher and pactl all talk to this server.
    ::setenv("PULSE_SERVER", ("unix:" + PulseSocket(dir)).c_str(), 1);
    ScopedSettingsStore store;
    store.settings()->setValue(QLatin1String(audiokeys::kInterface),
                               QStringLiteral("Standard Windows"));
    QStringList boxes;
    const MessageBoxHook previousHook = SetMessageBoxHook([&](QMessageBox* box) {
        boxes << box->text();
        return int(QMessageBox::Ok);
    });
    // The program's watcher with the machine's ALSA endpoints left out: the server's devices
    // are Qt's.
    chooseaudioio::notificationsFactory = [] {
        return new AudioDeviceNotifications(1500, [](DeviceSnapshot*) {});
    };
    {
        CLiveLib lib;
        chooseaudioio dialog;
        chooseaudioio::notificationsFactory = {};
        dialog.show();
        QTreeWidget* inputs = dialog.form->AudioInput;
        QTreeWidget* outputs = dialog.form->AudioOutput;
        ASSERT_TRUE(PumpUntil([&] { return Listed(inputs, "sine") && Listed(outputs, "nullsink"); },
                              30000));
        ASSERT_EQ(Picked(inputs), QStringLiteral("System default"));
        ASSERT_EQ(Picked(outputs), QStringLiteral("System default"));
        // The user picks other devices, not yet OK.
        inputs->setCurrentItem(inputs->findItems(QStringLiteral("sine"), Qt::MatchExactly)[0]);
        outputs->setCurrentItem(
            outputs->findItems(QStringLiteral("nullsink"), Qt::MatchExactly)[0]);

        const QString module =
            Pactl({"load-module", "module-null-sink", "sink_name=hot2"}).trimmed();
        const auto loaded = std::chrono::steady_clock::now();
        ASSERT_TRUE(PumpUntil(
            [&] { return Listed(inputs, "hot2.monitor") && Listed(outputs, "hot2"); }, 30000));
        std::cout << "both lists show the sink "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - loaded)
                         .count()
                  << " ms after the load\n";
        // The lists were filled again after the sink came: a refresh that dropped the picks
        // would show here.
        EXPECT_EQ(Picked(inputs), QStringLiteral("sine"));
        EXPECT_EQ(Picked(outputs), QStringLiteral("nullsink"));

        // The new sink is picked, then goes: the stored device is picked again.
        outputs->setCurrentItem(outputs->findItems(QStringLiteral("hot2"), Qt::MatchExactly)[0]);
        Pactl({"unload-module", module});
        ASSERT_TRUE(PumpUntil(
            [&] { return !Listed(inputs, "hot2.monitor") && !Listed(outputs, "hot2"); }, 30000));
        EXPECT_EQ(Picked(outputs), QStringLiteral("System default"));
        EXPECT_EQ(Picked(inputs), QStringLiteral("sine"));
        ASSERT_TRUE(dialog.form->OK->isEnabled());
        dialog.form->OK->click();
        EXPECT_EQ(lib.input.name, QStringLiteral("sine"));
        EXPECT_EQ(lib.output.name, QStringLiteral("System default"));
    }
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join('\n'));
    SetMessageBoxHook(previousHook);
    EXPECT_TRUE(pulse.Stop(30000)) << pulse.error;
}

}  // namespace dialog_pulse_e2e_test
