// asktocall: the window that offers to call a station just added from a station link. Its label
// is plain text, bounded like the call window's, since the station text comes from the link.
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class asktocall;
}

class asktocall : public QDialog {
    Q_OBJECT

public:
    explicit asktocall(QWidget* parent = nullptr);
    ~asktocall() override;

    // Sets the label (bounded, see BoundedLabelText). A station whose audio format this program
    // cannot send is offered all the same, with a line below that says so (Call then refuses).
    void SetText(const QString& text, bool formatSendable = true);

signals:
    // Always true: the user asks to call.
    void Call(bool on);
    // The window asks its owner to hide it; comes before Call.
    void hideme();

public slots:
    // "Call": hideme, then Call(true).
    void on_call_clicked();
    // "Done": hideme only.
    void on_reject_clicked();

protected:
    // A new language: the form's texts again, and the last text set with its own line.
    void changeEvent(QEvent* event) override;
    // Fits the box's height to its text (FitHeightToText).
    void showEvent(QShowEvent* event) override;

private:
    void FitHeightToText();

    Ui::asktocall* ui;
    int formHeight_ = 0;  // [px] the form's
    QString text_;
    bool formatSendable_ = true;
};
