// The station PIN dialog. GUI thread only.
#include "stationpincode.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>

#include "appcore.h"
#include "choosestation.h"
#include "credential_store.h"
#include "ui_stationpincode.h"

// Checks a typed PIN against codes held in the dialog and closes it as accepted on a match. The
// owner calls SetStation and SetCodes before showing it, because the codes start out empty and Ok
// cannot succeed until one is set. RememberAccess compares and stores without touching a widget;
// on_Ok_clicked turns its result into accept() or another try.
stationpincode::stationpincode(QWidget* parent) : QDialog(parent), ui(new Ui::stationpincode)
{
    ui->setupUi(this);
}

stationpincode::~stationpincode()
{
    delete ui;
}

void stationpincode::SetStation(const QString& station)
{
    ui->Station->setText(station);
}

void stationpincode::SetCodes(const QString& flagCode_,
                              const QString& accessCode1_,
                              const QString& accessCode2_)
{
    flagCode = flagCode_;
    accessCode1 = accessCode1_;
    accessCode2 = accessCode2_;
}

QString stationpincode::Station() const
{
    return ui->Station->text();
}

bool stationpincode::RememberAccess(const QString& station, const QString& pin)
{
    if (SettingsStore != nullptr)
        SettingsStore->remove(QStringLiteral("Stations/LastPinUsedEn"));
    const auto matches = [&pin](const QString& code) { return !code.isEmpty() && pin == code; };
    if (matches(flagCode)) {
        flag = true;
        return true;
    }
    // Points at the matching member, or is null when neither matches. If both access codes are
    // equal, the first is taken.
    const QString* access = matches(accessCode1)   ? &accessCode1
                            : matches(accessCode2) ? &accessCode2
                                                   : nullptr;
    if (access == nullptr)
        return false;
    // Without a settings store nothing is remembered, but a correct PIN still returns true and is
    // accepted.
    if (SettingsStore != nullptr)
        WriteCredential(SettingsStore,
                        QStringLiteral("LastAccessEn/") + choosestation::StationKeyOf(station),
                        *access);
    return true;
}

void stationpincode::on_Ok_clicked()
{
    if (RememberAccess(ui->Station->text(), ui->Pin->text())) {
        accept();
        return;
    }
    QApplication::beep();
    ui->Pin->clear();
    ui->Pin->setFocus(Qt::OtherFocusReason);
}

void stationpincode::on_Cancel_clicked()
{
    reject();
}
