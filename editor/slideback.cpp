/*
 * Keeps a selection, a cursor and a render's progress as plain numbers, and paints them over the
 * widget's width. The setters store values and call update(), so drawing happens later in
 * paintEvent, which scales per mille to pixels. Progress stays a raw fraction until ProgressX
 * turns it into pixels. ShowView touches only the scroll bar passed to it.
 */
#include "slideback.h"

#include <algorithm>

#include <QPainter>
#include <QScrollBar>

namespace {

const QColor kBarLight(158, 152, 127);
const QColor kBarDark(129, 124, 104);
const QColor kProgress(49, 122, 255, 180);

// Truncates and clamps to ±1000, so the cast to int always fits: 480 of 1920 gives 250.
int PerMille(qint64 value, qint64 total)
{
    return total > 0 ? int(std::clamp<qint64>(value * 1000 / total, -1000, 1000)) : 0;
}

}  // namespace

slideback::slideback(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sliderback"));
}

void slideback::SetSelection(int start, int length, int cursor)
{
    start_ = start;
    length_ = length;
    cursor_ = cursor;
    update();
}

void slideback::SetColumns(qint64 start, qint64 end, qint64 cursor, qint64 total)
{
    SetSelection(PerMille(start, total), PerMille(end - start, total), PerMille(cursor, total));
}

void slideback::SetProgress(qint64 numerator, qint64 denominator)
{
    numerator_ = numerator;
    denominator_ = denominator;
    update();
}

void slideback::ShowView(QScrollBar* bar, int x, int totalw, int displayw)
{
    bar->setPageStep(displayw > 0 ? displayw : 1);
    bar->setMaximum(qint64(totalw) - displayw > 0 ? totalw - displayw : 1);
    // setValue clamps to the bar's current range, so the maximum must be set first.
    bar->setValue(x);
}

int slideback::ProgressX(int width) const
{
    if (denominator_ <= 0 || numerator_ <= 0 || width <= 0)
        return 0;
    // A numerator past the denominator stops at the full width; 300 of 400 at width 200 gives 150.
    return int(qint64(width) * std::min(numerator_, denominator_) / denominator_);
}

void slideback::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qint64 w = width();
    const int h = height();
    if (length_ != 0) {
        const int x0 = int(w * start_ / 1000);
        const int x1 = int(w * (start_ + length_) / 1000);
        if (start_ > 0)
            p.fillRect(QRect(0, 0, x0, h), kBarDark);
        p.fillRect(QRect(x0, 0, int(w * length_ / 1000), h), kBarLight);
        if (start_ + length_ < 1000)
            p.fillRect(QRect(x1, 0, int(w) - x1, h), kBarDark);
        if (cursor_ >= 0) {
            const int x = int(w * cursor_ / 1000);
            p.setPen(Qt::red);
            p.drawLine(x, 0, x, h);
        }
    }
    // Progress shows with any selection, even an empty one (an insert at the cursor renders).
    if (denominator_ != 0)
        p.fillRect(QRect(0, 0, ProgressX(int(w)), h), kProgress);
}
