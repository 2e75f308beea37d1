#pragma once
// Images that more than one library draws under the same resource name (":/Trash",
// ":/pushbuttongray", ...): every generator paints them with these functions, so whichever
// library's copy Qt finds first, the picture is the same.
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

// A rounded plate whose 6-pixel rim a style sheet keeps unstretched (a push button's frame).
inline void ButtonPlate(QPainter& p, int w, int h, QColor top, QColor bottom, QColor rim)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
}

// The four frames of a push button: grey when it can be pressed, faded grey when disabled, blue
// when checked, a lighter blue while pressed.
inline void PushButtonGray(QPainter& p, int w, int h)
{
    ButtonPlate(p, w, h, QColor(128, 132, 140), QColor(76, 80, 88), QColor(50, 52, 58));
}
inline void PushButtonOffGray(QPainter& p, int w, int h)
{
    ButtonPlate(
        p, w, h, QColor(150, 152, 156, 150), QColor(120, 122, 126, 150), QColor(90, 92, 96, 150));
}
inline void PushButtonSel(QPainter& p, int w, int h)
{
    ButtonPlate(p, w, h, QColor(60, 140, 230), QColor(24, 80, 160), QColor(16, 50, 110));
}
inline void PushButtonSelH(QPainter& p, int w, int h)
{
    ButtonPlate(p, w, h, QColor(110, 180, 250), QColor(50, 120, 210), QColor(16, 50, 110));
}

// A waste bin with a lid and three ribs.
inline void TrashCan(QPainter& p, int w, int h)
{
    p.setPen(QPen(QColor(48, 52, 60), 1.5));
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0.0, QColor(150, 156, 166));
    g.setColorAt(0.5, QColor(215, 220, 228));
    g.setColorAt(1.0, QColor(150, 156, 166));
    p.setBrush(g);
    QPolygonF bin;
    bin << QPointF(w * 0.22, h * 0.28) << QPointF(w * 0.78, h * 0.28) << QPointF(w * 0.7, h * 0.92)
        << QPointF(w * 0.3, h * 0.92);
    p.drawPolygon(bin);
    p.drawRoundedRect(QRectF(w * 0.14, h * 0.16, w * 0.72, h * 0.1), 1.5, 1.5);
    p.drawRect(QRectF(w * 0.4, h * 0.08, w * 0.2, h * 0.08));
    for (double x : {0.4, 0.5, 0.6})
        p.drawLine(QPointF(w * x, h * 0.38), QPointF(w * x, h * 0.82));
}

// A page with a folded corner and a coloured band at its foot: the story dialog's file icons.
inline void MimePage(QPainter& p, int w, int h, const QColor& band)
{
    QPolygonF page;
    page << QPointF(w * 0.18, h * 0.06) << QPointF(w * 0.62, h * 0.06)
         << QPointF(w * 0.84, h * 0.28) << QPointF(w * 0.84, h * 0.94)
         << QPointF(w * 0.18, h * 0.94);
    p.setPen(QPen(QColor(80, 84, 92), 1.2));
    p.setBrush(QColor(250, 250, 246));
    p.drawPolygon(page);
    p.setBrush(QColor(210, 212, 216));
    QPolygonF fold;
    fold << QPointF(w * 0.62, h * 0.06) << QPointF(w * 0.62, h * 0.28)
         << QPointF(w * 0.84, h * 0.28);
    p.drawPolygon(fold);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRect(QRectF(w * 0.18 + 1, h * 0.78, w * 0.66 - 1.5, h * 0.16 - 1));
}

// The page of a video file, marked by a film strip (also the editor's mark for files that have a
// video beside them).
inline void MimeVideo(QPainter& p, int w, int h)
{
    MimePage(p, w, h, QColor(170, 60, 160));
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(w * 0.28, h * 0.34, w * 0.46, h * 0.36));
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(w * (0.31 + i * 0.11), h * 0.36, w * 0.05, h * 0.04));
        p.drawRect(QRectF(w * (0.31 + i * 0.11), h * 0.64, w * 0.05, h * 0.04));
    }
}
