/*
 * Checks how account credentials are moved, read, re-saved and kept private in a settings store.
 * The fixture tests run against a fresh store under the built-in key: a test seeds keys, calls the
 * load, write or re-save function, then looks at the stored keys and at the mode of the file on
 * disk. Two pieces of process-wide state link the tests, the scramble key and
 * credentialResaveNeeded, so the fixture resets them. The last test brings its own settings
 * format, whose write callback records the file mode during a write, which a look at the finished
 * file cannot show.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

#include <QDir>
#include <QFileDevice>
#include <QSettings>
#include <QTemporaryDir>

#include "appcore.h"
#include "credential_store.h"
#include "credentials.h"

namespace credential_store_test {

namespace {

// The file mode as stat reports it.
int FileMode(const QString& path)
{
    // The braces zero the struct; the keyword tells the type from the function of the same name.
    struct stat st {};
    // A failed stat gives -1, which equals no real mode, so a missing file fails a comparison with
    // 0600 instead of passing by chance.
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask drops the file type bits and keeps the permission bits with setuid, setgid and
    // sticky, so a regular file with mode 0600 compares equal to 0600.
    return int(st.st_mode & 07777);
}

// googletest builds a new fixture object for each test, so store_ starts anew, but the key and the
// flag are globals and outlive it. SetUp clears what an earlier test left and TearDown clears what
// this one sets.
class CredentialStore : public testing::Test {
protected:
    void SetUp() override
    {
        LoadCredentialScrambleKey(nullptr);
        credentialResaveNeeded = false;
    }
    void TearDown() override { credentialResaveNeeded = false; }

    ScopedSettingsStore store_;
    QSettings* s() { return store_.settings(); }
};

// A plain user key triggers the move: loading returns the plain values and also replaces both keys
// by their scrambled "e" forms. The non-ASCII password shows that the text passes through UTF-8
// unharmed.
TEST_F(CredentialStore, PlainSipKeysAreMigrated)
{
    s()->setValue("Options/DefaultUser", "alice");
    s()->setValue("Options/DefaultPassword", QStringLiteral("p\u00e4ss"));
    s()->sync();

    QString user, password;
    LoadAccountCredentials(s(), kSipAccountKeys, &user, &password);
    EXPECT_EQ(QStringLiteral("alice"), user);
    EXPECT_EQ(QStringLiteral("p\u00e4ss"), password);

    QSettings reread(store_.fileName(), QSettings::IniFormat);
    EXPECT_FALSE(reread.contains("Options/DefaultUser"));
    EXPECT_FALSE(reread.contains("Options/DefaultPassword"));
    const QString eUser = reread.value("Options/eDefaultUser").toString();
    EXPECT_EQ(12, eUser.size());  // 5 bytes + 4, in Base64
    EXPECT_EQ(QStringLiteral("alice"), UnscrambleCredential(eUser));
    EXPECT_EQ(QStringLiteral("p\u00e4ss"), ReadCredential(&reread, "Options/eDefaultPassword"));
    // The move must also leave the file readable by its owner alone, since the scrambled values
    // now lie in it.
    EXPECT_EQ(0600, FileMode(store_.fileName()));
}

// Without a plain user key the loader takes the scrambled pair. The user key makes the choice for
// both values, so the stale plain password must not be mixed with the scrambled user.
TEST_F(CredentialStore, ScrambledKeysAreReadWhenNoPlainUser)
{
    WriteCredential(s(), "Options/epbUser", "bob");
    WriteCredential(s(), "Options/epbPassword", "pw");
    // A plain password alone decides nothing and is neither read nor removed.
    s()->setValue("Options/pbPassword", "stale");

    QString user, password;
    LoadAccountCredentials(s(), kPhonebookAccountKeys, &user, &password);
    EXPECT_EQ(QStringLiteral("bob"), user);
    EXPECT_EQ(QStringLiteral("pw"), password);
    EXPECT_EQ(QStringLiteral("stale"), s()->value("Options/pbPassword").toString());
}

TEST_F(CredentialStore, PlainUserWithoutPasswordMigratesEmptyPassword)
{
    s()->setValue("Upload/user", "carol");
    // The password starts as "x" so that a loader which leaves the target untouched is told apart
    // from one that sets it to empty.
    QString user, password = "x";
    LoadAccountCredentials(s(), kUploadAccountKeys, &user, &password);
    EXPECT_EQ(QStringLiteral("carol"), user);
    EXPECT_TRUE(password.isEmpty());
    // This holds for an empty stored value and for an absent key alike, as value() gives an
    // invalid QVariant for the latter.
    EXPECT_TRUE(s()->value("Upload/epassword").toString().isEmpty());
    EXPECT_FALSE(s()->contains("Upload/user"));
}

TEST_F(CredentialStore, DamagedStoredTextReadsEmpty)
{
    // "#" is outside the Base64 alphabet. Damaged text and an absent key both read as empty, so a
    // caller cannot tell them apart from the result.
    s()->setValue("Options/eDefaultUser", "AQID####");
    EXPECT_TRUE(ReadCredential(s(), "Options/eDefaultUser").isEmpty());
    EXPECT_TRUE(ReadCredential(s(), "Options/eAbsent").isEmpty());
}

// Follows the upgrade path: reading an old-form value raises the flag, then the re-save writes the
// members back in the current form. The key order is compared as a list, so adding or moving an
// entry in CredentialResaveEntries must be matched here.
TEST_F(CredentialStore, ResaveAfterThreeDigitReadRewritesThirteenKeysInOrder)
{
    // A three-digit text: one group per byte, each the byte XOR the key text's character.
    const QByteArray k = CredentialScrambleKey().toBase64();
    QByteArray threeDigit;
    const QByteArray plain("old");
    // With three bytes of text the key index starts at 3, so the bytes use k[3], k[4] and k[5].
    // Padding keeps groups three digits wide (7 becomes "007"), giving nine characters that can be
    // split again without separators.
    for (int i = 0; i < plain.size(); ++i)
        threeDigit += QByteArray::number(uint8_t(plain[i] ^ k[(plain.size() + i) % k.size()]))
                          .rightJustified(3, '0');
    s()->setValue("Options/eDefaultPassword", QString::fromLatin1(threeDigit));
    CredentialMembers m;
    m.sipUser = "alice";
    m.sipPassword = ReadCredential(s(), "Options/eDefaultPassword");
    EXPECT_EQ(QStringLiteral("old"), m.sipPassword);
    // The flag was raised by the ReadCredential call above, as a side effect of meeting the old
    // form.
    ASSERT_TRUE(credentialResaveNeeded);

    m.ftpPassword = "f1";
    m.ftpUser = "f2";
    m.diraUser = "d1";
    m.diraPassword = "d2";
    m.aftUser = "a1";
    m.aftPassword = "a2";
    m.pbUser = "p1";
    m.pbPassword = "p2";
    m.orvaUser = "o1";
    m.orvaPassword = "o2";

    const QStringList expectedOrder = {"Upload/FTP/Password",
                                       "Upload/FTP/User",
                                       "Upload/DIRA/user",
                                       "Upload/DIRA/password",
                                       "Upload/euser",
                                       "Upload/epassword",
                                       "Options/eDefaultUser",
                                       "Options/eDefaultPassword",
                                       "Options/epbUser",
                                       "Options/epbPassword",
                                       "Upload/FT/Password",
                                       "Options/eDefaultOrvaUser",
                                       "Options/eDefaultOrvaPassword"};
    QStringList order;
    for (const auto& e : CredentialResaveEntries(m))
        order << e.first;
    EXPECT_EQ(expectedOrder, order);

    ResaveCredentials(s(), m);
    EXPECT_TRUE(credentialResaveNeeded);  // the flag stays set
    QSettings reread(store_.fileName(), QSettings::IniFormat);
    for (const auto& e : CredentialResaveEntries(m)) {
        // Presence is asserted before the value, because an absent key reads as empty and would
        // match an entry whose value is empty.
        ASSERT_TRUE(reread.contains(e.first)) << e.first.toStdString();
        EXPECT_EQ(e.second, ReadCredential(&reread, e.first)) << e.first.toStdString();
    }
    // The password is now in the current form: no three-digit text is left.
    EXPECT_NE(QString::fromLatin1(threeDigit), reread.value("Options/eDefaultPassword").toString());
    EXPECT_EQ(0600, FileMode(store_.fileName()));
}

TEST_F(CredentialStore, PortableIniStaysPrivateAfterLaterWrites)
{
    s()->setValue("Options/RTPPort", 5004);
    s()->sync();
    // Guards the test itself: if the file were 0600 from the start, the checks below would prove
    // nothing. Under a umask such as 077 the test stops here.
    ASSERT_NE(0600, FileMode(store_.fileName()));  // a fresh file follows the umask
    WriteCredential(s(), "Options/eDefaultUser", "alice");
    // No sync() comes between the write and this check, so WriteCredential itself must have put
    // the file in place with its final mode.
    EXPECT_EQ(0600, FileMode(store_.fileName()));
    WriteCredential(s(), "Options/eDefaultPassword", "second");
    EXPECT_EQ(0600, FileMode(store_.fileName()));
    // QSettings replaces the file on a later write of another key; the mode stays.
    s()->setValue("Options/RTPPort", 5006);
    s()->sync();
    EXPECT_EQ(0600, FileMode(store_.fileName()));
    EXPECT_EQ(QStringLiteral("second"), ReadCredential(s(), "Options/eDefaultPassword"));
}

TEST_F(CredentialStore, NativeSettingsFileIsPrivateToo)
{
    QTemporaryDir home;
    // The path is process-wide and is taken up when a QSettings object is built, so it must be set
    // before the one below.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    {
        QSettings native(QSettings::NativeFormat, QSettings::UserScope, "OrvaTest", "Orvacast-VK");
        // Without this, a key missing from the user file could be answered from the
        // organisation-wide or system-wide settings.
        native.setFallbacksEnabled(false);
        // Stops before anything is written if the redirection did not take effect, so that the
        // test cannot touch the real user settings.
        ASSERT_TRUE(native.fileName().startsWith(home.path()));
        WriteCredential(&native, "Options/eDefaultUser", "alice");
        EXPECT_EQ(0600, FileMode(native.fileName()));
        native.setValue("Options/ShowClock", true);
        native.sync();
        EXPECT_EQ(0600, FileMode(native.fileName()));
    }
}

// A settings format that records, for each file QSettings writes, the mode of the file being
// written (QSettings writes a temporary file and renames it into place) and whether it holds a
// secret. Plain "key=value" lines.
struct WriteSeen {
    int mode;
    bool secret;
};
// The format callbacks are plain function pointers and cannot carry state, so WriteWatched reports
// through this global. It must be cleared before each combination.
std::vector<WriteSeen> g_writes;

bool ReadWatched(QIODevice& device, QSettings::SettingsMap& map)
{
    for (const QByteArray& line : device.readAll().split('\n')) {
        // Splitting at the first "=" keeps later ones in the value. Base64 padding needs that:
        // "secret" is 6 bytes + 4 = 10, stored as 16 characters ending in "==". The test on eq
        // below skips the empty piece after the last newline.
        const int eq = line.indexOf('=');
        if (eq > 0)
            map.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return true;
}

bool WriteWatched(QIODevice& device, const QSettings::SettingsMap& map)
{
    // fstat on the open handle measures the file being written, whatever its name, before any
    // bytes go in. If the device is no file or fstat fails, the mode is -1 and the later
    // comparison with 0600 fails.
    auto* file = qobject_cast<QFileDevice*>(&device);
    struct stat st {};
    const int mode =
        file != nullptr && fstat(file->handle(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    bool secret = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        secret = secret || it.key().startsWith(QLatin1String("Options/eDefault"));
        device.write(it.key().toUtf8() + '=' + it.value().toString().toUtf8() + '\n');
    }
    g_writes.push_back({mode, secret});
    return true;
}

// No moment exists in which the file holding a secret is wider than 0600: QSettings' first
// write of a secret already goes into a private file, whether the store had a file before (made
// under a umask of 022) or not, through the single write and the re-save alike.
TEST(CredentialFileMode, NoWriteOfASecretIsWiderThanOwnerOnly)
{
    // Static, so that repeating the test in one process does not register again; QSettings has
    // room for a limited number of custom formats.
    static const QSettings::Format format =
        QSettings::registerFormat("watched", ReadWatched, WriteWatched);
    ASSERT_NE(QSettings::InvalidFormat, format);
    // Fixes the starting point for any environment: a file created as 0666 becomes 0666 & ~022 =
    // 0644, the mode asserted below.
    const mode_t umaskBefore = umask(022);
    for (const bool fileBefore : {false, true}) {
        for (const bool resave : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "file before " << fileBefore << ", re-save " << resave);
            QTemporaryDir dir;
            // "sub" does not exist yet, so the first write also has to cope with a missing
            // directory.
            const QString path = dir.path() + "/sub/orvacast.watched";
            g_writes.clear();
            {
                // The block ends the store's life before the records are counted, so writes still
                // pending in QSettings are flushed and seen too.
                QSettings store(path, format);
                if (fileBefore) {
                    store.setValue("Options/RTPPort", 5004);
                    store.sync();
                    ASSERT_EQ(0644, FileMode(path));
                }
                if (resave) {
                    CredentialMembers m;
                    m.sipUser = "alice";
                    m.sipPassword = "secret";
                    ResaveCredentials(&store, m);
                } else {
                    WriteCredential(&store, "Options/eDefaultPassword", "secret");
                }
                EXPECT_EQ(0600, FileMode(path));
                EXPECT_EQ(QStringLiteral("secret"),
                          ReadCredential(&store, "Options/eDefaultPassword"));
            }
            int secretWrites = 0;
            for (const WriteSeen& w : g_writes) {
                if (w.secret) {
                    ++secretWrites;
                    EXPECT_EQ(0600, w.mode);
                }
            }
            // Without a recorded secret write the loop above would pass having checked nothing.
            EXPECT_GE(secretWrites, 1);
        }
    }
    umask(umaskBefore);
}

}  // namespace

}  // namespace credential_store_test
