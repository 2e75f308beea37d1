// Draws the images of the application shell into PNG files: the about window's background, the
// maker's logo button and the grip of a vertical splitter handle that both colour sheets name.
// Plain shapes and gradients (no text, so no fonts are needed). Run by the build:
//   appimages_gen <output folder>
// which writes <folder>/<Name>.png for each name in the table at the end; resources/
// appimages.qrc gives each file its resource name (":/About").
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "imagegen.h"

namespace {

// The about window (600 x 600): a dark stage with a soft light behind the logo at the top left,
// a band for the version line and a darker strip at the bottom for the maker line and logo.
void AboutBackground(QPainter& p, int w, int h)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, QColor(40, 44, 54));
    g.setColorAt(1.0, QColor(16, 18, 22));
    p.fillRect(0, 0, w, h, g);
    QRadialGradient glow(QPointF(115, 115), 170);
    glow.setColorAt(0.0, QColor(251, 209, 122, 90));
    glow.setColorAt(1.0, QColor(251, 209, 122, 0));
    p.fillRect(0, 0, w, h, glow);
    // Sound waves rising from the logo towards the right.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor(120, 170, 255, 110 - i * 15), 3));
        const double r = 150 + i * 55;
        p.drawArc(QRectF(115 - r, 300 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawRoundedRect(QRectF(210, 24, 350, 50), 8, 8);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRect(QRectF(0, 505, w, h - 505));
    p.setPen(QPen(QColor(251, 209, 122, 160), 2));
    p.drawLine(QPointF(0, 505), QPointF(w, 505));
}

// The maker's logo (126 x 57): a rounded plate with three rising bars and a swoosh.
void MakerLogo(QPainter& p, int w, int h)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, QColor(3, 140, 234));
    g.setColorAt(1.0, QColor(2, 90, 160));
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i) {
        const double bar = 14 + i * 9;
        p.drawRoundedRect(QRectF(16 + i * 14, h - 10 - bar, 9, bar), 3, 3);
    }
    QPainterPath swoosh;
    swoosh.moveTo(62, h - 14);
    swoosh.cubicTo(78, 8, 100, 8, w - 12, 18);
    p.setPen(QPen(QColor(251, 209, 122), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(swoosh);
}

// The grip of a vertical splitter's handle (a horizontal bar): three dots.
void SplitterGrip(QPainter& p, int w, int h)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(w / 2.0 + i * 8, h / 2.0), 2, 2);
}

}  // namespace

int main(int argc, char** argv)
{
    static const Image images[] = {
        {"About", 600, 600, AboutBackground},
        {"LogoHLV", 126, 57, MakerLogo},
        {"VerticalSplitterHandle", 40, 8, SplitterGrip},
    };
    return DrawImages(argc, argv, images);
}
