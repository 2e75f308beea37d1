// ChooseName: the small dialog in which the user types a name (the base name of new recordings,
// a new playlist, a rename, a rendered file). The name it hands back is cleaned of the
// characters that file names and the record-name template cannot hold. GUI thread only.
//
// The dialog never closes or hides itself: OK emits newText (name, tag) and Cancel (or Escape)
// emits newText ("", ""); its owner reacts, usually by deleting it. The geometry is kept as
// "Geometry/ChooseName" in SettingsStore.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

namespace Ui {
class ChooseName;
}

class ChooseName : public QDialog {
    Q_OBJECT

public:
    // name: the initial text; tag: handed back unchanged with the name. The caller connects
    // newText and shows the dialog.
    ChooseName(QWidget* parent, QString name, QString tag);
    // Stores the geometry.
    ~ChooseName() override;

    // "statustext" shows text and becomes visible.
    void SetStatusText(QString text);
    // The name as OK hands it on: simplified, then without \ < > : " / | ? * and then without
    // % ` and '. May be empty.
    static QString CleanName(const QString& text);

    Ui::ChooseName* ui = nullptr;
    QRect windowRect;  // the geometry last shown
    QString tag;

public slots:
    void on_OK_clicked();
    void on_Cancel_clicked();
    void on_name_textChanged(QString text);
    // Kept for the format frame, which stays hidden: no effect.
    void showExample();
    // Escape: as Cancel, without hiding.
    void reject() override;

signals:
    void newText(QString name, QString tag);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StoreGeometry();
};
