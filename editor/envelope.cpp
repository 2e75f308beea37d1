/*
 * Draws the peaks of audio items as a filled curve over selection bands, and moves a cursor and a
 * selection across it for the mouse, the buttons and playback. SetItems reduces the items to one
 * level per column and loads the selection. From then on positions are column numbers, which
 * PositionFromX and XFromPosition convert from and to pixels through viewStart_ and displayWidth_.
 * An edit of the selection sets the edges first, then writes them to the item with StorePart0,
 * then emits the length. The waveform path is kept between paints until the size, the view or the
 * items change.
 */
#include "envelope.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QMouseEvent>
#include <QPainter>

#include "wavfile.h"

namespace {

const QColor kLight(158, 152, 127);
const QColor kDark(129, 124, 104);
const QColor kWaveform(78, 75, 60);

// Columns one item may have [columns]: 2^26 is 373 hours at 20 ms, 128 MiB of levels. Only a
// damaged or synthetic item (a rate of 50 to 99 Hz with two thousand million frames) comes near;
// it shows as empty instead of asking for gigabytes.
constexpr qint64 kMaxItemColumns = qint64(1) << 26;

// The first eight entries follow a straight line because log10(0) is not finite. The line meets
// the curve without a jump: level 7 gives -310 and level 8 gives trunc(-300.69) = -300.
const std::array<qint16, 256>& LevelTable()
{
    static const std::array<qint16, 256> table = [] {
        std::array<qint16, 256> t{};
        for (int i = 0; i < 8; ++i)
            t[i] = qint16(-380 + 10 * i);
        for (int i = 8; i < 256; ++i)
            t[i] = qint16(std::trunc(std::log10(i / 255.0) * 200.0));
        return t;
    }();
    return table;
}

// Clamps in 64 bits before narrowing, so both bounds must fit an int and lo must not exceed hi.
int ClampToInt(qint64 v, qint64 lo, qint64 hi)
{
    return int(std::clamp(v, lo, hi));
}

}  // namespace

int EnvelopeLevelTable::Value(int level)
{
    return LevelTable()[std::clamp(level, 0, 255)];
}

// Fractions are cut, not rounded: 83456 ms gives 1 minute, 23 seconds and 456 / 10 = 45
// hundredths. Dropping the sign lets the negative length emitted after a load read as a normal
// duration.
QString EnvelopeTimeText(qint64 ms)
{
    const qint64 t = ms < 0 ? -ms : ms;
    const qint64 h = t / 3600000;
    const qint64 m = (t % 3600000) / 60000;
    const qint64 s = (t % 60000) / 1000;
    const qint64 f = (t % 1000) / 10;
    if (h > 0)
        return QString::asprintf("%lldh:%02lldm:%02llds.%02lld", h, m, s, f);
    if (m > 0)
        return QString::asprintf("%lldm:%02llds.%02lld", m, s, f);
    return QString::asprintf("%llds.%02lld", s, f);
}

QString EnvelopeKickStyle(bool forward, bool onEdge)
{
    if (!onEdge)
        return forward ? QStringLiteral("image: url(:/EditKickFwd);")
                       : QStringLiteral("image: url(:/EditKickBack);");
    return forward ? QStringLiteral("QPushButton { image: url(:/EditKickFwd); }QPushButton { "
                                    "border-image: url(:/pushbuttongreen) stretch;}")
                   : QStringLiteral("QPushButton { image: url(:/EditKickBack); }QPushButton { "
                                    "border-image: url(:/pushbuttongreen) stretch;}");
}

Envelope::Envelope(QWidget* parent) : QFrame(parent), repaintTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("env"));
    setStyleSheet(QStringLiteral("border: 1px solid black;"));
    repaintTimer_->setSingleShot(true);
    connect(repaintTimer_, &QTimer::timeout, this, [this] { update(); });
    // Builds the level table now instead of during the first paint.
    EnvelopeLevelTable::Value(0);
    // The last entry of starts_ is the total, so an empty envelope still has one entry.
    starts_.assign(1, 0);
}

Envelope::~Envelope() = default;

int Envelope::ColumnSamples(const PlaylistItem& item)
{
    return item.sampleRate > 0 ? item.sampleRate / 50 : 0;
}

// A remainder shorter than a column is dropped: 1000 frames at 22050 Hz give 1000 / 441 = 2
// columns.
int Envelope::ItemColumns(const PlaylistItem& item)
{
    const int samples = ColumnSamples(item);
    if (samples <= 0 || item.totalFrames <= 0)
        return 0;
    const qint64 columns = item.totalFrames / samples;
    return columns > kMaxItemColumns ? 0 : int(columns);
}

int Envelope::StartColumn(int i) const
{
    return i >= 0 && i < int(starts_.size()) ? starts_[size_t(i)] : 0;
}

int Envelope::Level(int column) const
{
    return column >= 0 && column < total_ ? levels_[size_t(column)] : 0;
}

void Envelope::SetItems(PlaylistItem* items, int count, int index)
{
    selectedRows_.clear();
    // The cached path is matched by size and view alone, so it is invalidated here; new items
    // shown in the same view would otherwise keep the old waveform.
    pathWidth_ = -1;
    cursor_ = 0;
    if (!items || count <= 0) {
        items = nullptr;
        count = 0;
    } else if (index >= 0) {
        // From here on the chosen item is item 0 of a list of one; an index past the end picks the
        // first item.
        items += index >= count ? 0 : index;
        count = 1;
    }
    items_ = items;
    itemCount_ = count;
    armed_ = false;
    dragging_ = false;

    levels_.clear();
    starts_.assign(size_t(count) + 1, 0);
    total_ = selStart_ = selEnd_ = viewStart_ = displayWidth_ = 0;

    qint64 sum = 0;
    for (int i = 0; i < count; ++i) {
        starts_[size_t(i)] = int(sum);
        // The sum stops at INT_MAX so that column numbers fit an int. Items beyond that get fewer
        // columns or none, which is why the loop below takes its counts from starts_.
        sum = std::min<qint64>(sum + ItemColumns(items[i]), INT_MAX);
    }
    starts_[size_t(count)] = int(sum);
    total_ = int(sum);

    if (total_ != 0) {
        levels_.assign(size_t(total_), 0);
        for (int i = 0; i < count; ++i) {
            PlaylistItem& item = items[i];
            const int first = starts_[size_t(i)];
            const qint64 columns = starts_[size_t(i) + 1] - first;
            if (columns <= 0)
                continue;
            // An item without parts gets one covering its whole columns, so that StorePart0 has a
            // part to write to. With 2 columns of 441 samples it ends at 882, even if the file has
            // 1000 frames.
            if (!item.parts || item.partCount <= 0) {
                std::free(item.parts);
                item.partCount = 0;
                item.parts = static_cast<PlaylistPart*>(std::calloc(1, sizeof(PlaylistPart)));
                if (item.parts) {
                    item.parts[0].end = int(columns * ColumnSamples(item));
                    item.partCount = 1;
                }
            }
            const qint64 values = item.peaks && item.peakBytes > 0 ? item.peakBytes : 0;
            qint64 from = 0;
            for (qint64 j = 0; j < columns; ++j) {
                // Spreads the peaks over the columns without gap or overlap, keeping the loudest
                // of each group. 5 peaks over 2 columns split into peaks 0 to 1 and 2 to 4; with
                // fewer peaks than columns, a column that receives none stays at 0.
                const qint64 to = (j + 1) * values / columns;
                quint16 level = 0;
                for (qint64 k = from; k < to; ++k)
                    level = std::max<quint16>(level, item.peaks[k]);
                levels_[size_t(first + j)] = level;
                from = to;
            }
        }
    }

    // A single item brings its selection in part 0, rounded down to columns, with the end held at
    // or after the start. Several items start out fully selected.
    if (count == 1 && total_ > 0) {
        const int samples = ColumnSamples(*items_);
        if (items_->parts && items_->partCount > 0) {
            selStart_ = ClampToInt(items_->parts[0].start / samples, 0, total_);
            selEnd_ = ClampToInt(items_->parts[0].end / samples, selStart_, total_);
        }
    } else if (count > 1) {
        selEnd_ = total_;
    }

    emit NewLength(qint64(selStart_ - selEnd_) * 20);
    displayWidth_ = total_;
    viewStart_ = 0;
    emit NewZoomDisplay(0, total_, total_);
    update();
}

void Envelope::SetSelectedItems(const QList<int>& rows)
{
    selectedRows_ = rows;
    update();
}

// Does nothing when several items are shown, so their selection lives only in this widget. Column
// 10 at 441 samples is stored as 4410; the clamp keeps a large product from wrapping in the int
// field.
void Envelope::StorePart0()
{
    if (itemCount_ != 1 || !items_ || !items_->parts || items_->partCount <= 0)
        return;
    const qint64 samples = ColumnSamples(*items_);
    items_->parts[0].start = ClampToInt(selStart_ * samples, 0, INT_MAX);
    items_->parts[0].end = ClampToInt(selEnd_ * samples, 0, INT_MAX);
}

void Envelope::KickSelection(int n)
{
    if (n == 0) {
        emit NewTime();
        return;
    }
    // The start is tested first, so with an empty selection under the cursor a kick moves the
    // start. From start = end = 10, a kick of -1 selects [9, 10), while +1 pushes both edges to
    // 11.
    if (cursor_ == selStart_) {
        selStart_ = ClampToInt(qint64(selStart_) + n, 0, total_);
        selEnd_ = std::max(selEnd_, selStart_);
        cursor_ = selStart_;
        StorePart0();
        EmitLength();
    } else if (cursor_ == selEnd_) {
        selEnd_ = ClampToInt(qint64(selEnd_) + n, 0, total_);
        selStart_ = std::min(selStart_, selEnd_);
        cursor_ = selEnd_;
        StorePart0();
        EmitLength();
    } else {
        cursor_ = ClampToInt(qint64(cursor_) + n, 0, total_);
    }
    emit NewTime();
    update();
}

// With a selection of [10, 20) in 100 columns and the cursor at 15, forward goes to 20 and then
// 100, back goes to 10 and then 0.
void Envelope::JumpEdge(int direction)
{
    if (direction > 0)
        cursor_ = cursor_ < selStart_ ? selStart_ : cursor_ < selEnd_ ? selEnd_ : total_;
    else if (direction < 0)
        cursor_ = selEnd_ < cursor_ ? selEnd_ : selStart_ < cursor_ ? selStart_ : 0;
    else
        cursor_ = selStart_;
    ScrollToCursor();
    emit NewTime();
    update();
}

// The right bound is included so that a cursor at the very end of the envelope still counts as
// visible.
bool Envelope::InView(int column) const
{
    return column >= viewStart_ && qint64(column) <= qint64(viewStart_) + displayWidth_;
}

void Envelope::ScrollToCursor()
{
    qint64 start = viewStart_;
    // A cursor lost to the left is centred; one lost to the right lands a quarter into the view,
    // leaving most of it for what playback reaches next. With 1000 columns visible, cursor 1001
    // starts the view at 751, if the total allows it.
    if (cursor_ < viewStart_)
        start = qint64(cursor_) - displayWidth_ / 2;
    else if (qint64(cursor_) > qint64(viewStart_) + displayWidth_)
        start = qint64(cursor_) - displayWidth_ / 4;
    start = std::min<qint64>(start, qint64(total_) - displayWidth_);
    viewStart_ = int(std::max<qint64>(start, 0));
    // Emitted even when the view did not move, since Zoom relies on it to announce a new width.
    emit NewZoomDisplay(viewStart_, total_, displayWidth_);
}

void Envelope::Zoom(int direction)
{
    const int w = DrawWidth();
    if (total_ == 0 || (direction > 0 && displayWidth_ <= w / 4))
        return;
    // Must be read before the width changes. With 500 pixels showing columns 0 to 1000, cursor 600
    // is at pixel 300. After halving to 500 columns that pixel reads column 300, so the view start
    // moves by 600 - 300 and the cursor stays put.
    const int x = XFromPosition(cursor_);
    qint64 display = direction > 0 ? displayWidth_ / 2 : qint64(displayWidth_) * 2;
    // The lower limit of 1 keeps the width usable as a divisor in a very narrow widget.
    display = std::max<qint64>(display, std::max(1, w / 8));
    displayWidth_ = int(std::min<qint64>(display, INT_MAX));
    if (x >= 0) {
        // Keeps the cursor at the pixel it was on.
        const qint64 start = qint64(viewStart_) + cursor_ - PositionFromX(x + kMargin);
        viewStart_ = int(std::max<qint64>(start, 0));
    }
    // A view running past the end is pulled back, and one wider than the envelope shrinks to show
    // all of it.
    if (qint64(viewStart_) + displayWidth_ > total_) {
        viewStart_ = total_ - displayWidth_;
        if (viewStart_ < 0) {
            viewStart_ = 0;
            displayWidth_ = total_;
        }
    }
    ScrollToCursor();
    update();
}

// Emits no NewTime. While the widget is hidden only the cursor is updated, without scrolling.
void Envelope::SetPlayPosition(qint64 ms)
{
    const int position = ClampToInt(ms / 20, 0, total_);
    if (position == cursor_)
        return;
    const int oldX = XFromPosition(cursor_);
    cursor_ = position;
    if (!isVisible())
        return;
    if (!InView(position)) {
        ScrollToCursor();
        update();
        return;
    }
    const int newX = XFromPosition(position);
    if (oldX < 0 || newX < 0) {
        update();
        return;
    }
    // Only the strip between the two cursor lines (each drawn at most at the last pixel).
    const int last = DrawWidth() - 1;
    const int left = std::min(std::min(oldX, newX), last) + kMargin;
    const int right = std::min(std::max(oldX, newX), last) + kMargin;
    // The extra pixel covers both lines: a move from pixel 10 to 12 repaints 3 pixels from widget
    // x 16.
    update(QRect(left, kMargin, right - left + 1, DrawHeight()));
}

void Envelope::SetCursorMs(qint64 ms)
{
    const int position = ClampToInt(ms / 20, 0, total_);
    if (position == cursor_)
        return;
    cursor_ = position;
    if (!isVisible())
        return;
    if (!InView(position))
        ScrollToCursor();
    update();
}

void Envelope::SetStartAtCursor()
{
    selStart_ = cursor_;
    selEnd_ = std::max(selEnd_, selStart_);
    StorePart0();
    update();
    EmitLength();
}

void Envelope::SetEndAtCursor()
{
    selEnd_ = cursor_;
    selStart_ = std::min(selStart_, selEnd_);
    StorePart0();
    update();
    EmitLength();
}

void Envelope::SetViewStart(int column)
{
    viewStart_ = std::max(0, std::min(column, total_ - displayWidth_));
    // A running timer is not restarted, so continuous scrolling still repaints instead of pushing
    // the paint back with each step.
    if (!repaintTimer_->isActive())
        repaintTimer_->start(20);
}

int Envelope::PositionFromX(int x) const
{
    const int w = DrawWidth();
    if (itemCount_ == 0 || w <= 0 || displayWidth_ <= 0)
        return 0;
    // The margins and anything beyond them (a drag leaving the widget) read the view's edges.
    const qint64 last = std::min<qint64>(qint64(viewStart_) + displayWidth_, total_);
    if (x <= kMargin)
        return std::min<int>(viewStart_, int(last));
    const qint64 column = qint64(x - kMargin) * displayWidth_ / w + viewStart_;
    return int(std::min(column, last));
}

// The column at the view's right bound maps to w, one past the last pixel, so drawing code caps
// the result at w - 1.
int Envelope::XFromPosition(int column) const
{
    const int w = DrawWidth();
    if (displayWidth_ <= 0 || w <= 0 || !InView(column))
        return -1;
    return int(qint64(w) * (column - viewStart_) / displayWidth_);
}

void Envelope::mousePressEvent(QMouseEvent* event)
{
    pressPoint_ = event->pos();
    cursor_ = PositionFromX(event->pos().x());
    emit Clicked(qint64(cursor_) * 20);
    update();
    armed_ = true;
    dragging_ = false;
}

void Envelope::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    if (armed_) {
        if (std::abs(event->pos().x() - pressPoint_.x()) < kDragThreshold)
            return;
        // The drag starts from the column of the press, which cursor_ still holds, and not from
        // where the threshold was passed.
        selStart_ = cursor_;
        selEnd_ = std::max(selEnd_, cursor_);
        update();
        StorePart0();
        EmitLength();
        armed_ = false;
        dragging_ = true;
    }
    const int column = PositionFromX(event->pos().x());
    // The cursor drags the end, and the start follows it to the left but never back. Pressing at
    // 100 and moving to 120 selects [100, 120); going on to 80 leaves an empty selection there,
    // and returning to 110 selects [80, 110).
    cursor_ = selEnd_ = column;
    selStart_ = std::min(selStart_, column);
    update();
    StorePart0();
    EmitLength();
}

void Envelope::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    armed_ = false;
    if (dragging_) {
        // Cleared before the signal, so that a listener asking Dragging() gets false.
        dragging_ = false;
        emit DragFinished();
    }
}

// Divides by displayWidth_, so the caller must rule out 0 first.
void Envelope::PaintBands(QPainter& p, int w, int h) const
{
    // Columns [a, b) as a rectangle one pixel wider than they are, over the full height.
    const auto fill = [&](qint64 a, qint64 b, const QColor& colour, bool atLeastOne) {
        const qint64 x = (a - viewStart_) * w / displayWidth_;
        qint64 width = (b - a) * w / displayWidth_;
        if (atLeastOne)
            width = std::max<qint64>(width, 1);
        // When zoomed in, a band can reach far outside the widget; limiting it in 64 bits keeps
        // the conversion to int in range.
        const qint64 x0 = std::clamp<qint64>(x, -2, w + 2);
        const qint64 x1 = std::clamp<qint64>(x + width + 1, -2, w + 2);
        if (x1 > x0)
            p.fillRect(QRect(int(x0), 0, int(x1 - x0), h), colour);
    };
    for (int i = 0; i < itemCount_; ++i) {
        const qint64 a = starts_[size_t(i)];
        const qint64 b = starts_[size_t(i) + 1];
        // With items [0, 100) and [100, 200) and a selection of 50 to 150, the first item is dark
        // to 50 and light after it; the second takes the next branch, light to 150 and dark after
        // it.
        if (selStart_ >= a && selStart_ < b) {
            if (selStart_ > a)
                fill(a, selStart_, kDark, false);
            if (selEnd_ >= b) {
                fill(selStart_, b, kLight, false);
            } else {
                // The order matters: the selection is painted over the extra pixel of its
                // neighbours, and even an empty one shows, two pixels wide.
                fill(selEnd_, b, kDark, false);
                fill(selStart_, selEnd_, kLight, true);
            }
        } else if (selStart_ < a && selEnd_ > a) {
            const qint64 m = std::min<qint64>(b, selEnd_);
            // fill adds a pixel, so a remainder narrower than one pixel is skipped rather than
            // drawn too wide.
            if ((b - m) * w / displayWidth_ >= 1)
                fill(m, b, kDark, false);
            fill(a, m, kLight, false);
        } else {
            fill(a, b, kLight, false);
        }
    }
}

QPainterPath Envelope::BuildWaveform(int w, int h) const
{
    QPainterPath path;
    if (total_ == 0 || displayWidth_ <= 0 || w <= 0)
        return path;
    // Dividing by the value of level 0 turns levels into heights: level 0 lies at h, the bottom,
    // and level 255 at 0, the top. With h = 380, level 128 has the value -59 and lies at 59.
    const qreal floor = EnvelopeLevelTable::Value(0);
    const auto y = [&](int level) { return h * EnvelopeLevelTable::Value(level) / floor; };
    const qint64 visible = std::min<qint64>(displayWidth_, qint64(total_) - viewStart_);
    bool first = true;
    const auto point = [&](qreal x, int level) {
        if (first)
            path.moveTo(x, y(level));
        else
            path.lineTo(x, y(level));
        first = false;
    };
    if (displayWidth_ <= w) {
        for (qint64 i = 0; i < visible; ++i)
            point(qreal(i * w / displayWidth_), levels_[size_t(viewStart_ + i)]);
    } else {
        // More columns than pixels: each pixel shows the loudest of its columns.
        qint64 used = viewStart_;
        // Each group begins where the last one ended, so no column is missed. 1000 columns on 400
        // pixels give groups ending at 2, 5, 7 and 10.
        for (qint64 i = 0; i < w && used < total_; ++i) {
            qint64 to = std::min<qint64>(viewStart_ + (i + 1) * displayWidth_ / w, total_);
            to = std::max(to, used + 1);
            quint16 level = 0;
            for (qint64 c = used; c < to; ++c)
                level = std::max(level, levels_[size_t(c)]);
            point(qreal(i), level);
            used = to;
        }
    }
    if (first)
        return path;
    // Closes the curve along the bottom edge so that the brush fills the area below it.
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    return path;
}

void Envelope::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const int w = DrawWidth();
    const int h = DrawHeight();
    if (w <= 0 || h <= 0)
        return;
    QPainter p(this);
    p.translate(kMargin, kMargin);
    p.setClipRect(0, 0, w, h);
    if (displayWidth_ == 0)
        return;
    PaintBands(p, w, h);
    if (total_ != 0) {
        if (w != pathWidth_ || h != pathHeight_ || viewStart_ != pathViewStart_ ||
            displayWidth_ != pathDisplayWidth_) {
            path_ = BuildWaveform(w, h);
            ++pathBuilds_;
            pathWidth_ = w;
            pathHeight_ = h;
            pathViewStart_ = viewStart_;
            pathDisplayWidth_ = displayWidth_;
        }
        p.setPen(kWaveform);
        p.setBrush(kWaveform);
        p.drawPath(path_);
    }
    // The -1 for a cursor outside the view passes through the cap, and no line is drawn.
    const int x = std::min(XFromPosition(cursor_), w - 1);
    if (x >= 0) {
        p.setPen(Qt::red);
        p.drawLine(x, 0, x, h);
    }
}
