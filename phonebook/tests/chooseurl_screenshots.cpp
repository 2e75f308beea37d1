// Renders the phonebook URL dialog into PNG files for a person to compare with the intended form
// (508 x 131, title "Add phonebook from a URL", the line edit, Ok and Cancel): empty, and with a
// URL; and two boxes of the phonebook download: "Download error" after a failed TLS handshake
// (a loopback server that answers in plain text) with its library lines, and "Filename error".
// Run under a virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing
// or holds a single colour.
// Usage: chooseurl_screenshots <output folder>
#include <QDir>
#include <QHostAddress>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

#include "appcore.h"
#include "choosestation.h"
#include "chooseurl.h"
#include "screenshot_util.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "chooseurl_screenshots");
    if (folder.isEmpty())
        return 2;
    ScopedSettingsStore store;
    store.settings()->setValue(QStringLiteral("Geometry/ChooseURL"), QRect(100, 60, 508, 131));
    QStringList files;
    auto path = [&](const char* name) {
        return folder + QStringLiteral("/chooseurl-%1.png").arg(QLatin1String(name));
    };

    {
        ChooseURL empty;
        empty.show();
        files << SaveWindowShot(&empty, path("empty"));
    }
    {
        ChooseURL withUrl;
        withUrl.ShowWithUrl(QStringLiteral("https://phonebooks.example.org/pb/studio.csv"));
        files << SaveWindowShot(&withUrl, path("with-url"));
    }

    // Every box is shown and pictured, then answered.
    const char* shot = nullptr;
    choosestation::runMessageBox = [&](QMessageBox* box) {
        box->show();
        files << SaveWindowShot(box, path(shot));
        return int(QMessageBox::Ok);
    };
    choosestation phonebook;
    phonebook.initPhonebooks(false);

    // A server that answers a TLS hello in plain text: the handshake fails.
    QTcpServer plain;
    plain.listen(QHostAddress::LocalHost);
    QObject::connect(&plain, &QTcpServer::newConnection, [&plain] {
        QTcpSocket* s = plain.nextPendingConnection();
        s->write("HTTP/1.0 400 Bad Request\r\n\r\n");
        s->disconnectFromHost();
    });
    shot = "tls-download-error";
    phonebook.LoadPhonebook(
        QStringLiteral("https://127.0.0.1:%1/pb/studio.csv").arg(plain.serverPort()));

    const QString local = store.folder() + QStringLiteral("/server/local.csv");
    QDir().mkpath(store.folder() + QStringLiteral("/server"));
    QFile file(local);
    file.open(QIODevice::WriteOnly);
    file.write("Name,Server,Protocol\r\nDesk,studio.example.org:5004,32\r\n");
    file.close();
    shot = "filename-error";
    phonebook.LoadPhonebook(local);

    return CheckScreenshots(files);
}
