// The settings backup on a scratch data folder and a temporary settings store: the archive's
// names and order, the settings copy, a restore into a fresh folder, refused archives that change
// nothing, the unreadable file, a backup that cannot be written out, the portable mode's own
// settings file, and the folder copy.
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "appcore.h"
#include "backup_test_util.h"
#include "settingsbackup.h"

namespace settingsbackup_test {

using namespace backuptest;

namespace {

QString Mode(const QString& path)
{
    // The result is the octal mode including the set-id and sticky bits, so a file with mode 0600
    // gives "600". A path that cannot be examined gives a word instead, which makes a failed
    // comparison readable.
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QString::number(st.st_mode & 07777, 8);
}

// A scratch folder with the data folder "data/" (DataRoot), a sentinel beside it and the
// archives in "out/"; the store is a temporary ini outside the data folder.
class Backup : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        data = base.filePath(QStringLiteral("data/"));
        DataRoot = data;
        // The data folder is filled before the sentinel and store are set up, so every test here
        // starts with content to back up.
        MakeDataFolder(data);
        ASSERT_TRUE(WriteFile(base.filePath(QStringLiteral("sentinel.csv")), "keep me"));
        SeedStore(store.settings());
    }
    // openSource is static and outlives the fixture. TearDown also runs after a failed assertion,
    // so a replacement installed by one test cannot reach the next or keep a dangling pointer to
    // this fixture.
    void TearDown() override { SettingsBackup::openSource = defaultOpen; }

    SettingsBackup Make() const
    {
        // The filter list ends in a semicolon on purpose: the first test checks that no empty
        // filter comes out of it.
        SettingsBackup b(QStringLiteral("*.ini;*.csv;"));
        b.SetDataFolder(DataRoot);
        b.SetSettingsStore(SettingsStore);
        return b;
    }
    // SetUp does not create out/, so a backup written there also shows that Backup makes the
    // archive's folder.
    QString Out(const QString& name) const { return base.filePath(QStringLiteral("out/") + name); }
    // The store as its file holds it.
    QMap<QString, QVariant> StoredValues() const
    {
        // Without the sync, values set in memory might not have reached the file that the second
        // object names.
        SettingsStore->sync();
        QSettings again(store.fileName(), QSettings::IniFormat);
        return StoreValues(&again);
    }
    // Everything a refused restore must leave alone.
    struct Snapshot {
        // The data folder lies inside base, so its files are also part of beside. Keeping it
        // separately makes a failure say which part changed.
        QMap<QString, QByteArray> data;
        QByteArray store;
        QMap<QString, QByteArray> beside;
    };
    Snapshot Take() const
    {
        // Take writes pending values out first, so the two snapshots being compared both show the
        // store in its settled state.
        SettingsStore->sync();
        return {TreeBytes(data), ReadBytes(store.fileName()), TreeBytes(base.path())};
    }
    void ExpectUnchanged(const Snapshot& before) const
    {
        const Snapshot now = Take();
        EXPECT_EQ(before.data, now.data);
        EXPECT_EQ(before.store, now.store);
        // The sentinel beside the data folder, and no staging folder left behind.
        EXPECT_EQ(before.beside, now.beside);
        // The caller must have filled beforeEntries before the restore; left empty, this
        // comparison fails. It catches stray folders that hold no file.
        EXPECT_EQ(
            QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            beforeEntries);
    }

    QTemporaryDir base;
    ScopedSettingsStore store;
    QString data;
    QStringList beforeEntries;
    // The opener is saved when the fixture is constructed, before a test body can replace it.
    const std::function<FILE*(const QByteArray&)> defaultOpen = SettingsBackup::openSource;
};

TEST_F(Backup, ArchiveHoldsTheDataFilesThenTheSettingsCopy)
{
    SettingsBackup b = Make();
    // "*.bak" is not in the list given to the constructor. It is added so that the settings copy
    // passes the same filters as the data files.
    EXPECT_EQ(
        b.NameFilters(),
        (QStringList{QStringLiteral("*.ini"), QStringLiteral("*.csv"), QStringLiteral("*.bak")}));
    const QString archive = Out(QStringLiteral("OrvacastVK-Backup-1.zip"));
    ASSERT_TRUE(b.Backup(archive)) << qPrintable(b.ErrorText());

    const QStringList names = ArchiveNames(archive);
    ASSERT_EQ(names.size(), 4) << qPrintable(names.join(','));
    EXPECT_EQ(names.last(), QStringLiteral("settings.ini.bak"));
    // The order of files within a folder is not fixed by this test, so the three data names are
    // sorted before the comparison. Only the place of the settings copy and of top.ini matters.
    QStringList files = names.mid(0, 3);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, BackedUpNames());
    // Sub-folders before the files of their folder.
    EXPECT_EQ(names[2], QStringLiteral("top.ini"));
    // It holds scrambled credentials.
    EXPECT_EQ(Mode(archive), QStringLiteral("600"));
    // Nothing but the archive in its folder, nothing new in the data folder.
    EXPECT_EQ(QDir(Out(QString())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("OrvacastVK-Backup-1.zip")});
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("settings.ini.bak")));
}

TEST_F(Backup, RestoreIntoAFreshFolderGivesEqualFilesAndKeys)
{
    // Files and keys are recorded before the backup, because the store is cleared and DataRoot
    // redirected further down.
    const QMap<QString, QByteArray> files = TreeBytes(data);
    const QMap<QString, QVariant> keys = StoredValues();
    const QString archive = Out(QStringLiteral("b.zip"));
    ASSERT_TRUE(Make().Backup(archive));

    // A fresh data folder and a store with other keys.
    DataRoot = base.filePath(QStringLiteral("fresh/"));
    SettingsStore->clear();
    SettingsStore->setValue(QStringLiteral("Options/Stray"), 1);
    SettingsStore->sync();
    SettingsBackup r = Make();
    ASSERT_TRUE(r.Restore(archive)) << qPrintable(r.ErrorText());

    // The original tree also holds files that the filters leave out, such as notes.txt, so the
    // expectation is built from the backed-up names alone.
    QMap<QString, QByteArray> expected;
    for (const QString& name : BackedUpNames())
        expected.insert(name, files.value(name));
    EXPECT_EQ(TreeBytes(DataRoot), expected);
    EXPECT_EQ(StoredValues(), keys);
    // The folder is new, so these modes are the ones Restore chooses itself: access for the owner
    // only. The next test covers a file that already exists.
    EXPECT_EQ(Mode(DataRoot + QStringLiteral("Phonebooks")), QStringLiteral("700"));
    EXPECT_EQ(Mode(DataRoot + QStringLiteral("Phonebooks/local.csv")), QStringLiteral("600"));
    // No staging folder stays beside the data folder.
    for (const QString& name : QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(QStringLiteral(".orvacast-restore"))) << qPrintable(name);
}

TEST_F(Backup, RestoreOverwritesAndRemovesAnOldSettingsCopy)
{
    const QString archive = Out(QStringLiteral("b.zip"));
    ASSERT_TRUE(Make().Backup(archive));
    WriteFile(data + QStringLiteral("Phonebooks/local.csv"), "changed");
    // Read and write for the owner and read for the group make mode 640. A restore over an
    // existing file replaces its content but must keep this mode, not reset it to 600.
    QFile::setPermissions(data + QStringLiteral("Phonebooks/local.csv"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup);
    // A settings copy left from earlier has to go as well, even though the restore did not put it
    // there.
    WriteFile(data + QStringLiteral("settings.ini.bak"), "[General]\nold=1\n");
    ASSERT_TRUE(Make().Restore(archive));
    EXPECT_EQ(ReadBytes(data + QStringLiteral("Phonebooks/local.csv")).left(4), QByteArray("Name"));
    EXPECT_EQ(Mode(data + QStringLiteral("Phonebooks/local.csv")), QStringLiteral("640"));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("settings.ini.bak")));
    // The user's file outside the filters stays.
    EXPECT_EQ(ReadBytes(data + QStringLiteral("notes.txt")), QByteArray("not backed up"));
}

TEST_F(Backup, OrvaIniIsNeitherBackedUpNorRestored)
{
    const QString archive = Out(QStringLiteral("foreign-orva.zip"));
    // The archive is built by hand because Backup would not include such a file. The name
    // my-ORVA.INI in a sub-folder shows that the rule covers more than an exact name in the top
    // folder.
    ASSERT_TRUE(MakeZip(archive,
                        {{QStringLiteral("Phonebooks/local.csv"), "Name\r\n"},
                         {QStringLiteral("Sub/my-ORVA.INI"), "[General]\nx=1\n"},
                         {QStringLiteral("settings.ini.bak"), "[Options]\nRTPPort=6000\n"}}));
    QFile::remove(data + QStringLiteral("ORVA.INI"));
    SettingsBackup r = Make();
    ASSERT_TRUE(r.Restore(archive)) << qPrintable(r.ErrorText());
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("Sub/my-ORVA.INI")));
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Options/RTPPort")).toString(),
              QStringLiteral("6000"));
    // One key remains out of everything SeedStore wrote: the restored settings replace the store
    // completely.
    EXPECT_EQ(SettingsStore->allKeys(), QStringList{QStringLiteral("Options/RTPPort")});
}

// Archives refused before anything changes, each with its text.
struct RefusedCase {
    const char* name;
    // An empty list selects raw, so a row describes either a well-formed archive or plain bytes,
    // never both.
    QList<QPair<QString, QByteArray>> entries;  // empty: raw bytes instead
    QByteArray raw;
    const char* error;  // "%1" = the data folder
};

// The fixture of the other tests is reused, and each row of the table becomes a test of its own
// with a fresh folder and store.
class RefusedArchive : public Backup, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArchive, ChangesNothing)
{
    const RefusedCase& c = GetParam();
    const QString archive = Out(QStringLiteral("hostile.zip"));
    if (c.entries.isEmpty())
        ASSERT_TRUE(WriteFile(archive, c.raw));
    else
        ASSERT_TRUE(MakeZip(archive, c.entries));
    // The "x" written above only fills the place until Backup overwrites it with a real archive. A
    // zip without a comment ends in a 22-byte record that locates the directory, so cutting 30
    // bytes removes that record entirely.
    if (QString::fromLatin1(c.name) == QLatin1String("truncated_backup")) {
        ASSERT_TRUE(Make().Backup(archive));
        const QByteArray whole = ReadBytes(archive);
        ASSERT_TRUE(WriteFile(archive, whole.left(whole.size() - 30)));
    }
    // The listing is taken once the archive is in place, because writing it is what creates out/
    // inside base.
    beforeEntries =
        QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const Snapshot before = Take();
    SettingsBackup r = Make();
    EXPECT_FALSE(r.Restore(archive));
    QString expected = QString::fromLatin1(c.error);
    // Only some texts name the data folder, and QString::arg prints a warning when there is no
    // placeholder to replace.
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(data);
    EXPECT_EQ(r.ErrorText(), expected);
    ExpectUnchanged(before);
}

// kRefused copies this value while it is being initialised, so kSettings has to stay above the
// table in the same file.
const QByteArray kSettings = "[Options]\nRTPPort=6000\n";
const char kNotOurs[] = "Not a orva backup archive !";
const char kNoSettings[] = "Cannot restore settings from %1";

// The rows follow what a restore demands of an archive. It must open as a zip and hold something
// under Phonebooks/, spelled in exactly that case. It must have a readable settings copy at its
// top level; one in a sub-folder does not count. No name may climb out of the data folder, and no
// name may be both a file and a folder. The binary row passes an explicit length because its bytes
// include a zero.
const RefusedCase kRefused[] = {
    {"no_phonebooks",
     {{QStringLiteral("report.csv"), "a,b\r\n"}, {QStringLiteral("settings.ini.bak"), kSettings}},
     {},
     kNotOurs},
    {"lower_case_phonebooks",
     {{QStringLiteral("phonebooks/local.csv"), "a\r\n"},
      {QStringLiteral("settings.ini.bak"), kSettings}},
     {},
     kNotOurs},
    {"random_bytes", {}, QByteArray(4096, '\x5a'), kNotOurs},
    {"empty_file", {}, QByteArray(), kNotOurs},
    {"truncated_backup", {}, QByteArray("x"), kNotOurs},
    {"settings_missing", {{QStringLiteral("Phonebooks/local.csv"), "Name\r\n"}}, {}, kNoSettings},
    {"settings_empty",
     {{QStringLiteral("Phonebooks/local.csv"), "Name\r\n"},
      {QStringLiteral("settings.ini.bak"), ""}},
     {},
     kNoSettings},
    {"settings_binary",
     {{QStringLiteral("Phonebooks/local.csv"), "Name\r\n"},
      {QStringLiteral("settings.ini.bak"), QByteArray("a=1\n\0\x01\x02\xff", 9)}},
     {},
     kNoSettings},
    {"settings_in_a_folder_only",
     {{QStringLiteral("Phonebooks/local.csv"), "Name\r\n"},
      {QStringLiteral("Phonebooks/settings.ini.bak"), kSettings}},
     {},
     kNoSettings},
    {"entry_over_the_folder",
     {{QStringLiteral("Phonebooks/local.csv"), "Name\r\n"},
      {QStringLiteral("Phonebooks/../../x.csv"), "escape"},
      {QStringLiteral("settings.ini.bak"), kSettings}},
     {},
     "The archive holds an entry whose name is not allowed (empty, too long, or leading out of "
     "the data folder). Nothing was restored."},
    {"file_where_a_folder_goes",
     {{QStringLiteral("Phonebooks"), "a file"},
      {QStringLiteral("Phonebooks/local.csv"), "Name\r\n"},
      {QStringLiteral("settings.ini.bak"), kSettings}},
     {},
     "Corrupt zip archive"},
};

// The row's name becomes the end of the test's name, as in ChangesNothing/random_bytes. It must
// therefore be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RefusedArchive, testing::ValuesIn(kRefused), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(Backup, UnreadableFileStillAddsTheSettingsCopy)
{
    // As root every file can be read, so the open itself fails here.
    SettingsBackup::openSource = [this](const QByteArray& path) -> FILE* {
        // The opener receives the encoded path, so the comparison is on bytes. Every other file
        // still goes through the default opener.
        if (path.endsWith("local.csv"))
            return nullptr;
        return defaultOpen(path);
    };
    const QString archive = Out(QStringLiteral("partial.zip"));
    SettingsBackup b = Make();
    // The result is false although an archive is written: one unreadable file makes the backup
    // incomplete without stopping it.
    EXPECT_FALSE(b.Backup(archive));
    EXPECT_EQ(b.ErrorText(),
              QStringLiteral("Archive error 512, Cannot backup settings to ") + archive);
    const QStringList names = ArchiveNames(archive);
    // This guards the call to last(), which must not be made on an empty list.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QStringLiteral("settings.ini.bak"));
    EXPECT_FALSE(names.contains(QStringLiteral("Phonebooks/local.csv")));
}

TEST_F(Backup, ArchiveThatCannotBeWrittenKeepsThePreviousOne)
{
    const QString archive = Out(QStringLiteral("b.zip"));
    ASSERT_TRUE(WriteFile(archive, "the previous backup"));
    // Incompressible data, far over the file-size limit of the child below.
    QByteArray noise(1 << 20, '\0');
    uint32_t x = 12345;
    for (char& c : noise) {
        // The arithmetic wraps at 32 bits. The top byte is used because the low bits of such a
        // generator repeat after short cycles and would compress. The fixed start value makes
        // every run alike.
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    ASSERT_TRUE(WriteFile(data + QStringLiteral("Phonebooks/big.csv"), noise));
    const QString errorFile = base.filePath(QStringLiteral("error.txt"));

    // The store is written out before the fork, so the child does not start with unsaved values
    // that both processes would hold.
    SettingsStore->sync();
    // The size limit and the signal setting apply to a whole process, so a child takes them and
    // the remaining tests are not affected.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that Backup can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        // The current limits are read first so that the hard limit stays as it is; only the soft
        // one is lowered.
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        SettingsBackup b = Make();
        const bool ok = b.Backup(archive);
        // The child's memory is lost when it ends, so the text travels through a file. It is far
        // below the limit and can still be written.
        WriteFile(errorFile, b.ErrorText().toUtf8());
        // _exit skips destructors, so the child does not delete the temporary folder that the
        // parent still needs. The status is 0 when the backup failed, which is the outcome wanted
        // here.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no meaningful exit status, so that case is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the backup reported success";
    EXPECT_TRUE(ReadBytes(errorFile).contains("Cannot close the archive"))
        << ReadBytes(errorFile).constData();
    // The old archive must survive intact, which is possible only if the new one is written under
    // another name and replaces it after success. The listing below shows that this other file was
    // removed.
    EXPECT_EQ(ReadBytes(archive), QByteArray("the previous backup"));
    EXPECT_EQ(QDir(Out(QString())).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("b.zip")});
}

TEST_F(Backup, FailuresBeforeTheArchive)
{
    // This object has a data folder but no settings store. Both operations refuse at once, each
    // with its own text.
    SettingsBackup none(QStringLiteral("*.ini;*.csv;"));
    none.SetDataFolder(data);
    EXPECT_FALSE(none.Backup(Out(QStringLiteral("x.zip"))));
    EXPECT_EQ(none.ErrorText(), QStringLiteral("SET inisettings actpath FIRST"));
    EXPECT_FALSE(none.Restore(Out(QStringLiteral("x.zip"))));
    EXPECT_EQ(none.ErrorText(), QStringLiteral("SET inisettings datapath actpath FIRST"));

    // The archive's folder lies below a file.
    const QString blocked = data + QStringLiteral("top.ini/x.zip");
    SettingsBackup b = Make();
    EXPECT_FALSE(b.Backup(blocked));
    EXPECT_EQ(b.ErrorText(), QStringLiteral("Cannot create archive ") + blocked);

    // An empty store: the settings text replaces what came before; the archive is still made.
    SettingsStore->clear();
    SettingsStore->sync();
    SettingsBackup e = Make();
    EXPECT_FALSE(e.Backup(Out(QStringLiteral("e.zip"))));
    // The path in the message is absolute but not in the data folder: the settings copy is
    // prepared elsewhere, so a failure leaves nothing among the user's files.
    EXPECT_TRUE(e.ErrorText().startsWith(QStringLiteral("Cannot create settings /")))
        << qPrintable(e.ErrorText());
    EXPECT_TRUE(e.ErrorText().endsWith(QStringLiteral("/settings.ini.bak")));
    EXPECT_FALSE(e.ErrorText().startsWith(QStringLiteral("Cannot create settings ") + data));
    // The three data files are present and only the settings copy is missing.
    EXPECT_EQ(ArchiveNames(Out(QStringLiteral("e.zip"))).size(), 3);
}

// Portable mode: the store's own file lies in the data folder and matches "*.ini".
TEST_F(Backup, TheActiveSettingsFileIsSkippedBothWays)
{
    // DataRoot is moved to the store's folder before Make is called, so the live settings file now
    // lies among the files to back up.
    DataRoot = store.folder() + QLatin1Char('/');
    MakeDataFolder(DataRoot);
    SettingsStore->sync();
    const QString archive = Out(QStringLiteral("portable.zip"));
    ASSERT_TRUE(Make().Backup(archive));
    EXPECT_FALSE(ArchiveNames(archive).contains(QStringLiteral("OrvacastSettings.ini")));

    // An archive that carries such a file: the live file is not overwritten by it.
    const QString carrying = Out(QStringLiteral("carrying.zip"));
    // The archive carries a file with the live file's name next to a proper settings copy. Only
    // the copy may reach the store, and the restore as a whole still succeeds.
    ASSERT_TRUE(MakeZip(carrying,
                        {{QStringLiteral("Phonebooks/local.csv"), "Name\r\n"},
                         {QStringLiteral("OrvacastSettings.ini"), "[General]\nintruder=1\n"},
                         {QStringLiteral("settings.ini.bak"), kSettings}}));
    SettingsBackup r = Make();
    ASSERT_TRUE(r.Restore(carrying)) << qPrintable(r.ErrorText());
    EXPECT_FALSE(ReadBytes(store.fileName()).contains("intruder"));
    SettingsStore->sync();
    QSettings again(store.fileName(), QSettings::IniFormat);
    // The single key comes from the settings copy. This shows that the store was updated through
    // its own interface while the entry of the same name was skipped.
    EXPECT_EQ(again.allKeys(), QStringList{QStringLiteral("Options/RTPPort")});
}

TEST_F(Backup, CopyFolderCopiesTheTreeAndCopyFileKeepsATargetWhoseSourceIsMissing)
{
    // This filter also takes in notes.txt, which the backup filters leave out, so the whole tree
    // can be compared.
    SettingsBackup all(QStringLiteral("*.*"));
    const QString target = base.filePath(QStringLiteral("moved/"));
    ASSERT_TRUE(all.CopyFolder(data, target));
    QMap<QString, QByteArray> dotted = TreeBytes(data);
    EXPECT_EQ(TreeBytes(target), dotted);
    // Source and target are the same folder here, and that counts as success.
    EXPECT_TRUE(all.CopyFolder(data, data));
    // A missing source: the target folder is still made.
    EXPECT_TRUE(all.CopyFolder(base.filePath(QStringLiteral("none/")),
                               base.filePath(QStringLiteral("empty/"))));
    EXPECT_TRUE(QFileInfo(base.filePath(QStringLiteral("empty"))).isDir());

    const QString kept = target + QStringLiteral("top.ini");
    // The missing source has to be noticed before the target is opened for writing, since opening
    // it would already have emptied the file.
    EXPECT_FALSE(all.CopyFile(base.filePath(QStringLiteral("missing.ini")), kept));
    EXPECT_FALSE(all.ErrorText().isEmpty());
    EXPECT_EQ(ReadBytes(kept), dotted.value(QStringLiteral("top.ini")));
    EXPECT_TRUE(all.CopyFile(kept, kept));

    // A file larger than one piece.
    const QByteArray big(25000, 'b');
    WriteFile(base.filePath(QStringLiteral("big.bin")), big);
    EXPECT_TRUE(
        all.CopyFile(base.filePath(QStringLiteral("big.bin")), target + QStringLiteral("big.bin")));
    EXPECT_EQ(ReadBytes(target + QStringLiteral("big.bin")), big);
}

}  // namespace

}  // namespace settingsbackup_test
