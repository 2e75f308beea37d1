// The editor's playlist list pane ("Playlistview", a DropList): one row per entry of the open
// playlist, a QStandardItem whose text is the entry's friendly name (or file name) and whose data
// under kPlaylistPathRole is the entry's file path. Rows are no drop targets; files dropped onto
// the list become rows. The editor window has no model for this pane of its own: it serves the
// pane only once a model is handed to it (Edit::SetPlaylistModelForTest), and the Edit members
// that do so live in playlistpane.cpp. GUI thread only.
#pragma once

#include <QStandardItemModel>
#include <QString>

class QAbstractItemModel;

// The role under which a row keeps its file path.
constexpr int kPlaylistPathRole = Qt::UserRole + 1;

// The list pane's model: rows move inside the list.
class PlaylistModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    Qt::DropActions supportedDropActions() const override;
};

// The first row (column 0) whose display text equals text; -1 when none (or no model).
int FindModelRowByText(const QAbstractItemModel* model, const QString& text);
// The first row (column 0) whose kPlaylistPathRole data equals text; -1 when none (or no model).
int FindModelRowByUserData(const QAbstractItemModel* model, const QString& text);
