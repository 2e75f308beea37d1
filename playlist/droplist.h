// DropList: a list view that takes ".wav" and ".opl" files dragged onto it and hands their URLs
// on with filesdropped; every other drag gets the list view's own handling. GUI thread only.
#pragma once

#include <QList>
#include <QListView>
#include <QUrl>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

class DropList : public QListView {
    Q_OBJECT

public:
    explicit DropList(QWidget* parent = nullptr);

    bool fileDrag = false;  // the drag in progress carries a ".wav" or ".opl" URL

public slots:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

signals:
    void filesdropped(QList<QUrl> urls);
};
