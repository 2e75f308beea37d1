// Stored credentials: every user name and password in the settings store, and every phonebook
// kept from a server, is kept as the standard Base64 text (with padding) of the Scrambler's
// n + 4 bytes for its n plain bytes, under one 16-byte key. This is obfuscation against a casual
// look at the file, not encryption: the key is in the program (or in the settings themselves).
//
// Older versions wrote a three-digit form (one group of three decimal digits per byte); it is
// still read, never written, and reading it raises credentialResaveNeeded so that the settings
// holder writes the credentials again in the current form.
//
// Nothing here logs or shows a plain or stored value. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

// The settings key of the credential key: Base64 text of 16 bytes. Read once at start-up, never
// written by the program; absent, it is the built-in key, so files already stored stay readable.
extern const char kCredentialKeySetting[];

// Set by UnscrambleBytes whenever it returns a non-empty result read in the three-digit form.
// The settings holder reads it; the server list clears it around reading one entry.
extern bool credentialResaveNeeded;

// The 16 bytes every conversion keys its Scrambler with.
QByteArray CredentialScrambleKey();
// The built-in 16-byte key.
QByteArray DefaultCredentialScrambleKey();
// Reads kCredentialKeySetting from the store (null: the built-in key). A value that is empty, not
// Base64 or not 16 bytes long gives the built-in key and a warning that names only the setting.
// Returns true when the stored key is used.
bool LoadCredentialScrambleKey(QSettings* store);

// Base64 of the scrambled bytes; empty for an empty input or when the Scrambler refuses.
QByteArray ScrambleBytes(const QByteArray& plain);
// The plain bytes of a stored text in either form; empty for an empty input or a text neither
// form reads. The current form's result is cut at its first NUL byte.
QByteArray UnscrambleBytes(const QByteArray& stored);
// ScrambleBytes of the UTF-8 bytes, as a text read as Latin-1 (Base64 is ASCII).
QString ScrambleCredential(const QString& plain);
// UnscrambleBytes of the Latin-1 bytes of the stored text, decoded as UTF-8 and cut at a NUL.
QString UnscrambleCredential(const QString& stored);

// A server-list entry (five fields joined by ",": name, server, directory or display name, user
// and password scrambled) with fields 4 and 5 unscrambled; fields beyond the fifth are dropped,
// and an entry of fewer than five fields gives ",,,,".
QString UnscrambleListEntry(const QString& entry);

// The older form on its own (exposed for tests and the cross-check): groups of three digits, each
// giving (value mod 256) XOR the key text's character at (n mod 24 + i) mod 24, n the group
// count. Empty when n is 0 or any group holds anything but three digits.
QByteArray ReadThreeDigitForm(const QByteArray& stored, const QByteArray& keyText);
