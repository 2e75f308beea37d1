// Renders the station editor into PNG files for a person to compare with the intended form
// (450 x 537, row order, columns, label texts, the fields each protocol shows): a new RTP
// station with MP2 and the frames list open; a SIP station with "Default" checked; the RTP
// multicast receiver; a station of the system's own protocol; an Icecast source; and an
// over-long destination refused with its message. Run under a virtual X server
// (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing or holds a single colour.
// Usage: addstation_screenshots <output folder>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include "addstation.h"
#include "appcore.h"
#include "screenshot_util.h"
#include "ui_addstation.h"

namespace {

StationProfile Station(int32_t protocol, int codec, int rate, int bitrate)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Morning show desk");
    CopyBoundedString(p.server, "studio.example.com:5004");
    p.protocol = protocol;
    p.codec = uint8_t(codec);
    p.channels = 1;
    p.sampleRate = rate;
    p.bitrate = bitrate;
    p.frames = 2;
    p.jitterBuffer = 120u | (40u << 16);
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "addstation_screenshots");
    if (folder.isEmpty())
        return 2;
    ScopedSettingsStore store;
    store.settings()->setValue(QStringLiteral("Geometry/EditStation"), QRect(100, 60, 450, 537));
    QStringList files;
    auto path = [&](const char* name) {
        return folder + QStringLiteral("/addstation-%1.png").arg(QLatin1String(name));
    };

    addstation editor;
    Ui::addstation* ui = editor.ui;

    // A new station from an RTP/MP2 one, with the frames list open.
    StationProfile rtp = Station(kProtocolRtp, kCodecMp2, 48000, 128000);
    editor.ShowAdd(rtp);
    ui->Name->setText(QStringLiteral("New studio line"));
    ui->frames->showPopup();
    files << SaveScreenArea(
        &editor, editor.frameGeometry().adjusted(0, 0, 0, 120), path("add-rtp-mp2"));
    ui->frames->hidePopup();

    StationProfile sip = Station(kProtocolSip, kCodecG722, 48000, 64000);
    CopyBoundedString(sip.server, "studio1@sip.example.com");
    CopyBoundedString(sip.user, "Default user");
    CopyBoundedString(sip.stunServer, "stun.example.com");
    editor.ShowEdit(sip, 0, 1);
    files << SaveWindowShot(&editor, path("edit-sip-default"));

    editor.ShowEdit(Station(kProtocolMulticastReceiver, kCodecNone, 48000, 64000), 0, 2);
    files << SaveWindowShot(&editor, path("multicast-receiver"));

    StationProfile own = Station(kProtocolOrva, kCodecMp2, 48000, 128000);
    own.pushToTalk = 1;
    editor.ShowEdit(own, 0, 3);
    files << SaveWindowShot(&editor, path("protocol-37"));

    StationProfile icecast = Station(kProtocolIcecast, kCodecAacHe, 48000, 48000);
    CopyBoundedString(icecast.server, "stream.example.com:8000");
    CopyBoundedString(icecast.user, "source");
    CopyBoundedString(icecast.password, "hackme");
    CopyBoundedString(icecast.mount, "/morning");
    CopyBoundedString(icecast.description, "Morning show");
    CopyBoundedString(icecast.streamTitle, "Orvacast");
    editor.ShowEdit(icecast, 0, 4);
    files << SaveWindowShot(&editor, path("icecast"));

    // An over-long destination: the box is shown, pictured with the dialog, and answered.
    editor.ShowEdit(sip, 0, 1);
    ui->Server->setText(QString(200, QChar(0x20ac)));
    SetMessageBoxHook([&](QMessageBox* box) {
        box->show();
        const QRect area = editor.frameGeometry().united(box->frameGeometry());
        files << SaveScreenArea(box, area, path("overlong"));
        return int(QMessageBox::Ok);
    });
    ui->OK->click();
    SetMessageBoxHook({});

    return CheckScreenshots(files);
}
