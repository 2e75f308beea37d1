// Draws the story dialog's file icons into PNG files: a page with a folded corner, marked by
// kind (a note for audio, a film strip for video, a landscape for images, lines for text, a
// plain page for anything else). Plain shapes, no text. Run by the build:
//   storyimages_gen <output folder>
// which writes <folder>/<name>.png for each name in the table at the end; resources/
// storyimages.qrc gives each file its resource name (":/mime_audio").

#include <QColor>
#include <QPainter>
#include <QPolygonF>

#include "imagegen.h"
#include "sharedshapes.h"

namespace {

void Audio(QPainter& p, int w, int h)
{
    MimePage(p, w, h, QColor(40, 130, 200));
    p.setBrush(QColor(40, 90, 160));
    p.drawEllipse(QPointF(w * 0.42, h * 0.62), w * 0.09, h * 0.07);
    p.setPen(QPen(QColor(40, 90, 160), w * 0.06));
    p.drawLine(QPointF(w * 0.5, h * 0.62), QPointF(w * 0.5, h * 0.3));
    p.drawLine(QPointF(w * 0.5, h * 0.3), QPointF(w * 0.66, h * 0.38));
}

void Picture(QPainter& p, int w, int h)
{
    MimePage(p, w, h, QColor(60, 160, 80));
    p.setBrush(QColor(150, 200, 240));
    p.drawRect(QRectF(w * 0.26, h * 0.32, w * 0.5, h * 0.4));
    p.setBrush(QColor(60, 150, 70));
    QPolygonF hill;
    hill << QPointF(w * 0.26, h * 0.72) << QPointF(w * 0.45, h * 0.46) << QPointF(w * 0.6, h * 0.62)
         << QPointF(w * 0.76, h * 0.5) << QPointF(w * 0.76, h * 0.72);
    p.drawPolygon(hill);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(w * 0.66, h * 0.4), w * 0.05, h * 0.05);
}

void Text(QPainter& p, int w, int h)
{
    MimePage(p, w, h, QColor(200, 150, 40));
    p.setPen(QPen(QColor(90, 94, 102), h * 0.035));
    for (int i = 0; i < 5; ++i) {
        const double y = h * (0.34 + i * 0.08);
        p.drawLine(QPointF(w * 0.28, y), QPointF(w * (i == 4 ? 0.56 : 0.74), y));
    }
}

void Generic(QPainter& p, int w, int h)
{
    MimePage(p, w, h, QColor(130, 134, 142));
}

}  // namespace

int main(int argc, char** argv)
{
    const Image images[] = {
        {"mime_audio", 32, 32, Audio},
        {"mime_video", 32, 32, MimeVideo},
        {"mime_image", 32, 32, Picture},
        {"mime_text", 32, 32, Text},
        {"mime_generic", 32, 32, Generic},
    };
    return DrawImages(argc, argv, images);
}
