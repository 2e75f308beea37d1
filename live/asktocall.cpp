// The offer to call a station just added. GUI thread only.
#include "asktocall.h"

#include <algorithm>

#include <QEvent>
#include <QLayout>

#include "callwarning.h"
#include "ui_asktocall.h"

asktocall::asktocall(QWidget* parent) : QDialog(parent), ui(new Ui::asktocall)
{
    ui->setupUi(this);
    formHeight_ = height();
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
    if (isVisible())
        FitHeightToText();
}

void asktocall::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitHeightToText();
}

// The form's height holds the two lines of the offer; the line on a format that cannot be sent,
// or a longer translation, wraps to more. The box keeps its width and grows by the height the
// label lacks at that width, and returns to the form's height for a shorter text. Measured on
// the shown box, laid out under its style sheet (whose padding the label's height counts).
void asktocall::FitHeightToText()
{
    layout()->activate();
    const int missing = ui->label->heightForWidth(ui->label->width()) - ui->label->height();
    resize(width(), std::max(formHeight_, height() + missing));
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
