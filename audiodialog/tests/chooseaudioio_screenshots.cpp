// Renders the audio I/O dialog into PNG files for a person to compare with the intended form,
// over the fake WASAPI and ASIO layers: Qt audio; WASAPI with an 8-channel endpoint at
// "5.1 Surround" with its marks; ASIO with a driver of 8 channels; the cue test running; the
// "Samplerates not Equal" box and the device-change warning. Run under a virtual X server
// (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing or holds a single colour.
// Usage: chooseaudioio_screenshots <output folder>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "appcore.h"
#include "backends/asio/asiohost.h"
#include "backends/wasapi/wasapi.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "devicenotify/audiodevicenotifications.h"
#include "fake_backends.h"
#include "screenshot_util.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

namespace {

int g_captureRate = 48000;

Wasapi* MakeWasapi()
{
    Wasapi* w = FakeWasapi::Make();
    w->captureDevices = {FakeEndpoint("Line In", 2, true, false),
                         FakeEndpoint("Octo In (8 channels)", 8, false, false)};
    w->captureDevices[0].mixRate = g_captureRate;
    w->renderDevices = {FakeEndpoint("Speakers", 2, false, true),
                        FakeEndpoint("Octo Out (8 channels)", 8, false, false)};
    return w;
}

void Choose(chooseaudioio& d, const char* backend)
{
    d.form->asio->setCurrentIndex(d.form->asio->findData(QString::fromLatin1(backend)));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "chooseaudioio_screenshots");
    if (folder.isEmpty())
        return 2;
    ScopedSettingsStore store;
    SetWasapiFactory(&MakeWasapi);
    FakeAsio::Reset();
    FakeAsio::names = QStringList{"Fake JACK driver"};
    FakeAsio::loadable = "Fake JACK driver";
    for (int i = 1; i <= 8; ++i) {
        FakeAsio::probe.inputs << QStringLiteral("capture_%1").arg(i);
        FakeAsio::probe.outputs << QStringLiteral("playback_%1").arg(i);
    }
    SetAsioHostLayer(&FakeAsio::layer);
    chooseaudioio::notificationsFactory = [] {
        return new AudioDeviceNotifications(
            3600 * 1000, [](DeviceSnapshot*) {}, [] { return QStringList(); });
    };
    QStringList files;
    // Boxes are shown without a modal loop and grabbed.
    SetMessageBoxHook([&](QMessageBox* box) {
        const QString name =
            box->windowTitle() == QLatin1String("Error") ? "devicechange" : "rates";
        box->show();
        files << SaveWindowShot(box,
                                folder + QStringLiteral("/chooseaudioio-box-%1.png").arg(name));
        box->hide();
        return int(QMessageBox::Ok);
    });
    CLiveLib lib;
    {
        chooseaudioio d;
        d.move(40, 40);
        d.show();
        files << SaveWindowShot(&d, folder + "/chooseaudioio-qt.png");

        Choose(d, "Wasapi Shared Mode");
        d.form->inputdevices->setCurrentItem(
            d.form->inputdevices->findItems("Octo In (8 channels)", Qt::MatchExactly).first());
        d.form->UseInputsModes->setCurrentIndex(2);
        emit d.form->UseInputsModes->activated(2);
        for (int c = 0; c < 6; ++c)
            d.form->InputMatrix->check(c, c);
        d.form->outputdevices->setCurrentItem(
            d.form->outputdevices->findItems("Speakers", Qt::MatchExactly).first());
        files << SaveWindowShot(&d, folder + "/chooseaudioio-wasapi-5.1.png");

        QObject::connect(&d, &chooseaudioio::live_cue, [](bool) { return true; });
        d.form->checkCue->click();
        files << SaveWindowShot(&d, folder + "/chooseaudioio-cue.png");
        d.form->checkCue->click();

        Choose(d, "ASIO");
        d.form->asiodevices->setCurrentItem(d.form->asiodevices->topLevelItem(0));
        files << SaveWindowShot(&d, folder + "/chooseaudioio-asio.png");

        // "Line In" at 44100 Hz against the speakers at 48000 Hz.
        g_captureRate = 44100;
        Choose(d, "Wasapi Shared Mode");
        d.form->inputdevices->setCurrentItem(
            d.form->inputdevices->findItems("Line In", Qt::MatchExactly).first());
        files << SaveWindowShot(&d, folder + "/chooseaudioio-rates.png");
        d.form->Cancel->click();
        d.hide();
    }
    // The warning about the chosen output that went away, while the dialog is hidden.
    store.settings()->setValue("Audio/Interface", "Wasapi Shared Mode");
    store.settings()->setValue("Audio/Output", "Speakers");
    {
        chooseaudioio d;
        d.DeviceChanged(nullptr, QStringLiteral("Speakers"), 4);
    }
    SetAsioHostLayer(nullptr);
    SetWasapiFactory(nullptr);
    return CheckScreenshots(files);
}
