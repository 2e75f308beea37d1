// Stored-credential conversions. Each conversion makes, keys and drops its own Scrambler, whose
// salt comes from its own generator, so two conversions of one text normally differ.
#include "credentials.h"

#include <QSettings>
#include <QStringList>
#include <QtGlobal>

#include "scrambler.h"

// Converts stored credentials between plain text and scrambled Base64 text, using one process-wide
// key. The key starts as the built-in one and can be replaced from the settings, so loading has to
// come before the first conversion of text written under a custom key. Reading tries the Base64
// form first and falls back to a form of three decimal digits per byte; success there raises a
// flag that the value should be stored again.
const char kCredentialKeySetting[] = "Options/CredentialKey";

bool credentialResaveNeeded = false;

namespace {

constexpr int kKeyBytes = 16;

// The function-local static is built on first use, so a conversion that runs before any load
// already finds the built-in key.
QByteArray& ActiveKey()
{
    static QByteArray key = DefaultCredentialScrambleKey();
    return key;
}

void KeyScrambler(Scrambler* s)
{
    const QByteArray key = CredentialScrambleKey();
    s->SetKey(reinterpret_cast<const uint8_t*>(key.constData()), static_cast<size_t>(key.size()));
}

}  // namespace

QByteArray DefaultCredentialScrambleKey()
{
    // Stored files of every earlier run were written with these bytes; they must never change.
    // Built at run time from a short seed so that the value does not stand in the binary as is.
    static const char kSeed[] = "OrvacastVK-cred1";
    static_assert(sizeof(kSeed) - 1 == kKeyBytes, "the seed gives one byte per key byte");
    QByteArray key(kKeyBytes, '\0');
    uint8_t chain = 0xA5;
    for (int i = 0; i < kKeyBytes; ++i) {
        chain = static_cast<uint8_t>(chain * 29u + static_cast<uint8_t>(kSeed[i]) + 7u * i);
        key[i] = static_cast<char>(chain);
    }
    return key;
}

QByteArray CredentialScrambleKey()
{
    return ActiveKey();
}

bool LoadCredentialScrambleKey(QSettings* store)
{
    // Resetting first means that a missing or rejected setting leaves the built-in key in force,
    // not one loaded earlier.
    ActiveKey() = DefaultCredentialScrambleKey();
    if (store == nullptr || !store->contains(QLatin1String(kCredentialKeySetting)))
        return false;
    const QByteArray text =
        store->value(QLatin1String(kCredentialKeySetting)).toString().toLatin1();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (text.isEmpty() || !decoded || decoded.decoded.size() != kKeyBytes) {
        // The value itself is a secret: only the setting is named.
        qWarning("Settings: %s is not the Base64 text of 16 bytes; the built-in key is used",
                 kCredentialKeySetting);
        return false;
    }
    ActiveKey() = decoded.decoded;
    return true;
}

QByteArray ScrambleBytes(const QByteArray& plain)
{
    if (plain.isEmpty())
        return QByteArray();
    Scrambler s;
    KeyScrambler(&s);
    const uint8_t* out =
        s.Scramble(reinterpret_cast<const uint8_t*>(plain.constData()), size_t(plain.size()));
    if (out == nullptr)
        return QByteArray();
    // The scrambled form is four bytes longer than the plain text: 3 bytes become 7, which Base64
    // turns into 12 characters.
    return QByteArray(reinterpret_cast<const char*>(out), plain.size() + 4).toBase64();
}

QByteArray ReadThreeDigitForm(const QByteArray& stored, const QByteArray& keyText)
{
    const int n = stored.size() / 3;  // characters past 3 n are ignored
    if (n == 0 || keyText.isEmpty())
        return QByteArray();
    const int k = keyText.size();
    // The key position starts at the byte count modulo the key length. With a 24-character key
    // text, 30 stored bytes start at key character 6 and wrap to 0 after 18 bytes.
    const int s = n % k;
    QByteArray plain(n, '\0');
    for (int i = 0; i < n; ++i) {
        int value = 0;
        for (int j = 0; j < 3; ++j) {
            const char c = stored.at(3 * i + j);
            if (c < '0' || c > '9')
                return QByteArray();
            value = value * 10 + (c - '0');
        }
        // Three digits reach 999, so the value is reduced to a byte before the XOR: 300 becomes
        // 44.
        plain[i] = static_cast<char>((value % 256) ^ static_cast<uint8_t>(keyText.at((s + i) % k)));
    }
    return plain;
}

QByteArray UnscrambleBytes(const QByteArray& stored)
{
    if (stored.isEmpty())
        return QByteArray();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(stored, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
        Scrambler s;
        KeyScrambler(&s);
        const uint8_t* plain =
            s.Unscramble(reinterpret_cast<const uint8_t*>(decoded.decoded.constData()),
                         size_t(decoded.decoded.size()));
        // Digits are also Base64 characters, so three-digit text can pass the decoding above; a
        // null result here sends it on to the fallback.
        if (plain != nullptr)
            return QByteArray(reinterpret_cast<const char*>(plain));  // up to the first NUL
    }
    const QByteArray result = ReadThreeDigitForm(stored, CredentialScrambleKey().toBase64());
    if (!result.isEmpty())
        credentialResaveNeeded = true;
    return result;
}

QString ScrambleCredential(const QString& plain)
{
    return QString::fromLatin1(ScrambleBytes(plain.toUtf8()));
}

QString UnscrambleCredential(const QString& stored)
{
    const QByteArray plain = UnscrambleBytes(stored.toLatin1());
    // The three-digit form can yield NUL bytes, so the text is cut at the first one, as the Base64
    // path already does.
    const int nul = plain.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? plain : plain.left(nul));
}

QString UnscrambleListEntry(const QString& entry)
{
    const QStringList fields = entry.split(QLatin1Char(','));
    // A short entry becomes five empty fields, so callers can still split the result; fields past
    // the fifth are dropped.
    if (fields.size() < 5)
        return QStringLiteral(",,,,");
    return QStringList({fields[0],
                        fields[1],
                        fields[2],
                        UnscrambleCredential(fields[3]),
                        UnscrambleCredential(fields[4])})
        .join(QLatin1Char(','));
}
