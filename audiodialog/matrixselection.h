// matrixSelection: the table in which device channels (rows) are assigned to stream channels
// (columns). A marked cell (r, c) means stream channel c is carried by device channel r; a press
// on a cell toggles its mark and keeps at most one mark per row and per column. A mark is the
// cell item's selected state together with the cell label's pixmap; only the matrix marks cells
// (the form sets the user's selection mode to none). The dialog sets the column count and the
// column labels before InitAudioIO; the matrix sets the rows. GUI thread only.
#pragma once

#include <QItemSelection>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QStringList>
#include <QTableWidget>

#include "audiodevice.h"

class matrixSelection : public QTableWidget {
    Q_OBJECT

public:
    explicit matrixSelection(QWidget* parent = nullptr);

    // Whether cell (row, column) carries a mark.
    bool IsMarked(int row, int column) const;
    // The marked cells as (row, column), row by row.
    QList<QPair<int, int>> Marks() const;
    // True when every column holds exactly one mark (and there is at least one column): only
    // then does every stream channel have its one device channel.
    bool EachColumnMarkedOnce() const;
    // The row labels (device channel names), top to bottom.
    QStringList RowLabels() const;
    // Marks exactly these cells (row, column); cells without an item stay unmarked.
    void SetMarks(const QList<QPair<int, int>>& marks);

    QPixmap selectedMark;  // ":/Selected" at 24 x 24
    QPixmap emptyMark;     // 1 x 1, shown after a mark was removed
    int direction = 0;     // 0 input, 1 output: the IorO of the last InitAudioIO

signals:
    void newSelectionAccepted();

public slots:
    // Rows from AudioChannels; 1 x 1 and 2 x 2 start with the diagonal marked, larger matrices
    // mark the cells whose column's chosen channel of selected is named like the row.
    void InitAudioIO(QStringList AudioChannels, OrvaAudioDevice selected, int IorO);
    // The press on a cell: toggles its mark; nothing for a position without an item.
    void check(int row, int column);

private slots:
    void newselection(QItemSelection selected, QItemSelection deselected);

private:
    void MakeCell(int row, int column);
    void SetMark(int row, int column, bool marked);
};
