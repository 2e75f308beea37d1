// The acceptance tests' program (see acceptance_support.h).
#include "acceptance_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include "appcore.h"
#include "clivelib.h"
#include "installmode.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "screenshot_util.h"
#include "windowhelpers.h"
#include "xplatform.h"

// Drives the real main window inside a test process: the constructor sets the environment,
// application identity and hooks, Start() builds the window and waits out its start-up, and Stop()
// destroys it. Message boxes and file dialogs are answered from what the test scripted and
// recorded in the order they came. WaitUntil() turns the event loop between those steps and leaves
// its reason in failure_, which Failure() joins with the boxes and call codes. The free functions
// at the end measure a recorded WAV: file sizes noted at two moments become a range of frames,
// which is then searched for drops in level.
AcceptanceApp::AcceptanceApp(const ScratchDir& dir, QString testAudio) : dir_(dir)
{
    if (testAudio.isEmpty())
        testAudio = QStringLiteral("null:hz=1000,out=") + QString::fromStdString(PlayedWav());
    qputenv("ORVACAST_TEST_AUDIO", testAudio.toLocal8Bit());
    // Loopback peers only: the program applies the system's proxy.
    for (const char* name : {"http_proxy",
                             "https_proxy",
                             "no_proxy",
                             "HTTP_PROXY",
                             "HTTPS_PROXY",
                             "NO_PROXY",
                             "all_proxy",
                             "ALL_PROXY"})
        qunsetenv(name);
    // What main() does before the main window.
    QApplication::setStyle(QStringLiteral("fusion"));
    // A QSettings built without arguments, as in Preset(), picks its store by these names, so they
    // must be set before the first one.
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvacast.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    InstallLocation = kInstallDefault;
    // The box is recorded before boxAnswer runs, so the answer function already finds it in boxes.
    SetMessageBoxHook([this](QMessageBox* box) {
        boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
        std::printf("box: %s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
        return boxAnswer ? boxAnswer(box->windowTitle(), box->text()) : int(QMessageBox::Ok);
    });
    // Answers are used up in order; with none left the empty string stands for a cancelled dialog.
    SetOpenFileHook([this](QWidget*, const QString& caption, const QString&, const QString&) {
        openCaptions << caption;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    });
    SetSaveFileHook([this](QWidget*, const QString& caption, const QString&, const QString&) {
        saveCaptions << caption;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    });
    MainWindow::restartProgram = [this] { ++restarts; };
    CreateGlobalXplatform();
}

AcceptanceApp::~AcceptanceApp()
{
    // The window goes first, while the platform object and the hooks it may use still exist. The
    // hooks capture this, so they must not outlive the object.
    Stop();
    DestroyGlobalXplatform();
    MainWindow::restartProgram = nullptr;
    SetMessageBoxHook(MessageBoxHook());
    SetOpenFileHook(OpenFileHook());
    SetSaveFileHook(SaveFileHook());
}

void AcceptanceApp::Preset(const QString& key, const QVariant& value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
}

bool AcceptanceApp::Start()
{
    failure_.clear();
    // Call Stop() before starting again: this assignment builds the new window before it destroys
    // an old one.
    window_ = std::make_unique<MainWindow>();
    if (liveLib == nullptr || window_->liveWindow == nullptr) {
        failure_ = QStringLiteral("the main window made no CLiveLib or no live window");
        return false;
    }
    QObject::connect(liveLib, &CLiveLib::UpdateCall, [this](QString text, int code) {
        codes_ << QString::number(code) + QLatin1Char(':') + text;
    });
    window_->show();
    if (!WaitUntil([this] { return !window_->StartupPending; }, "the start-up"))
        return false;
    // The peers listen on the loopback interface only: the media go there too (the settings'
    // interface list offers no loopback, and the SDP would name the outward address).
    liveLib->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    liveLib->localAddress4Text = "127.0.0.1";
    return true;
}

void AcceptanceApp::Stop()
{
    // Boxes, captions, restarts and call codes are kept, so a test's counts run on across a second
    // Start().
    window_.reset();
}

LiveWindow* AcceptanceApp::Live() const
{
    return window_ ? window_->liveWindow : nullptr;
}

bool AcceptanceApp::WaitUntil(const std::function<bool()>& done,
                              const char* what,
                              const std::function<int64_t()>& progress,
                              int quietMs)
{
    // quietMs limits the time without progress, not the whole wait: with 5000, a change seen at 4
    // s moves the deadline to about 9 s. Without a progress function it is a plain time-out.
    QElapsedTimer quiet;
    quiet.start();
    int64_t last = progress ? progress() : 0;
    while (!done()) {
        if (progress) {
            const int64_t now = progress();
            if (now != last) {
                last = now;
                quiet.restart();
            }
        }
        if (quiet.elapsed() > quietMs) {
            failure_ = QStringLiteral("no progress towards %1 for %2 ms")
                           .arg(QLatin1String(what))
                           .arg(quietMs);
            return false;
        }
        // Waiting this way processes events; a bare sleep would freeze the window being waited
        // for.
        QTest::qWait(10);
    }
    return true;
}

QString AcceptanceApp::ScreenshotsDir()
{
    return QStringLiteral(SCREENSHOTS_DIR);
}

bool AcceptanceApp::SaveTopLevel(QWidget* window, const QString& file)
{
    QDir().mkpath(ScreenshotsDir());
    const QString path = SaveWindowShot(window, ScreenshotsDir() + QLatin1Char('/') + file);
    // Reads the picture back from disk, so the check covers the saved file and not the widget.
    return HasContent(QImage(path));
}

bool AcceptanceApp::Shot(const QString& file)
{
    return window_ != nullptr && SaveTopLevel(window_.get(), file);
}

QString AcceptanceApp::Failure() const
{
    return failure_ + QStringLiteral("\nboxes:\n  ") + boxes.join(QStringLiteral("\n  ")) +
           QStringLiteral("\ncall codes: ") + codes_.join(QLatin1Char(' '));
}

int64_t FileSize(const std::string& path)
{
    // -1 tells a missing file from an empty one, which gives 0.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

WavStretch StretchBetweenSizes(const std::string& path, int64_t sizeFrom, int64_t sizeTo)
{
    WavStretch s;
    WavData wav;
    std::string error;
    const int64_t size = FileSize(path);
    if (!ReadWav(path, &wav, &error) || wav.channels <= 0 || wav.Frames() == 0 || size <= 0)
        return s;
    // The header ends after the "data" chunk's tag and size; the frames follow it.
    const std::string head = ReadText(path).substr(0, 4096);
    const size_t data = head.find("data");
    if (data == std::string::npos)
        return s;
    const int64_t header = int64_t(data) + 8;
    // With a 44-byte header, 192044 bytes and 48000 frames this gives 4, so a size of 96044 maps
    // to frame 24000.
    const int64_t bytesPerFrame = (size - header) / int64_t(wav.Frames());
    if (bytesPerFrame <= 0)
        return s;
    const auto frameAt = [&](int64_t bytes) {
        // Clamping turns a size noted before the file existed (-1) into frame 0, and one past the
        // end into the frame count.
        return size_t(
            std::clamp<int64_t>((bytes - header) / bytesPerFrame, 0, int64_t(wav.Frames())));
    };
    s.from = frameAt(sizeFrom);
    s.to = frameAt(sizeTo);
    return s;
}

// Returns the start, in ms from the stretch's beginning, of each 10 ms block quieter than level -
// dropDb. Only the first channel is measured, and a last block that does not fit whole is left
// out.
std::vector<int>
BlocksBelowLevel(const WavData& wav, const WavStretch& stretch, double level, double dropDb)
{
    std::vector<int> below;
    const size_t ch = size_t(std::max(1, wav.channels));
    const size_t block = size_t(wav.rate) / 100;
    // A rate under 100 gives a block of 0 frames, and the loop below would never advance.
    if (block == 0)
        return below;
    for (size_t f = stretch.from; f + block <= std::min(stretch.to, wav.Frames()); f += block) {
        double power = 0;
        for (size_t i = f; i < f + block; ++i)
            power += wav.samples[i * ch] * wav.samples[i * ch];
        // Relative to a full-scale sine (whose mean power is 1/2), as MeasureTone counts.
        const double dbfs = 10 * std::log10(2 * power / double(block) + 1e-20);
        if (dbfs < level - dropDb)
            below.push_back(int((f - stretch.from) * 1000 / size_t(wav.rate)));
    }
    return below;
}
