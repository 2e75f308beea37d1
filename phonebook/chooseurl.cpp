// The phonebook URL dialog. GUI thread only.
#include "chooseurl.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>

#include "appcore.h"
#include "ui_chooseurl.h"

// Carries two things from one use of the dialog to the next, the address and the window rectangle.
// The constructor reads both from SettingsStore, or starts with an empty text and a centred
// rectangle when there is no store; showEvent applies the rectangle and closeEvent saves it.
// RememberUrl and Cancel do not hide the window themselves: they emit hideme() and leave that to
// whatever is connected.
ChooseURL::ChooseURL(QWidget* parent) : KeyReleasePassOn<QDialog>(parent), ui(new Ui::ChooseURL)
{
    ui->setupUi(this);
    QRect centred = frameGeometry();
    if (parent != nullptr)
        centred.moveCenter(parent->geometry().center());
    windowRect = centred;
    QString text;
    if (SettingsStore != nullptr) {
        windowRect = SettingsStore->value(QStringLiteral("Geometry/ChooseURL"), centred).toRect();
        text = SettingsStore->value(QStringLiteral("Last phonebook URL")).toString();
        if (text.isEmpty())
            text = SettingsStore->value(QStringLiteral("Options/pbURL")).toString();
    }
    // setTop moves only the top edge and the bottom stays, so the height shrinks: top -10 and
    // height 300 (bottom 289) become top 20 and height 270.
    if (windowRect.top() < 20)
        windowRect.setTop(20);
    ui->lineEdit->setText(text);
    ui->lineEdit->deselect();
    grabGesture(Qt::TapAndHoldGesture);
}

ChooseURL::~ChooseURL()
{
    delete ui;
}

QString ChooseURL::Text() const
{
    return ui->lineEdit->text();
}

void ChooseURL::ShowWithUrl(QString url)
{
    ui->lineEdit->setText(url);
    show();
}

void ChooseURL::RememberUrl(bool failed)
{
    if (failed)
        return;
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Last phonebook URL"), ui->lineEdit->text());
    emit hideme();
}

void ChooseURL::on_OK_clicked()
{
    if (!ui->lineEdit->text().isEmpty())
        emit NewURL(ui->lineEdit->text());
}

void ChooseURL::on_Cancel_clicked()
{
    emit hideme();
}

void ChooseURL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitGeometryToScreen(this, &windowRect);
    ui->lineEdit->setFocus();
    ui->lineEdit->deselect();
    // Activating the window selects a focused line edit's text: deselected once more after it.
    QTimer::singleShot(0, ui->lineEdit, &QLineEdit::deselect);
    raise();
}

void ChooseURL::closeEvent(QCloseEvent* event)
{
    windowRect = geometry();
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Geometry/ChooseURL"), windowRect);
    QDialog::closeEvent(event);
}
