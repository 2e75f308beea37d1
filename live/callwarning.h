// callwarning: the incoming-call window with the buttons pickup, ignore and reject. Its label is
// plain text, bounded in length, because the caller's name comes from the network.
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace Ui {
class callwarning;
}

// text made safe to show in a plain-text label of a small window: control and direction
// override characters become spaces, at most kLabelMaxLines lines of at most kLabelMaxLineChars
// characters are kept (an ellipsis marks a cut), and long runs without a space get a
// zero-width space every kLabelMaxRunChars characters so that word wrap can break them.
QString BoundedLabelText(const QString& text);
constexpr int kLabelMaxLines = 4;
constexpr int kLabelMaxLineChars = 96;
constexpr int kLabelMaxRunChars = 24;

class callwarning : public QDialog {
    Q_OBJECT

public:
    explicit callwarning(QWidget* parent = nullptr);
    ~callwarning() override;

    // Sets the label (bounded, see BoundedLabelText).
    void SetText(const QString& text);
    // Hides the button named "pickup", "ignore" or "reject"; other names do nothing.
    void HideButton(const QString& name);
    // Shows it again.
    void ShowButton(const QString& name);

signals:
    // "pickup", "ignore" or "reject".
    void cwbutton(const QString& button);
    // The language changed: the form has its new texts; the label is its owner's to set again.
    void languageChanged();

public slots:
    void on_pickup_clicked();
    void on_ignore_clicked();
    void on_reject_clicked();
    // Escape, or the window closed by the user: the same as "Ignore", so the ring tone stops
    // with the window. A close asked by the program answers nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPushButton* Button(const QString& name) const;

    Ui::callwarning* ui;
    bool programClose_ = false;  // inside a close the program asked for
};
