// Renders the whole editor window into PNG files for a person to compare with the intended form:
// the command button row, the file tree beside the envelope (the splitter), the overview bar
// between the zoom buttons, the time labels, the transport grid with its images, and the Edit
// menu. Pictures: empty (the window's default size); a 10 s stereo file with a selection and the
// cursor; zoomed in as far as it goes; a render half-way; playing (the controls disabled); a
// playlist entry; the Edit menu open; the render-name dialog with its status text; the "File
// exists" question.
// Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing
// or holds a single colour.
// Usage: editor_window_screenshots <output folder>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "appcore.h"
#include "choosename.h"
#include "clivelib.h"
#include "edit.h"
#include "envelope.h"
#include "playlistfile.h"
#include "screenshot_util.h"
#include "tone.h"

namespace {

// Speech-like audio: bursts of a few tones under a slow envelope, with pauses.
bool WriteSpeech(const QString& path, int rate, int channels, double seconds)
{
    const int frames = int(rate * seconds);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * size_t(channels));
    for (int f = 0; f < frames; ++f) {
        const double t = double(f) / rate;
        const double words = std::fabs(std::sin(t * 2.3)) * std::fabs(std::sin(t * 0.41 + 0.3));
        const double voice = std::sin(2 * M_PI * 180 * t) + 0.5 * std::sin(2 * M_PI * 530 * t);
        for (int c = 0; c < channels; ++c)
            samples[size_t(f) * size_t(channels) + size_t(c)] =
                int16_t(14000 * words * voice * (c == 0 ? 1.0 : 0.7));
    }
    return WriteWav16(QFile::encodeName(path).toStdString(), samples, rate, channels);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "editor_window_screenshots");
    if (folder.isEmpty())
        return 2;
    QTemporaryDir scratch;
    ScopedSettingsStore settings;
    DataRoot = scratch.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(DataRoot);
    const QString files = scratch.filePath(QStringLiteral("Recordings"));
    QDir().mkpath(files);
    const QString interview = files + QStringLiteral("/interview.wav");
    const QString jingle = files + QStringLiteral("/jingle.wav");
    const QString mono = files + QStringLiteral("/phone-in.wav");
    if (!WriteSpeech(interview, 48000, 2, 10.0) || !WriteSpeech(jingle, 44100, 2, 4.0) ||
        !WriteSpeech(mono, 44100, 1, 6.0))
        return 3;
    {
        std::vector<PlaylistItem> items(3);
        const QString paths[] = {jingle, interview, mono};
        for (int i = 0; i < 3; ++i) {
            ClearPlaylistItem(&items[size_t(i)]);
            SetPlaylistItemPath(&items[size_t(i)], paths[i].toUtf8().constData());
        }
        PlaylistFile list;
        list.Create(files + QStringLiteral("/morning-show.opl"), 3, items.data());
    }
    CLiveLib live;  // answers the render's mono/stereo question
    QStringList shots;
    const auto shot = [&](QWidget* window, const char* name) {
        shots << SaveWindowShot(window, folder + QStringLiteral("/editor-window-%1.png").arg(name));
    };
    const auto area = [&](QWidget* window, const QRect& rect, const char* name) {
        shots << SaveScreenArea(
            window, rect, folder + QStringLiteral("/editor-window-%1.png").arg(name));
    };

    {
        // The first opening: the default geometry, nothing loaded.
        Edit e;
        e.SetDefaultFolder(files);
        e.newfileselected(QString(), 0);  // the live window's play file: none
        e.show();
        shot(&e, "empty");
        e.hide();
    }
    SettingsStore->setValue(QStringLiteral("Geometry/Editor"), QRect(20, 40, 877, 502));
    Edit e;
    Envelope* env = e.findChild<Envelope*>(QStringLiteral("env"));
    e.SetDefaultFolder(files);
    e.newfileselected(interview, 0);
    e.show();
    env->SetCursorMs(2000);
    e.on_SetStart_clicked();
    env->SetCursorMs(5000);
    e.on_SetEnd_clicked();
    env->SetCursorMs(3500);
    e.Envelope_NewTime();
    shot(&e, "stereo-selection");
    for (int i = 0; i < 12; ++i)
        e.on_ZoomIn_pressed();
    shot(&e, "zoomed-in");
    for (int i = 0; i < 12; ++i)
        e.on_ZoomOut_pressed();
    e.RenderProgress(240000, 480000);
    shot(&e, "render-progress");
    e.RenderProgress(0, -1);
    e.on_Play_pressed();
    e.newPlayingSample(6300);
    shot(&e, "playing");
    e.on_Stop_pressed();
    e.newfileselected(files + QStringLiteral("/morning-show.opl"), 1);
    shot(&e, "playlist-entry");

    // The Edit menu, open under its button.
    e.newfileselected(interview, 0);
    QToolButton* tool = e.findChild<QToolButton*>(QStringLiteral("toolEdit"));
    QMenu* menu = tool->menu();
    menu->popup(tool->mapToGlobal(QPoint(0, tool->height())));
    (void)QTest::qWaitForWindowExposed(menu);
    area(&e, e.frameGeometry().united(menu->geometry()), "edit-menu");
    menu->hide();

    // Render to a new name: the name dialog with its status text.
    e.on_RenderAction();
    ChooseName* dialog = e.findChild<ChooseName*>();
    if (dialog != nullptr) {
        (void)QTest::qWaitForWindowExposed(dialog);
        shot(dialog, "render-name");
        // The name taken: the "File exists" question, shot while it waits, then cancelled.
        QFile::copy(interview, files + QStringLiteral("/interview_final.wav"));
        QTimer::singleShot(300, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            shot(box, "file-exists");
            box->reject();
        });
        e.newRendername(QStringLiteral("interview_final"), QString());
    }
    e.hide();
    return CheckScreenshots(shots);
}
