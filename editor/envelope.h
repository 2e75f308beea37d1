// The editor's level envelope: the current file drawn as one level per 20-millisecond column,
// with a cursor and one selection, zoomed and scrolled over the whole file. The selection is
// part 0 of the shown PlaylistItem (in samples, whole columns); the envelope writes the part into
// the item as it changes and tells its owner through NewLength, which stores it. GUI thread only.
//
// Positions are columns: one column is rate / 50 samples of an item (integer division, so 441
// samples at 22.05 kHz). Every product of columns, pixels and samples is taken in 64 bits: a
// 12-hour item has over two million columns and two thousand million samples.
#pragma once

#include <vector>

#include <QFrame>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QTimer>

class QPainter;
struct PlaylistItem;

// Level value (0..255, the peaks of a levl chunk) to tenths of a decibel below full scale:
// -380 + 10 i for i < 8, trunc(log10(i / 255) x 200) from 8 on. Built once for the process.
class EnvelopeLevelTable {
public:
    // Negative values read entry 0, values above 255 read entry 255.
    static int Value(int level);
};

// The editor's time text for ms milliseconds (the magnitude of a negative value):
// "1h:02m:03s.45", "1m:23s.45" or "0s.45".
QString EnvelopeTimeText(qint64 ms);

// The style of the kick buttons: green frames while the cursor sits on a selection edge (the kicks
// move that edge), the plain image while they move the cursor.
QString EnvelopeKickStyle(bool forward, bool onEdge);

class Envelope : public QFrame {
    Q_OBJECT

public:
    // The margin around the drawing area [px].
    static constexpr int kMargin = 6;
    // A press must move this far horizontally before it becomes a drag [px].
    static constexpr int kDragThreshold = 3;

    explicit Envelope(QWidget* parent = nullptr);
    ~Envelope() override;

    // Shows item index of items (all count items when index < 0); see the source. The items stay
    // owned by the caller and must outlive the next SetItems. A null array or count <= 0 empties
    // the envelope.
    void SetItems(PlaylistItem* items, int count, int index);
    void SetSelectedItems(const QList<int>& rows);

    // Moves the edge the cursor sits on (or else the cursor) by n columns; n 0 only emits NewTime.
    void KickSelection(int n);
    // The cursor to the next edge forward (direction > 0), back (< 0), or the selection start (0).
    void JumpEdge(int direction);
    // Halves (direction > 0) or doubles the visible columns around the cursor.
    void Zoom(int direction);
    void ScrollToCursor();
    // Playback: the cursor to ms / 20; repaints only the strip the cursor crossed.
    void SetPlayPosition(qint64 ms);
    void SetCursorMs(qint64 ms);
    // The selection start (end) becomes the cursor, pulling the other edge along; stores part 0
    // and emits NewLength.
    void SetStartAtCursor();
    void SetEndAtCursor();
    // The scroll bar's value: the first visible column; repaints through the 20 ms timer.
    void SetViewStart(int column);

    // The column under widget x (clamped to the view and the total); 0 without an item.
    int PositionFromX(int x) const;
    // x of column inside the drawing area; -1 when it lies outside the view.
    int XFromPosition(int column) const;

    int Cursor() const { return cursor_; }
    int SelectionStart() const { return selStart_; }
    int SelectionEnd() const { return selEnd_; }
    int Total() const { return total_; }
    int DisplayWidth() const { return displayWidth_; }
    int ViewStart() const { return viewStart_; }
    int ItemCount() const { return itemCount_; }
    // The items shown (null when none).
    const PlaylistItem* Items() const { return items_; }
    // The first column of item i (i = item count gives the total).
    int StartColumn(int i) const;
    // The level of column (0 outside the envelope).
    int Level(int column) const;
    // True between a press that became a drag and its release.
    bool Dragging() const { return dragging_; }
    // The waveform of the current view for a drawing area of w x h pixels (what paint draws,
    // built afresh; paint keeps one until the size or the view changes).
    QPainterPath BuildWaveform(int w, int h) const;
    // How many times the waveform path was built (cursor moves and playback build none).
    int PathBuilds() const { return pathBuilds_; }

    // Columns of an item: total samples / (rate / 50); 0 below 50 Hz or without samples.
    static int ItemColumns(const PlaylistItem& item);
    // Samples of one column: rate / 50.
    static int ColumnSamples(const PlaylistItem& item);

signals:
    void Clicked(qint64 ms);
    void NewTime();
    // (start - end) x 20 after a load (never positive: nothing to store), else (end - start) x 20.
    void NewLength(qint64 ms);
    void NewZoomDisplay(int x, int totalw, int displayw);
    // Never emitted; kept for the editor's form.
    void NewSelection(QPoint start, QPoint end);
    // A drag ended with its button's release: the selection it made is final.
    void DragFinished();

public slots:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int DrawWidth() const { return width() - 2 * kMargin; }
    int DrawHeight() const { return height() - 2 * kMargin; }
    // Part 0 of the single shown item takes the selection (x rate / 50).
    void StorePart0();
    void EmitLength() { emit NewLength(qint64(selEnd_ - selStart_) * 20); }
    void PaintBands(QPainter& p, int w, int h) const;
    bool InView(int column) const;

    QPainterPath path_;
    int pathWidth_ = -1;
    int pathHeight_ = -1;
    int pathViewStart_ = -1;
    int pathDisplayWidth_ = -1;
    int pathBuilds_ = 0;

    std::vector<quint16> levels_;  // one per column of the whole envelope
    std::vector<int> starts_;      // first column of each item, the total at the end
    int total_ = 0;

    QPoint pressPoint_;
    int cursor_ = 0;
    int selStart_ = 0;
    int selEnd_ = 0;
    PlaylistItem* items_ = nullptr;
    int itemCount_ = 0;
    int displayWidth_ = 0;
    int viewStart_ = 0;
    QList<int> selectedRows_;
    QTimer* repaintTimer_;
    bool armed_ = false;
    bool dragging_ = false;
};
