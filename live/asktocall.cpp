// The offer to call a station just added. GUI thread only.
#include "asktocall.h"

#include <QEvent>

#include "callwarning.h"
#include "ui_asktocall.h"

asktocall::asktocall(QWidget* parent) : QDialog(parent), ui(new Ui::asktocall)
{
    ui->setupUi(this);
}

asktocall::~asktocall()
{
    delete ui;
}

void asktocall::SetText(const QString& text, bool formatSendable)
{
    text_ = text;
    formatSendable_ = formatSendable;
    QString shown = BoundedLabelText(text);
    if (!formatSendable)
        shown += QStringLiteral("\n\n") +
                 tr("This station's audio format cannot be sent. Choose another format in the "
                    "station editor before calling.");
    ui->label->setText(shown);
}

void asktocall::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const QString title = windowTitle();
        ui->retranslateUi(this);
        setWindowTitle(title);
        SetText(text_, formatSendable_);
    }
    QDialog::changeEvent(event);
}

void asktocall::on_call_clicked()
{
    emit hideme();
    emit Call(true);
}

void asktocall::on_reject_clicked()
{
    emit hideme();
}
