// Draws the phonebook window's images into PNG files: the phonebook icons (address book, own
// phonebook, station links), the station marks (PIN, unsupported codec), the trash, search and
// clear buttons and the tree's branch arrows; the presence icons come with the live window's
// images. Plain shapes (no text, so no fonts are needed); the widgets scale each image to their
// icon size. Run by the build:
//   phonebookimages_gen <output folder>
// which writes <folder>/<Name>.png for each name in the table at the end; resources/
// phonebookimages.qrc gives each file its resource name (":/AddressBook").

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "imagegen.h"
#include "sharedshapes.h"

namespace {

const QColor kInk(48, 52, 60);

void AddressBook(QPainter& p, int w, int h, const QColor& cover)
{
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0.0, cover.darker(125));
    g.setColorAt(1.0, cover.lighter(115));
    p.setPen(QPen(cover.darker(160), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(6.5, 2.5, w - 10, h - 5), 3, 3);
    // The spine's rings and a page edge.
    p.setBrush(QColor(235, 235, 228));
    p.drawRect(QRectF(w - 6.5, 5.5, 3, h - 11));
    p.setPen(QPen(QColor(220, 222, 226), 2));
    for (int i = 0; i < 4; ++i) {
        const double y = 7 + i * (h - 14) / 3.0;
        p.drawLine(QPointF(3, y), QPointF(9, y));
    }
    // A label on the cover.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawRoundedRect(QRectF(12, 9, w - 22, 7), 1.5, 1.5);
}

// A person: the user's own phonebook.
void Generic(QPainter& p, int w, int h)
{
    AddressBook(p, w, h, QColor(70, 140, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(QPointF(w / 2.0 + 1, h * 0.56), 3.5, 3.5);
    p.drawChord(QRectF(w / 2.0 - 5, h * 0.68, 12, 10), 0, 180 * 16);
}

// A globe: the phonebook of station links.
void Uri(QPainter& p, int w, int h)
{
    const QRectF r(3, 3, w - 6, h - 6);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, QColor(110, 180, 240));
    g.setColorAt(1.0, QColor(30, 90, 170));
    p.setPen(QPen(QColor(20, 60, 120), 1.5));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(w / 2.0 - w * 0.2, 3, w * 0.4, h - 6));
    p.drawLine(QPointF(w / 2.0, 3), QPointF(w / 2.0, h - 3));
    p.drawLine(QPointF(3, h / 2.0), QPointF(w - 3, h / 2.0));
    p.drawLine(QPointF(6, h * 0.3), QPointF(w - 6, h * 0.3));
    p.drawLine(QPointF(6, h * 0.7), QPointF(w - 6, h * 0.7));
}

// A padlock: a station with a PIN.
void PinCoded(QPainter& p, int w, int h)
{
    p.setPen(QPen(QColor(120, 90, 20), 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(w * 0.28, h * 0.1, w * 0.44, h * 0.5), 0, 180 * 16);
    p.drawLine(QPointF(w * 0.28, h * 0.35), QPointF(w * 0.28, h * 0.48));
    p.drawLine(QPointF(w * 0.72, h * 0.35), QPointF(w * 0.72, h * 0.48));
    QLinearGradient g(0, h * 0.45, 0, h);
    g.setColorAt(0.0, QColor(250, 210, 90));
    g.setColorAt(1.0, QColor(200, 150, 30));
    p.setPen(QPen(QColor(120, 90, 20), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(w * 0.18, h * 0.45, w * 0.64, h * 0.47), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 10));
    p.drawEllipse(QPointF(w / 2.0, h * 0.64), 2.5, 2.5);
    p.drawRect(QRectF(w / 2.0 - 1, h * 0.64, 2, h * 0.16));
}

// A red cross: a station whose codec this program does not know.
void Cross(QPainter& p, int w, int h)
{
    p.setPen(QPen(QColor(200, 30, 40), w * 0.16, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.22, h * 0.22), QPointF(w * 0.78, h * 0.78));
    p.drawLine(QPointF(w * 0.78, h * 0.22), QPointF(w * 0.22, h * 0.78));
}

void Search(QPainter& p, int w, int h)
{
    p.setPen(QPen(kInk, w * 0.12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.6, h * 0.6), QPointF(w * 0.86, h * 0.86));
    p.setPen(QPen(kInk, w * 0.08));
    p.setBrush(QColor(190, 220, 245, 200));
    p.drawEllipse(QPointF(w * 0.42, h * 0.42), w * 0.26, h * 0.26);
}

// A left-pointing key with a cross: clears the filter.
void EditClear(QPainter& p, int w, int h)
{
    QPolygonF key;
    key << QPointF(w * 0.08, h * 0.5) << QPointF(w * 0.32, h * 0.2) << QPointF(w * 0.92, h * 0.2)
        << QPointF(w * 0.92, h * 0.8) << QPointF(w * 0.32, h * 0.8);
    p.setPen(QPen(kInk.darker(110), 1.5));
    p.setBrush(QColor(120, 126, 136));
    p.drawPolygon(key);
    p.setPen(QPen(Qt::white, w * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.45, h * 0.35), QPointF(w * 0.75, h * 0.65));
    p.drawLine(QPointF(w * 0.75, h * 0.35), QPointF(w * 0.45, h * 0.65));
}

void Branch(QPainter& p, int w, int h, bool open)
{
    QPolygonF arrow;
    if (open)
        arrow << QPointF(w * 0.15, h * 0.3) << QPointF(w * 0.85, h * 0.3)
              << QPointF(w * 0.5, h * 0.75);
    else
        arrow << QPointF(w * 0.3, h * 0.15) << QPointF(w * 0.75, h * 0.5)
              << QPointF(w * 0.3, h * 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 96, 106));
    p.drawPolygon(arrow);
}

}  // namespace

int main(int argc, char** argv)
{
    const Image images[] = {
        {"AddressBook",
         32,
         32,
         [](QPainter& p, int w, int h) { AddressBook(p, w, h, QColor(60, 100, 170)); }},
        {"Generic", 32, 32, Generic},
        {"URI", 32, 32, Uri},
        {"PinCoded", 32, 32, PinCoded},
        {"Cross", 32, 32, Cross},
        {"Trash", 32, 32, TrashCan},
        {"search", 32, 32, Search},
        {"EditClear", 32, 32, EditClear},
        {"branchClosed", 12, 12, [](QPainter& p, int w, int h) { Branch(p, w, h, false); }},
        {"branchOpen", 12, 12, [](QPainter& p, int w, int h) { Branch(p, w, h, true); }},
    };
    return DrawImages(argc, argv, images);
}
