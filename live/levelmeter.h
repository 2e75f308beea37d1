// LevelMeter: the segment level meter of the live window's display, drawn like the bar graph of a
// hardware codec's LCD. Two groups of horizontal bars of 60 segments, one bar per channel: OUT
// (the sent signal, the engine's input meters) above a dB scale, IN (the received signal, the
// engine's output meters) below it, each with a five-step network-quality box at its left.
//
// Threads: GUI thread only. The 30 ms timer polls CLiveLib (GetLevels, GetNetworkStats) and hands
// the readouts to Step, which tests call directly with readouts of their own.
// Painting: after a tick only the two bar areas are repainted, synchronously and without running
// other events; the whole widget (with the scale) only for four ticks after a channel count
// changes. The segment rectangles are computed only when the size or a channel count changes.
#pragma once

#include <cstdint>

#include <QFont>
#include <QRect>
#include <QWidget>

#include "clivelib_poll.h"

class QTimer;

// The layout and state of one group of bars.
struct MeterBarGroup {
    static constexpr int kMaxChannels = 8;
    static constexpr int kSegments = 60;  // drawn per bar
    static constexpr int kLaidOut = 62;   // laid out per bar (the pitch is width / 62)
    static constexpr int kSegmentSlots = 80;

    int32_t channels = 2;  // bars; changed only by a positive count of a readout, at most 8
    int32_t litSegments[kMaxChannels] = {};  // 0..60, counted from the left
    int32_t peakSegment[kMaxChannels] = {};  // 0..60
    int32_t overload[kMaxChannels] = {};     // 1 while the readout marks an overload (OUT only)
    int32_t quality = -1;                    // network-quality step 0..5; -1: nothing drawn
    QRect segments[kMaxChannels][kSegmentSlots];
    int32_t barAreaHeight = 0;  // [px] 12 for 1 or 2 bars, 18 for 6, 16 for 8; else kept
};

class LevelMeter : public QWidget {
    Q_OBJECT

public:
    explicit LevelMeter(QWidget* parent = nullptr);

    // One tick with the given readouts. sent: the engine's input meters (OUT group; peaks carry
    // the overload mark 0x10000); received: its output meters (IN group). peerJitterPerMille:
    // the peer's jitter ratio [per mille], ownJitterPercent: the receiver's [%]; negative for
    // unknown. Any values are taken: segments stay within 0..60, quality within 0..5, and a
    // channel count above 8 counts as 8 (0 or less keeps the count).
    void Step(const MeterReadout& sent,
              const MeterReadout& received,
              int32_t peerJitterPerMille,
              int32_t ownJitterPercent);

    // The network-quality step of a jitter ratio: 0 for a negative ratio, else ratio / divisor + 1
    // capped at 5 (divisor 250 for per mille, 25 for per cent).
    static int32_t QualityStep(int32_t ratio, int32_t divisor);
    // Lit segments of a meter index (0 = full scale, 79 = silence): 60 - index x 7 / 8, within
    // 0..60.
    static int32_t SegmentsOfIndex(int64_t index);

    const MeterBarGroup& InGroup() const { return in_; }
    const MeterBarGroup& OutGroup() const { return out_; }
    int32_t OutTop() const { return outTop_; }
    int32_t InTop() const { return inTop_; }
    int32_t RelayoutPaints() const { return relayoutPaints_; }
    QTimer* Timer() const { return timer_; }

public slots:
    // The 30 ms tick: polls CLiveLib (silence without one) and runs Step.
    void myTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Channel counts from the readouts (-1 keeps them); recomputes the layout when a count or
    // the widget's size changed.
    void LayoutSegments(int32_t inCount, int32_t outCount);
    void ComputeLayout();
    void DrawScale(QPainter* p);
    void DrawGroup(QPainter* p, const MeterBarGroup& g, bool outGroup);

    // Members in this order: the IN group, the OUT group, then the common drawing state.
    MeterBarGroup in_;
    MeterBarGroup out_;
    int32_t layoutWidth_ = -1;  // [px] widget size at the last layout
    int32_t layoutHeight_ = -1;
    QTimer* timer_ = nullptr;
    QFont scaleFont_;
    int32_t leftMargin_ = 3;  // segment columns kept free for the quality box
    int32_t pitch_ = 0;       // [px] width of one segment column
    int32_t segmentWidth_ = 0;
    int32_t relayoutPaints_ = 0;  // full repaints still to come after a channel count change
    int32_t scaleFontPixels_ = 11;
    int32_t outTop_ = 0;  // [px] y of the OUT and the IN bar areas
    int32_t inTop_ = 0;
};
