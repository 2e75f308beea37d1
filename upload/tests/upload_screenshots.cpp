// Renders the upload dialog into PNG files for a person to compare with the intended form
// (382 x 538, title "FTP", rows file name, server, codec, bitrate, BWF file and description, the
// status line, the progress bar and the buttons Done, Send and Stop): with the default server
// only (no server row), with three servers and MP2 in BWF (description row shown), while
// rendering with its progress, and with an error in the status line.
// Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing
// or holds a single colour.
// Usage: upload_screenshots <output folder>
#include <QComboBox>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>

#include "appcore.h"
#include "screenshot_util.h"
#include "tone.h"
#include "upload.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "upload_screenshots");
    if (folder.isEmpty())
        return 2;
    ScopedSettingsStore store;
    QSettings& s = *store.settings();
    QTemporaryDir sources;
    const QString take = sources.filePath(QStringLiteral("Interview town hall.wav"));
    ToneSpec spec;
    if (!WriteWav16(take.toStdString(), MakeTone16(spec, 48000 * 20), 48000, 2))
        return 2;
    QStringList files;
    const auto shot = [&](Upload* d, const char* name) {
        files << SaveWindowShot(d,
                                folder + QStringLiteral("/upload-%1.png").arg(QLatin1String(name)));
    };
    s.setValue("Upload/FTP/URL", "ftp://ftp.example.org");
    {
        Upload d;
        d.move(40, 40);
        d.init(take);
        d.show();
        shot(&d, "default-server");
    }
    s.setValue("Upload/FTP/NrServers", 3);
    s.setValue("Upload/FTP/Server0", "Studio A,ftp://studio-a.example.org,in,,");
    s.setValue("Upload/FTP/Server1", "Newsroom,https://news.example.org/upload,audio,,");
    s.setValue("Upload/FTP/Server2", "Archive,archive.example.org,,,");
    s.setValue("Upload/FTP/codec", 0);
    s.setValue("Upload/FTP/bitrate", 192000);
    s.setValue("Upload/FTP/BWF", true);
    s.setValue("Upload/FTP/description", "Town hall meeting, statements of the mayor");
    {
        Upload d;
        d.move(40, 40);
        d.init(take);
        d.show();
        d.findChild<QComboBox*>(QStringLiteral("server"))->setCurrentIndex(1);
        d.on_server_activated(1);
        shot(&d, "servers-bwf");
        // Half-way through the render; the put then goes to a server that does not exist here
        // and is stopped at once.
        bool taken = false;
        auto* progress = d.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
            if (!taken && d.transferState() == 1 && value * 2 >= progress->maximum()) {
                taken = true;
                shot(&d, "rendering");
                d.on_Stop_clicked();
            }
        });
        d.on_Send_clicked();
    }
    s.setValue("Upload/FTP/NrServers", 1);
    s.setValue("Upload/FTP/Server0", "Secure,sftp://sftp.example.org,in,,");
    s.setValue("Upload/FTP/codec", 10);
    {
        Upload d;
        d.move(40, 40);
        d.init(take);
        d.show();
        d.findChild<QComboBox*>(QStringLiteral("server"))->setCurrentIndex(1);
        d.on_server_activated(1);
        d.on_Send_clicked();
        while (d.reply() != nullptr)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        shot(&d, "error");
    }
    return CheckScreenshots(files);
}
