// The parts every screenshot program shares: the program's look (Fusion, and "Arial" -
// Liberation Sans on Linux - at 13 pixels), the output folder from the command line, a window
// grabbed into a PNG once it is exposed, and the final check that every picture holds something.
// Header-only, for the Qt-side screenshot executables run under a virtual X server.
#pragma once

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include "appfonts.h"

// The output folder named by argv[1], created; empty (and the usage printed) when none is given.
// Also sets the program's look.
inline QString ScreenshotSetup(int argc, char** argv, const char* program)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", program);
        return QString();
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    InstallFontSubstitutions();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    return folder;
}

// Grabs window (shown by the caller) into file once it is exposed; returns file.
inline QString SaveWindowShot(QWidget* window, const QString& file)
{
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(
            stderr, "%s was not exposed; drawing anyway\n", qPrintable(window->objectName()));
    QApplication::processEvents();
    QFile::remove(file);
    window->grab().save(file);
    std::printf("%s: %dx%d\n", qPrintable(file), window->width(), window->height());
    return file;
}

// The screen area of window and of anything above it (a menu, a popup, a box) into file, once the
// window is exposed and the windows above it are drawn; returns file.
inline QString SaveScreenArea(QWidget* window, const QRect& area, const QString& file)
{
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "%s was not exposed; grabbing anyway\n", qPrintable(file));
    QTest::qWait(150);  // a popup's own window is drawn by the next passes of the event loop
    QFile::remove(file);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(file);
    std::printf("%s: %dx%d\n", qPrintable(file), area.width(), area.height());
    return file;
}

// True when the image holds at least two colours.
inline bool HasContent(const QImage& image)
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

// Prints each file's state; the exit status: 0 when every picture exists and holds something.
inline int CheckScreenshots(const QStringList& files)
{
    int failures = 0;
    for (const QString& file : files) {
        const bool ok = HasContent(QImage(file));
        std::printf("%s %s\n", ok ? "ok     " : "MISSING", qPrintable(file));
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
