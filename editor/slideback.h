// The overview bar under the envelope: the whole file at the bar's width, the selection light on
// dark, the cursor as a red line, and a render's progress in blue over it. It hosts the scroll bar
// "envslider" in its layout (made by the editor's form), whose handle slides over the bar.
// Positions are per mille of the file's length. GUI thread only.
#pragma once

#include <QWidget>

class QScrollBar;

class slideback : public QWidget {
    Q_OBJECT

public:
    explicit slideback(QWidget* parent = nullptr);

    // Per mille of the total: the selection start, its length and the cursor.
    void SetSelection(int start, int length, int cursor);
    // The same from columns (all 0 when total is 0; the products in 64 bits).
    void SetColumns(qint64 start, qint64 end, qint64 cursor, qint64 total);
    // A render's progress in samples; denominator 0 ends it.
    void SetProgress(qint64 numerator, qint64 denominator);

    int SelectionStart() const { return start_; }
    int SelectionLength() const { return length_; }
    int CursorPerMille() const { return cursor_; }
    qint64 ProgressNumerator() const { return numerator_; }
    qint64 ProgressDenominator() const { return denominator_; }
    // The envelope's view on the scroll bar: page step displayw, maximum totalw - displayw (each
    // 1 when not positive), value x.
    static void ShowView(QScrollBar* bar, int x, int totalw, int displayw);

    // x of the progress bar's right edge for a bar width (0 without a render).
    int ProgressX(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int start_ = 0;
    int length_ = 0;
    int cursor_ = 0;
    qint64 numerator_ = 0;
    qint64 denominator_ = 0;
};
