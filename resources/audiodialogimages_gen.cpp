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
#include "sharedshapes.h"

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

}  // namespace

int main(int argc, char** argv)
{
    const Image images[] = {
        {"Selected", 48, 48, Tick},
        {"pushbuttongray", 48, 32, PushButtonGray},
        {"pushbuttonoffgray", 48, 32, PushButtonOffGray},
        {"pushbuttonsel", 48, 32, PushButtonSel},
        {"pushbuttonselh", 48, 32, PushButtonSelH},
    };
    return DrawImages(argc, argv, images);
}
