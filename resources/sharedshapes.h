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
