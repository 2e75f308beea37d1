// Draws the images of the audio I/O dialog into PNG files: the mark of a chosen device or matrix
// cell, and the four frames of the cue-test button (grey when it can be pressed, faded grey when
// disabled, blue when checked, a lighter blue while pressed). The frames are rounded plates whose
// 6-pixel rim the style sheet keeps unstretched. Run by the build:
//   audiodialogimages_gen <output folder>
// which writes <folder>/<Name>.png; resources/audiodialogimages.qrc names them (":/Selected").
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "imagegen.h"

namespace {

void Tick(QPainter& p, int w, int h)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 160, 70));
    p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
    QPainterPath tick;
    tick.moveTo(w * 0.26, h * 0.52);
    tick.lineTo(w * 0.44, h * 0.70);
    tick.lineTo(w * 0.76, h * 0.32);
    p.setPen(QPen(Qt::white, w * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void Plate(QPainter& p, int w, int h, QColor top, QColor bottom, QColor rim)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
}

}  // namespace

int main(int argc, char** argv)
{
    const Image images[] = {
        {"Selected", 48, 48, Tick},
        {"pushbuttongray",
         48,
         32,
         [](QPainter& p, int w, int h) {
             Plate(p, w, h, QColor(128, 132, 140), QColor(76, 80, 88), QColor(50, 52, 58));
         }},
        {"pushbuttonoffgray",
         48,
         32,
         [](QPainter& p, int w, int h) {
             Plate(p,
                   w,
                   h,
                   QColor(150, 152, 156, 150),
                   QColor(120, 122, 126, 150),
                   QColor(90, 92, 96, 150));
         }},
        {"pushbuttonsel",
         48,
         32,
         [](QPainter& p, int w, int h) {
             Plate(p, w, h, QColor(60, 140, 230), QColor(24, 80, 160), QColor(16, 50, 110));
         }},
        {"pushbuttonselh",
         48,
         32,
         [](QPainter& p, int w, int h) {
             Plate(p, w, h, QColor(110, 180, 250), QColor(50, 120, 210), QColor(16, 50, 110));
         }},
    };
    return DrawImages(argc, argv, images);
}
