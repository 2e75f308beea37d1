// Redial: the countdown dialog of an automatic redial. It counts the seconds down once a second
// and emits timeout at 0; accepting emits timeout at once, rejecting stops without it. No window
// of the program creates one. GUI thread only.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

class Redial : public QDialog {
    Q_OBJECT

public:
    // Counts down from seconds, starting at once.
    explicit Redial(int seconds, QWidget* parent = nullptr);

    QTimer* timer = nullptr;  // ticks every second; runs sectimer
    QLabel* label = nullptr;
    int secondsLeft = 0;

signals:
    void timeout();

public slots:
    void sectimer();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
};
