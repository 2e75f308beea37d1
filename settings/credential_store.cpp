// Scrambled keys in the settings store, migration of plain keys, re-save, file mode.
#include "credential_store.h"

#include <QFile>
#include <QSettings>

#include "credentials.h"
#include "settingsfile.h"

const CredentialAccountKeys kSipAccountKeys = {"Options/DefaultUser",
                                               "Options/DefaultPassword",
                                               "Options/eDefaultUser",
                                               "Options/eDefaultPassword"};
const CredentialAccountKeys kUploadAccountKeys = {
    "Upload/user", "Upload/password", "Upload/euser", "Upload/epassword"};
const CredentialAccountKeys kPhonebookAccountKeys = {
    "Options/pbUser", "Options/pbPassword", "Options/epbUser", "Options/epbPassword"};

namespace {

// Makes the settings file its owner's before a secret is put into the store (see
// PrepareSettingsFile): QSettings writes a temporary file with the mode of the file it replaces
// and renames it into place, so from its first byte the secret is in a file nobody else may
// read. (Writing first and restricting the mode afterwards left a moment in which a file the
// umask had made world-readable held the secret.)
bool MakeSettingsFilePrivate(QSettings* store)
{
    return PrepareSettingsFile(store->fileName());
}

}  // namespace

QString ReadCredential(QSettings* store, const QString& key)
{
    return UnscrambleCredential(store->value(key, QString()).toString());
}

void WriteCredential(QSettings* store, const QString& key, const QString& plain)
{
    const bool private_ = MakeSettingsFilePrivate(store);
    store->setValue(key, ScrambleCredential(plain));
    if (!RestrictSettingsFile(store) || !private_)
        qWarning("Settings: the file holding %s could not be made private", qPrintable(key));
}

void LoadAccountCredentials(QSettings* store,
                            const CredentialAccountKeys& keys,
                            QString* user,
                            QString* password)
{
    const QString plainUser = QLatin1String(keys.plainUser);
    const QString plainPassword = QLatin1String(keys.plainPassword);
    if (store->contains(plainUser)) {
        *user = store->value(plainUser).toString();
        *password = store->value(plainPassword, QString()).toString();
        WriteCredential(store, QLatin1String(keys.scrambledUser), *user);
        WriteCredential(store, QLatin1String(keys.scrambledPassword), *password);
        store->remove(plainUser);
        store->remove(plainPassword);
        store->sync();
        return;
    }
    *user = ReadCredential(store, QLatin1String(keys.scrambledUser));
    *password = ReadCredential(store, QLatin1String(keys.scrambledPassword));
}

QList<QPair<QString, QString>> CredentialResaveEntries(const CredentialMembers& m)
{
    return {
        {QStringLiteral("Upload/FTP/Password"), m.ftpPassword},
        {QStringLiteral("Upload/FTP/User"), m.ftpUser},
        {QStringLiteral("Upload/DIRA/user"), m.diraUser},
        {QStringLiteral("Upload/DIRA/password"), m.diraPassword},
        {QStringLiteral("Upload/euser"), m.aftUser},
        {QStringLiteral("Upload/epassword"), m.aftPassword},
        {QStringLiteral("Options/eDefaultUser"), m.sipUser},
        {QStringLiteral("Options/eDefaultPassword"), m.sipPassword},
        {QStringLiteral("Options/epbUser"), m.pbUser},
        {QStringLiteral("Options/epbPassword"), m.pbPassword},
        {QStringLiteral("Upload/FT/Password"), m.ftPassword},
        {QStringLiteral("Options/eDefaultOrvaUser"), m.orvaUser},
        {QStringLiteral("Options/eDefaultOrvaPassword"), m.orvaPassword},
    };
}

void ResaveCredentials(QSettings* store, const CredentialMembers& m)
{
    const bool private_ = MakeSettingsFilePrivate(store);
    for (const auto& entry : CredentialResaveEntries(m))
        store->setValue(entry.first, ScrambleCredential(entry.second));
    if (!RestrictSettingsFile(store) || !private_)
        qWarning("Settings: the file holding the stored credentials could not be made private");
}

bool RestrictSettingsFile(QSettings* store)
{
    store->sync();
    if (store->status() != QSettings::NoError)
        return false;
    return QFile::setPermissions(store->fileName(), QFile::ReadOwner | QFile::WriteOwner);
}
