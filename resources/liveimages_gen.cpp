// Draws the images of the live window into PNG files: the background and the display, the fader
// groove and knobs, the round call and media buttons in each state, the headphone, About, cue and
// talk-back buttons, the display's LED, antenna, record and play symbols, the presence and bell
// icons, and the two frames of the value shown beside a moving fader. Plain shapes and gradients
// (no text, so no fonts are needed); the style sheets stretch each image over its widget. Run by
// the build:
//   liveimages_gen <output folder>
// which writes <folder>/<Name>.png for each name in the table at the end; resources/
// liveimages.qrc gives each file its resource name (":/BackGround").
#include <cmath>

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "imagegen.h"

namespace {

// Each image is one row of the table in main: a file name, a pixel size and a painter. DrawImages
// gives every row its own transparent image and a fresh QPainter, so pens and brushes never carry
// over between images. Within one image they do carry over, and several painters rely on what an
// earlier step left set. Small helpers draw the shared parts, and flags or state numbers bound in
// the table's lambdas turn one painter into a family of images. Later strokes cover earlier ones,
// so the drawing order within a painter matters.
const QColor kPanelTop(58, 62, 70);
const QColor kPanelBottom(28, 30, 35);
// The base colour of the fader panel; Panel lightens it for the top of the gradient and darkens it
// for the bottom.
const QColor kFaderPanel(44, 47, 54);
const QColor kMetal(196, 200, 206);
const QColor kMetalDark(120, 124, 132);
const QColor kCueGreen(70, 205, 90);
// Shared by the strike through muted or switched-off symbols, the mute bar of the cue button and
// the centre line of the locked knob.
const QColor kMuteRed(214, 48, 56);
// The glyph colour for switched-off headphones. Darkened, it is also the rim of an idle round
// button and the body of the locked knob.
const QColor kOffGrey(150, 154, 160);

// A horizontal groove line and a recessed field, shared by the panel parts.
void Panel(QPainter& p, int w, int h)
{
    // The background runs top to bottom over the whole image. The parts above it use fixed pixel
    // positions and only partly follow w and h, so a change of the table's 320 x 460 needs a check
    // of them.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, kPanelTop);
    g.setColorAt(1.0, kPanelBottom);
    p.fillRect(0, 0, w, h, g);
    // The display well at the top and the fader panel below the button row.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 22, 26));
    // The well spans y 4 to 154 whatever the height is; only its width follows the image, with 6
    // pixels left free on each side.
    p.drawRoundedRect(QRectF(6, 4, w - 12, 150), 8, 8);
    QLinearGradient f(0, 220, 0, h);
    f.setColorAt(0.0, kFaderPanel.lighter(115));
    f.setColorAt(1.0, kFaderPanel.darker(120));
    p.setBrush(f);
    // No pen is set since the well was drawn, so the panel has no outline. At height 460 it spans
    // y 222 to 456, which leaves a 4-pixel margin at the bottom as at the sides.
    p.drawRoundedRect(QRectF(4, 222, w - 8, h - 226), 10, 10);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // The half pixel puts the 1-pixel pen exactly on pixel row 222; on a whole number antialiasing
    // would spread it over two rows at half strength.
    p.drawLine(QPointF(10, 222.5), QPointF(w - 10, 222.5));
    // Scale marks beside the two faders (at the centres of the outer layout columns).
    p.setPen(QPen(QColor(210, 214, 220, 120), 1));
    // Integer division gives the two centres: at width 320 they are x = 53 and x = 266.
    for (int x : {w / 6, w * 5 / 6}) {
        for (int i = 0; i <= 10; ++i) {
            // Eleven marks 14.6 pixels apart, from y = 250 to y = 396.
            const double y = 250 + i * 14.6;
            // Marks 0, 5 and 10 are long, the others short. The marks grow inwards from 30 pixels
            // left and right of the centre, so even the long ones leave 42 pixels free between
            // them for the fader.
            const double len = i % 5 == 0 ? 9 : 5;
            p.drawLine(QPointF(x - 30, y), QPointF(x - 30 + len, y));
            p.drawLine(QPointF(x + 30 - len, y), QPointF(x + 30, y));
        }
    }
}

void Groove(QPainter& p, int w, int h)
{
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    // The gradient runs across the width, dark at both edges and lighter in the middle, which
    // makes the slot look hollow. The corner radius of half the width rounds its ends fully.
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0.0, QColor(8, 8, 10));
    g.setColorAt(0.5, QColor(40, 42, 48));
    g.setColorAt(1.0, QColor(8, 8, 10));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), w / 2.0, w / 2.0);
}

// One painter serves the normal and the locked knob; only the colours of the body and of the
// centre line differ.
void Knob(QPainter& p, int w, int h, const QColor& line, const QColor& body)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, body.lighter(125));
    // The close stops at 0.45 and 0.55 make a short, steep change of shade across the middle, so
    // the cap seems to have an upper and a lower face.
    g.setColorAt(0.45, body);
    g.setColorAt(0.55, body.darker(115));
    g.setColorAt(1.0, body.darker(140));
    p.setPen(QPen(QColor(30, 30, 34), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    // Grip ridges at fixed distances from the centre: at height 50 they lie at y 15, 19, 31 and
    // 35. A much lower knob would push them off the cap.
    for (int dy : {-10, -6, 6, 10})
        p.drawLine(QPointF(4, h / 2.0 + dy), QPointF(w - 4, h / 2.0 + dy));
    // The reading line is drawn last, so it stays on top of the body and marks the exact middle of
    // the knob.
    p.setPen(QPen(line, 3));
    p.drawLine(QPointF(3, h / 2.0), QPointF(w - 3, h / 2.0));
}

// A round cap with a coloured rim; the rim is lit when on.
void RoundButton(QPainter& p, const QRectF& r, const QColor& rim)
{
    // The highlight sits a sixth of the size up and left of the centre, as if lit from there. For
    // a 75-pixel cap the shift is 12.5 and the radius about 47, so the far lower right lies beyond
    // the gradient and keeps its darkest colour.
    QRadialGradient g(r.center() - QPointF(r.width() / 6, r.height() / 6), r.width() / 1.6);
    g.setColorAt(0.0, QColor(96, 100, 110));
    g.setColorAt(1.0, QColor(34, 36, 42));
    // The rim grows with the cap, about 4.7 pixels at 75 and 3.1 at 50, and the lower limit of 1.5
    // keeps it visible on small caps. The width alone sets it, so r is expected to be square.
    p.setPen(QPen(rim, std::max(1.5, r.width() / 16)));
    p.setBrush(g);
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
}

// Headphones centred in r: a band and two ear cups.
void Headphones(QPainter& p, const QRectF& r, const QColor& c)
{
    // All parts scale with the shorter side, so the symbol keeps its proportions in a rectangle
    // that is not square.
    const double s = std::min(r.width(), r.height());
    const QPointF m = r.center();
    p.setPen(QPen(c, s / 9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 and
    // 180 * 16 give the upper half circle.
    p.drawArc(QRectF(m.x() - s * 0.38, m.y() - s * 0.38, s * 0.76, s * 0.76), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The cups reach from 0.24 to 0.44 of the size on either side of the centre. The band ends at
    // 0.38, inside them, so the parts join without a gap. The pen is left switched off, which Cue
    // relies on.
    p.drawRoundedRect(QRectF(m.x() - s * 0.44, m.y() - s * 0.02, s * 0.2, s * 0.38), 2, 2);
    p.drawRoundedRect(QRectF(m.x() + s * 0.24, m.y() - s * 0.02, s * 0.2, s * 0.38), 2, 2);
}

void Strike(QPainter& p, const QRectF& r, const QColor& c)
{
    // The line is a ninth of the height but at least 2 pixels: the 15-pixel bell would otherwise
    // get only about 1.7.
    p.setPen(QPen(c, std::max(2.0, r.height() / 9), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topRight() + QPointF(-r.width() * 0.2, r.height() * 0.15),
               r.bottomLeft() + QPointF(r.width() * 0.2, -r.height() * 0.15));
}

// The strike comes after the headphones because it has to lie over them.
void HeadPhone(QPainter& p, int w, int h, bool off)
{
    const QRectF r(0, 0, w, h);
    p.setPen(QPen(QColor(20, 20, 24), 1));
    p.setBrush(QColor(60, 64, 72));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    Headphones(p, r.adjusted(3, 3, -3, -3), off ? kOffGrey : kMetal);
    if (off)
        Strike(p, r.adjusted(3, 3, -3, -3), kMuteRed);
}

void About(QPainter& p, int w, int h)
{
    // The circle takes the shorter side less 6 pixels and is centred: at 75 x 100 it is 69 wide
    // and starts at (3, 15.5). The bands above and below stay transparent.
    const double d = std::min(w, h) - 6.0;
    const QRectF r((w - d) / 2, (h - d) / 2, d, d);
    RoundButton(p, r, kMetalDark);
    // The "i": a dot and a bar.
    p.setPen(Qt::NoPen);
    p.setBrush(kMetal);
    const QPointF c = r.center();
    p.drawEllipse(QPointF(c.x(), c.y() - d * 0.2), d * 0.07, d * 0.07);
    p.drawRoundedRect(QRectF(c.x() - d * 0.055, c.y() - d * 0.08, d * 0.11, d * 0.34), 2, 2);
}

// The cue button: a pill lit green while the cue is on; a microphone mute shows a red bar.
void Cue(QPainter& p, int w, int h, bool cueOn, bool muted)
{
    // cueOn and muted are independent of each other, which gives the four cue images of the table.
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, QColor(84, 88, 98));
    g.setColorAt(1.0, QColor(36, 38, 44));
    p.setPen(QPen(cueOn ? kCueGreen : QColor(20, 20, 24), cueOn ? 2 : 1));
    p.setBrush(g);
    p.drawRoundedRect(r, h / 2.0, h / 2.0);
    // The lamp at the left.
    p.setPen(Qt::NoPen);
    p.setBrush(cueOn ? kCueGreen : QColor(70, 74, 80));
    // The lamp shares its centre with the round left end of the pill. At height 28 it ends near x
    // = 19, clear of the headphones, whose field starts at 23.8.
    p.drawEllipse(QPointF(h / 2.0, h / 2.0), h * 0.18, h * 0.18);
    Headphones(p, QRectF(h * 0.85, 3, w - h * 0.85 - 4, h - 6), cueOn ? kMetal : kOffGrey);
    if (muted) {
        // The bar gets no outline because Headphones leaves the pen off. Strike sets a pen of its
        // own, so it has to come after the bar.
        p.setBrush(kMuteRed);
        p.drawRoundedRect(QRectF(h * 0.85, h - 6, w - h * 0.85 - 6, 3), 1.5, 1.5);
        Strike(p, QRectF(h * 0.85, 3, w - h * 0.85 - 4, h - 6), kMuteRed);
    }
}

// The frame of the value beside a fader: a light tag with a point towards the knob, at the
// bottom (the value stands above the knob) or at the top (below it).
void ValueTag(QPainter& p, int w, int h, bool pointDown)
{
    // The point takes 22 percent of the height and the body the rest. At 64 x 40 the tip is 8.8
    // high, so with the point down the body spans y 1 to 31.2, and with the point up 8.8 to 39.
    // The base of the point reaches 1 pixel into the body.
    const double tip = h * 0.22;
    const QRectF body(1, pointDown ? 1 : tip, w - 2, h - tip - 1);
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPolygonF point;
    if (pointDown)
        point << QPointF(w / 2.0 - tip, body.bottom() - 1) << QPointF(w / 2.0, h - 1)
              << QPointF(w / 2.0 + tip, body.bottom() - 1);
    else
        point << QPointF(w / 2.0 - tip, body.top() + 1) << QPointF(w / 2.0, 1)
              << QPointF(w / 2.0 + tip, body.top() + 1);
    path.addPolygon(point);
    path.setFillRule(Qt::WindingFill);
    p.setPen(QPen(QColor(40, 40, 44), 1));
    p.setBrush(QColor(236, 238, 228, 235));
    p.drawPath(path.simplified());
}

// ---- the display and its symbols (dark ink on the light display)

const QColor kLcdInk(48, 48, 48);
// The same ink at alpha 60 of 255, so switched-off symbols still show weakly, like the unlit
// segments of a real display.
const QColor kLcdFaint(48, 48, 48, 60);
const QColor kTryingAmber(240, 170, 40);
const QColor kOnRed(226, 52, 52);
const QColor kOnGreen(60, 200, 90);

void Display(QPainter& p, int w, int h)
{
    // Bezel, then the light display glass with a soft top highlight.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 17, 20));
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 10, 10);
    // The glass lies 5 pixels inside the bezel, which is what remains visible as a dark frame.
    QLinearGradient g(0, 6, 0, h - 6);
    g.setColorAt(0.0, QColor(196, 202, 170));
    g.setColorAt(1.0, QColor(166, 172, 140));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(7, 7, w - 14, h - 14), 7, 7);
    p.setBrush(QColor(255, 255, 255, 30));
    // A faint white sheet over the top 35 percent of the inner height; at 155 pixels that is about
    // 48. It is drawn last because it has to tint the glass below it.
    p.drawRoundedRect(QRectF(9, 9, w - 18, (h - 18) * 0.35), 6, 6);
}

void Led(QPainter& p, int w, int h, const QColor& c)
{
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    // The bright spot sits up and left of the middle, at (3, 3) in a 10-pixel LED, and the one
    // colour passed in gives both the light and the dark end.
    QRadialGradient g(r.center() - QPointF(w / 5.0, h / 5.0), w * 0.7);
    g.setColorAt(0.0, c.lighter(160));
    g.setColorAt(1.0, c.darker(130));
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

// A mast with `arcs` of three radio arcs lit; the faint ones stay as outlines of the display.
void Antenna(QPainter& p, int w, int h, int arcs)
{
    const QPointF base(w / 2.0, h - 1.5);
    // The mast top is also the centre of the arcs. The painter of DisplayAntenna-Full in main
    // repeats this position, so change both together.
    const QPointF top(w / 2.0, h * 0.42);
    p.setPen(QPen(kLcdInk, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base, top);
    p.setPen(Qt::NoPen);
    p.setBrush(kLcdInk);
    p.drawEllipse(top, 2, 2);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The radii are 4, 7.2 and 10.4, counted outwards. The inner arcs light first: with arcs =
        // 1 only the smallest is drawn in full ink, with 0 none is.
        const double r = 4.0 + i * 3.2;
        p.setPen(QPen(i < arcs ? kLcdInk : kLcdFaint, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF box(top.x() - r, top.y() - r, 2 * r, 2 * r);
        // Starts at 35 degrees and spans 110, so it ends at 145, symmetric about the mast.
        p.drawArc(box, 35 * 16, 110 * 16);
    }
}

void RecordSymbol(QPainter& p, int w, int h, bool on)
{
    // The circle is 5 pixels smaller than the shorter side, which leaves room for the outline: 13
    // wide in a 22 x 18 image.
    const double d = std::min(w, h) - 5.0;
    p.setPen(QPen(on ? kLcdInk : kLcdFaint, 1.5));
    p.setBrush(on ? QColor(200, 30, 30) : Qt::NoBrush);
    p.drawEllipse(QRectF((w - d) / 2, (h - d) / 2, d, d));
}

void PlaySymbol(QPainter& p, int w, int h, bool on, bool list)
{
    const QColor c = on ? kLcdInk : kLcdFaint;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // With the list lines the triangle moves from x = 6.6 to x = 2 at width 22, to make room for
    // the three lines that start at 12.1.
    const double x = list ? 2 : w * 0.3;
    QPolygonF t;
    t << QPointF(x, 3) << QPointF(x + h * 0.6, h / 2.0) << QPointF(x, h - 3);
    p.drawPolygon(t);
    if (list)
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(w * 0.55, 4 + i * 4, w * 0.4, 2));
}

// ---- round buttons: a dark cap with a glyph, the rim grey when off, amber while trying,
// lit when on

QColor RimFor(int state, const QColor& lit)
{
    // States are 0 for off and 1 for trying; any other number counts as on.
    return state == 0 ? kOffGrey.darker(120) : state == 1 ? kTryingAmber : lit;
}

// Scales with the width of r alone, so callers pass a square.
void Microphone(QPainter& p, const QRectF& r, const QColor& c)
{
    const double s = r.width();
    const QPointF m = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The corner radius is half the capsule's width, which makes both its ends round.
    p.drawRoundedRect(
        QRectF(m.x() - s * 0.1, m.y() - s * 0.3, s * 0.2, s * 0.38), s * 0.1, s * 0.1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, s / 22, Qt::SolidLine, Qt::RoundCap));
    // From 180 degrees over another 180 is the lower half circle: the cradle. The stem starts at
    // its lowest point, 0.17 below the centre, and ends on the foot at 0.28.
    p.drawArc(QRectF(m.x() - s * 0.17, m.y() - s * 0.17, s * 0.34, s * 0.34), 180 * 16, 180 * 16);
    p.drawLine(QPointF(m.x(), m.y() + s * 0.17), QPointF(m.x(), m.y() + s * 0.28));
    p.drawLine(QPointF(m.x() - s * 0.1, m.y() + s * 0.28),
               QPointF(m.x() + s * 0.1, m.y() + s * 0.28));
}

// glyph picks the symbol by the case numbers below, state the colours as in RimFor. Another glyph
// number gives a cap without a symbol.
void CallButton(QPainter& p, int w, int h, int glyph, int state)
{
    // The 1-pixel margin is needed because the thick rim reaches beyond r: at 77 pixels it is
    // about 4.7 wide and sticks out by roughly 0.8.
    const double d = std::min(w, h) - 2.0;
    const QRectF r((w - d) / 2, (h - d) / 2, d, d);
    // Only the connect button lights green; the other glyphs light red.
    const QColor lit = glyph == 1 ? kOnGreen : kOnRed;
    RoundButton(p, r, RimFor(state, lit));
    // While trying, only the rim changes; the glyph brightens in state 2.
    const QColor ink = state == 2 ? lit.lighter(130) : kMetal;
    const QRectF inner = r.adjusted(d * 0.2, d * 0.2, -d * 0.2, -d * 0.2);
    const QPointF m = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (glyph) {
    case 0: Microphone(p, r, ink); break;
    case 1: {  // connect: a mast with radio arcs
        p.setPen(QPen(ink, d / 14, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(m.x(), m.y() + d * 0.25), QPointF(m.x(), m.y() - d * 0.05));
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 2; ++i) {
            // The arcs have radii of 0.14 and 0.24 of the cap, 10.5 and 18 pixels at 75, around
            // the top of the mast.
            const double rr = d * 0.1 * i + d * 0.04;
            p.drawArc(QRectF(m.x() - rr, m.y() - d * 0.05 - rr, 2 * rr, 2 * rr), 30 * 16, 120 * 16);
        }
        break;
    }
    case 2:  // record: a dot
        // The dot has its own colours in place of the ink: dull red when off, full red both while
        // trying and when on.
        p.setBrush(state == 0 ? QColor(150, 40, 40) : kOnRed);
        p.drawEllipse(m, d * 0.18, d * 0.18);
        break;
    case 3: {  // play: a triangle
        QPolygonF t;
        // The triangle reaches 0.12 to the left but 0.2 to the right, because its visual weight
        // lies near the base; so it looks centred in the cap.
        t << QPointF(m.x() - d * 0.12, m.y() - d * 0.18) << QPointF(m.x() + d * 0.2, m.y())
          << QPointF(m.x() - d * 0.12, m.y() + d * 0.18);
        p.drawPolygon(t);
        break;
    }
    case 4:  // stop: a square
        p.drawRect(QRectF(m.x() - d * 0.14, m.y() - d * 0.14, d * 0.28, d * 0.28));
        break;
    case 5: {  // folder
        p.drawRoundedRect(QRectF(inner.left(),
                                 inner.top() + inner.height() * 0.2,
                                 inner.width(),
                                 inner.height() * 0.6),
                          2,
                          2);
        // The tab overlaps the body so that both look like one shape: in a 30-pixel field it spans
        // 3 to 7.5 from the top, and the body starts at 6.
        p.drawRect(QRectF(inner.left(),
                          inner.top() + inner.height() * 0.1,
                          inner.width() * 0.4,
                          inner.height() * 0.15));
        break;
    }
    default: break;
    }
}

void TalkBack(QPainter& p, int w, int h, bool on)
{
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, on ? kOnGreen.lighter(120) : QColor(84, 88, 98));
    g.setColorAt(1.0, on ? kOnGreen.darker(140) : QColor(36, 38, 44));
    p.setPen(QPen(QColor(20, 20, 24), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, h / 2.0, h / 2.0);
    // A square as high as the pill, centred in its width: at 67 x 41 it starts at x = 13.
    Microphone(p, QRectF(w / 2.0 - h / 2.0, 0, h, h), on ? Qt::white : kMetal);
}

void Dialpad(QPainter& p, int w, int h)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kMetal);
    // Four rows of three dots, evenly spaced about the middle: at 24 pixels the columns lie at x
    // 6, 12 and 18.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawEllipse(
                QPointF(w * (0.25 + col * 0.25), h * (0.14 + row * 0.24)), w * 0.07, w * 0.07);
}

void Bell(QPainter& p, int w, int h, bool on)
{
    QPainterPath path;
    path.moveTo(w * 0.15, h * 0.78);
    // The two curves mirror each other about the middle, so a change to one needs the same change
    // in the other.
    path.cubicTo(w * 0.3, h * 0.6, w * 0.2, h * 0.12, w * 0.5, h * 0.12);
    path.cubicTo(w * 0.8, h * 0.12, w * 0.7, h * 0.6, w * 0.85, h * 0.78);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kMetal);
    p.drawPath(path);
    // The clapper starts at 0.76 of the height, just above the bell's lower edge at 0.78, so the
    // two join.
    p.drawEllipse(QPointF(w * 0.5, h * 0.86), w * 0.1, h * 0.1);
    if (!on)
        Strike(p, QRectF(0, 0, w, h), kMuteRed);
}

void Presence(QPainter& p, int w, int h, const QColor& c, bool line)
{
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(3.5, 3.5, w - 7, h - 7));
    // The white line tells busy and on-the-phone from the other states by shape as well as by
    // colour.
    if (line) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(w * 0.32, h / 2.0), QPointF(w * 0.68, h / 2.0));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A Painter takes only the painter and the size, so captureless lambdas supply the other
    // arguments. Names become file names: a second row with the same name would overwrite the
    // first image.
    const Image images[] = {
        {"BackGround", 320, 460, Panel},
        {"SliderGroove", 12, 198, Groove},
        {"SliderKnob", 32, 50, [](QPainter& p, int w, int h) { Knob(p, w, h, kMetal, kMetal); }},
        {"SliderKnobLock",
         32,
         50,
         [](QPainter& p, int w, int h) { Knob(p, w, h, kMuteRed, kOffGrey.darker(130)); }},
        {"HeadPhoneOn", 30, 28, [](QPainter& p, int w, int h) { HeadPhone(p, w, h, false); }},
        {"HeadPhoneOff", 30, 28, [](QPainter& p, int w, int h) { HeadPhone(p, w, h, true); }},
        {"ButtonAbout", 75, 100, About},
        {"CueOn", 50, 28, [](QPainter& p, int w, int h) { Cue(p, w, h, true, false); }},
        {"CueOff", 50, 28, [](QPainter& p, int w, int h) { Cue(p, w, h, false, false); }},
        {"CueOnMute", 50, 28, [](QPainter& p, int w, int h) { Cue(p, w, h, true, true); }},
        {"CueOffMute", 50, 28, [](QPainter& p, int w, int h) { Cue(p, w, h, false, true); }},
        {"sliderValueUp", 64, 40, [](QPainter& p, int w, int h) { ValueTag(p, w, h, true); }},
        {"sliderValueDown", 64, 40, [](QPainter& p, int w, int h) { ValueTag(p, w, h, false); }},
        {"Display", 320, 155, Display},
        {"LEDGray", 10, 10, [](QPainter& p, int w, int h) { Led(p, w, h, QColor(128, 128, 128)); }},
        {"LEDGreen", 10, 10, [](QPainter& p, int w, int h) { Led(p, w, h, QColor(30, 200, 40)); }},
        {"LEDAmber", 10, 10, [](QPainter& p, int w, int h) { Led(p, w, h, QColor(250, 160, 0)); }},
        {"LEDRed", 10, 10, [](QPainter& p, int w, int h) { Led(p, w, h, QColor(230, 30, 30)); }},
        // The form names the antenna's idle image without a dash, the code with one.
        {"DisplayAntennaOff", 22, 18, [](QPainter& p, int w, int h) { Antenna(p, w, h, 0); }},
        {"DisplayAntenna-Off", 22, 18, [](QPainter& p, int w, int h) { Antenna(p, w, h, 0); }},
        {"DisplayAntenna-1", 22, 18, [](QPainter& p, int w, int h) { Antenna(p, w, h, 1); }},
        {"DisplayAntenna-2", 22, 18, [](QPainter& p, int w, int h) { Antenna(p, w, h, 2); }},
        {"DisplayAntenna-3", 22, 18, [](QPainter& p, int w, int h) { Antenna(p, w, h, 3); }},
        {"DisplayAntenna-Full",
         22,
         18,
         [](QPainter& p, int w, int h) {
             // Full signal is the three-arc image with a larger dot, radius 3 in place of 2, laid
             // over the mast top.
             Antenna(p, w, h, 3);
             p.setPen(Qt::NoPen);
             p.setBrush(kLcdInk);
             p.drawEllipse(QPointF(w / 2.0, h * 0.42), 3, 3);
         }},
        {"DisplayRecord", 22, 18, [](QPainter& p, int w, int h) { RecordSymbol(p, w, h, true); }},
        {"DisplayRecordOff",
         22,
         18,
         [](QPainter& p, int w, int h) { RecordSymbol(p, w, h, false); }},
        {"DisplayPlay",
         22,
         18,
         [](QPainter& p, int w, int h) { PlaySymbol(p, w, h, true, false); }},
        {"DisplayPlayOff",
         22,
         18,
         [](QPainter& p, int w, int h) { PlaySymbol(p, w, h, false, false); }},
        {"DisplayPlaylist",
         22,
         18,
         [](QPainter& p, int w, int h) { PlaySymbol(p, w, h, true, true); }},
        {"DisplayPlaylistOff",
         22,
         18,
         [](QPainter& p, int w, int h) { PlaySymbol(p, w, h, false, true); }},
        {"MicButtonOff", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 0, 0); }},
        {"MicButtonTrying", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 0, 1); }},
        {"MicButtonOn", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 0, 2); }},
        {"ConnectButtonOff", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 1, 0); }},
        {"ConnectButtonTrying",
         77,
         77,
         [](QPainter& p, int w, int h) { CallButton(p, w, h, 1, 1); }},
        {"ConnectButtonOn", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 1, 2); }},
        {"RecordButtonOff", 52, 52, [](QPainter& p, int w, int h) { CallButton(p, w, h, 2, 0); }},
        {"RecordButtonTrying",
         52,
         52,
         [](QPainter& p, int w, int h) { CallButton(p, w, h, 2, 1); }},
        {"RecordButtonOn", 52, 52, [](QPainter& p, int w, int h) { CallButton(p, w, h, 2, 2); }},
        {"PlayButtonOff", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 3, 0); }},
        {"PlayButtonTrying", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 3, 1); }},
        {"PlayButtonOn", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 3, 2); }},
        {"PlayButtonStop", 77, 77, [](QPainter& p, int w, int h) { CallButton(p, w, h, 4, 2); }},
        {"PlayButtonStopTrying",
         77,
         77,
         [](QPainter& p, int w, int h) { CallButton(p, w, h, 4, 1); }},
        {"FlatDirButtonOff", 52, 52, [](QPainter& p, int w, int h) { CallButton(p, w, h, 5, 0); }},
        {"TalkBackOn", 67, 41, [](QPainter& p, int w, int h) { TalkBack(p, w, h, true); }},
        {"TalkBackOff", 67, 41, [](QPainter& p, int w, int h) { TalkBack(p, w, h, false); }},
        {"BackToDialpadIcon", 24, 24, Dialpad},
        {"BellOn", 15, 15, [](QPainter& p, int w, int h) { Bell(p, w, h, true); }},
        {"BellOff", 15, 15, [](QPainter& p, int w, int h) { Bell(p, w, h, false); }},
        {"PresenceAvailable",
         24,
         24,
         [](QPainter& p, int w, int h) { Presence(p, w, h, QColor(40, 190, 60), false); }},
        {"PresenceBusy",
         24,
         24,
         [](QPainter& p, int w, int h) { Presence(p, w, h, QColor(220, 40, 40), true); }},
        {"PresenceAway",
         24,
         24,
         [](QPainter& p, int w, int h) { Presence(p, w, h, QColor(240, 170, 30), false); }},
        {"PresenceOnthephone",
         24,
         24,
         [](QPainter& p, int w, int h) { Presence(p, w, h, QColor(200, 40, 120), true); }},
        {"PresenceOffline",
         24,
         24,
         [](QPainter& p, int w, int h) { Presence(p, w, h, QColor(150, 150, 150), false); }},
    };
    // The template takes the number of rows from the array itself, so a new image needs no count
    // to be changed here.
    return DrawImages(argc, argv, images);
}
