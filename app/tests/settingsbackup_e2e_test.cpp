// The settings backup against other programs: Info-ZIP's unzip and zipinfo and python's zipfile
// and configparser read a backup; archives made by Info-ZIP zip and by python restore; hostile
// archives crafted by both are refused before anything changes. Each case starts these programs
// through RunToExit in its own scratch folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "appcore.h"
#include "backup_test_util.h"
#include "credentials.h"
#include "peer_runner.h"
#include "settingsbackup.h"

namespace settingsbackup_e2e_test {

using namespace backuptest;

namespace {

std::string Str(const QString& s)
{
    // encodeName gives the bytes Qt itself uses for the path on disk, so a child process opens the
    // same file even when the name is not ASCII.
    return QFile::encodeName(s).toStdString();
}

// A scratch folder with the data folder "data/", a sentinel beside it, and a seeded store.
class BackupInterop : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing python3 is
        // reported here and not as a confusing later error.
        ASSERT_TRUE(dir.ok()) << dir.error;
        ASSERT_TRUE(RequirePeer("python3"));
        base = QString::fromStdString(dir.path());
        data = base + QStringLiteral("/data/");
        // DataRoot is shared with the application code. The folder itself is not created here;
        // tests that need content call MakeDataFolder.
        DataRoot = data;
        ASSERT_TRUE(WriteFile(base + QStringLiteral("/sentinel.csv"), "keep me"));
    }
    SettingsBackup Make() const
    {
        // The data folder and store are read from the globals at the moment of the call, so a test
        // that redirects DataRoot must do so before calling Make.
        SettingsBackup b(QStringLiteral("*.ini;*.csv;"));
        b.SetDataFolder(DataRoot);
        b.SetSettingsStore(SettingsStore);
        return b;
    }
    // python3 backup_archives.py args...; its output in *out.
    bool Py(const std::vector<std::string>& args, std::string* out)
    {
        // The script path comes right after the interpreter, and the caller's arguments follow
        // unchanged, with the script's subcommand first.
        std::vector<std::string> argv{"python3", BACKUP_ARCHIVES_PY};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunToExit(dir, argv, out);
    }

    ScratchDir dir{"orvacast-backup"};
    ScopedSettingsStore store;
    QString base;
    QString data;
};

TEST_F(BackupInterop, OtherProgramsReadTheBackup)
{
    ASSERT_TRUE(RequirePeer("unzip"));
    ASSERT_TRUE(RequirePeer("zipinfo"));
    MakeDataFolder(data);
    SeedStore(SettingsStore);
    const QString archive = base + QStringLiteral("/out/OrvacastVK-Backup-1.zip");
    SettingsBackup b = Make();
    ASSERT_TRUE(b.Backup(archive)) << qPrintable(b.ErrorText());

    std::string log;
    // With -t unzip extracts every entry in memory and compares its checksum, so this covers the
    // contents as well as the directory.
    EXPECT_TRUE(RunToExit(dir, {"unzip", "-t", Str(archive)}, &log)) << log;
    EXPECT_NE(log.find("No errors detected"), std::string::npos) << log;
    ASSERT_TRUE(RunToExit(dir, {"zipinfo", "-1", Str(archive)}, &log)) << log;
    const QStringList listed =
        QString::fromStdString(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three data files and the settings copy. The -1 option prints bare names, one to a line, in
    // archive order, which is why the last line is also the last entry.
    ASSERT_EQ(listed.size(), 4) << log;
    EXPECT_EQ(listed.last(), QStringLiteral("settings.ini.bak"));

    // The expected names are passed along with the data folder; the settings copy is not among
    // them and is examined separately below.
    std::vector<std::string> check{"check", Str(archive), Str(data)};
    for (const QString& name : BackedUpNames())
        check.push_back(Str(name));
    EXPECT_TRUE(Py(check, &log)) << log;

    // configparser finds every key, each as the application meant it.
    const std::string copy = dir.File("settings-copy.ini");
    // The copy is extracted to a file so that a parser other than QSettings can read it. The dump
    // then arrives as JSON, with one object for each group.
    ASSERT_TRUE(Py({"extract", Str(archive), "settings.ini.bak", copy}, &log)) << log;
    ASSERT_TRUE(RunToExit(dir, {"python3", SETTINGS_INI_PY, "dump", copy}, &log)) << log;
    const QJsonObject groups = QJsonDocument::fromJson(QByteArray::fromStdString(log)).object();
    ASSERT_FALSE(groups.isEmpty()) << log;
    const QJsonObject options = groups.value(QStringLiteral("Options")).toObject();
    // The value itself contains equals signs, so it survives only if a reader splits the line at
    // the first one.
    EXPECT_EQ(options.value(QStringLiteral("pbURL")).toString(),
              QStringLiteral("https://x.example/?a=1&b=2"));
    // Characters outside ASCII must be in the file as themselves. The \x escapes QSettings can
    // write would reach configparser as literal text.
    EXPECT_EQ(options.value(QStringLiteral("RecordPath")).toString(),
              QStringLiteral("/home/ana/Aufnahmen Zürich \u260E"));
    EXPECT_EQ(options.value(QStringLiteral("RTPPort")).toString(), QStringLiteral("5004"));
    // A list is stored as QSettings writes it (the quotes keep the comma inside an item).
    EXPECT_EQ(options.value(QStringLiteral("codecList")).toString(),
              QStringLiteral("G722, Opus, stereo"));
    EXPECT_TRUE(
        ReadBytes(QString::fromStdString(copy)).contains("codecList=G722, \"Opus, stereo\"\n"));
    EXPECT_EQ(
        groups.value(QStringLiteral("Geometry")).toObject().value(QStringLiteral("MainWindow")),
        QStringLiteral("@Rect(10 20 320 480)"));
    // Only the first slash separates group from key. The second belongs to the key's name and must
    // stay a slash, where QSettings would write a backslash.
    EXPECT_EQ(
        groups.value(QStringLiteral("LastUsed")).toObject().value(QStringLiteral("News/Sport")),
        QStringLiteral("2026-12-01"));
    EXPECT_EQ(
        groups.value(QStringLiteral("AsioDrivers")).toObject().value(QStringLiteral("1/Name")),
        QStringLiteral("JACK"));
    // The credential travels scrambled, and the settings tests' own scrambler reads it back.
    const QString stored = options.value(QStringLiteral("eDefaultPassword")).toString();
    // The log still holds the dump here; it is printed now because the next command replaces it.
    ASSERT_FALSE(stored.isEmpty()) << log;
    EXPECT_NE(stored, QStringLiteral("s3cret"));
    // The key is binary, so it is passed as base64: a command-line argument cannot carry a zero
    // byte.
    ASSERT_TRUE(RunToExit(dir,
                          {"python3",
                           SCRAMBLED_LAYOUT_PY,
                           "unscramble",
                           DefaultCredentialScrambleKey().toBase64().toStdString(),
                           Str(stored)},
                          &log))
        << log;
    // The script prints the plain value in hex, and trimming removes the line end before decoding.
    EXPECT_EQ(QByteArray::fromHex(QByteArray::fromStdString(log).trimmed()), QByteArray("s3cret"));
}

TEST_F(BackupInterop, ArchivesOfInfoZipAndPythonRestore)
{
    ASSERT_TRUE(RequirePeer("zip"));
    const QString tree = base + QStringLiteral("/tree");
    std::string log;
    ASSERT_TRUE(Py({"tree", Str(tree)}, &log)) << log;
    QMap<QString, QByteArray> expected = TreeBytes(tree);
    // A restore loads the settings copy into the store and leaves no file of it in the data
    // folder, so it cannot be part of the expected tree.
    expected.remove(QStringLiteral("settings.ini.bak"));
    // zip -r runs in the tree's folder, so that the names are relative to it.
    const std::string infoZip = dir.File("infozip.zip");
    // The paths go in as positional parameters, with "sh" filling $0, so the shell never
    // interprets characters inside them.
    ASSERT_TRUE(RunToExit(
        dir, {"sh", "-c", "cd \"$1\" && zip -r -q \"$2\" .", "sh", Str(tree), infoZip}, &log))
        << log;
    const std::string pyZip = dir.File("python.zip");
    ASSERT_TRUE(Py({"pyzip", Str(tree), pyZip}, &log)) << log;

    for (const std::string& archive : {infoZip, pyZip}) {
        SCOPED_TRACE(archive);
        // Each archive gets an empty folder of its own, fresh-infozip/ or fresh-python/, so files
        // from the first restore cannot satisfy the second comparison.
        DataRoot =
            base +
            QStringLiteral("/fresh-%1/").arg(QFileInfo(QString::fromStdString(archive)).baseName());
        SettingsStore->clear();
        // This key is in neither archive. It has to disappear, because a restore replaces the
        // store's content and does not merge into it.
        SettingsStore->setValue(QStringLiteral("Options/Stray"), 1);
        SettingsBackup r = Make();
        ASSERT_TRUE(r.Restore(QString::fromStdString(archive))) << qPrintable(r.ErrorText());
        EXPECT_EQ(TreeBytes(DataRoot), expected);
        SettingsStore->sync();
        QSettings again(store.fileName(), QSettings::IniFormat);
        EXPECT_EQ(
            again.allKeys(),
            (QStringList{QStringLiteral("Files/RecordPath"), QStringLiteral("Options/RTPPort")}));
        EXPECT_EQ(again.value(QStringLiteral("Files/RecordPath")).toString(),
                  QStringLiteral("/home/ana/Zürich"));
    }
}

TEST_F(BackupInterop, HostileArchivesChangeNothing)
{
    ASSERT_TRUE(RequirePeer("zip"));
    MakeDataFolder(data);
    SeedStore(SettingsStore);
    const QString hostile = base + QStringLiteral("/hostile");
    std::string log;
    ASSERT_TRUE(Py({"hostile", Str(hostile)}, &log)) << log;
    // An encrypted backup of a valid tree.
    const QString tree = base + QStringLiteral("/tree");
    // Traditional zip encryption hides the contents but leaves the names readable. The archive
    // therefore passes as a backup by its names and fails only when an entry is read, hence the
    // "corrupt" text below.
    ASSERT_TRUE(Py({"tree", Str(tree)}, &log)) << log;
    ASSERT_TRUE(RunToExit(dir,
                          {"sh",
                           "-c",
                           "cd \"$1\" && zip -r -q -P secret \"$2\" .",
                           "sh",
                           Str(tree),
                           Str(hostile + QStringLiteral("/encrypted.zip"))},
                          &log))
        << log;

    const QString notOurs = QStringLiteral("Not a orva backup archive !");
    const QString corrupt = QStringLiteral("Corrupt zip archive");
    const QString noSettings = QStringLiteral("Cannot restore settings from ") + data;
    // An archive refused for what it holds, not for damage, says what was refused.
    const QString badName = QStringLiteral(
        "The archive holds an entry whose name is not allowed (empty, too long, or leading out "
        "of the data folder). Nothing was restored.");
    // The rows that test limits lie well over them: 256 MiB against 64 MiB, and 20000 entries
    // against 10000. Control characters appear escaped in the message, so it cannot change a
    // terminal. In the name_300 text the name is cut after 60 characters: the 11 of "Phonebooks/"
    // plus 49 of the n's, followed by an ellipsis.
    const std::pair<const char*, QString> cases[] = {
        {"dotdot.zip", badName},
        {"dotdot_nested.zip", badName},
        {"zero_256mib.zip",
         QStringLiteral("The archive entry Phonebooks/zero.csv is larger than 64 MiB. Nothing was "
                        "restored.")},
        {"entries_20000.zip",
         QStringLiteral("The archive holds more than 10000 entries. Nothing was restored.")},
        {"control_soh.zip",
         QStringLiteral("The archive holds an entry whose name contains a control character: "
                        "Phonebooks/a\\x01b.csv. Nothing was restored.")},
        {"control_esc.zip",
         QStringLiteral("The archive holds an entry whose name contains a control character: "
                        "Phonebooks/\\x1B[31mred.csv. Nothing was restored.")},
        {"name_300.zip",
         QStringLiteral("The archive holds an entry whose name is too long for the file system: "
                        "Phonebooks/%1\u2026. Nothing was restored.")
             .arg(QString(49, QLatin1Char('n')))},
        {"link.zip",
         QStringLiteral(
             "The archive holds a symbolic link (Phonebooks/link.csv), which no backup holds. "
             "Nothing was restored.")},
        {"link_folder.zip",
         QStringLiteral(
             "The archive holds a symbolic link (Phonebooks/dir), which no backup holds. "
             "Nothing was restored.")},
        {"encrypted.zip", corrupt},
        {"truncated.zip", notOurs},
        {"random.zip", notOurs},
        {"no_phonebooks.zip", notOurs},
        {"settings_missing.zip", noSettings},
        {"settings_empty.zip", noSettings},
        {"settings_binary.zip", noSettings},
    };
    // Pending values are written out before the snapshot. Otherwise the sync inside the loop could
    // change the store's file and look like damage done by a restore.
    SettingsStore->sync();
    const QMap<QString, QByteArray> before = TreeBytes(base);
    // The listing includes folders and hidden names, so even an empty staging folder would be
    // noticed.
    const QStringList beside =
        QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The archives run one after another against the same tree and the same snapshot, so a change
    // made by one would also fail the rows after it.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        SettingsBackup r = Make();
        EXPECT_FALSE(r.Restore(hostile + QLatin1Char('/') + QLatin1String(name)));
        EXPECT_EQ(r.ErrorText(), text);
        SettingsStore->sync();
        // The data folder, the store's file, the sentinel and the archives, byte for byte; no
        // staging folder stays.
        EXPECT_EQ(TreeBytes(base), before);
        EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  beside);
        EXPECT_EQ(ReadBytes(base + QStringLiteral("/sentinel.csv")), QByteArray("keep me"));
    }
    // These are the places where the climbing entries could have landed: beside the data folder,
    // or at the root of the file system.
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("/x.csv")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/x.csv")));
}

// Names a drive or a root would lead elsewhere: both land inside the data folder.
TEST_F(BackupInterop, DriveAndRootEntriesStayInside)
{
    const QString out = base + QStringLiteral("/inside");
    std::string log;
    ASSERT_TRUE(Py({"inside", Str(out)}, &log)) << log;
    // Nothing has created the data folder at this point, so the restore has to make it.
    SettingsBackup r = Make();
    ASSERT_TRUE(r.Restore(out + QStringLiteral("/inside.zip"))) << qPrintable(r.ErrorText());
    // The contents tell the two entries apart: the drive prefix and the leading slash are dropped,
    // and each file ends up directly in the data folder.
    EXPECT_EQ(ReadBytes(data + QStringLiteral("x.csv")), QByteArray("drive"));
    EXPECT_EQ(ReadBytes(data + QStringLiteral("abs.csv")), QByteArray("absolute"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/abs.csv")));
    EXPECT_EQ(ReadBytes(base + QStringLiteral("/sentinel.csv")), QByteArray("keep me"));
}

}  // namespace

}  // namespace settingsbackup_e2e_test
