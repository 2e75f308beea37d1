// Redial. GUI thread only.
#include "redial.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTickMs = 1000;

QString CountdownText(int seconds)
{
    return Redial::tr("Redialing in %1 seconds...").arg(seconds, 2, 10, QLatin1Char('0'));
}

}  // namespace

Redial::Redial(int seconds, QWidget* parent) : QDialog(parent), secondsLeft(seconds)
{
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(CountdownText(seconds), this);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &Redial::sectimer);
    QMetaObject::connectSlotsByName(this);
    timer->start(kTickMs);
}

void Redial::sectimer()
{
    --secondsLeft;
    if (secondsLeft <= 0) {
        timer->stop();
        hide();
        emit timeout();
        return;
    }
    label->setText(CountdownText(secondsLeft));
}

void Redial::on_buttonBox_accepted()
{
    timer->stop();
    hide();
    emit timeout();
}

void Redial::on_buttonBox_rejected()
{
    timer->stop();
    hide();
}
