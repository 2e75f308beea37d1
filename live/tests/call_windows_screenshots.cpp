// Renders the call windows into PNG files for a person to compare with the intended forms: the
// incoming-call window ringing for a SIP call, the same for a protocol without "Reject", and the
// offer to call a station just added. Run under a virtual X server (QT_QPA_PLATFORM=xcb) with no
// sound server. Exits non-zero when a picture is missing or holds a single colour.
// Usage: call_windows_screenshots <output folder>
#include <QApplication>
#include <QWidget>

#include "asktocall.h"
#include "callwarning.h"
#include "screenshot_util.h"
#include "xplatform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = ScreenshotSetup(argc, argv, "call_windows_screenshots");
    if (folder.isEmpty())
        return 2;

    QStringList files;
    {
        xplatform platform;
        platform.Notify(1, QStringLiteral("Studio Berlin <sip:studio.berlin@example.org>"), 34);
        files << SaveWindowShot(platform.CallWindow(),
                                folder + QStringLiteral("/callwarning-ringing.png"));
        platform.Notify(0, QString(), 34);
        platform.Notify(1, QStringLiteral("Reporter 7"), 37);
        files << SaveWindowShot(platform.CallWindow(),
                                folder + QStringLiteral("/callwarning-protocol37.png"));
        platform.Notify(0, QString(), 37);
    }
    {
        QWidget mainWindow;
        mainWindow.setGeometry(100, 50, 800, 600);
        asktocall ask(&mainWindow);
        ask.setWindowTitle(QStringLiteral("ORVACAST VK"));
        ask.SetText(QApplication::translate("MainWindow", "Added to station list:\n%1")
                        .arg(QStringLiteral("Studio Berlin")));
        ask.show();
        files << SaveWindowShot(&ask, folder + QStringLiteral("/asktocall.png"));
        ask.SetText(QApplication::translate("MainWindow", "Added to station list:\n%1")
                        .arg(QStringLiteral("Studio Berlin")),
                    false);
        files << SaveWindowShot(&ask, folder + QStringLiteral("/asktocall-unsendable.png"));
    }

    return CheckScreenshots(files);
}
