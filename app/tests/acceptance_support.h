// The acceptance tests' program: the real main window, constructed in the test process after what
// main() does first, on the test audio device and loopback, with every dialog answered by the
// test and every box recorded. Each test keeps its own scratch folder (ScratchDir); the home and
// XDG folders of the whole process are scratch_home's.
//
//   ScratchDir t("acceptance");
//   AcceptanceApp app(t);                  // ORVACAST_TEST_AUDIO=null:hz=1000,out=<t>/played.wav
//   ASSERT_TRUE(app.Start()) << app.Failure();
//   QTest::mouseClick(app.Live()->ui->MicButton, Qt::LeftButton);
//   ASSERT_TRUE(app.WaitUntil([] { return liveLib->callState.load() == kStateConnected; },
//                             "the call", [] { return liveLib->callState.load(); }));
//   app.Shot("acceptance-call-x.png");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "peer_runner.h"
#include "tone.h"

class LiveWindow;
class MainWindow;
class QWidget;

class AcceptanceApp {
public:
    // testAudio: the value of ORVACAST_TEST_AUDIO before construction; empty: the default
    // "null:hz=1000,out=<dir>/played.wav". Answers for the file dialogs go into openAnswers and
    // saveAnswers (first in, first out; an empty queue answers "" = cancelled).
    explicit AcceptanceApp(const ScratchDir& dir, QString testAudio = QString());
    ~AcceptanceApp();
    AcceptanceApp(const AcceptanceApp&) = delete;
    AcceptanceApp& operator=(const AcceptanceApp&) = delete;

    // Settings written before the main window reads them (QSettings of the program), for
    // instance {"Update check/server", "https://..."}.
    void Preset(const QString& key, const QVariant& value);
    // Constructs the main window as main() does, shows it, waits until its start-up completed and
    // puts CLiveLib on loopback. False with Failure() set.
    bool Start();
    // Destroys the main window (as the end of a run does); Start makes a new one on the same
    // folders.
    void Stop();

    MainWindow* Window() const { return window_.get(); }
    LiveWindow* Live() const;

    // Runs the event loop until done() holds. It fails when the value of progress (a counter, a
    // state: anything that moves while the awaited thing is on its way) stayed the same for
    // quietMs; no progress function: quietMs bounds the whole wait. what names it in Failure().
    bool WaitUntil(const std::function<bool()>& done,
                   const char* what,
                   const std::function<int64_t()>& progress = {},
                   int quietMs = 20000);

    // The main window (320 x 480) into <build>/screenshots/<file>; false when the picture holds
    // nothing. SaveTopLevel: any window.
    bool Shot(const QString& file);
    static bool SaveTopLevel(QWidget* window, const QString& file);
    static QString ScreenshotsDir();

    // The test device's recording of what the program played.
    std::string PlayedWav() const { return dir_.File("played.wav"); }

    // Every message box so far, as "title: text", in order.
    QStringList boxes;
    // Answer of a box, by default Ok (QMessageBox::StandardButton).
    std::function<int(const QString& title, const QString& text)> boxAnswer;
    // File dialogs: each call is recorded as "caption" and answered from the queue.
    QStringList openAnswers, saveAnswers;
    QStringList openCaptions, saveCaptions;
    int restarts = 0;  // restartProgram calls

    // Why the last Start or WaitUntil failed, with the boxes and the call's codes so far.
    QString Failure() const;

private:
    const ScratchDir& dir_;
    std::unique_ptr<MainWindow> window_;
    QStringList codes_;  // CLiveLib::UpdateCall as "code:text"
    QString failure_;
};

// The frames of a WAV file that the test device wrote, between two sizes of the growing file
// (taken while it was written): [from, to) in frames of the final file.
struct WavStretch {
    size_t from = 0;
    size_t to = 0;
};
// File size in bytes now; -1 when it does not exist.
int64_t FileSize(const std::string& path);
WavStretch StretchBetweenSizes(const std::string& path, int64_t sizeFrom, int64_t sizeTo);

// 10 ms blocks of channel 0 of wav in [stretch) whose RMS is more than dropDb below level
// (dBFS relative to a full-scale sine): their start in ms from the stretch's start.
std::vector<int>
BlocksBelowLevel(const WavData& wav, const WavStretch& stretch, double level, double dropDb);
