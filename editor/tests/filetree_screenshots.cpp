// Renders the editor's file tree and its file management into PNG files for a person to compare
// with the intended form: the tree with WAV, BWF and playlist files, newest first, the date
// column and the video mark; a name being edited in place; the rename and create-playlist name
// dialogs; the "File referral" question for one and for two playlists; the "File exists"
// question. Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is
// missing or holds a single colour.
// Usage: editor_filetree_screenshots <output folder>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "appcore.h"
#include "choosename.h"
#include "edit.h"
#include "playlistfile.h"
#include "screenshot_util.h"
#include "tone.h"

namespace {

bool WriteTone(const QString& path, double seconds, double hz)
{
    const int rate = 44100;
    std::vector<int16_t> samples(size_t(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(9000 * std::sin(2 * M_PI * hz * double(i) / rate));
    return WriteWav16(QFile::encodeName(path).toStdString(), samples, rate, 1);
}

bool Touch(const QString& path, const QByteArray& bytes, int minutesAgo)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    f.write(bytes);
    return f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                         QFileDevice::FileModificationTime);
}

bool Playlist(const QString& path, const QStringList& files, int minutesAgo)
{
    std::vector<PlaylistItem> items(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        ClearPlaylistItem(&items[size_t(i)]);
        SetPlaylistItemPath(&items[size_t(i)], QFile::encodeName(files[i]).constData());
    }
    {
        PlaylistFile list;
        if (!list.Create(path, int(items.size()), items.data()))
            return false;
    }
    return Touch(path, QByteArray(), minutesAgo);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "editor_filetree_screenshots");
    if (folder.isEmpty())
        return 2;
    QTemporaryDir scratch;
    ScopedSettingsStore settings;
    DataRoot = scratch.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QDir().mkpath(DataRoot);
    const QString files = scratch.filePath(QStringLiteral("Recordings"));
    QDir().mkpath(files);
    const auto in = [&](const char* name) {
        return files + QLatin1Char('/') + QLatin1String(name);
    };
    const bool made =
        WriteTone(in("interview.wav"), 3, 220) && Touch(in("interview.wav"), {}, 240) &&
        Touch(in("interview.mp4"), "video", 239) && WriteTone(in("jingle.wav"), 1, 660) &&
        Touch(in("jingle.wav"), {}, 180) && WriteTone(in("street.bwf"), 2, 330) &&
        Touch(in("street.bwf"), {}, 120) && WriteTone(in("phone-in.wav"), 2, 440) &&
        Touch(in("phone-in.wav"), {}, 60) &&
        Playlist(in("morning-show.opl"), {in("jingle.wav"), in("interview.wav")}, 30) &&
        Playlist(in("evening.opl"), {in("interview.wav")}, 10) &&
        Playlist(in("show.opl"), {in("phone-in.wav")}, 5) &&
        Playlist(in("show_0.opl"), {in("phone-in.wav")}, 4);
    if (!made)
        return 3;

    SettingsStore->setValue(QStringLiteral("Geometry/Editor"), QRect(20, 40, 877, 502));
    QStringList shots;
    const auto name = [&](const char* what) {
        return folder + QStringLiteral("/filetree-%1.png").arg(QLatin1String(what));
    };
    // A question box is shot as soon as it is up, then cancelled.
    const auto question = [&](const char* what, const std::function<void()>& ask) {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            poll.stop();
            shots << SaveWindowShot(box, name(what));
            box->reject();
        });
        poll.start();
        ask();
        poll.stop();
    };

    Edit e;
    e.SetDefaultFolder(files);
    // The tree fills in once the model has read the folder.
    QSignalSpy loaded(e.Model(), &QFileSystemModel::directoryLoaded);
    if (!loaded.wait(20000))
        return 4;
    e.newfileselected(in("interview.wav"), 0);
    e.show();
    auto* tree = e.findChild<QTreeView*>(QStringLiteral("fileView"));
    shots << SaveWindowShot(&e, name("tree"));

    // A name edited in place: the editor shows the name without its extension.
    tree->setCurrentIndex(e.Model()->index(in("phone-in.wav")));
    tree->edit(tree->currentIndex());
    shots << SaveWindowShot(&e, name("rename-in-place"));
    tree->closePersistentEditor(tree->currentIndex());
    tree->setCurrentIndex(e.Model()->index(in("interview.wav")));
    tree->setFocus();

    // The rename command's dialog.
    e.on_RenameAction();
    if (ChooseName* dialog = e.NameDialog()) {
        shots << SaveWindowShot(dialog, name("rename-dialog"));
        dialog->on_Cancel_clicked();
    }

    // Delete: interview.wav is listed by two playlists, jingle.wav by one.
    question("referral-2", [&] { e.on_TrashcanAction(); });
    tree->setCurrentIndex(e.Model()->index(in("jingle.wav")));
    question("referral-1", [&] { e.on_TrashcanAction(); });

    // Create playlist from phone-in.wav: the name dialog, then "show" taken.
    e.newfileselected(in("phone-in.wav"), 0);
    tree->setCurrentIndex(e.Model()->index(in("phone-in.wav")));
    e.on_CreateplaylistAction();
    if (ChooseName* dialog = e.NameDialog()) {
        shots << SaveWindowShot(dialog, name("playlist-name"));
        question("file-exists", [&] { e.newPlaylistname(QStringLiteral("show"), QString()); });
    }
    e.hide();
    return CheckScreenshots(shots);
}
