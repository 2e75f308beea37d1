#pragma once
// What the build-time image generators share: one named image and how it is painted, and the
// main that draws a table of them into PNG files of an output folder.
#include <cstdio>
#include <functional>
#include <iterator>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

using Painter = std::function<void(QPainter&, int w, int h)>;

struct Image {
    const char* name;
    int width;
    int height;
    Painter paint;
};

// argv[1] is the output folder; writes <name>.png for each image on a transparent ground.
// Returns the process's exit code: 2 for a wrong call, 1 when a file could not be written.
template <size_t N> int DrawImages(int argc, char** argv, const Image (&images)[N])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    int failures = 0;
    for (const Image& i : images) {
        QImage image(i.width, i.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            i.paint(p, i.width, i.height);
        }
        const QString file =
            folder + QLatin1Char('/') + QLatin1String(i.name) + QLatin1String(".png");
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
