/*
 * Tests the conversion between credential text and its stored forms, and the choice of the key
 * behind it. Most cases convert a text, read it back and check credentialResaveNeeded, which is to
 * rise for the old three-digit form and stay down for current or damaged text. A Python script
 * acts as a second implementation, so a mistake made alike in both directions here still shows.
 * The key and the flag are process-wide, so the base fixture resets them on both sides of a test,
 * which matters most after a test that loads another key.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include "appcore.h"
#include "credentials.h"
#include "peer_runner.h"
#include "scrambler.h"

namespace credentials_test {

namespace {

// Runs the independent implementation of the stored forms; returns its trimmed output, or a null
// array when it refused (exit code 1).
QByteArray RunLayoutScript(const QStringList& args)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    EXPECT_FALSE(python.isEmpty()) << MissingPeer("python3");
    QProcess p;
    // The arguments go to the process as a list, with no shell between, so Base64 characters such
    // as "+", "/" and "=" need no quoting.
    p.start(python, QStringList{QStringLiteral(SCRAMBLED_LAYOUT_PY)} + args);
    p.closeWriteChannel();
    // The script reads nothing and always ends; a busy machine may take long to start python,
    // and ctest's own time-out ends a run that never comes back.
    EXPECT_TRUE(p.waitForFinished(-1)) << p.errorString().toStdString();
    if (p.exitCode() != 0)
        return QByteArray();
    // Trimming removes the line end of the output, since callers compare exact lengths and texts.
    return p.readAllStandardOutput().trimmed();
}

QString KeyBase64()
{
    // Reads the key in force at the time of the call, so the script works with the same key as the
    // functions under test.
    return QString::fromLatin1(CredentialScrambleKey().toBase64());
}

// Scrambles with a fixed salt generator under the given key: exact bytes for damage tests.
QByteArray StoredWithKey(const QByteArray& plain, const QByteArray& key, uint64_t seed = 7)
{
    // Goes around ScrambleCredential to fix the seed and choose the key without touching the
    // process-wide one. The result is raw, not Base64, so that a caller can change one byte before
    // encoding it; its length is the text plus 4 bytes.
    Scrambler s(seed);
    s.SetKey(reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
    const uint8_t* out =
        s.Scramble(reinterpret_cast<const uint8_t*>(plain.constData()), size_t(plain.size()));
    return QByteArray(reinterpret_cast<const char*>(out), plain.size() + 4);
}

class Credentials : public testing::Test {
protected:
    void SetUp() override
    {
        LoadCredentialScrambleKey(nullptr);  // the built-in key
        credentialResaveNeeded = false;
    }
    void TearDown() override
    {
        // Tests derived from this fixture may have loaded a key from a store; going back to the
        // built-in one keeps later tests independent of their order.
        LoadCredentialScrambleKey(nullptr);
        credentialResaveNeeded = false;
    }
};

struct RoundTripCase {
    const char* name;
    QByteArray plainUtf8;
    int storedLength;  // 4 x ceil((n + 4) / 3), 0 for the empty text
};

class CredentialRoundTrip : public Credentials,
                            public testing::WithParamInterface<RoundTripCase> {};

TEST_P(CredentialRoundTrip, StoredLengthAndReadBack)
{
    const QString plain = QString::fromUtf8(GetParam().plainUtf8);
    const QString stored = ScrambleCredential(plain);
    EXPECT_EQ(GetParam().storedLength, stored.size());
    EXPECT_EQ(plain, UnscrambleCredential(stored));
    // Text written in the current form must not ask for a re-save when it is read.
    EXPECT_FALSE(credentialResaveNeeded);
}

// The lengths sit around the Base64 group limits: 5 + 4 = 9 bytes fill three groups (12
// characters), while 6 + 4 = 10 start a fourth (16). The 255-byte row gives 4 x 87 = 348, and the
// non-ASCII row counts 14 UTF-8 bytes, not characters, for 24.
const RoundTripCase kRoundTrips[] = {
    {"empty", QByteArray(), 0},
    {"one_byte", QByteArray("x"), 8},
    {"five_bytes", QByteArray("abcde"), 12},
    {"six_bytes", QByteArray("abcdef"), 16},
    {"bytes_255", QByteArray(255, 'p'), 4 * ((255 + 4 + 2) / 3)},
    {"non_ascii",
     QByteArray("Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xe6\x97\xa5"),
     4 * ((14 + 4 + 2) / 3)},
};

INSTANTIATE_TEST_SUITE_P(Table,
                         CredentialRoundTrip,
                         testing::ValuesIn(kRoundTrips),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Credentials, ConversionsOfOneTextDiffer)
{
    // A 1-byte salt collides 1 time in 256, so two may match; eight all alike means no salt.
    QSet<QString> seen;
    for (int i = 0; i < 8; ++i) {
        const QString stored = ScrambleCredential(QStringLiteral("secret"));
        EXPECT_EQ(QStringLiteral("secret"), UnscrambleCredential(stored));
        seen.insert(stored);
    }
    EXPECT_GT(seen.size(), 1);
}

TEST_F(Credentials, PlainTextIsCutAtNul)
{
    // The explicit length 5 is needed: without it QByteArray would stop at the NUL by itself and
    // the cut would not be tested.
    EXPECT_EQ(QByteArray("ab"), UnscrambleBytes(ScrambleBytes(QByteArray("ab\0cd", 5))));
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_EQ(QStringLiteral("ab"), UnscrambleCredential(ScrambleCredential(withNul)));
}

// Uses the byte functions because these bytes are not valid UTF-8; going through QString would
// replace them before they could be compared.
TEST_F(Credentials, NonUtf8BytesRoundTrip)
{
    const QByteArray raw("\xff\xfe\x80\x01\xc3", 5);
    EXPECT_EQ(raw, UnscrambleBytes(ScrambleBytes(raw)));
}

// The name is a std::string, as some names are put together at run time.
struct BadCase {
    std::string name;
    QByteArray stored;
};

// Takes the array by value: writing to the copy detaches it, so the caller's array stays intact
// for the next case. The index must lie inside the array.
QByteArray WithByte(QByteArray bytes, int index, char value)
{
    bytes[index] = value;
    return bytes;
}

// googletest calls this while registering tests, before any SetUp has run, so it asks for the
// built-in key directly instead of relying on the one in force.
std::vector<BadCase> BadCases()
{
    const QByteArray key = DefaultCredentialScrambleKey();
    const QByteArray good = StoredWithKey("password", key);
    QByteArray otherKey = key;
    // One changed bit in the key is enough for this case; the text must then be refused, not read
    // as garbage.
    otherKey[0] = char(otherKey[0] ^ 1);
    std::vector<BadCase> cases = {
        {"not_base64", "!!!!####"},
        {"version_two", WithByte(good, 0, 2).toBase64()},
        {"four_bytes", QByteArray("\x01\x02\x03\x04", 4).toBase64()},
        {"three_bytes", QByteArray("\x01\x02\x03", 3).toBase64()},
        {"another_key", StoredWithKey("password", otherKey).toBase64()},
        {"letter_in_first_group", "12a456"},
        {"two_characters", "12"},
        {"one_megabyte", QByteArray(1 << 20, 'A')},
    };
    // "password" is 8 bytes + 4 = 12, so this adds twelve cases with a single bit flipped in each,
    // covering the bytes around the text as well as the text itself.
    for (int i = 0; i < good.size(); ++i) {
        const std::string name = "flipped_byte_" + std::to_string(i);
        cases.push_back({name, WithByte(good, i, char(good[i] ^ 0x10)).toBase64()});
    }
    return cases;
}

class CredentialBadInput : public Credentials, public testing::WithParamInterface<BadCase> {};

TEST_P(CredentialBadInput, GivesEmptyAndLeavesFlag)
{
    EXPECT_TRUE(UnscrambleBytes(GetParam().stored).isEmpty());
    EXPECT_TRUE(UnscrambleCredential(QString::fromLatin1(GetParam().stored)).isEmpty());
    // A raised flag would invite a re-save, which could write the empty reading over the stored
    // text.
    EXPECT_FALSE(credentialResaveNeeded);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         CredentialBadInput,
                         testing::ValuesIn(BadCases()),
                         [](const auto& i) { return i.param.name; });

TEST_F(Credentials, ThreeDigitFormIsReadAndAsksForResave)
{
    // Six UTF-8 bytes, so the script must return 18 digits.
    const QByteArray plain("user\xc3\xa9");  // "useré"
    const QByteArray stored = RunLayoutScript(
        {QStringLiteral("threedigit"), KeyBase64(), QString::fromLatin1(plain.toHex())});
    ASSERT_EQ(3 * plain.size(), stored.size());
    EXPECT_EQ(QString::fromUtf8(plain), UnscrambleCredential(QString::fromLatin1(stored)));
    EXPECT_TRUE(credentialResaveNeeded);
    // Characters past the last whole group are ignored.
    credentialResaveNeeded = false;
    // 18 + 2 = 20 characters hold six whole groups; the two left over are dropped even though "x"
    // is no digit. The flag was lowered just above, so the next check proves that this read raised
    // it again.
    EXPECT_EQ(plain, UnscrambleBytes(stored + "9x"));
    EXPECT_TRUE(credentialResaveNeeded);
}

TEST_F(Credentials, ThreeDigitValuesWrapModulo256)
{
    // The three-digit form is combined with the characters of the key's Base64 text, not with its
    // raw bytes: 16 bytes give 24 characters. Groups above 255 are wrapped, not refused.
    const QByteArray k = CredentialScrambleKey().toBase64();
    ASSERT_EQ(24, k.size());
    // One group (n = 1, s = 1): 999 mod 256 = 231, combined with k[1].
    EXPECT_EQ(QByteArray(1, char(231 ^ k[1])), ReadThreeDigitForm("999", k));
}

TEST_F(Credentials, IndependentScramblerReadsOurOutputAndWeReadIts)
{
    const QByteArray plain("Gr\xc3\xbc\xc3\x9f Gott, 24 bytes or more...");
    // Takes both ends of the salt's byte range and a value between. The text is 32 bytes, so the
    // stored length is 4 x ((32 + 6) / 3) = 4 x 12 = 48, with integer division.
    for (int salt : {0, 77, 255}) {
        const QByteArray stored = RunLayoutScript({QStringLiteral("scramble"),
                                                   KeyBase64(),
                                                   QString::number(salt),
                                                   QString::fromLatin1(plain.toHex())});
        ASSERT_EQ(4 * ((plain.size() + 4 + 2) / 3), stored.size());
        EXPECT_EQ(QString::fromUtf8(plain), UnscrambleCredential(QString::fromLatin1(stored)));
    }
    for (const QByteArray& text : {QByteArray("x"), plain, QByteArray(255, 'q')}) {
        const QString stored = ScrambleCredential(QString::fromUtf8(text));
        // The script answers in hex, so that trimming its output cannot eat text bytes. If it
        // refuses, the null array does not match and the check fails.
        EXPECT_EQ(text.toHex(),
                  RunLayoutScript({QStringLiteral("unscramble"), KeyBase64(), stored}));
    }
    EXPECT_FALSE(credentialResaveNeeded);
}

class CredentialKeySetting : public Credentials {
protected:
    ScopedSettingsStore store_;
};

TEST_F(CredentialKeySetting, AbsentUsesBuiltInKey)
{
    // Scrambled before the load, so reading it back below shows that the load left the same key in
    // force.
    const QString stored = ScrambleCredential(QStringLiteral("kept"));
    EXPECT_FALSE(LoadCredentialScrambleKey(store_.settings()));
    EXPECT_EQ(DefaultCredentialScrambleKey(), CredentialScrambleKey());
    EXPECT_EQ(QStringLiteral("kept"), UnscrambleCredential(stored));
}

TEST_F(CredentialKeySetting, ChangedKeyCannotReadOldText)
{
    const QString stored = ScrambleCredential(QStringLiteral("kept"));
    // Sixteen ASCII characters used directly as the key bytes; the setting holds them in Base64.
    const QByteArray other("0123456789abcdef");
    store_.settings()->setValue(QLatin1String(kCredentialKeySetting),
                                QString::fromLatin1(other.toBase64()));
    EXPECT_TRUE(LoadCredentialScrambleKey(store_.settings()));
    EXPECT_EQ(other, CredentialScrambleKey());
    // Text stored under the former key is not converted when the key changes: it reads as empty,
    // and the credential has to be stored again.
    EXPECT_TRUE(UnscrambleCredential(stored).isEmpty());
    const QString again = ScrambleCredential(QStringLiteral("kept"));
    EXPECT_EQ(QStringLiteral("kept"), UnscrambleCredential(again));
}

// A Qt message handler is a plain function and cannot capture a local list, hence the global,
// which is cleared before use.
QStringList g_messages;

void CollectMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

struct MalformedKeyCase {
    const char* name;
    QString value;
};

class CredentialKeyMalformed : public CredentialKeySetting,
                               public testing::WithParamInterface<MalformedKeyCase> {};

// A malformed setting must leave the built-in key working and yield exactly one message, which
// names the setting but does not repeat its value, since that may be a mistyped key.
TEST_P(CredentialKeyMalformed, FallsBackWithWarningThatHidesValue)
{
    const QString stored = ScrambleCredential(QStringLiteral("kept"));
    store_.settings()->setValue(QLatin1String(kCredentialKeySetting), GetParam().value);
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectMessages);
    const bool used = LoadCredentialScrambleKey(store_.settings());
    // The former handler is put back before the checks, because a failing ASSERT leaves the
    // function at once and would skip it.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(used);
    EXPECT_EQ(DefaultCredentialScrambleKey(), CredentialScrambleKey());
    EXPECT_EQ(QStringLiteral("kept"), UnscrambleCredential(stored));
    ASSERT_EQ(1, g_messages.size());
    EXPECT_TRUE(g_messages.first().contains(QLatin1String(kCredentialKeySetting)));
    // Every string contains the empty one, so the check would fail for an empty value.
    if (!GetParam().value.isEmpty()) {
        EXPECT_FALSE(g_messages.first().contains(GetParam().value));
    }
}

// The last two rows are valid Base64 of 15 and 17 bytes, one to either side of the 16 that the key
// needs, so they are refused for their length alone.
const MalformedKeyCase kMalformedKeys[] = {
    {"empty", QString()},
    {"not_base64", QStringLiteral("not*base64*at*all!")},
    {"fifteen_bytes", QString::fromLatin1(QByteArray(15, 'k').toBase64())},
    {"seventeen_bytes", QString::fromLatin1(QByteArray(17, 'k').toBase64())},
};

INSTANTIATE_TEST_SUITE_P(Table,
                         CredentialKeyMalformed,
                         testing::ValuesIn(kMalformedKeys),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace credentials_test
