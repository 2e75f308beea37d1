// The offer to call a station just added. GUI thread only.
#include "asktocall.h"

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

void asktocall::SetText(const QString& text)
{
    ui->label->setText(BoundedLabelText(text));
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
