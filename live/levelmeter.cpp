// LevelMeter. GUI thread only.
#include "levelmeter.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include "clivelib.h"

namespace {

constexpr int kTimerMs = 30;  // 33 pictures a second
// Without an engine there are no levels: this tick is enough to see the next engine's.
constexpr int kIdleTimerMs = 250;
constexpr int kRelayoutPaints = 4;
constexpr int kScaleFontPixels = 11;
constexpr int32_t kOverloadMark = 0x10000;
constexpr int32_t kPeakIndexMask = 0xFFFF;
// Network-quality divisors: a ratio in per mille or per cent gives one step per quarter.
constexpr int32_t kPerMillePerStep = 250;
constexpr int32_t kPercentPerStep = 25;
constexpr int32_t kQualitySteps = 5;

const QColor kUnlit(135, 130, 108);
const QColor kLit(0, 0, 0);
const QColor kQualityBox(116, 110, 86);
const QColor kGreen(20, 216, 20);
const QColor kOrange(255, 148, 0);
const QColor kRed(Qt::red);

struct ScaleLabel {
    const char* text;
    int column;
};
const ScaleLabel kScale[] = {{"-50", 1},
                             {"-30", 7},
                             {"-25", 15},
                             {"-20", 24},
                             {"-15", 32},
                             {"-10", 40},
                             {"-6", 47},
                             {"-3", 53},
                             {" 0", 58}};

// The bar-area height of a channel count; other counts keep the height the group had.
int32_t BarAreaHeight(int32_t channels, int32_t previous)
{
    switch (channels) {
    case 1:
    case 2: return 12;
    case 6: return 18;
    case 8: return 16;
    default: return previous;
    }
}

bool SameReadout(const MeterBarGroup& a, const MeterBarGroup& b)
{
    const auto same = [](const int32_t* x, const int32_t* y, int n) {
        return std::equal(x, x + n, y);
    };
    return a.channels == b.channels && a.quality == b.quality &&
           same(a.litSegments, b.litSegments, a.channels) &&
           same(a.peakSegment, b.peakSegment, a.channels) &&
           same(a.overload, b.overload, a.channels);
}

}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    scaleFont_.setFamily(QStringLiteral("Arial"));
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &LevelMeter::myTimer);
    timer_->start(kTimerMs);
}

int32_t LevelMeter::QualityStep(int32_t ratio, int32_t divisor)
{
    if (ratio < 0)
        return 0;
    return std::min(kQualitySteps, ratio / divisor + 1);
}

int32_t LevelMeter::SegmentsOfIndex(int64_t index)
{
    const int64_t lit = MeterBarGroup::kSegments - index * 7 / 8;
    return int32_t(std::clamp<int64_t>(lit, 0, MeterBarGroup::kSegments));
}

void LevelMeter::myTimer()
{
    MeterReadout sent, received;
    PeerStatus peer;
    ReceiveStatistics stats;
    if (liveLib != nullptr) {
        // The engine's keep-awake inhibit lasts as long as the engine (ScreenKeepAwake): the
        // meter makes no display call of its own.
        liveLib->GetLevels(&sent, &received);
        liveLib->GetNetworkStats(&peer, &stats);
        const int interval = liveLib->EngineExists() ? kTimerMs : kIdleTimerMs;
        if (timer_->interval() != interval)
            timer_->setInterval(interval);
    } else {
        for (MeterReadout* r : {&sent, &received}) {
            std::fill(std::begin(r->v), std::end(r->v), kReadoutSilence);
            r->v[MeterReadout::kMeterChannelCount] = -1;
        }
        peer.v[0] = -1;
        stats.v[0] = -1;
    }
    Step(sent, received, peer.v[0], stats.v[0]);
}

void LevelMeter::Step(const MeterReadout& sent,
                      const MeterReadout& received,
                      int32_t peerJitterPerMille,
                      int32_t ownJitterPercent)
{
    const MeterBarGroup outBefore = out_, inBefore = in_;
    // A change of channel count lays the bars out again.
    LayoutSegments(received.v[MeterReadout::kMeterChannelCount],
                   sent.v[MeterReadout::kMeterChannelCount]);
    // Each side's quality from its jitter.
    out_.quality = QualityStep(peerJitterPerMille, kPerMillePerStep);
    in_.quality = QualityStep(ownJitterPercent, kPercentPerStep);
    // The sent levels, peaks and overload marks.
    for (int k = 0; k < out_.channels; ++k) {
        const int32_t peak = sent.v[MeterReadout::kMeterPeaks + k];
        out_.overload[k] = (peak & kOverloadMark) != 0 ? 1 : 0;
        out_.litSegments[k] = SegmentsOfIndex(sent.v[MeterReadout::kMeterLevels + k]);
        out_.peakSegment[k] = SegmentsOfIndex(peak & kPeakIndexMask);
    }
    // The received levels and peaks.
    for (int k = 0; k < in_.channels; ++k) {
        in_.litSegments[k] = SegmentsOfIndex(received.v[MeterReadout::kMeterLevels + k]);
        in_.peakSegment[k] = SegmentsOfIndex(received.v[MeterReadout::kMeterPeaks + k]);
    }
    // Synchronous and without running other events, so that no other slot (a message box of
    // the call status, say) runs inside the tick.
    if (relayoutPaints_ != 0) {
        repaint();
        return;
    }
    // A meter that shows the same as before is not painted again: an idle window costs nothing.
    if (SameReadout(out_, outBefore) && SameReadout(in_, inBefore))
        return;
    QRegion bars(0, outTop_, width(), out_.barAreaHeight);
    bars += QRect(0, inTop_, width(), in_.barAreaHeight);
    repaint(bars);
}

void LevelMeter::LayoutSegments(int32_t inCount, int32_t outCount)
{
    bool changed = false;
    for (auto [g, count] : {std::pair<MeterBarGroup*, int32_t>{&in_, inCount}, {&out_, outCount}}) {
        if (count <= 0)
            continue;
        const int32_t n = std::min<int32_t>(count, MeterBarGroup::kMaxChannels);
        if (n != g->channels) {
            g->channels = n;
            relayoutPaints_ = kRelayoutPaints;
            changed = true;
        }
    }
    if (changed || width() != layoutWidth_ || height() != layoutHeight_)
        ComputeLayout();
}

void LevelMeter::ComputeLayout()
{
    layoutWidth_ = width();
    layoutHeight_ = height();
    scaleFontPixels_ = kScaleFontPixels;
    scaleFont_.setPixelSize(scaleFontPixels_);
    pitch_ = width() / MeterBarGroup::kLaidOut;
    segmentWidth_ = pitch_ - 1;
    for (MeterBarGroup* g : {&in_, &out_})
        g->barAreaHeight = BarAreaHeight(g->channels, g->barAreaHeight);
    const int mid = height() / 2;
    outTop_ = mid - out_.barAreaHeight - scaleFontPixels_ / 2 - 2;
    inTop_ = mid + scaleFontPixels_ / 2 + 4;
    for (MeterBarGroup* g : {&in_, &out_}) {
        const int h = g->barAreaHeight / g->channels;
        for (int k = 0; k < g->channels; ++k)
            for (int i = 0; i < MeterBarGroup::kLaidOut; ++i)
                g->segments[k][i] = QRect((i + leftMargin_) * pitch_ + 1, k * h, segmentWidth_, h);
    }
}

void LevelMeter::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (!p.isActive())
        return;
    // A resized widget is laid out again.
    if (width() != layoutWidth_ || height() != layoutHeight_)
        ComputeLayout();
    // One of the full paints after a re-layout is used up; then find the areas the region touches.
    if (relayoutPaints_ > 0)
        --relayoutPaints_;
    bool scale = false, outArea = false, inArea = false;
    for (const QRect& r : event->region()) {
        scale =
            scale || (r.top() < height() - in_.barAreaHeight && r.bottom() > out_.barAreaHeight);
        outArea = outArea || r.top() < outTop_ + out_.barAreaHeight;
        inArea = inArea || r.bottom() > inTop_;
    }
    if (scale)
        DrawScale(&p);
    // Segments are filled without outlines.
    p.setPen(Qt::NoPen);
    // The sent bars, above the scale.
    if (outArea) {
        p.save();
        p.translate(0, outTop_);
        DrawGroup(&p, out_, true);
        p.restore();
    }
    // The received bars, below it.
    if (inArea) {
        p.save();
        p.translate(0, inTop_);
        DrawGroup(&p, in_, false);
        p.restore();
    }
}

void LevelMeter::DrawScale(QPainter* p)
{
    p->setPen(Qt::black);
    p->setBrush(Qt::black);
    p->setFont(scaleFont_);
    const QFontMetrics metrics(scaleFont_);
    const int mid = height() / 2;
    for (const ScaleLabel& l : kScale) {
        const QString text = QLatin1String(l.text);
        const int column = (l.column + leftMargin_) * pitch_;
        p->drawText(
            column - metrics.horizontalAdvance(text) / 2 + segmentWidth_ / 2 + 1, mid + 5, text);
        const int x = column + segmentWidth_ + 1;
        p->drawLine(x, mid - 7, x, mid - 5);
        p->drawLine(x, mid + 6, x, mid + 8);
    }
}

void LevelMeter::DrawGroup(QPainter* p, const MeterBarGroup& g, bool outGroup)
{
    const int h = g.barAreaHeight;
    if (g.quality > 0) {
        const int w = 3 * pitch_;
        const int v = h / 5;
        p->fillRect(0, 0, w, h, kQualityBox);
        const int green = std::min(g.quality, 2) * v;
        p->fillRect(0, h - green, w, green, kGreen);
        if (g.quality > 2) {
            const int orange = (std::min(g.quality, 4) - 2) * v;
            p->fillRect(0, h - green - orange, w, orange, kOrange);
        }
        if (g.quality > 4)
            p->fillRect(0, 0, w, v, kRed);
    }
    for (int k = 0; k < g.channels; ++k) {
        const int lit = g.litSegments[k];
        const QRect* row = g.segments[k];
        if (lit < MeterBarGroup::kSegments) {
            p->setBrush(kUnlit);
            p->drawRects(row + lit, MeterBarGroup::kSegments - lit);
        }
        if (lit > 0) {
            p->setBrush(kLit);
            p->drawRects(row, lit);
        }
        const int peak = g.peakSegment[k];
        if (peak >= 2) {
            if (outGroup && g.overload[k] != 0)
                p->setBrush(kRed);
            else if (outGroup && peak == MeterBarGroup::kSegments)
                p->setBrush(kOrange);
            else
                p->setBrush(kLit);
            p->drawRects(row + peak - 2, 2);
        }
    }
}
