// The playlist list pane: see playlistpane.h. The Edit members defined here serve
// "Playlistview" once a model has been handed in; without one each of them does nothing.
#include "playlistpane.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QUrl>

#include "choosename.h"
#include "droplist.h"
#include "edit.h"
#include "envelope.h"
#include "envelopepane.h"
#include "envelopetransport.h"
#include "playlistfile.h"
#include "ui_edit.h"
#include "windowhelpers.h"

namespace playlistpane {
namespace {

constexpr int kNameUnits = int(sizeof(PlaylistItem::displayName) / sizeof(char16_t));

// The text as the friendly-name field keeps it: at most kNameUnits - 1 UTF-16 units, a pair of
// units never split.
QString FitName(const QString& text)
{
    int n = std::min<int>(text.size(), kNameUnits - 1);
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString PathOf(const PlaylistItem& item)
{
    // strnlen keeps the read inside the array even when the path fills it without a closing zero.
    return QString::fromUtf8(item.path, int(strnlen(item.path, sizeof(item.path))));
}

// What a row shows for an item: its friendly name, or its file name when that is not set.
QString RowText(const PlaylistItem& item)
{
    // PlaylistChanged finds the item of a row by this text and the path, so rows have to be filled
    // with exactly what this returns.
    const QString name = ItemDisplayName(item);
    return name.isEmpty() ? QFileInfo(PathOf(item)).fileName() : name;
}

bool IsAudioFile(const QString& path)
{
    return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".bwf"), Qt::CaseInsensitive);
}

// text, or the first of "1_text", "2_text", ... that no row of model shows.
QString UniqueRowText(const QStandardItemModel* model, const QString& text)
{
    // The number goes in front because FitName cuts at the end: behind a long name it would be cut
    // off again, and the loop would not find a free text. Each try starts from text, so "kick.wav"
    // leads to "1_kick.wav" and then "2_kick.wav".
    QString candidate = FitName(text);
    for (int n = 1; FindModelRowByText(model, candidate) >= 0; ++n)
        candidate = FitName(QString::number(n) + QLatin1Char('_') + text);
    return candidate;
}

QStandardItem* NewRow(const QString& text, const QString& path)
{
    // The row has no owner until appendRow hands it to the model. Without the drop flag a dragged
    // row lands between rows and not inside another one.
    auto* row = new QStandardItem(text);
    row->setData(path, kPlaylistPathRole);
    row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
    return row;
}

void ShowWarning(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, Edit::tr("Audio editor"), text, QMessageBox::Ok, parent);
    ExecMessageBox(&box);
}

int FindRow(const QAbstractItemModel* model, int role, const QString& text)
{
    if (model == nullptr)
        return -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(role).toString() == text)
            return row;
    }
    return -1;
}

}  // namespace
}  // namespace playlistpane

Qt::DropActions PlaylistModel::supportedDropActions() const
{
    // The standard model also offers copying; with the move alone, dragging a row within the list
    // reorders it and does not double it.
    return Qt::MoveAction;
}

int FindModelRowByText(const QAbstractItemModel* model, const QString& text)
{
    return playlistpane::FindRow(model, Qt::DisplayRole, text);
}

int FindModelRowByUserData(const QAbstractItemModel* model, const QString& text)
{
    return playlistpane::FindRow(model, kPlaylistPathRole, text);
}

// ---- the model and loading

void Edit::SetPlaylistModelForTest(QStandardItemModel* listModel)
{
    // The view outlives the model, so its connections have to go too: left in place, they would
    // run the slots twice per drop after the next call.
    if (playlistModel != nullptr) {
        disconnect(playlistModel, nullptr, this, nullptr);
        disconnect(ui->Playlistview, &DropList::filesdropped, this, nullptr);
        disconnect(ui->Playlistview, &QListView::indexesMoved, this, nullptr);
    }
    playlistModel = listModel;
    ui->Playlistview->setModel(listModel);
    // A hidden list cannot keep the focus, so focusPane falls back from 1 to 0.
    if (listModel == nullptr) {
        ui->Playlistview->hide();
        if (focusPane == 1)
            focusPane = 0;
        return;
    }
    connect(ui->Playlistview, &QListView::indexesMoved, this, &Edit::indexesMoved);
    connect(listModel, &QStandardItemModel::rowsRemoved, this, &Edit::rowsRemoved);
    connect(listModel, &QStandardItemModel::rowsMoved, this, &Edit::rowsMoved);
    connect(listModel, &QStandardItemModel::rowsInserted, this, &Edit::PlaylistrowsInserted);
    connect(listModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* row) {
        PlayListItemChanged(row->row());
    });
    connect(listModel, &QStandardItemModel::dataChanged, this, &Edit::PlayListdataChanged);
    connect(ui->Playlistview, &DropList::filesdropped, this, &Edit::filesdropped);
    // setModel gives the view a new selection model, so this connection is made after it, and
    // again for each model.
    connect(ui->Playlistview->selectionModel(),
            &QItemSelectionModel::selectionChanged,
            this,
            &Edit::PlaylistselectionChanged);
    LoadPlaylistPane();
}

void Edit::LoadPlaylistPane()
{
    if (playlistModel == nullptr)
        return;
    // The old value is put back at the end, so a caller that has set the flag itself keeps it.
    const bool wasUpdating = paneUpdating;
    paneUpdating = true;
    // Without this flag rowsRemoved would take the emptied model for a deletion by the user, and
    // PlaylistChanged would free the items about to be shown.
    removing = true;
    playlistModel->removeRows(0, playlistModel->rowCount());
    const bool list = playlist != nullptr && itemCount > 0;
    // Rows are appended in the order of the items, so row i stands for item i; currentIndex and
    // PlayListItemChanged count on that.
    for (int i = 0; list && i < itemCount; ++i) {
        const PlaylistItem& item = items[size_t(i)];
        playlistModel->appendRow(
            playlistpane::NewRow(playlistpane::RowText(item), playlistpane::PathOf(item)));
    }
    removing = false;
    ui->Playlistview->setVisible(list);
    if (list && itemCount > 1) {
        SetPlaylistRow(currentIndex);
        focusPane = 1;
    }
    paneUpdating = wasUpdating;
}

bool Edit::PlaylistPaneFocused() const
{
    return playlistModel != nullptr && focusPane == 1;
}

void Edit::SetPlaylistRow(int row)
{
    if (playlistModel == nullptr || row < 0 || row >= playlistModel->rowCount())
        return;
    // While the flag is set PlaylistselectionChanged returns at once, so a row chosen by the code
    // does not send NewPlaylistStart.
    const bool wasUpdating = paneUpdating;
    paneUpdating = true;
    ui->Playlistview->setCurrentIndex(playlistModel->index(row, 0));
    paneUpdating = wasUpdating;
}

void Edit::RemovePlaylistRows(const std::vector<int>& rows)
{
    // Neither the removals nor the selection that follows them are changes of the user's.
    const bool wasRemoving = removing;
    const bool wasUpdating = paneUpdating;
    removing = true;
    paneUpdating = true;
    // Runs from the highest row down, because a removal shifts the rows after it: with rows 1 and
    // 3, taking 1 first would make 3 mean the former row 4. The rows must therefore come in
    // ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        playlistModel->removeRow(*it);
    removing = wasRemoving;
    paneUpdating = wasUpdating;
}

// ---- rows to items

void Edit::PlaylistChanged()
{
    // Rebuilds the items from the rows, in the order of the rows: known entries are carried over,
    // new rows get fresh entries, and entries without a row are freed. Then the result is stored
    // in the playlist and shown.
    if (playlistModel == nullptr)
        return;
    // The envelope's store writes a pending selection into the items it points at first.
    FlushSelection();
    const int rows = playlistModel->rowCount();
    std::vector<PlaylistItem> next;
    next.reserve(size_t(rows));
    // Marks the old items that have found their row. Two rows with the same text and path thus
    // take two different items, and what stays unmarked is freed below.
    std::vector<bool> taken(size_t(itemCount), false);
    std::vector<int> refusedRows;
    QStringList refused;
    for (int row = 0; row < rows; ++row) {
        const QStandardItem* cell = playlistModel->item(row);
        const QString text = cell->text();
        const QString path = cell->data(kPlaylistPathRole).toString();
        // The item that showed as this row moves here with its parts and level values.
        int match = -1;
        for (int i = 0; i < itemCount && match < 0; ++i) {
            const PlaylistItem& item = items[size_t(i)];
            if (!taken[size_t(i)] && playlistpane::RowText(item) == text &&
                playlistpane::PathOf(item) == path)
                match = i;
        }
        if (match >= 0) {
            taken[size_t(match)] = true;
            // The copy takes the place of the old entry, which is why a taken entry must not be
            // freed.
            next.push_back(items[size_t(match)]);
            continue;
        }
        PlaylistItem fresh;
        ClearPlaylistItem(&fresh);
        if (path.isEmpty() || !SetPlaylistItemPath(&fresh, path.toUtf8().constData())) {
            // The row is just noted: removing it inside the loop would shift the rows still to be
            // read.
            refusedRows.push_back(row);
            refused.append(QDir::toNativeSeparators(path.isEmpty() ? text : path));
            continue;
        }
        SetItemDisplayName(&fresh, text);
        next.push_back(fresh);
    }
    // A row whose path no playlist can hold leaves the list.
    RemovePlaylistRows(refusedRows);

    // The pane and the envelope let go of the items before any is freed or the vector is replaced;
    // otherwise they would be left with pointers to old memory.
    pane->SetItems(nullptr, 0, nullptr);
    ui->env->SetItems(nullptr, 0, 0);
    for (int i = 0; i < itemCount; ++i) {
        if (!taken[size_t(i)])
            FreePlaylistItem(&items[size_t(i)]);
    }
    items = std::move(next);
    itemCount = int(items.size());
    // The vector keeps one cleared entry even for an empty list, so items[0] exists; itemCount was
    // taken before and stays 0.
    if (items.empty()) {
        items.assign(1, PlaylistItem{});
        ClearPlaylistItem(&items[0]);
    }
    if (itemCount > 0)
        EditCommands::ProbeItems(items.data(), itemCount);
    // Stays true when there is nothing to write: an empty list is not stored, and the playlist
    // file keeps its former entries.
    bool saved = true;
    if (itemCount > 0 && playlist != nullptr)
        saved = playlist->SetItems(items.data(), itemCount);
    // With three items left an index of 5 becomes 2; with none it becomes 0.
    if (currentIndex >= itemCount)
        currentIndex = std::max(itemCount - 1, 0);
    SelectPlaylistItem();
    // The boxes come last, with the window in order.
    if (!saved)
        playlistpane::ShowWarning(
            this,
            tr("The playlist %1 could not be saved: %2")
                .arg(QDir::toNativeSeparators(currentPath), playlist->error()));
    if (!refused.isEmpty())
        playlistpane::ShowWarning(
            this,
            tr("These files cannot be put in a playlist, their paths are too long:\n%1")
                .arg(refused.join(QLatin1Char('\n'))));
}

void Edit::filesdropped(const QList<QUrl>& urls)
{
    if (playlistModel == nullptr)
        return;
    bool added = false;
    for (const QUrl& url : urls) {
        const QString local = url.toLocalFile();
        const QFileInfo info(local);
        // URLs that are not local files give an empty path; they and folders are passed over
        // without a message.
        if (local.isEmpty() || !info.isFile())
            continue;
        const QString path = info.absoluteFilePath();
        // Compared after the file is handled: an unreadable or empty playlist and a file of
        // another kind add no row, and so cause no rebuild.
        int rowsBefore = playlistModel->rowCount();
        if (path.endsWith(QLatin1String(".opl"), Qt::CaseInsensitive)) {
            PlaylistFile list;
            // The loaded list lives for this pass of the loop. Text and path are copied into the
            // rows, and PlaylistChanged then makes fresh entries from them, so parts stored in the
            // dropped playlist are not taken over.
            const int n = list.Load(path, false);
            if (n <= 0 && !list.error().isEmpty())
                playlistpane::ShowWarning(this,
                                          tr("The playlist %1 cannot be read: %2")
                                              .arg(QDir::toNativeSeparators(path), list.error()));
            for (int i = 0; i < n; ++i) {
                const PlaylistItem& item = list.items[i];
                playlistModel->appendRow(playlistpane::NewRow(
                    playlistpane::UniqueRowText(playlistModel, playlistpane::RowText(item)),
                    playlistpane::PathOf(item)));
            }
        } else if (playlistpane::IsAudioFile(path)) {
            // Dropping "kick.wav" a second time gives the row "1_kick.wav". The different text
            // also keeps PlaylistChanged from mixing up the new row with the item already there.
            playlistModel->appendRow(playlistpane::NewRow(
                playlistpane::UniqueRowText(playlistModel, info.fileName()), path));
        }
        if (playlistModel->rowCount() == rowsBefore)
            continue;
        added = true;
        PlaylistChanged();
    }
    if (!added)
        return;
    const int width = ui->Playlistview->sizeHintForColumn(0);
    // Leaves a quarter more than the size hint: 200 pixels give a limit of 250. A hint of 0 or
    // less leaves the limit as it was.
    if (width > 0)
        ui->Playlistview->setMaximumWidth(width * 5 / 4);
    RequestPlayFile(QString());
}

void Edit::NewPlaylistFile(QString file)
{
    if (!file.isEmpty())
        filesdropped({QUrl::fromLocalFile(file)});
}

void Edit::PlayListItemChanged(int row)
{
    // A changed row may lie beyond the items, for rows can be added before PlaylistChanged has
    // made entries for them.
    if (playlistModel == nullptr || row < 0 || row >= itemCount || row >= playlistModel->rowCount())
        return;
    QStandardItem* cell = playlistModel->item(row);
    PlaylistItem& item = items[size_t(row)];
    const QString path = playlistpane::PathOf(item);
    // A different path means that rows and items are out of step for the moment; going on would
    // rename another entry.
    if (cell->data(kPlaylistPathRole).toString() != path)
        return;
    const QString text = cell->text();
    // Also ends the round trip of the setText below, which reports a change and so calls this
    // method again with the text the item already has.
    if (text == playlistpane::RowText(item))
        return;
    if (!text.isEmpty())
        SetItemDisplayName(&item, text);
    // An emptied text shows the file name again; a long one what the entry keeps of it.
    if (text != playlistpane::RowText(item)) {
        cell->setText(playlistpane::RowText(item));
        if (text.isEmpty())
            return;
    }
    // The playlist has entries of its own, and Save writes those, so the name has to be set there
    // as well. Row and path are compared first, so that the name does not go to another entry.
    if (playlist != nullptr && row < playlist->count &&
        playlistpane::PathOf(playlist->items[row]) == path) {
        SetItemDisplayName(&playlist->items[row], text);
        if (!playlist->Save())
            playlistpane::ShowWarning(
                this,
                tr("The playlist %1 could not be saved: %2")
                    .arg(QDir::toNativeSeparators(currentPath), playlist->error()));
    }
    RequestPlayFile(QString());
}

// ---- choosing rows

void Edit::PlaylistselectionChanged()
{
    if (playlistModel == nullptr || paneUpdating || transport->Playing())
        return;
    const QModelIndexList selected = ui->Playlistview->selectionModel()->selectedRows();
    // currentIndex is set first, so that SelectPlaylistItem and the listeners of NewPlaylistStart
    // find the new row in it. An empty selection changes nothing.
    if (selected.size() == 1) {
        currentIndex = selected.first().row();
        SelectPlaylistItem();
        emit NewPlaylistStart(currentIndex);
        return;
    }
    if (selected.size() > 1) {
        QList<int> rows;
        for (const QModelIndex& index : selected)
            rows.append(index.row());
        // selectedRows promises no order, so the rows are sorted before the envelope gets them.
        std::sort(rows.begin(), rows.end());
        ui->env->SetSelectedItems(rows);
    }
}

void Edit::on_Playlistview_clicked(const QModelIndex& /*index*/)
{
    if (playlistModel != nullptr)
        focusPane = 1;
}

void Edit::rowsRemoved(const QModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    // Code that removes rows itself sets the flag and updates the items on its own; other removals
    // are carried over to the items here.
    if (removing || playlistModel == nullptr)
        return;
    PlaylistChanged();
    RequestPlayFile(QString());
    // Follows PlaylistChanged, since that sets the new itemCount; the outer max turns the -1 of an
    // empty list into 0.
    currentIndex = std::max(std::min(currentIndex, itemCount - 1), 0);
    SetPlaylistRow(currentIndex);
}

// ---- rename and delete with the list focused

void Edit::RenamePlaylistEntry()
{
    const QModelIndex current = ui->Playlistview->currentIndex();
    if (!current.isValid())
        return;
    // At most one name dialog is open; deleting a null pointer does nothing.
    delete entryNameDialog.data();
    auto* dialog = new ChooseName(this, current.data().toString(), QString());
    dialog->SetStatusText(tr("Rename the playlist item"));
    connect(dialog, &ChooseName::newText, this, &Edit::onNameRenamed);
    entryNameDialog = dialog;
    // show returns at once, and the typed name arrives later in onNameRenamed.
    dialog->show();
}

void Edit::onNameRenamed(QString name, QString /*tag*/)
{
    if (entryNameDialog != nullptr) {
        entryNameDialog->deleteLater();  // it is still emitting
        entryNameDialog = nullptr;
    }
    const QModelIndex current = ui->Playlistview->currentIndex();
    if (name.isEmpty() || playlistModel == nullptr || !current.isValid())
        return;
    // The changed row leads to PlayListItemChanged, which sets the name in the item and saves the
    // playlist.
    playlistModel->item(current.row())->setText(name);
}

void Edit::DeletePlaylistEntries()
{
    if (playlistModel == nullptr || playlistModel->rowCount() == 0)
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : ui->Playlistview->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    // RemovePlaylistRows needs ascending rows, and the highest one is then at the back.
    std::sort(rows.begin(), rows.end());
    const int last = rows.back();
    // The list never empties: with every row selected the last one stays.
    if (int(rows.size()) == playlistModel->rowCount())
        rows.pop_back();
    // Stays set to the end of the method; RemovePlaylistRows puts back the value it found, here
    // true. The items are thus rebuilt once, by the call below, and not again for each removed
    // row.
    removing = true;
    RemovePlaylistRows(rows);
    // Example: of five rows, 1 and 3 are deleted; last is 3, three rows remain, and the index
    // becomes 2, the former row 4. With row 1 alone deleted it stays 1, the row that followed.
    currentIndex = std::min(last, playlistModel->rowCount() - 1);
    PlaylistChanged();
    RequestPlayFile(QString());
    SetPlaylistRow(currentIndex);
    ui->Playlistview->setFocus();
    removing = false;
}
