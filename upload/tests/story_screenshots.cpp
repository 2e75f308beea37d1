// Renders the story dialog into PNG files for a person to compare with the intended form:
// - story-empty.png: an empty story with three recipients from an account list;
// - story-files.png: five files of each kind with their icons, the first two sent (dark green,
//   with the legend below the list), and the storage label in red (a sparse 2.5 GiB file against a
//   1 GB limit);
// - story-sending.png: a transfer under way (token held, progress, Pause enabled, editing off);
// - story-retry.png: the countdown after a refused token request (nothing listens on the port);
// - story-history.png: the History tab with a "Send" and a "Cancelled" story.
// Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing or
// holds a single colour.
// Usage: story_screenshots <output folder>
#include <functional>
#include <sys/socket.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "appcore.h"
#include "free_port.h"
#include "ftransfer.h"
#include "screenshot_util.h"
#include "tone.h"
#include "uploadft.h"

namespace {

QString Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "story_screenshots");
    if (folder.isEmpty())
        return 2;
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy"})
        unsetenv(name);
    ScopedSettingsStore store;
    QSettings& s = *store.settings();
    s.setValue("Upload/FT/GivenName", "Ann");
    s.setValue("Upload/FT/FamilyName", "Lee");
    s.setValue("Upload/FT/TelephoneNumber", "+47 1");
    s.setValue("Upload/FT/Organisation", "example.org");
    s.setValue(kFtHostSetting, QStringLiteral("127.0.0.1:%1").arg(PickFreePort(SOCK_STREAM)));
    QTemporaryDir user;
    QStringList files;

    std::unique_ptr<uploadFT> d(MakeStoryUploadDialog(
        nullptr, nullptr, {}, user.path(), QStringLiteral("5b0c1f2e-9a8d-4e7c-b6a5-3f2e1d0c9b8a")));
    d->setRetryTick(3600 * 1000);
    d->ReadAccountConfig(QJsonDocument::fromJson(R"({"lra":[{"account":"public","targets":
        ["Newsdesk","Night desk","Regional desk"]}]})")
                             .object());
    d->resize(1100, 620);
    d->move(40, 40);
    d->show();
    files << SaveWindowShot(d.get(), folder + QStringLiteral("/story-empty.png"));

    const struct {
        const char* name;
        QByteArray bytes;
    } kinds[] = {
        {"photo%1.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"clip%1.mp4",
         QByteArray("\0\0\0\x18"
                    "ftypmp42",
                    12)},
        {"take%1.wav", QByteArray()},
        {"notes%1.txt", QByteArray("notes\n")},
        {"data%1.bin", QByteArray("\x01\x02\x03\x04", 4)},
    };
    for (const auto& k : kinds) {
        for (int i = 1; i <= 5; ++i) {
            const QString path = user.path() + '/' + QString::fromLatin1(k.name).arg(i);
            if (k.bytes.isEmpty())
                WriteWav16(path.toStdString(), MakeTone16(ToneSpec(), 4800), 48000, 1);
            else
                Write(path, k.bytes);
            d->NewAddFile(path);
        }
    }
    {
        QFile big(user.path() + "/archive.bin");
        if (big.open(QIODevice::WriteOnly))
            big.resize(qint64(5) << 29);
    }
    d->story().maxTotalSizeGb = 1;
    d->NewAddFile(user.path() + "/archive.bin");
    for (int i = 0; i < 2; ++i)
        d->story().files[i]->finished = true;
    d->RefreshForm();
    d->findChild<QLineEdit*>("thema")->setText("Flood in the old town");
    d->findChild<QLineEdit*>("city")->setText("Bergen");
    auto* targets = d->findChild<QTreeWidget*>("replicators");
    targets->topLevelItem(0)->setSelected(true);
    files << SaveWindowShot(d.get(), folder + QStringLiteral("/story-files.png"));

    // Under way: a token is held, the progress bar moves and Pause is enabled.
    d->findChild<QPushButton*>("removeFile")->setEnabled(true);
    auto* last = d->findChild<QTreeWidget*>("fileList");
    last->setCurrentItem(last->topLevelItem(last->topLevelItemCount() - 1));
    d->story().maxTotalSizeGb = 0;
    d->findChild<QPushButton*>("removeFile")->click();
    d->SaveStoryFields();
    d->story().token = QStringLiteral("t");
    d->findChild<QPushButton*>("Stop")->setEnabled(true);
    d->UpdateEnables();
    d->UpdateSendButton();
    d->findChild<QProgressBar*>("progress")->setMaximum(12);
    d->findChild<QProgressBar*>("progress")->setValue(5);
    d->findChild<QLabel*>("status")->setText("Sending: photo1.png");
    files << SaveWindowShot(d.get(), folder + QStringLiteral("/story-sending.png"));

    // A refused token request, then two steps of the countdown.
    d->story().token.clear();
    d->findChild<QPushButton*>("Stop")->setEnabled(false);
    d->UpdateEnables();
    d->findChild<QPushButton*>("Send")->click();
    QElapsedTimer clock;
    clock.start();
    while (!d->retryPending() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    d->on_retryTimer();
    d->on_retryTimer();
    files << SaveWindowShot(d.get(), folder + QStringLiteral("/story-retry.png"));

    // The history: this story cancelled, a second one sent.
    d->findChild<QPushButton*>("Stop")->click();
    d->findChild<QPushButton*>("Cancel")->click();
    d->NewAddFile(user.path() + "/notes1.txt");
    d->findChild<QLineEdit*>("thema")->setText("Harbour interview");
    d->findChild<QLineEdit*>("city")->setText("Oslo");
    targets->topLevelItem(1)->setSelected(true);
    d->SaveStoryFields();
    d->story().complete = true;
    d->story().Archive();
    d->story().DiscardStory();
    d->RefreshForm();
    d->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
    files << SaveWindowShot(d.get(), folder + QStringLiteral("/story-history.png"));
    return CheckScreenshots(files);
}
