// The settings holder's part of stored credentials: reading and writing scrambled keys, the
// migration of plain keys that older versions wrote, the re-save after a three-digit read, and
// the file mode of a settings file that holds credentials. GUI thread only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QSettings;

// The four keys of one account: the plain pair of older versions and the scrambled pair.
struct CredentialAccountKeys {
    const char* plainUser;
    const char* plainPassword;
    const char* scrambledUser;
    const char* scrambledPassword;
};

// Migrated in this order by the settings holder: SIP account, newsroom XML upload, phonebook.
extern const CredentialAccountKeys kSipAccountKeys;
extern const CredentialAccountKeys kUploadAccountKeys;
extern const CredentialAccountKeys kPhonebookAccountKeys;

// The plain values of every stored credential, as the settings holder keeps them.
struct CredentialMembers {
    QString ftpPassword, ftpUser;
    QString diraUser, diraPassword;
    QString aftUser, aftPassword;
    QString sipUser, sipPassword;
    QString pbUser, pbPassword;
    QString ftPassword;
    QString orvaUser, orvaPassword;
};

// The scrambled value of key, unscrambled (empty when absent or unreadable; no message).
QString ReadCredential(QSettings* store, const QString& key);
// Stores the scrambled plain text under key and restricts the settings file to its owner.
void WriteCredential(QSettings* store, const QString& key, const QString& plain);

// One account at start-up. When the store holds the plain user key, the plain pair is read,
// written back scrambled and removed; otherwise the scrambled pair is read. Only the plain user
// key decides: a plain password alone stays in the store unread.
void LoadAccountCredentials(QSettings* store,
                            const CredentialAccountKeys& keys,
                            QString* user,
                            QString* password);

// The 13 (key, plain value) pairs the re-save writes, in the order it writes them.
QList<QPair<QString, QString>> CredentialResaveEntries(const CredentialMembers& m);
// Writes every credential again in the current form (after a three-digit read). The caller
// leaves credentialResaveNeeded set.
void ResaveCredentials(QSettings* store, const CredentialMembers& m);

// Writes pending changes and gives the settings file mode 0600. A file rewritten later by
// QSettings keeps the mode (it replaces the file with one of the same permissions). Returns false
// when the mode could not be set; the warning names no value.
bool RestrictSettingsFile(QSettings* store);
