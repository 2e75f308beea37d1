// Renders the station PIN dialog (empty, and after a wrong code) and the "Restore data error" box
// for an archive of something else, shown by the main window's restore slot, into
// <folder>/pincode-*.png and <folder>/backup-*.png for a person to compare with the intended
// form: the station field above the PIN field (dots for the typed code), Ok and Cancel; the box's
// title and text. Run under a virtual X server (scripts/peers/with-xvfb.sh). Exits non-zero when
// a picture is missing or of a single colour.
// Usage: backup_screenshots <output folder>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "appcore.h"
#include "backup_test_util.h"
#include "mainwindow.h"
#include "screenshot_util.h"
#include "stationpincode.h"
#include "windowhelpers.h"
#include "xplatform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "backup_screenshots");
    if (folder.isEmpty())
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    QStringList files;
    {
        ScopedSettingsStore store;
        stationpincode pin;
        pin.SetStation(QStringLiteral("News/Sport Studio 2"));
        pin.SetCodes(QStringLiteral("7391"), QStringLiteral("Alpha"), QStringLiteral("Beta"));
        pin.show();
        files << SaveWindowShot(&pin, folder + QStringLiteral("/pincode-empty.png"));
        auto* field = pin.findChild<QLineEdit*>(QStringLiteral("Pin"));
        QTest::keyClicks(field, QStringLiteral("wrong"));
        files << SaveWindowShot(&pin, folder + QStringLiteral("/pincode-typed.png"));
        QTest::mouseClick(pin.findChild<QPushButton*>(QStringLiteral("Ok")), Qt::LeftButton);
        files << SaveWindowShot(&pin, folder + QStringLiteral("/pincode-wrong-code.png"));
    }

    CreateGlobalXplatform();
    {
        MainWindow window;
        QTemporaryDir dir;
        const QString foreign = dir.filePath(QStringLiteral("holiday-photos.zip"));
        backuptest::MakeZip(foreign, {{QStringLiteral("beach.jpg"), "not a phonebook"}});
        SetMessageBoxHook([&](QMessageBox* box) {
            if (box->icon() == QMessageBox::Question)
                return int(QMessageBox::Yes);
            box->show();
            files << SaveWindowShot(box, folder + QStringLiteral("/backup-restore-error.png"));
            box->hide();
            return int(QMessageBox::Ok);
        });
        window.doRestoreData(foreign);
        SetMessageBoxHook(MessageBoxHook());
    }
    DestroyGlobalXplatform();
    return CheckScreenshots(files);
}
