// The settings dialog's lists: the upload servers (with the story destination built from them),
// the extra SIP identities and the network interfaces. A list entry is one text of five fields
// joined by ",": name, server, directory or display name, and user and password scrambled. The
// line edits show one entry at a time; it is folded back into its item, scrambled anew, before
// another entry is shown. GUI thread only.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include "appcore.h"
#include "credential_store.h"
#include "credentials.h"
#include "options.h"
#include "ui_options.h"

namespace {

const char kServersFixedKey[] = "Upload/FTP/ServersFixed";
const char kServerCountKey[] = "Upload/FTP/NrServers";
const char kIdentityCountKey[] = "Options/SIP/NrExtraIdentities";

bool ServersFixed()
{
    return SettingsStore->value(QLatin1String(kServersFixedKey), false).toBool();
}

// A stored count, kept within 0 to kMaxListEntries whatever the file holds.
int ReadCount(const char* key)
{
    return qBound(0, SettingsStore->value(QLatin1String(key), 0).toInt(), kMaxListEntries);
}

// The entry's fields, padded with empty ones to five: a short entry shows its missing fields as
// empty, never as the previous entry's.
QStringList EntryFields(const QString& entry)
{
    QStringList fields = entry.split(QLatin1Char(','));
    while (fields.size() < 5)
        fields << QString();
    return fields;
}

QString JoinEntry(const QString& name,
                  const QString& server,
                  const QString& third,
                  const QString& user,
                  const QString& password)
{
    return QStringList(
               {name, server, third, ScrambleCredential(user), ScrambleCredential(password)})
        .join(QLatin1Char(','));
}

// An identity whose fields the SIP session could not tell apart: a stored entry of more than
// five fields, or a "," in its (scrambled) user or password. It stays in the list for the user
// to mend and is never handed on to register.
bool IdentityNeedsMending(const QString& entry)
{
    const QStringList fields = entry.split(QLatin1Char(','));
    if (fields.size() > 5)
        return true;
    if (fields.size() < 5)
        return false;
    // Only looked at here: an older credential form read on the way is re-saved when shown.
    const bool resave = credentialResaveNeeded;
    const bool comma = UnscrambleCredential(fields[3]).contains(QLatin1Char(',')) ||
                       UnscrambleCredential(fields[4]).contains(QLatin1Char(','));
    credentialResaveNeeded = resave;
    return comma;
}

}  // namespace

// ---- Upload servers

void Options::FillFtpServers()
{
    // The list fills without signals; "Default" is always the first entry.
    ui->servers->blockSignals(true);
    ui->servers->clear();
    ui->servers->addItem(tr("Default"));
    if (ServersFixed()) {
        // A fixed list is hidden, its signals blocked for as long as it is fixed.
        for (QWidget* w : {static_cast<QWidget*>(ui->servers),
                           static_cast<QWidget*>(ui->newServer),
                           static_cast<QWidget*>(ui->removeServer),
                           static_cast<QWidget*>(ui->STORY_FTP_dest)})
            w->hide();
    } else {
        // The stored servers, each under its name.
        const int count = ReadCount(kServerCountKey);
        for (int i = 0; i < count; ++i) {
            const QString entry =
                SettingsStore->value(QStringLiteral("Upload/FTP/Server%1").arg(i)).toString();
            ui->servers->addItem(entry.section(QLatin1Char(','), 0, 0), entry);
        }
        ui->servers->blockSignals(false);
    }
    // The default server is shown.
    shownServer = -1;
    on_servers_currentIndexChanged(0);
}

void Options::on_servers_currentIndexChanged(int index)
{
    // Fold back the shown entry (not one removed meanwhile).
    if (shownServer > 0 && shownServer < ui->servers->count()) {
        const QString entry = JoinEntry(ui->FTPservername->text(),
                                        ui->FTP_uploadURL->text(),
                                        ui->FTP_uploadDir->text(),
                                        ui->FTP_uploadUser->text(),
                                        ui->FTP_uploadPassword->text());
        ui->servers->setItemText(shownServer, ui->FTPservername->text());
        ui->servers->setItemData(shownServer, entry);
    } else if (shownServer == 0) {
        ftpUrl = ui->FTP_uploadURL->text();
        ftpDirectory = ui->FTP_uploadDir->text();
        ftpUser = ui->FTP_uploadUser->text();
        ftpPassword = ui->FTP_uploadPassword->text();
    }
    if (index != shownServer)
        ShowServer(index);
    // The default server cannot be removed.
    ui->removeServer->setEnabled(shownServer != 0);
    FillStoryFtpServers();
}

void Options::ShowServer(int index)
{
    shownServer = index;
    if (index < 0 || index >= ui->servers->count())
        return;
    if (index == 0) {
        ui->FTPservername->setText(tr("Default"));
        ui->FTPservername->setEnabled(false);
        ui->FTP_uploadURL->setText(ftpUrl);
        ui->FTP_uploadDir->setText(ftpDirectory);
        ui->FTP_uploadUser->setText(ftpUser);
        ui->FTP_uploadPassword->setText(ftpPassword);
        return;
    }
    QStringList fields = EntryFields(ui->servers->itemData(index).toString());
    ui->FTPservername->setText(fields[0]);
    ui->FTPservername->setEnabled(true);
    ui->FTP_uploadURL->setText(fields[1]);
    ui->FTP_uploadDir->setText(fields[2]);
    credentialResaveNeeded = false;
    ui->FTP_uploadUser->setText(UnscrambleCredential(fields[3]));
    ui->FTP_uploadPassword->setText(UnscrambleCredential(fields[4]));
    if (credentialResaveNeeded) {
        // Read in the older form: kept in the current form from now on.
        fields[3] = ScrambleCredential(ui->FTP_uploadUser->text());
        fields[4] = ScrambleCredential(ui->FTP_uploadPassword->text());
        ui->servers->setItemData(index, fields.join(QLatin1Char(',')));
    }
}

void Options::on_newServer_clicked()
{
    ui->servers->blockSignals(true);
    ui->servers->addItem(tr("new"), tr("new") + QLatin1String(",,,,"));
    ui->servers->blockSignals(false);
    ui->servers->setCurrentIndex(ui->servers->count() - 1);
}

void Options::on_removeServer_clicked()
{
    const int index = ui->servers->currentIndex();
    if (index <= 0)
        return;  // the default account stays
    shownServer = -1;
    ui->servers->removeItem(index);
}

void Options::on_FTPservername_textEdited(QString text)
{
    if (shownServer > 0 && shownServer < ui->servers->count())
        ui->servers->setItemText(shownServer, text);
}

void Options::on_FTPservername_editingFinished()
{
    if (shownServer > 0)
        on_servers_currentIndexChanged(shownServer);
}

void Options::SaveFtpServers()
{
    // The shown entry is folded back first.
    on_servers_currentIndexChanged(shownServer);
    // The default server.
    // Through WriteCredential: the file is private before the first secret goes in.
    WriteCredential(SettingsStore, QStringLiteral("Upload/FTP/Password"), ftpPassword);
    WriteCredential(SettingsStore, QStringLiteral("Upload/FTP/User"), ftpUser);
    SettingsStore->setValue(QStringLiteral("Upload/FTP/Directory"), ftpDirectory);
    SettingsStore->setValue(QStringLiteral("Upload/FTP/URL"), ftpUrl);
    // A list never loaded (the dialog not yet shown) leaves the stored one as it is.
    if (!ServersFixed() && ui->servers->count() > 0) {
        SettingsStore->setValue(QLatin1String(kServerCountKey), 0);
        const int count = ui->servers->count() - 1;
        for (int i = 1; i <= count; ++i) {
            SettingsStore->setValue(QStringLiteral("Upload/FTP/Server%1").arg(i - 1),
                                    ui->servers->itemData(i).toString());
            SettingsStore->setValue(QLatin1String(kServerCountKey), i);
        }
        // A removed server's entry holds its credentials: no key at or above the count stays,
        // whatever count was stored before.
        static const QRegularExpression entryKey(QStringLiteral("^Server(0|[1-9][0-9]*)$"));
        SettingsStore->beginGroup(QStringLiteral("Upload/FTP"));
        const QStringList keys = SettingsStore->childKeys();
        SettingsStore->endGroup();
        for (const QString& key : keys) {
            const QRegularExpressionMatch m = entryKey.match(key);
            bool ok = false;
            const qlonglong n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : -1;
            if (m.hasMatch() && (!ok || n >= count))
                SettingsStore->remove(QStringLiteral("Upload/FTP/") + key);
        }
    }
    // The story upload's server choice.
    SettingsStore->setValue(QStringLiteral("Upload/STORY/FTPServer"),
                            ui->STORY_FTP_dest->currentData().toString());
}

void Options::FillStoryFtpServers()
{
    QComboBox* dest = ui->STORY_FTP_dest;
    const QString chosen =
        dest->currentIndex() >= 0
            ? dest->currentData().toString()
            : SettingsStore->value(QStringLiteral("Upload/STORY/FTPServer")).toString();
    dest->clear();
    dest->addItem(tr("Default"));
    dest->setCurrentIndex(0);
    for (int i = 1; i < ui->servers->count(); ++i) {
        const QString entry = ui->servers->itemData(i).toString();
        dest->addItem(entry.section(QLatin1Char(','), 0, 0), entry);
        if (!chosen.isEmpty() && entry == chosen)
            dest->setCurrentIndex(dest->count() - 1);
    }
}

// ---- Extra SIP identities

void Options::LoadExtraIdentities()
{
    shownIdentity = -1;
    ui->extra_ids->clear();
    extraIdentities.clear();
    // Without stored identities the list starts with a new one.
    const int count = ReadCount(kIdentityCountKey);
    if (count == 0) {
        on_add_id_clicked();
        return;
    }
    // The first identity that needs mending is the one shown.
    int shown = -1;
    for (int i = 0; i < count; ++i) {
        const QString entry =
            SettingsStore->value(QStringLiteral("Options/SIP/Server%1").arg(i)).toString();
        const bool mend = IdentityNeedsMending(entry);
        if (extraIdsOn != 0 && !mend)
            extraIdentities.append(UnscrambleListEntry(entry).toLatin1());
        ui->extra_ids->addItem(entry.section(QLatin1Char(','), 0, 0), entry);
        if (mend && shown < 0)
            shown = i;
    }
    if (shown > 0)
        ui->extra_ids->setCurrentIndex(shown);
    on_extra_ids_currentIndexChanged(shown > 0 ? shown : 0);
}

void Options::on_extra_ids_currentIndexChanged(int newindex)
{
    // Fold back the shown identity.
    if (shownIdentity >= 0 && shownIdentity < ui->extra_ids->count()) {
        const QString entry = JoinEntry(ui->extra_id_name->text(),
                                        ui->extra_id_server->text(),
                                        ui->extra_id_displayname->text(),
                                        ui->extra_id_User->text(),
                                        ui->extra_id_Password->text());
        ui->extra_ids->setItemText(shownIdentity, ui->extra_id_name->text());
        ui->extra_ids->setItemData(shownIdentity, entry);
    }
    // No identity to show: the fields are cleared.
    if (newindex < 0 || newindex >= ui->extra_ids->count()) {
        for (QLineEdit* edit : {ui->extra_id_name,
                                ui->extra_id_server,
                                ui->extra_id_displayname,
                                ui->extra_id_User,
                                ui->extra_id_Password})
            edit->clear();
        return;
    }
    // An identity read in the older form is not re-scrambled here.
    shownIdentity = newindex;
    const QStringList fields = EntryFields(ui->extra_ids->itemData(newindex).toString());
    ui->extra_id_name->setText(fields[0]);
    ui->extra_id_server->setText(fields[1]);
    ui->extra_id_displayname->setText(fields[2]);
    ui->extra_id_User->setText(UnscrambleCredential(fields[3]));
    ui->extra_id_Password->setText(UnscrambleCredential(fields[4]));
}

void Options::on_add_id_clicked()
{
    ui->extra_ids->addItem(tr("new"), tr("new") + QLatin1String(",,,,"));
    ui->extra_ids->setCurrentIndex(ui->extra_ids->count() - 1);
}

void Options::on_remove_id_clicked()
{
    shownIdentity = -1;
    ui->extra_ids->removeItem(ui->extra_ids->currentIndex());
    if (ui->extra_ids->count() == 0)
        on_extra_ids_currentIndexChanged(-1);
}

void Options::on_extra_id_name_textEdited(QString text)
{
    if (shownIdentity >= 0 && shownIdentity < ui->extra_ids->count())
        ui->extra_ids->setItemText(shownIdentity, text);
}

void Options::on_extra_id_on_clicked(bool checked)
{
    ui->extra_ids_frame->setVisible(checked);
}

void Options::SaveExtraIdentities()
{
    // Fold back the shown identity.
    on_extra_ids_currentIndexChanged(-1);
    // The whole group goes, "Options/SIP/ExtraIDOn" too (written again afterwards).
    extraIdentities.clear();
    SettingsStore->remove(QStringLiteral("Options/SIP"));
    // Only identities with a SIP server, and none that needs mending, reach CLiveLib.
    const int count = ui->extra_ids->count();
    for (int i = 0; i < count; ++i) {
        const QString entry = ui->extra_ids->itemData(i).toString();
        if (extraIdsOn != 0 && !EntryFields(entry)[1].isEmpty() && !IdentityNeedsMending(entry))
            extraIdentities.append(UnscrambleListEntry(entry).toLatin1());
        SettingsStore->setValue(QStringLiteral("Options/SIP/Server%1").arg(i), entry);
    }
    // The count; without identities the extra identities are off.
    SettingsStore->setValue(QLatin1String(kIdentityCountKey), count);
    if (count == 0)
        extraIdsOn = 0;
}

// ---- Network interfaces

bool OffersNetworkInterface(const NetworkInterfaceTraits& nic)
{
    return nic.addressEntries > 0 && nic.up && nic.running && !nic.loopback && !nic.pointToPoint &&
           !nic.ppp;
}

NetworkInterfaceTraits TraitsOf(const QNetworkInterface& nic)
{
    const QNetworkInterface::InterfaceFlags flags = nic.flags();
    NetworkInterfaceTraits t;
    t.up = flags.testFlag(QNetworkInterface::IsUp);
    t.running = flags.testFlag(QNetworkInterface::IsRunning);
    t.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
    t.pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
    t.ppp = nic.type() == QNetworkInterface::Ppp;
    t.addressEntries = nic.addressEntries().size();
    return t;
}

QString NetworkInterfaceSuffix(QNetworkInterface::InterfaceType type)
{
    switch (type) {
    case QNetworkInterface::Ethernet: return QStringLiteral(" , LAN");
    case QNetworkInterface::Wifi: return QStringLiteral(" , WIFI");
    case QNetworkInterface::Virtual:
        return QStringLiteral(" , ") + QCoreApplication::translate("Options", "Virtual");
    case QNetworkInterface::Ieee80216: return QStringLiteral(" , WiMAX");
    case QNetworkInterface::Ieee1394: return QStringLiteral(" , FireWire");
    default: return QString();
    }
}

// The item data is the interface's position in allInterfaces(), the value CLiveLib reads from
// nic when it binds the media sockets; a stored position with no such interface leaves
// "Default" selected.
void Options::FillNetworkInterfaces()
{
    QComboBox* combo = ui->nic_combo;
    combo->clear();
    combo->addItem(tr("Default"), -1);
    combo->setCurrentIndex(0);
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (int position = 0; position < all.size(); ++position) {
        const QNetworkInterface& nic = all[position];
        if (!OffersNetworkInterface(TraitsOf(nic)))
            continue;
        combo->addItem(nic.humanReadableName() + NetworkInterfaceSuffix(nic.type()), position);
        if (position == this->nic)
            combo->setCurrentIndex(combo->count() - 1);
    }
}
