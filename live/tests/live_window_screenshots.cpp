// Renders the live window into PNG files for a person to compare with the intended form: the
// whole window idle, the microphone button trying and on with the connection time shown, a
// push-to-talk station with its talk-back button, the "Connect error", "Transmit warning" and
// "Button Guard" boxes, a dropped stream and a lost device with their boxes and the window
// after them, a call that lost audio and sends late and the idle window after it, the microphone fader moving with its value below and above the marker,
// the locked fader, the cue button in its four images (as cue and as microphone mute), the
// microphone pop-up open at the window's bottom-right, a playlist playing its second entry with
// the mono/stereo question and the low disk-space box, and the record-name dialog. The screen
// area of the main window is grabbed, so the pop-up - a top-level window of its own - is in the
// picture. Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing or holds a
// single colour.
// Usage: live_window_screenshots <output folder>
#include <cmath>
#include <vector>

#include <QAbstractSlider>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "backends/wasapi/layerwasapi.h"
#include "choosename_screenshots.h"
#include "clivelib.h"
#include "live_status_screenshots.h"
#include "livewindow.h"
#include "playlistfile.h"
#include "publisher.h"
#include "screenshot_util.h"
#include "tone.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace {

// The real engine with the drop count and the send delay a source of long blocks gives.
uint32_t g_framesDropped = 0;
int32_t g_sendDelayMs = 0;
const EngineCalls* LateSourceEngineCalls()
{
    static const EngineCalls calls = [] {
        EngineCalls c = *RealEngineCalls();
        c.framesDropped = [](EngineHandle*) { return g_framesDropped; };
        c.sendDelayMs = [](EngineHandle*) { return g_sendDelayMs; };
        return c;
    }();
    return &calls;
}

// The screen area of window (top-level windows above it included) into file.
QString SaveScreenArea(QWidget* window, const QString& file)
{
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "%s was not exposed; grabbing anyway\n", qPrintable(file));
    // Style sheet images and the pop-up's move are drawn by the next passes of the event loop.
    QTest::qWait(150);
    const QRect g = window->geometry();
    QFile::remove(file);
    QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).save(file);
    std::printf("%s: %dx%d\n", qPrintable(file), g.width(), g.height());
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "live_window_screenshots");
    if (folder.isEmpty())
        return 2;
    ScopedSettingsStore store;
    // What the main window derives from a 96 dpi screen (13 px), as the program's font.
    AppFontPixelSize = 13.0f;
    CLiveLib lib;
    QStringList files;
    auto shot = [&](QWidget* w, const char* name) {
        files << SaveScreenArea(w,
                                folder + QStringLiteral("/live-%1.png").arg(QLatin1String(name)));
    };

    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("ORVACAST VK"));
    mainWindow.setGeometry(100, 80, 320, 460);
    LiveWindow window(&mainWindow);
    mainWindow.show();
    shot(&mainWindow, "faders");

    // The whole window: idle with a station, the microphone trying, then on the air with the
    // connection time (the images and texts the call status display sets for a connected call).
    NullAudioConfig audio;
    lib.UseTestAudio(&audio);
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio A & B");
    CopyBoundedString(p.server, "127.0.0.1:5004");
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    lib.NewProfile(&p);
    window.NewProfile(&p, 0);
    shot(&mainWindow, "idle");
    window.ui->MicButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/MicButtonTrying);}"));
    shot(&mainWindow, "mic-trying");
    window.ui->MicButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/MicButtonOn);}"));
    window.liveFlags = kLiveConnected | kLiveTransmitting;
    window.UpdateDisplayIndicators();
    window.ui->connectTime->setText(QStringLiteral("01:23"));
    window.ui->_LED->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/LEDGreen);}"));
    shot(&mainWindow, "mic-on");

    // A push-to-talk station on the air, listening: the talk-back button under the About button.
    p.pushToTalk = 1;
    window.NewProfile(&p, 0);
    window.ui->MicButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/ConnectButtonOn);}"));
    window.UpdateDisplayIndicators();
    shot(&mainWindow, "push-to-talk");
    window.setPushToTalk(true, true);
    shot(&mainWindow, "push-to-talk-talking");
    window.liveFlags = 0;
    window.UpdateDisplayIndicators();
    p.pushToTalk = 0;
    window.NewProfile(&p, 0);
    window.ui->_LED->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/LEDGray);}"));

    // The boxes, each grabbed as the window shows it.
    QString boxName;
    SetMessageBoxHook([&](QMessageBox* box) {
        box->show();
        files << SaveWindowShot(box, folder + QStringLiteral("/live-box-%1.png").arg(boxName));
        box->hide();
        return int(QMessageBox::No);
    });
    // A station whose PIN check (no receiver here) refuses: "Connect error".
    CopyBoundedString(p.secureSeed, "1234");
    lib.NewProfile(&p);
    window.NewProfile(&p, 0);
    boxName = QStringLiteral("connect-error");
    window.ui->MicButton->click();
    {
        QMessageBox box(QMessageBox::Information,
                        LiveWindow::tr("Transmit warning"),
                        LiveWindow::tr("There is no codec destination set.\nWaiting for a call..."),
                        QMessageBox::NoButton,
                        &window);
        boxName = QStringLiteral("transmit-warning");
        ExecMessageBox(&box);
    }
    // A stream that sends: closing asks.
    lib.callState = kStateConnected;
    lib.micLive = true;
    boxName = QStringLiteral("button-guard");
    window.ConfirmClose();
    lib.micLive = false;
    lib.callState = kStateIdle;
    // The WASAPI back-end's "Audio error": an HTML device name is shown literally.
    SetMessageBoxHook([&](QMessageBox* box) {
        box->show();
        files << SaveWindowShot(box, folder + QStringLiteral("/live-audio-error.png"));
        box->hide();
        return int(QMessageBox::Ok);
    });
    {
        const OrvaAudioDevice keptInput = lib.input, keptOutput = lib.output;
        Wasapi* kept = lib.wasapi;
        LayerWasapi failed(nullptr);
        failed.errorText =
            QStringLiteral("Wasapi::initCaptureDevice: Format unsupported (-2004287480)");
        lib.wasapi = &failed;
        lib.input.name = QStringLiteral("<b>Studio</b> & Mic");
        lib.output.name = QStringLiteral("Test Speakers");
        lib.wasapiFinished();
        lib.wasapi = kept;
        lib.input = keptInput;
        lib.output = keptOutput;
    }
    SetMessageBoxHook({});

    // What fails on the air: a stream the server dropped, an audio device lost during a call.
    // The microphone click puts the station on the air (RTP to a port nobody reads); the box is
    // grabbed as the window shows it, then the window after it, with nothing live.
    CopyBoundedString(p.secureSeed, "");
    lib.NewProfile(&p);
    window.NewProfile(&p, 0);
    lib.input.name = QStringLiteral("USB Audio CODEC Analog Stereo");
    QObject::connect(&lib, &CLiveLib::OnAudioError, &window, &LiveBase::OnAudioError);
    SetMessageBoxHook([&](QMessageBox* box) {
        box->show();
        files << SaveWindowShot(box, folder + QStringLiteral("/live-box-%1.png").arg(boxName));
        box->hide();
        return int(QMessageBox::Ok);
    });
    for (const char* failure : {"stream-failed", "device-lost"}) {
        window.ui->MicButton->click();
        shot(&mainWindow, "on-air");
        boxName = QLatin1String(failure);
        if (boxName == QLatin1String("stream-failed"))
            window.UpdateCall(lib.StreamFailureText(-14, QStringLiteral("Studio A & B")),
                              kCodeStreamFailed);
        else
            lib.AudioDeviceLost(kAudioLostInput);
        shot(&mainWindow, failure);
    }
    SetMessageBoxHook({});
    lib.input = OrvaAudioDevice(true);

    // A call from a source of 2 s blocks: 2.1 s lost before sending and the audio sent 3.8 s
    // after its capture, shown above the station's name; after the hang-up the idle window
    // shows neither line.
    lib.SetEngineCalls(LateSourceEngineCalls());
    window.ui->MicButton->click();
    const int64_t frameUnits = int64_t(lib.config.frameSize) * 1000;  // [ms x network rate]
    g_framesDropped =
        uint32_t(frameUnits > 0 ? int64_t(2100) * lib.config.networkRate / frameUnits : 0);
    g_sendDelayMs = 3800;
    window.clibTimer();
    shot(&mainWindow, "late-source-call");
    window.ui->MicButton->click();
    shot(&mainWindow, "idle-after-late-source-call");
    lib.SetEngineCalls(nullptr);

    // The microphone fader stepped up: its value below the knob; dragged: above it.
    QSlider* mic = window.ui->MicLevel;
    for (int i = 0; i < 6; ++i)
        mic->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    shot(&mainWindow, "mic-value-below");
    mic->setSliderDown(true);
    mic->setSliderPosition(12);
    mic->setSliderDown(false);
    shot(&mainWindow, "mic-value-above");
    window.ui->HeadPhoneLevel->triggerAction(QAbstractSlider::SliderSingleStepSub);
    shot(&mainWindow, "headphone-value");
    QTest::qWait(1700);  // the values go

    window.SetMicLevelLocked(true);
    shot(&mainWindow, "locked");
    window.SetMicLevelLocked(false);

    // The cue button's images: as cue (the pressed image is the cue, the name the mute) and as
    // microphone mute (the pressed image is the mute, the name the cue).
    for (bool asMute : {false, true}) {
        window.cueAsMute = asMute;
        for (bool cue : {false, true})
            for (bool muted : {false, true}) {
                lib.SetCueOn(cue);
                lib.micMuted = muted;
                window.UpdateCueMuteStyle();
                const QString name = QStringLiteral("%1-cue-%2%3")
                                         .arg(QLatin1String(asMute ? "mute" : "cue"))
                                         .arg(QLatin1String(cue ? "on" : "off"))
                                         .arg(QLatin1String(muted ? "-muted" : ""));
                shot(&mainWindow, name.toLatin1().constData());
            }
    }
    window.cueAsMute = false;
    lib.SetCueOn(false);
    lib.micMuted = false;
    window.UpdateCueMuteStyle();
    window.ui->HeadPhoneButton->setChecked(true);
    shot(&mainWindow, "headphone-muted");
    window.ui->HeadPhoneButton->setChecked(false);

    window.CueButtonLongpressed();
    shot(&mainWindow, "popup");
    window.micPopup->hide();

    // A list of three entries playing its second: the list image, "list/entry" and the play
    // counter. Then the mono/stereo question before a mixed list is rendered, and the box that
    // refuses a recording on a nearly full disk.
    {
        QTemporaryDir media;
        QStringList paths;
        const char* names[3] = {"Intro", "Interview", "Outro"};
        std::vector<PlaylistItem> items(3);
        for (int i = 0; i < 3; ++i) {
            const int rate = i == 1 ? 48000 : 44100;
            std::vector<int16_t> tone(size_t(rate) * 8);
            for (size_t k = 0; k < tone.size(); ++k)
                tone[k] = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(k) / rate));
            paths << media.filePath(QStringLiteral("part%1.wav").arg(i + 1));
            WriteWav16(QFile::encodeName(paths.last()).toStdString(), tone, rate, 1);
            ClearPlaylistItem(&items[size_t(i)]);
            SetPlaylistItemPath(&items[size_t(i)], QFile::encodeName(paths.last()).constData());
            const QString name = QString::fromLatin1(names[i]);
            for (int k = 0; k < name.size(); ++k)
                items[size_t(i)].displayName[k] = name.at(k).unicode();
        }
        const QString list = media.filePath(QStringLiteral("Morning news.opl"));
        {
            PlaylistFile file;
            file.Create(list, 3, items.data());
        }
        lib.OpenPlayFile(list);
        lib.NewPlaylistStart(1);
        window.PlayListFileNrUpdated(1);
        // The play widgets this window keeps hidden, shown for the picture.
        for (QWidget* w : {static_cast<QWidget*>(window.ui->PlayFile),
                           static_cast<QWidget*>(window.ui->DisplayPlay),
                           static_cast<QWidget*>(window.ui->playcounter),
                           static_cast<QWidget*>(window.ui->PlayButton)})
            w->show();
        window.StartPlay(-1);
        window.UpdateCall(lib.PlayFileDisplayName(), kCodePlayingStarted);
        QTest::qWait(1200);  // the play counter counts down
        window.redrawPlay();
        shot(&mainWindow, "playlist-entry2");
        window.StartPlay(-2);
        for (QWidget* w : {static_cast<QWidget*>(window.ui->PlayFile),
                           static_cast<QWidget*>(window.ui->DisplayPlay),
                           static_cast<QWidget*>(window.ui->playcounter),
                           static_cast<QWidget*>(window.ui->PlayButton)})
            w->hide();

        SetMessageBoxHook([&](QMessageBox* box) {
            box->show();
            files << SaveWindowShot(box,
                                    folder + QStringLiteral("/live-playlist-%1.png").arg(boxName));
            box->hide();
            return int(QMessageBox::Cancel);
        });
        items[0].channels = 1;
        items[1].channels = 2;
        items[2].channels = 2;
        boxName = QStringLiteral("mixed");
        lib.AskMonoOrStereoRender(items.data(), 3);
        // 4 minutes of 16-bit stereo at 48 kHz left on the disk.
        lib.freeSpaceProvider = [](const QString&) { return qint64(192000) * 240; };
        boxName = QStringLiteral("disk-limit");
        lib.CheckDiskSpace(media.path(), 2, 16, true);
        SetMessageBoxHook({});
        lib.FreePlaylistItems();
        lib.playFilePath.clear();
    }

    lib.recordName = QStringLiteral("Morning show");
    files << RecordNameShots(folder, &window);
    files << StatusDisplayShots(folder);
    return CheckScreenshots(files);
}
