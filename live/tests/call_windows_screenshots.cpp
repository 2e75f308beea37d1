// Renders the call windows into PNG files for a person to compare with the intended forms: the
// incoming-call window ringing for a SIP call, the same for a protocol without "Reject", and the
// offer to call a station just added. Run under a virtual X server (QT_QPA_PLATFORM=xcb) with no
// sound server. Exits non-zero when a picture is missing or holds a single colour.
// Usage: call_windows_screenshots <output folder>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStyleFactory>
#include <QTest>

#include "asktocall.h"
#include "callwarning.h"
#include "xplatform.h"

namespace {

// True when the image holds at least two colours.
bool HasContent(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

QString Save(QWidget* window, const QString& file)
{
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr,
                     "call_windows_screenshots: %s was not exposed; drawing anyway\n",
                     qPrintable(window->objectName()));
    QApplication::processEvents();
    QFile::remove(file);
    window->grab().save(file);
    std::printf("%s: %dx%d\n", qPrintable(file), window->width(), window->height());
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: call_windows_screenshots <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The look of the program: Fusion, and "Arial" (Liberation Sans on Linux) at 13 pixels.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    QStringList files;
    {
        xplatform platform;
        platform.Notify(1, QStringLiteral("Studio Berlin <sip:studio.berlin@example.org>"), 34);
        files << Save(platform.CallWindow(), folder + QStringLiteral("/callwarning-ringing.png"));
        platform.Notify(0, QString(), 34);
        platform.Notify(1, QStringLiteral("Reporter 7"), 37);
        files << Save(platform.CallWindow(),
                      folder + QStringLiteral("/callwarning-protocol37.png"));
        platform.Notify(0, QString(), 37);
    }
    {
        QWidget mainWindow;
        mainWindow.setGeometry(100, 50, 800, 600);
        asktocall ask(&mainWindow);
        ask.setWindowTitle(QStringLiteral("ORVACAST VK"));
        ask.SetText(QApplication::translate("MainWindow", "Added to station list:\n") +
                    QStringLiteral("Studio Berlin"));
        ask.show();
        files << Save(&ask, folder + QStringLiteral("/asktocall.png"));
    }

    int failures = 0;
    for (const QString& file : files) {
        const bool ok = HasContent(QImage(file));
        std::printf("%s %s\n", ok ? "ok     " : "MISSING", qPrintable(file));
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
