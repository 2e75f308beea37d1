// The live window's status display for the screenshot program: the level meter at two and at six
// channels with an overload and its quality steps, each LED image, the antenna's phases, the
// incoming-call texts, a connection time of more than a day, the audio a call lost before
// sending, and the "Connect error", "Time out"
// and taken media port boxes. The display is grabbed from a window of its own; the meter is also written
// four times enlarged, so that its segment pitch and scale can be checked.
#include "live_status_screenshots.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "clivelib.h"
#include "levelmeter.h"
#include "livewindow.h"
#include "screenshot_util.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace {

MeterReadout Readout(int channels, int32_t level, int32_t peak)
{
    MeterReadout r;
    for (int c = 0; c < kReadoutChannels; ++c) {
        r.v[MeterReadout::kMeterLevels + c] = level + 6 * c;
        r.v[MeterReadout::kMeterPeaks + c] = peak;
    }
    r.v[MeterReadout::kMeterChannelCount] = channels;
    return r;
}

}  // namespace

QStringList StatusDisplayShots(const QString& folder)
{
    QStringList files;
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("ORVACAST VK status"));
    mainWindow.setGeometry(460, 80, 320, 460);
    LiveWindow window(&mainWindow);
    window.stationName = QStringLiteral("Studio Berne");
    window.SetStationText(window.stationName);
    mainWindow.show();
    auto* meter = qobject_cast<LevelMeter*>(window.ui->_LevelMeter);
    meter->Timer()->stop();
    auto file = [&](const char* name) {
        return folder + QStringLiteral("/live-%1.png").arg(QLatin1String(name));
    };
    auto shot = [&](const char* name) {
        files << SaveWindowShot(window.ui->DisplayFrame, file(name));
    };
    auto meterShot = [&](const char* name) {
        shot(name);
        const QString big = file((std::string(name) + "-x4").c_str());
        meter->grab().scaled(meter->size() * 4).save(big);
        files << big;
    };

    // Two channels: OUT with an overload on the left bar, a plain full-scale peak on the right.
    MeterReadout sent = Readout(2, 10, 0x10000);
    sent.v[MeterReadout::kMeterPeaks + 1] = 0;
    meter->Step(sent, Readout(2, 30, 20), 600, 10);
    meterShot("meter-2ch");
    // Six channels sent (the next four ticks repaint everything), with overloads.
    for (int i = 0; i < 5; ++i)
        meter->Step(Readout(6, 4, 0x10000 | 2), Readout(2, 20, 12), 999, 99);
    meterShot("meter-6ch-overload");
    // The quality steps 1 to 5, in both boxes.
    for (int q = 1; q <= 5; ++q) {
        meter->Step(Readout(2, 40, 30), Readout(2, 40, 30), (q - 1) * 250, (q - 1) * 25);
        meterShot(QStringLiteral("meter-quality-%1").arg(q).toLatin1().constData());
    }

    // The LED of a call station in each receiver state.
    liveLib->currentProfile.protocol = kProtocolRtp;
    const std::pair<int, const char*> leds[] = {{kRxDecoding, "led-green"},
                                                {kRxConcealed, "led-amber"},
                                                {kRxBuffering, "led-red"},
                                                {kRxReset, "led-grey"}};
    for (const auto& [state, name] : leds) {
        window.DrawLED(state);
        shot(name);
    }

    // The antenna's phases while streaming, and a connection time of 1 d 1:01:01.
    liveLib->callState = kStateConnected;
    const std::pair<int64_t, const char*> phases[] = {{90061000, "antenna-1"},
                                                      {90061500, "antenna-2"},
                                                      {90062000, "antenna-3"},
                                                      {90062500, "antenna-full"}};
    for (const auto& [ms, name] : phases) {
        liveLib->connectionTime = ms;
        window.redrawConnectionTime();
        shot(name);
    }
    liveLib->connectionTime = 90061000;
    window.redrawConnectionTime();
    shot("connection-time-day");
    // Audio the call lost before sending, above the station's name.
    meter->Step(sent, Readout(2, 30, 20), 600, 10);
    liveLib->sendLossMs = 12340;
    window.redrawSendLoss();
    shot("send-loss");
    // And the audio sent 2 s after its capture (a source that hands over 2 s blocks), beside it.
    liveLib->sendDelayMs = 2040;
    window.redrawSendDelay();
    shot("send-delay");

    liveLib->sendLossMs = 0;
    window.redrawSendLoss();
    shot("send-delay-alone");
    liveLib->sendDelayMs = 0;
    window.redrawSendDelay();
    liveLib->callState = kStateIdle;
    liveLib->connectionTime = 0;

    // The ringing call's two texts.
    window.UpdateCall(QStringLiteral("Anna Muster"), kCodeIncomingCall);
    shot("incoming-call-1");
    window.UpdateCall(QStringLiteral("Anna Muster"), kCodeIncomingCall);
    shot("incoming-call-2");

    // The boxes, each shown on its own for the picture.
    const char* boxName = nullptr;
    const MessageBoxHook previous = SetMessageBoxHook([&](QMessageBox* box) {
        box->show();
        files << SaveWindowShot(box, file(boxName));
        box->hide();
        return int(QMessageBox::Ok);
    });
    boxName = "box-connect-error";
    window.UpdateCall(QStringLiteral("sip.studio.example"), kCodeCannotConnect);
    boxName = "box-time-out";
    window.UpdateCall(QString(), kCodeNoInputStream);
    boxName = "box-media-port-taken";
    liveLib->probePort = 5004;
    window.UpdateCall(liveLib->MediaPortTakenText(), kCodeMediaPortTaken);
    SetMessageBoxHook(previous);
    return files;
}
