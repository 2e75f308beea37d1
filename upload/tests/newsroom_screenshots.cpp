// Renders the newsroom dialogs into PNG files for a person to compare with the intended forms,
// filled from the stub servers of tests/e2e/peers over plain http on loopback:
// - aft-picklists.png: the mailbox form after the pick lists (German labels, red stars on the
//   required ones, the replication targets tree as wide as its entries, two of them chosen);
// - aft-history.png: its History tab with one upload;
// - dira-destinations.png: the boxes form with the default destination first (", default") and
//   the plain ones after it, the box list and the "AFT:" version;
// - dira-history.png: its History tab with two boxes.
// Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a stub does not start
// or a picture is missing or holds a single colour.
// Usage: newsroom_screenshots <output folder>
#include <functional>
#include <sys/socket.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "appcore.h"
#include "free_port.h"
#include "screenshot_util.h"
#include "tone.h"
#include "uploadaft.h"
#include "uploaddira.h"

namespace {

// The event loop runs until done() holds or a minute has passed.
bool WaitFor(const std::function<bool()>& done)
{
    QTimer tick;
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// A stub server on a free port over plain http; its base URL, empty when it did not start.
QString StartStub(QProcess* process, const QString& script, const QString& scratch)
{
    const uint16_t port = PickFreePort(SOCK_STREAM);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                   {QStringLiteral(E2E_PEERS_DIR "/") + script,
                    QStringLiteral("--port"),
                    QString::number(port),
                    QStringLiteral("--log"),
                    scratch + "/" + script + ".jsonl",
                    QStringLiteral("--out"),
                    scratch + "/" + script + "-out"});
    if (!WaitFor([&] {
            return process->state() == QProcess::NotRunning ||
                   process->peek(4096).contains("listening");
        }) ||
        process->state() == QProcess::NotRunning)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "newsroom_screenshots");
    if (folder.isEmpty())
        return 2;
    ScopedSettingsStore store;
    QSettings& s = *store.settings();
    QTemporaryDir scratch;
    UploadTransferFolder transfer(scratch.path());
    QProcess aftStub;
    QProcess diraStub;
    const QString aftUrl = StartStub(&aftStub, QStringLiteral("aft_stub.py"), scratch.path());
    const QString diraUrl = StartStub(&diraStub, QStringLiteral("dira_stub.py"), scratch.path());
    if (aftUrl.isEmpty() || diraUrl.isEmpty()) {
        std::fprintf(stderr, "a stub server did not start\n");
        return 2;
    }
    const QString take = scratch.filePath(QStringLiteral("Interview town hall.wav"));
    ToneSpec spec;
    if (!WriteWav16(take.toStdString(), MakeTone16(spec, 48000 * 20), 48000, 2))
        return 2;
    const auto credentials = [](QString* u, QString* p) {
        *u = QStringLiteral("alice");
        *p = QStringLiteral("secret");
    };
    QStringList files;
    s.setValue("Upload/replicatortargets", QString::fromUtf8("Studio Süd;Archiv;"));
    s.setValue("Upload/table", "RA2");
    s.setValue("Upload/title", "Bürgerversammlung");
    s.setValue("Upload/city", "Bonn");
    s.setValue("Upload/source", "eigen");
    s.setValue("Upload/informat", "O-Ton");
    s.setValue("Upload/codec", 0);
    s.setValue("Upload/bitrate", 192000);
    s.setValue("Upload/BWF", true);
    s.setValue("Upload/description", "Statements of the mayor");
    {
        uploadAFT d(aftUrl, &transfer, nullptr, &s);
        QObject::connect(&d, &uploadAFT::GetUploadCredentials, credentials);
        d.move(40, 40);
        d.init(take);
        d.show();
        auto* targets = d.findChild<QTreeWidget*>(QStringLiteral("targets"));
        if (!WaitFor([&] { return targets->topLevelItemCount() > 0; }))
            std::fprintf(stderr, "the mailbox pick lists did not arrive\n");
        files << SaveWindowShot(&d, folder + QStringLiteral("/aft-picklists.png"));
        d.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
        auto* history = d.findChild<QTreeWidget*>(QStringLiteral("history"));
        WaitFor([&] {
            return history->topLevelItemCount() > 0 &&
                   history->topLevelItem(0)->text(0) != QLatin1String("Getting history...");
        });
        files << SaveWindowShot(&d, folder + QStringLiteral("/aft-history.png"));
    }
    s.setValue("Upload/DIRA/destinations", "Newsdesk, default;Archive;");
    s.setValue("Upload/DIRA/box", "Evening");
    s.setValue("Upload/DIRA/title", "Bürgerversammlung");
    s.setValue("Upload/DIRA/remarks", "Bitte bis 18 Uhr");
    {
        uploadDIRA d(diraUrl, &transfer, nullptr, &s);
        QObject::connect(&d, &uploadDIRA::GetUploadCredentials, credentials);
        d.move(40, 40);
        d.init(take);
        d.show();
        auto* destinations = d.findChild<QTreeWidget*>(QStringLiteral("destinations"));
        auto* version = d.findChild<QLabel*>(QStringLiteral("version"));
        if (!WaitFor([&] {
                return destinations->topLevelItemCount() > 0 && !version->text().isEmpty() &&
                       d.findChild<QComboBox*>(QStringLiteral("box"))->count() > 0;
            }))
            std::fprintf(stderr, "the boxes lists did not arrive\n");
        files << SaveWindowShot(&d, folder + QStringLiteral("/dira-destinations.png"));
        d.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
        auto* history = d.findChild<QTreeWidget*>(QStringLiteral("history"));
        WaitFor([&] { return history->topLevelItemCount() > 1; });
        files << SaveWindowShot(&d, folder + QStringLiteral("/dira-history.png"));
    }
    for (QProcess* p : {&aftStub, &diraStub}) {
        p->terminate();
        p->waitForFinished(30000);
    }
    return CheckScreenshots(files);
}
