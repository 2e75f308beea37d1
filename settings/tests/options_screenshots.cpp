// Renders the settings dialog into PNG files for a person to compare with the intended form:
// each of the five tabs on an empty store, then General and SIP on a seeded store, then the
// General tab with the network interface list open, then General and SIP of an open dialog after a
// remote configuration document arrived. Run under a
// virtual X server (QT_QPA_PLATFORM=xcb). Exits non-zero when a picture is missing or holds a
// single colour. Usage: options_screenshots <output folder>
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>

#include "appcore.h"
#include "credential_store.h"
#include "credentials.h"
#include "options.h"
#include "screenshot_util.h"

namespace {

bool g_sizeMismatch = false;

// Shows a dialog on the given store and writes one picture per tab index in tabs.
QStringList Render(const QString& folder, const QString& prefix, const QList<int>& tabs)
{
    QWidget parent;
    parent.setGeometry(100, 50, 900, 800);
    Options dialog(&parent);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "options_screenshots: the dialog was not exposed; drawing anyway\n");
    auto* tabWidget = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    // At the reference font the layout needs no more than the form's size: the dialog opens at
    // the rectangle it was given.
    if (dialog.size() != QSize(491, 661)) {
        std::fprintf(stderr,
                     "options_screenshots: the dialog opened at %dx%d, not the form's 491x661\n",
                     dialog.width(),
                     dialog.height());
        g_sizeMismatch = true;
    }
    QStringList written;
    for (int index : tabs) {
        dialog.SetCurrentTab(index);
        QApplication::processEvents();
        const QString title = tabWidget->tabText(index).remove(QLatin1Char('+')).toLower();
        const QString file =
            QStringLiteral("%1/%2-%3-%4.png").arg(folder, prefix).arg(index).arg(title);
        QFile::remove(file);
        dialog.grab().save(file);
        written << file;
    }
    return written;
}

// The General tab with the network interface list open: "Default" first, then the machine's
// usable interfaces with their type suffixes. Grabbed from the screen, so the popup shows.
QString RenderInterfaceList(const QString& folder)
{
    QWidget parent;
    parent.setGeometry(100, 50, 900, 800);
    Options dialog(&parent);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "options_screenshots: the dialog was not exposed; grabbing anyway\n");
    dialog.SetCurrentTab(0);
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("nic_combo"));
    combo->showPopup();
    QRect area = dialog.frameGeometry();
    if (QWidget* popup = QApplication::activePopupWidget())
        area = area.united(popup->frameGeometry());
    const QString file =
        SaveScreenArea(&dialog, area, folder + QStringLiteral("/options-general-nic.png"));
    combo->hidePopup();
    return file;
}

// The open dialog takes a remote configuration document: the fields change in place.
QStringList RenderAfterDocument(const QString& folder)
{
    QWidget parent;
    parent.setGeometry(100, 50, 900, 800);
    Options dialog(&parent);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "options_screenshots: the dialog was not exposed; drawing anyway\n");
    dialog.updateWithJSON(QJsonDocument::fromJson(R"({
        "sip_srv": "sip.remote.example", "sip_uri": "remote7", "sip_pw": "secret",
        "sip_rtp_port": 5006, "sip_autoanswer": 1, "pb_url": "https://pb.remote.example/",
        "pb_user": "pbuser", "opt_disp_jitter": 0, "opt_rec_returnstream": 2,
        "opt_rec_location": "Remote/Recordings"})")
                              .object());
    QStringList written;
    for (int index : {0, 2}) {
        dialog.SetCurrentTab(index);
        QApplication::processEvents();
        const QString file = QStringLiteral("%1/options-remote-%2.png").arg(folder).arg(index);
        QFile::remove(file);
        dialog.grab().save(file);
        written << file;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "options_screenshots");
    if (folder.isEmpty())
        return 2;
    LoadCredentialScrambleKey(nullptr);

    QStringList files;
    {
        ScopedSettingsStore empty;
        files += Render(folder, QStringLiteral("options-empty"), {0, 1, 2, 3, 4});
    }
    {
        ScopedSettingsStore seeded;
        QSettings* s = seeded.settings();
        WriteCredential(s, QStringLiteral("Options/eDefaultUser"), QStringLiteral("reporter7"));
        WriteCredential(s, QStringLiteral("Options/eDefaultPassword"), QStringLiteral("secret"));
        s->setValue(QStringLiteral("Options/DefaultSipServer"), QStringLiteral("sip.example.org"));
        s->setValue(QStringLiteral("Options/SipDisplayname"), QStringLiteral("Reporter Seven"));
        s->setValue(QStringLiteral("Options/ThemeStyle"), 0);
        s->setValue(QStringLiteral("Options/LanguageSet"), 42);
        s->setValue(QStringLiteral("Options/RtpTimeOutAlarm"), 2);
        s->sync();
        files += Render(folder, QStringLiteral("options-seeded"), {0, 2});
    }
    {
        ScopedSettingsStore empty;
        files << RenderInterfaceList(folder);
    }
    {
        ScopedSettingsStore empty;
        files += RenderAfterDocument(folder);
    }

    const int result = CheckScreenshots(files);
    return g_sizeMismatch ? 1 : result;
}
