// stationpincode: the dialog that asks for a station's PIN code and remembers a correct one.
// Three codes are compared with the typed PIN, exactly and in this order: the flag code (sets
// the dialog's flag, stores nothing), the first and the second access code (stored scrambled
// under "LastAccessEn/" + the station's key, where the phonebook's pruning finds it). Every
// attempt removes "Stations/LastPinUsedEn". A wrong PIN beeps, clears the field and focuses it.
// An empty code never matches, so a station without codes is never opened by an empty PIN.
// Its owner supplies the station text and the codes; nothing in the program creates it yet.
// Threads: GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class stationpincode;
}

class stationpincode : public QDialog {
    Q_OBJECT

public:
    explicit stationpincode(QWidget* parent = nullptr);
    ~stationpincode() override;

    void SetStation(const QString& station);
    void SetCodes(const QString& flagCode, const QString& accessCode1, const QString& accessCode2);
    QString Station() const;
    // Set once the flag code was typed.
    bool Flag() const { return flag; }

    // The comparison behind Ok; true when pin is one of the codes.
    bool RememberAccess(const QString& station, const QString& pin);

public slots:
    void on_Ok_clicked();
    void on_Cancel_clicked();

private:
    Ui::stationpincode* ui;
    QString flagCode;
    QString accessCode1;
    QString accessCode2;
    bool flag = false;
};
