// The channel matrix: rows are device channels, columns stream channels. GUI thread only.
#include "matrixselection.h"

#include <QHeaderView>
#include <QLabel>

#include "audiodialogresources.h"

// Holds the channel assignment as cell state and keeps it consistent across rebuilds and presses.
// InitAudioIO drops the old cells, sizes the rows and places the starting marks; a press reaches
// check through cellPressed. Both change marks through SetMark, and the query methods read them
// back from the items, so no second copy can drift. check announces its result with
// newSelectionAccepted, while InitAudioIO and SetMarks do not, so their callers must re-evaluate
// completeness themselves.
matrixSelection::matrixSelection(QWidget* parent) : QTableWidget(parent)
{
    InitAudioDialogResources();
    selectedMark = QPixmap(QStringLiteral(":/Selected"))
                       .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    emptyMark = QPixmap(1, 1);
    emptyMark.fill(Qt::transparent);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRowCount(0);
    setColumnCount(0);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setIconSize(QSize(24, 24));
    connect(this, &QTableWidget::cellPressed, this, &matrixSelection::check);
    connect(selectionModel(),
            &QItemSelectionModel::selectionChanged,
            this,
            &matrixSelection::newselection);
}

void matrixSelection::MakeCell(int row, int column)
{
    // The 0 is the item type, not a text. The table takes ownership of item and label.
    setItem(row, column, new QTableWidgetItem(0));
    auto* label = new QLabel();
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setCellWidget(row, column, label);
}

void matrixSelection::SetMark(int row, int column, bool marked)
{
    // Cells may lack an item: a 2 x 2 matrix has them at (0, 0) and (1, 1) only, yet the clearing
    // loops in check visit the whole row and column.
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr)
        return;
    cell->setSelected(marked);
    if (auto* label = qobject_cast<QLabel*>(cellWidget(row, column)))
        label->setPixmap(marked ? selectedMark : emptyMark);
}

bool matrixSelection::IsMarked(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr && cell->isSelected();
}

QList<QPair<int, int>> matrixSelection::Marks() const
{
    QList<QPair<int, int>> marks;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (IsMarked(r, c))
                marks.append({r, c});
    return marks;
}

bool matrixSelection::EachColumnMarkedOnce() const
{
    if (columnCount() == 0)
        return false;
    for (int c = 0; c < columnCount(); ++c) {
        // Counted per column, because a total can mislead: two marks in column 0 and none in
        // column 1 also make two.
        int marks = 0;
        for (int r = 0; r < rowCount(); ++r)
            marks += IsMarked(r, c) ? 1 : 0;
        if (marks != 1)
            return false;
    }
    return true;
}

QStringList matrixSelection::RowLabels() const
{
    QStringList labels;
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem* header = verticalHeaderItem(r);
        labels << (header != nullptr ? header->text() : QString());
    }
    return labels;
}

void matrixSelection::SetMarks(const QList<QPair<int, int>>& marks)
{
    // Touches only cells whose state differs. Unlike check, it does not enforce one mark per row
    // and column.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (IsMarked(r, c) != marks.contains({r, c}))
                SetMark(r, c, !IsMarked(r, c));
}

void matrixSelection::InitAudioIO(QStringList AudioChannels, OrvaAudioDevice selected, int IorO)
{
    direction = IorO;
    clearContents();
    selectionModel()->clearSelection();  // marks are selections: none may outlive its item
    // One row a device channel
    setRowCount(int(AudioChannels.size()));
    setVerticalHeaderLabels(AudioChannels);
    const int rows = rowCount();
    const int columns = columnCount();
    // The one and the two-channel device take the diagonal, whatever was saved.
    if ((rows == 1 && columns == 1) || (rows == 2 && columns == 2)) {
        // Off-diagonal cells get no item, so check ignores presses there.
        for (int i = 0; i < rows; ++i) {
            MakeCell(i, i);
            SetMark(i, i, true);
        }
        return;
    }
    // Otherwise each column marks the row of the channel saved for it.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            MakeCell(i, j);
            // The size test covers layouts with more columns than saved channels. Rows that share
            // a name are all marked in that column.
            if (j < selected.channels.size() && selected.channels.at(j).name == AudioChannels.at(i))
                SetMark(i, j, true);
        }
    }
}

void matrixSelection::check(int row, int column)
{
    if (item(row, column) == nullptr)
        return;
    if (IsMarked(row, column)) {
        // A second click takes the mark away.
        SetMark(row, column, false);
    } else {
        // One mark a row and a column
        for (int r = 0; r < rowCount(); ++r)
            SetMark(r, column, r == row);
        // With (0, 0) marked, a press on (0, 1) marks it above and clears (0, 0) here, which
        // leaves column 0 empty.
        for (int c = 0; c < columnCount(); ++c)
            SetMark(row, c, c == column);
    }
    clearFocus();
    // Emitted after the last change, so listeners see the finished matrix.
    emit newSelectionAccepted();
}

void matrixSelection::newselection(QItemSelection, QItemSelection)
{
    clearFocus();
}
