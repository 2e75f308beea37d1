// Draws the images of the live window's fader area into PNG files: the background, the fader
// groove and knobs, the headphone, About and cue buttons, and the two frames of the value shown
// beside a moving fader. Plain shapes and gradients (no text, so no fonts are needed); the style
// sheets stretch each image over its widget. Run by the build:
//   liveimages_gen <output folder>
// which writes <folder>/<Name>.png for each name in the table at the end; resources/
// liveimages.qrc gives each file its resource name (":/BackGround").
#include <cmath>
#include <cstdio>
#include <functional>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor kPanelTop(58, 62, 70);
const QColor kPanelBottom(28, 30, 35);
const QColor kFaderPanel(44, 47, 54);
const QColor kMetal(196, 200, 206);
const QColor kMetalDark(120, 124, 132);
const QColor kCueGreen(70, 205, 90);
const QColor kMuteRed(214, 48, 56);
const QColor kOffGrey(150, 154, 160);

using Painter = std::function<void(QPainter&, int w, int h)>;

// A horizontal groove line and a recessed field, shared by the panel parts.
void Panel(QPainter& p, int w, int h)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, kPanelTop);
    g.setColorAt(1.0, kPanelBottom);
    p.fillRect(0, 0, w, h, g);
    // The display well at the top and the fader panel below the button row.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 22, 26));
    p.drawRoundedRect(QRectF(6, 4, w - 12, 150), 8, 8);
    QLinearGradient f(0, 220, 0, h);
    f.setColorAt(0.0, kFaderPanel.lighter(115));
    f.setColorAt(1.0, kFaderPanel.darker(120));
    p.setBrush(f);
    p.drawRoundedRect(QRectF(4, 222, w - 8, h - 226), 10, 10);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(QPointF(10, 222.5), QPointF(w - 10, 222.5));
    // Scale marks beside the two faders (at the centres of the outer layout columns).
    p.setPen(QPen(QColor(210, 214, 220, 120), 1));
    for (int x : {w / 6, w * 5 / 6}) {
        for (int i = 0; i <= 10; ++i) {
            const double y = 250 + i * 14.6;
            const double len = i % 5 == 0 ? 9 : 5;
            p.drawLine(QPointF(x - 30, y), QPointF(x - 30 + len, y));
            p.drawLine(QPointF(x + 30 - len, y), QPointF(x + 30, y));
        }
    }
}

void Groove(QPainter& p, int w, int h)
{
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0.0, QColor(8, 8, 10));
    g.setColorAt(0.5, QColor(40, 42, 48));
    g.setColorAt(1.0, QColor(8, 8, 10));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), w / 2.0, w / 2.0);
}

void Knob(QPainter& p, int w, int h, const QColor& line, const QColor& body)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, body.lighter(125));
    g.setColorAt(0.45, body);
    g.setColorAt(0.55, body.darker(115));
    g.setColorAt(1.0, body.darker(140));
    p.setPen(QPen(QColor(30, 30, 34), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    for (int dy : {-10, -6, 6, 10})
        p.drawLine(QPointF(4, h / 2.0 + dy), QPointF(w - 4, h / 2.0 + dy));
    p.setPen(QPen(line, 3));
    p.drawLine(QPointF(3, h / 2.0), QPointF(w - 3, h / 2.0));
}

// A round cap with a coloured rim; the rim is lit when on.
void RoundButton(QPainter& p, const QRectF& r, const QColor& rim)
{
    QRadialGradient g(r.center() - QPointF(r.width() / 6, r.height() / 6), r.width() / 1.6);
    g.setColorAt(0.0, QColor(96, 100, 110));
    g.setColorAt(1.0, QColor(34, 36, 42));
    p.setPen(QPen(rim, std::max(1.5, r.width() / 16)));
    p.setBrush(g);
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
}

// Headphones centred in r: a band and two ear cups.
void Headphones(QPainter& p, const QRectF& r, const QColor& c)
{
    const double s = std::min(r.width(), r.height());
    const QPointF m = r.center();
    p.setPen(QPen(c, s / 9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(m.x() - s * 0.38, m.y() - s * 0.38, s * 0.76, s * 0.76), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(m.x() - s * 0.44, m.y() - s * 0.02, s * 0.2, s * 0.38), 2, 2);
    p.drawRoundedRect(QRectF(m.x() + s * 0.24, m.y() - s * 0.02, s * 0.2, s * 0.38), 2, 2);
}

void Strike(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, std::max(2.0, r.height() / 9), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topRight() + QPointF(-r.width() * 0.2, r.height() * 0.15),
               r.bottomLeft() + QPointF(r.width() * 0.2, -r.height() * 0.15));
}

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
    p.drawEllipse(QPointF(h / 2.0, h / 2.0), h * 0.18, h * 0.18);
    Headphones(p, QRectF(h * 0.85, 3, w - h * 0.85 - 4, h - 6), cueOn ? kMetal : kOffGrey);
    if (muted) {
        p.setBrush(kMuteRed);
        p.drawRoundedRect(QRectF(h * 0.85, h - 6, w - h * 0.85 - 6, 3), 1.5, 1.5);
        Strike(p, QRectF(h * 0.85, 3, w - h * 0.85 - 4, h - 6), kMuteRed);
    }
}

// The frame of the value beside a fader: a light tag with a point towards the knob, at the
// bottom (the value stands above the knob) or at the top (below it).
void ValueTag(QPainter& p, int w, int h, bool pointDown)
{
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

struct Image {
    const char* name;
    int width;
    int height;
    Painter paint;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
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
    };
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
