// Draws the audio editor's images into PNG files: the transport symbols (rewind, stop, play, fast
// forward, previous and next edge, set start and end, kick back and forward), the two zoom
// magnifiers, the green frame of the kick buttons, and the push-button frames, trash can and video
// page (the file tree's mark) that other windows draw as well (sharedshapes.h). Light symbols for
// the grey button frames; plain shapes, no text. Run by the build:
//   editorimages_gen <output folder>
// which writes <folder>/<Name>.png for each name in the table at the end; resources/
// editorimages.qrc gives each file its resource name (":/EditPlay").
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "imagegen.h"
#include "sharedshapes.h"

namespace {

const QColor kSymbol(245, 245, 240);
const QColor kSymbolRim(40, 42, 46, 160);

void Prepare(QPainter& p)
{
    p.setPen(QPen(kSymbolRim, 1.0));
    p.setBrush(kSymbol);
}

// A triangle pointing right (dir 1) or left (dir -1), its tip at x tip, centred at height h / 2.
void Triangle(QPainter& p, double tip, double width, int h, int dir)
{
    const double base = tip - dir * width;
    QPolygonF t;
    t << QPointF(tip, h / 2.0) << QPointF(base, h * 0.24) << QPointF(base, h * 0.76);
    p.drawPolygon(t);
}

void Bar(QPainter& p, double x, double width, int h)
{
    p.drawRect(QRectF(x, h * 0.24, width, h * 0.52));
}

void Play(QPainter& p, int w, int h)
{
    Prepare(p);
    Triangle(p, w * 0.78, w * 0.5, h, 1);
}

void Stop(QPainter& p, int w, int h)
{
    Prepare(p);
    p.drawRect(QRectF(w * 0.27, h * 0.27, w * 0.46, h * 0.46));
}

void Wind(QPainter& p, int w, int h, int dir)
{
    Prepare(p);
    const double mid = w / 2.0;
    Triangle(p, mid + dir * w * 0.34, w * 0.34, h, dir);
    Triangle(p, mid, w * 0.34, h, dir);
}

// An edge jump: a bar and a triangle pointing at it.
void Jump(QPainter& p, int w, int h, int dir)
{
    Prepare(p);
    const double barX = dir > 0 ? w * 0.7 : w * 0.2;
    Bar(p, barX, w * 0.1, h);
    Triangle(p, dir > 0 ? w * 0.68 : w * 0.32, w * 0.4, h, dir);
}

// A selection edge: a bracket ("[" for the start, "]" for the end) with a marker line.
void Edge(QPainter& p, int w, int h, int dir)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSymbol, w * 0.09, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const double x = dir < 0 ? w * 0.36 : w * 0.64;
    const double arm = dir < 0 ? w * 0.2 : -w * 0.2;
    QPolygonF bracket;
    bracket << QPointF(x + arm, h * 0.2) << QPointF(x, h * 0.2) << QPointF(x, h * 0.8)
            << QPointF(x + arm, h * 0.8);
    p.drawPolyline(bracket);
    p.setPen(QPen(QColor(230, 60, 50), w * 0.06));
    const double cx = dir < 0 ? w * 0.2 : w * 0.8;
    p.drawLine(QPointF(cx, h * 0.3), QPointF(cx, h * 0.7));
}

// A small step: a narrow triangle beside a thin bar.
void Kick(QPainter& p, int w, int h, int dir)
{
    Prepare(p);
    Bar(p, w / 2.0 - w * 0.04, w * 0.08, h);
    Triangle(p, dir > 0 ? w * 0.8 : w * 0.2, w * 0.22, h, dir);
}

void Magnifier(QPainter& p, int w, int h, bool plus)
{
    p.setBrush(QColor(190, 220, 245, 90));
    p.setPen(QPen(kSymbol, w * 0.09));
    p.drawEllipse(QPointF(w * 0.42, h * 0.42), w * 0.26, h * 0.26);
    p.setPen(QPen(kSymbol, w * 0.13, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.62, h * 0.62), QPointF(w * 0.86, h * 0.86));
    p.setPen(QPen(kSymbol, w * 0.07));
    p.drawLine(QPointF(w * 0.3, h * 0.42), QPointF(w * 0.54, h * 0.42));
    if (plus)
        p.drawLine(QPointF(w * 0.42, h * 0.3), QPointF(w * 0.42, h * 0.54));
}

}  // namespace

int main(int argc, char** argv)
{
    using P = QPainter;
    const Image images[] = {
        {"EditPlay", 32, 32, Play},
        {"EditStop", 32, 32, Stop},
        {"EditRew", 32, 32, [](P& p, int w, int h) { Wind(p, w, h, -1); }},
        {"EditFFwd", 32, 32, [](P& p, int w, int h) { Wind(p, w, h, 1); }},
        {"EditPrevious", 32, 32, [](P& p, int w, int h) { Jump(p, w, h, -1); }},
        {"EditNext", 32, 32, [](P& p, int w, int h) { Jump(p, w, h, 1); }},
        {"EditSetStart", 32, 32, [](P& p, int w, int h) { Edge(p, w, h, -1); }},
        {"EditSetEnd", 32, 32, [](P& p, int w, int h) { Edge(p, w, h, 1); }},
        {"EditKickBack", 32, 32, [](P& p, int w, int h) { Kick(p, w, h, -1); }},
        {"EditKickFwd", 32, 32, [](P& p, int w, int h) { Kick(p, w, h, 1); }},
        {"EditZoomIn", 32, 32, [](P& p, int w, int h) { Magnifier(p, w, h, true); }},
        {"EditZoomOut", 32, 32, [](P& p, int w, int h) { Magnifier(p, w, h, false); }},
        {"pushbuttongreen",
         48,
         32,
         [](P& p, int w, int h) {
             ButtonPlate(p, w, h, QColor(90, 190, 100), QColor(34, 120, 52), QColor(20, 80, 34));
         }},
        {"pushbuttongray", 48, 32, PushButtonGray},
        {"pushbuttonoffgray", 48, 32, PushButtonOffGray},
        {"pushbuttonsel", 48, 32, PushButtonSel},
        {"pushbuttonselh", 48, 32, PushButtonSelH},
        {"Trash", 32, 32, TrashCan},
        {"mime_video", 32, 32, MimeVideo},
    };
    return DrawImages(argc, argv, images);
}
