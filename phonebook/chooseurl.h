// ChooseURL: the dialog "Add phonebook from a URL". It only collects the address: OK hands a
// non-empty text on with NewURL and stays open; its owner answers with RememberUrl once the
// load was tried, which remembers the address and hides the dialog after a success, or keeps it
// open for a correction after a failure. Settings: "Geometry/ChooseURL" (stored only by the
// window's close button), "Last phonebook URL", and "Options/pbURL" read as the first proposal.
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include "windowhelpers.h"

namespace Ui {
class ChooseURL;
}

class ChooseURL : public KeyReleasePassOn<QDialog> {
    Q_OBJECT

public:
    // The saved rectangle (default: centred on the parent), its top edge at least 20; the text
    // "Last phonebook URL", else "Options/pbURL".
    explicit ChooseURL(QWidget* parent = nullptr);
    ~ChooseURL() override;

    QString Text() const;

signals:
    void NewURL(QString url);
    void hideme();

public slots:
    void on_OK_clicked();
    void on_Cancel_clicked();
    // Puts url into the line edit and shows the dialog.
    void ShowWithUrl(QString url);
    // failed false: stores the text as "Last phonebook URL" and emits hideme(); true: nothing.
    void RememberUrl(bool failed);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::ChooseURL* ui;
    QRect windowRect;
};
