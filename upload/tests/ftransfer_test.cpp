// The story model without a server: locators and names, the story file's two forms and what is
// kept scrambled at rest, restore (newest file, model version, hostile story files), archive,
// history and the send check; and the protocol's parts that need no answer: the signatures,
// addresses, the refused hosts and the conversions into the story folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "appcore.h"
#include "ftransfer.h"
#include "peer_runner.h"
#include "tone.h"
#include "unprivileged.h"

namespace ftransfer_test {

// A file that can't be opened, text that isn't JSON and a document that isn't an object all come
// back as an empty object. A check that a key is absent therefore also passes on a missing file,
// and needs a check that something was read beside it.
QJsonObject ReadObject(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// True when the file opened and took the whole of the bytes. Earlier content is dropped, and the
// folder must exist already. The data reaches the disk when `f` closes on return, so callers may
// look at the file straight away.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Gives the file a fixed age in whole seconds since the epoch, so that tests of newest-first order
// don't depend on how fast two files were written one after the other.
void SetMtime(const QString& path, time_t when)
{
    utimbuf times{when, when};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// The mask keeps the permission bits together with setuid, setgid and sticky, so a comparison with
// 0600 fails if one of those is set as well. A path that can't be examined gives -1, which equals
// no mode.
int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Gives each test its own settings store, temporary folder and story. Members are destroyed in
// reverse order: `story_` goes before the widgets and the manager, and before `dir_` removes its
// folder. Keep `story_` last and `settings_` first when adding members.
class FTransferTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so tests may rely on a valid folder
    // and a restored story.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // This folder is deliberately not created here: `restore` has to cope with a story folder
        // that doesn't exist yet.
        folder_ = dir_.path() + QStringLiteral("/sornft");
        user_ = dir_.path() + QStringLiteral("/user");
        ASSERT_TRUE(QDir().mkpath(user_));
        FTransfer::attachNetwork(&manager_, &bar_, &label_);
        // Ties the story to its folder. Tests add files and write backups without naming a folder
        // again, so this has to come before them.
        ASSERT_TRUE(story_.restore(folder_)) << story_.LastError().toStdString();
    }
    // `attachNetwork` is static, so its pointers would outlive this fixture. They are cleared
    // while the manager, bar and label still exist.
    void TearDown() override { FTransfer::attachNetwork(nullptr, nullptr, nullptr); }

    // Writes a file into the user's folder, which stands apart from the story folder, and returns
    // its path. The default content is 4 bytes long, a size that tests rely on. EXPECT is used
    // because ASSERT can't leave a function that returns a value.
    QString UserFile(const QString& name, const QByteArray& bytes = "data")
    {
        const QString path = user_ + QLatin1Char('/') + name;
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    // Sets enough for `CanSend` apart from a file. Notification addresses go in as one text
    // separated by semicolons. A failing ASSERT leaves this helper but not the calling test.
    void FillFields()
    {
        ASSERT_TRUE(story_.SetStoryFields(QStringLiteral("Title"),
                                          QStringLiteral("Ann"),
                                          QStringLiteral("Lee"),
                                          QStringLiteral("+1 555"),
                                          QStringLiteral("Radio"),
                                          QStringLiteral("Oslo"),
                                          QStringLiteral("notes"),
                                          QStringLiteral("desk;news")));
    }

    ScopedSettingsStore settings_;
    QTemporaryDir dir_;
    QString folder_;
    QString user_;
    QNetworkAccessManager manager_;
    QProgressBar bar_;
    QLabel label_;
    FTransfer story_;
};

TEST(SanitizeFileName, KeepsTheSetAndTheLast200Characters)
{
    // Brackets are dropped rather than replaced, while the space before them stays.
    EXPECT_EQ(QStringLiteral("Interview 1.wav"),
              SanitizeFileName(QStringLiteral("Interview (1).wav")));
    EXPECT_EQ(QStringLiteral("a-b+c._ d"), SanitizeFileName(QStringLiteral("a-b+c._ d")));
    // The two-byte UTF-8 letter, the slash, the line break and the punctuation all vanish, leaving
    // just the x and the extension.
    EXPECT_EQ(QStringLiteral("x.wav"),
              SanitizeFileName(QString::fromUtf8("\xc3\xa4/x\r\n:*?\".wav")));
    // 250 characters go in and the first 50 are cut, leaving 100 of each letter. Cutting at the
    // front is what lets a long name keep its extension.
    const QString longName = QString(150, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    EXPECT_EQ(QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('b')),
              SanitizeFileName(longName));
}

TEST_F(FTransferTest, LocatorsNumbersAndConvert)
{
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("Interview (1).wav")),
                               QStringLiteral("audio/x-wav")));
    const QString id = story_.storyId;
    // A UUID as text: 32 hex digits and 4 hyphens, without the braces that Qt adds by default.
    EXPECT_EQ(36, id.size());
    EXPECT_EQ(id.toLower(), id);
    EXPECT_FALSE(id.contains(QLatin1Char('{')));
    ASSERT_EQ(1u, story_.files.size());
    // The locator is the story id, the file number padded to three digits and the sanitized name.
    // The name as the user knows it stays unchanged in `originalName`.
    EXPECT_EQ(id + QStringLiteral("_001_Interview 1.wav"), story_.files[0]->fileLocator);
    EXPECT_EQ(QStringLiteral("Interview (1).wav"), story_.files[0]->originalName);
    EXPECT_TRUE(story_.files[0]->convert);
    // The size is held as text, here for the 4 bytes that `UserFile` writes by default.
    EXPECT_EQ(QStringLiteral("4"), story_.files[0]->fileSize);

    // `AddFile` takes its number from this counter and then moves it on, so setting it chooses the
    // next locator.
    story_.nextFileNumber = 7;
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("show.OPL")), QString()));
    EXPECT_EQ(id + QStringLiteral("_007_show.OPL"), story_.files[1]->fileLocator);
    // No MIME type was given, so the extension alone marks the file for conversion, and upper case
    // doesn't hinder that.
    EXPECT_TRUE(story_.files[1]->convert);
    story_.nextFileNumber = 100;
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("photo.jpg")), QString()));
    EXPECT_EQ(id + QStringLiteral("_100_photo.jpg"), story_.files[2]->fileLocator);
    EXPECT_FALSE(story_.files[2]->convert);
    // The name has 194 characters, so id, number and name make 36 + 5 + 194 = 235. Cutting to the
    // last 200 drops 35 from the front, which leaves a single character of the id before "_101_".
    // The number and the name survive whole.
    const QString longName = QString(190, QLatin1Char('n')) + QStringLiteral(".txt");
    ASSERT_TRUE(story_.AddFile(UserFile(longName), QString()));
    EXPECT_EQ(200, story_.files[3]->fileLocator.size());
    EXPECT_TRUE(story_.files[3]->fileLocator.endsWith(QStringLiteral("_101_") + longName))
        << story_.files[3]->fileLocator.toStdString();
    EXPECT_FALSE(story_.files[3]->fileLocator.startsWith(id));

    // A listed path changes nothing and writes nothing.
    ASSERT_TRUE(QFile::remove(story_.storyFilePath));
    // The story file was removed just before, so it would reappear if adding a listed path wrote a
    // backup.
    EXPECT_TRUE(story_.AddFile(user_ + QStringLiteral("/photo.jpg"), QString()));
    EXPECT_EQ(4u, story_.files.size());
    EXPECT_FALSE(QFileInfo::exists(story_.storyFilePath));

    // An unreadable entry stays listed with its error.
    EXPECT_FALSE(story_.AddFile(user_ + QStringLiteral("/missing.wav"), QString()));
    EXPECT_EQ(QStringLiteral("Error: File cannot be read"), story_.LastError());
    EXPECT_EQ(5u, story_.files.size());
    // photo.jpg took 100 and the long name 101. The path already listed took no number, but the
    // unreadable file took 102 although adding it failed.
    EXPECT_EQ(103, story_.nextFileNumber);

    // Entries are found by their path. The error text begins with the signature of the method that
    // failed.
    EXPECT_FALSE(story_.removeFile(user_ + QStringLiteral("/none")));
    EXPECT_EQ(QStringLiteral("bool FTransfer::removeFile(const QString&)File was not in List"),
              story_.LastError());
    EXPECT_TRUE(story_.removeFile(user_ + QStringLiteral("/photo.jpg")));
    EXPECT_EQ(4u, story_.files.size());
}

TEST_F(FTransferTest, WorkingAndCleanFormsKeepSecretsScrambled)
{
    // Everything but the title is empty, so that the stored form of an empty notification list can
    // be checked below.
    ASSERT_TRUE(story_.SetStoryFields(QStringLiteral("T"),
                                      QString(),
                                      QString(),
                                      QString(),
                                      QString(),
                                      QString(),
                                      QString(),
                                      QString()));
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("a.jpg"), QByteArray(40000, 'x')),
                               QStringLiteral("image/jpeg")));
    story_.token = QStringLiteral("tok-plain-123");
    story_.key = QStringLiteral("key-plain-456");
    ASSERT_TRUE(story_.backup());
    // Files are readable by their owner alone, folders can be entered by their owner alone. The
    // story holds a token and a key, so looser modes would show them to other users.
    EXPECT_EQ(0600, Mode(story_.storyFilePath));
    EXPECT_EQ(0700, Mode(folder_));
    EXPECT_EQ(0700, Mode(FTransfer::HistoryFolder()));
    QFile raw(story_.storyFilePath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    // Searches the raw bytes rather than the parsed fields, so a secret written under some other
    // name would be found too.
    EXPECT_FALSE(text.contains("tok-plain-123"));
    EXPECT_FALSE(text.contains("key-plain-456"));

    QJsonObject o = ReadObject(story_.storyFilePath);
    EXPECT_EQ(QStringLiteral("0.1"), o.value(QStringLiteral("TelvoModelVersion")).toString());
    // The default of true makes a missing "Finished" fail here as well as one that is true.
    EXPECT_EQ(false, o.value(QStringLiteral("Finished")).toBool(true));
    EXPECT_FALSE(o.value(QStringLiteral("TransferToken")).toString().isEmpty());
    // An empty notification list is stored as an array holding one empty string, not as an empty
    // array. Reading it back must undo that, as checked further down.
    EXPECT_EQ(QJsonArray{QString()}, o.value(QStringLiteral("Notification")).toArray());
    EXPECT_TRUE(o.value(QStringLiteral("FileNumber")).isDouble());
    EXPECT_TRUE(o.value(QStringLiteral("ModificationDateAndTime")).toString().endsWith('Z'));
    QJsonObject f = o.value(QStringLiteral("FileList")).toArray().at(0).toObject();
    // Types differ within one entry: the file size is stored as text, the last chunk id as a
    // number.
    EXPECT_EQ(QStringLiteral("40000"), f.value(QStringLiteral("FileSize")).toString());
    EXPECT_TRUE(f.value(QStringLiteral("LastChunkId")).isDouble());
    for (const char* k : {"UploadFile", "Finished", "Convert"})
        EXPECT_TRUE(f.contains(QLatin1String(k))) << k;

    // `complete` chooses the form that `backup` writes. The clean form leaves out the transfer
    // state: the token and key fields, the local path and the finished and convert marks.
    story_.complete = true;
    ASSERT_TRUE(story_.backup());
    o = ReadObject(story_.storyFilePath);
    for (const char* k : {"Finished", "TransferToken", "TransferHmac"})
        EXPECT_FALSE(o.contains(QLatin1String(k))) << k;
    f = o.value(QStringLiteral("FileList")).toArray().at(0).toObject();
    for (const char* k : {"UploadFile", "Finished", "Convert"})
        EXPECT_FALSE(f.contains(QLatin1String(k))) << k;

    // Read back: the token and key unscramble, the empty notification list stays empty.
    story_.complete = false;
    // The working form has to be written again first, since the clean form just saved has no token
    // or key to read back.
    ASSERT_TRUE(story_.backup());
    FTransfer again;
    ASSERT_TRUE(again.restore(folder_)) << again.LastError().toStdString();
    EXPECT_EQ(story_.storyId, again.storyId);
    EXPECT_EQ(QStringLiteral("tok-plain-123"), again.token);
    EXPECT_EQ(QStringLiteral("key-plain-456"), again.key);
    EXPECT_TRUE(again.notificationList.isEmpty());
    ASSERT_EQ(1u, again.files.size());
    EXPECT_EQ(story_.files[0]->fileLocator, again.files[0]->fileLocator);
    EXPECT_FALSE(again.files[0]->finished);

    // A stored value that does not unscramble reads as no token.
    o = ReadObject(again.storyFilePath);
    // The plain token is put where a scrambled one belongs. The rest of the object, "TransferHmac"
    // included, is left as it was read.
    o.insert(QStringLiteral("TransferToken"), QStringLiteral("tok-plain-123"));
    ASSERT_TRUE(WriteBytes(again.storyFilePath, QJsonDocument(o).toJson()));
    FTransfer third;
    EXPECT_TRUE(third.restore(folder_));
    EXPECT_TRUE(third.token.isEmpty());
    // The key is dropped along with the token although its own field wasn't touched: the two are
    // useful only as a pair.
    EXPECT_TRUE(third.key.isEmpty());
}

TEST_F(FTransferTest, RestoreTakesTheNewestAndReportsTheModelVersion)
{
    // A folder without a story file isn't an error: `restore` succeeds and the story has no id
    // yet.
    FTransfer none;
    EXPECT_TRUE(none.restore(folder_));
    EXPECT_TRUE(none.storyId.isEmpty());

    // The parameters come as id, version, title, but the text takes the version first, which is
    // why the arguments below are in another order. "Finished" is left out on purpose, both for
    // the story and for its file.
    const auto story = [](const char* id, const char* version, const char* title) {
        return QStringLiteral("{\"TelvoModelVersion\":\"%1\",\"MainExternalIdentification\":\"%2\","
                              "\"WorkingTitle\":\"%3\",\"FileNumber\":4,\"Notification\":[\"a\","
                              "\"\",\"b\"],\"FileList\":[{\"FileLocator\":\"L\",\"UploadFile\":"
                              "\"/x\",\"LastChunkId\":2}]}")
            .arg(QLatin1String(version), QLatin1String(id), QLatin1String(title))
            .toUtf8();
    };
    ASSERT_TRUE(WriteBytes(folder_ + QStringLiteral("/old.json"), story("old", "0.1", "Old")));
    ASSERT_TRUE(WriteBytes(folder_ + QStringLiteral("/new.json"), story("new", "0.2", "New")));
    // Makes old.json clearly the older one. Without this both files could bear the same time and
    // the choice between them would be open.
    SetMtime(folder_ + QStringLiteral("/old.json"), 1000000);
    FTransfer t;
    // A different model version makes `restore` return false, yet the story is loaded all the
    // same, as the fields checked below show. False therefore doesn't mean that the object is
    // empty.
    EXPECT_FALSE(t.restore(folder_));
    EXPECT_TRUE(t.LastError().endsWith(QStringLiteral("Wrong Model Version")));
    EXPECT_TRUE(
        t.LastError().startsWith(QStringLiteral("bool FTransfer::restore(const QString&)")));
    EXPECT_EQ(QStringLiteral("new"), t.storyId);
    EXPECT_EQ(QStringLiteral("New"), t.workingTitle);
    EXPECT_EQ(4, t.nextFileNumber);
    // The empty string in the middle is kept, so the joined text has two semicolons in a row.
    EXPECT_EQ(QStringLiteral("a;;b"), t.notificationList);
    ASSERT_EQ(1u, t.files.size());
    EXPECT_TRUE(t.files[0]->finished);  // no "Finished": finished
    EXPECT_EQ(2, t.files[0]->lastChunkId);
    EXPECT_EQ(QStringLiteral("/x"), t.files[0]->fileName());
    // A missing "Finished" counts as finished for a file entry, but it doesn't mark the story
    // itself as complete.
    EXPECT_FALSE(t.complete);
}

// Hostile story files: each loads or fails with a text, never crashes, and leaves fields that
// are of the wrong type as they were.
TEST_F(FTransferTest, HostileStoryFiles)
{
    // `loads` is the expected result of `restore` and `files` the expected length of the list,
    // which is also checked when loading fails.
    struct Case {
        const char* name;
        QByteArray text;
        bool loads;
        int files;
    };
    QByteArray many = "{\"FileList\":[";
    // The conditional puts a comma before each entry but the first, as JSON allows none in front
    // or at the end.
    for (int i = 0; i < 10000; ++i)
        many += QByteArray(i ? "," : "") + "{\"FileLocator\":\"f" + QByteArray::number(i) + "\"}";
    many += "]}";
    const Case cases[] = {
        {"truncated", "{\"WorkingTitle\":\"a\",\"FileList\":[{", false, 0},
        {"repeated_names", "{\"WorkingTitle\":\"a\",\"WorkingTitle\":\"b\"}", true, 0},
        {"filelist_not_array", "{\"FileList\":{\"a\":1}}", true, 0},
        {"many_files", many, true, 10000},
        {"filenumber_string", "{\"FileNumber\":\"9\"}", true, 0},
        {"chunk_below_minus_one",
         "{\"FileList\":[{\"LastChunkId\":-5,\"FileSize\":\"abc\",\"Finished\":false}]}",
         true,
         1},
        {"array_document", "[1,2]", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the previous case's story file, so that s.json is the one candidate in the
        // folder.
        QDir(folder_).removeRecursively();
        FTransfer t;
        // Run while the folder is missing, so that it gets created; `WriteBytes` below couldn't
        // create it.
        ASSERT_TRUE(t.restore(folder_));
        ASSERT_TRUE(WriteBytes(folder_ + QStringLiteral("/s.json"), c.text));
        // A marker value. None of the cases has a numeric "FileNumber", so it must still be 3
        // afterwards; the text "9" is not converted.
        t.nextFileNumber = 3;
        EXPECT_EQ(c.loads, t.restore(folder_)) << t.LastError().toStdString();
        EXPECT_EQ(size_t(c.files), t.files.size());
        EXPECT_EQ(3, t.nextFileNumber);
        // When a name is repeated, the later value wins.
        if (QLatin1String(c.name) == QLatin1String("repeated_names")) {
            EXPECT_EQ(QStringLiteral("b"), t.workingTitle);
        }
        // Just one case expects a single file. Its chunk id of -5 is raised to -1, which means
        // that nothing was sent, and its size "abc" counts as 0 in the total.
        if (c.files == 1) {
            EXPECT_EQ(-1, t.files[0]->lastChunkId);
            EXPECT_FLOAT_EQ(0.0f, t.TotalSizeGb());
        }
    }
}

TEST_F(FTransferTest, SendCheckAndSinglePrecisionSizes)
{
    FillFields();
    EXPECT_FALSE(story_.CanSend());  // no file
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("a.bin")), QString()));
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("b.bin")), QString()));
    EXPECT_TRUE(story_.CanSend());
    // Each size is 2^30 bytes, so together they make exactly 2.0, and a total equal to the limit
    // may still be sent.
    story_.maxTotalSizeGb = 2;
    story_.files[0]->fileSize = QStringLiteral("1073741824");
    story_.files[1]->fileSize = QStringLiteral("1073741824");
    EXPECT_FLOAT_EQ(2.0f, story_.TotalSizeGb());
    EXPECT_TRUE(story_.CanSend());
    // 6 bytes over the limit. Sizes are added in single precision, where neighbouring values near
    // 2^30 bytes lie 128 bytes apart, so the surplus is rounded away.
    story_.files[1]->fileSize = QStringLiteral("1073741830");  // a few bytes are not seen
    EXPECT_TRUE(story_.CanSend());
    // 16 MiB more is 1/64 of a GB. The total of 2.015625 is well within the precision and over the
    // limit.
    story_.files[1]->fileSize = QString::number(1073741824LL + 16 * 1048576);
    EXPECT_FALSE(story_.CanSend());
    // A limit of 0 means that there is no limit; the same total now passes.
    story_.maxTotalSizeGb = 0;
    EXPECT_TRUE(story_.CanSend());
    // Pointers to members let one loop empty a single required field at a time. The value is put
    // back after the check, so a failure in the next round is due to that round's field.
    for (auto field : {&FTransfer::workingTitle,
                       &FTransfer::familyName,
                       &FTransfer::locationDescription,
                       &FTransfer::notificationList,
                       &FTransfer::telephoneNumber}) {
        const QString kept = story_.*field;
        (story_.*field).clear();
        EXPECT_FALSE(story_.CanSend());
        story_.*field = kept;
    }
    // Both are emptied together and sending is still allowed, so neither is required.
    story_.givenName.clear();
    story_.organisation.clear();
    EXPECT_TRUE(story_.CanSend());
    // Complete fields and files aren't enough: an attached network is part of the send check.
    FTransfer::attachNetwork(nullptr, nullptr, nullptr);
    EXPECT_FALSE(story_.CanSend());
}

TEST_F(FTransferTest, HistoryArchiveAndRestore)
{
    FillFields();
    const QString mine = UserFile(QStringLiteral("clip.bin"), "abc");
    ASSERT_TRUE(story_.AddFile(mine, QString()));
    // Taken before `DiscardStory`, because the history file is named after this id and is needed
    // further down.
    const QString cancelledId = story_.storyId;
    ASSERT_TRUE(story_.Archive());  // cancelled: working form
    story_.DiscardStory();
    // Discarding a story leaves the user's own file in place.
    EXPECT_TRUE(QFileInfo::exists(mine));

    FillFields();
    story_.workingTitle = QStringLiteral("Sent one");
    story_.complete = true;
    ASSERT_TRUE(story_.Archive());  // sent: clean form
    // The path is built from the current id, so it has to be made before the story is discarded.
    const QString sentFile =
        FTransfer::HistoryFolder() + QLatin1Char('/') + story_.storyId + QStringLiteral(".json");
    story_.DiscardStory();
    EXPECT_EQ(0600, Mode(sentFile));
    // Makes the cancelled story the older one, which fixes the order of the rows: the list shows
    // the newest first.
    SetMtime(FTransfer::HistoryFolder() + QLatin1Char('/') + cancelledId + QStringLiteral(".json"),
             1000000);

    QTreeWidget tree;
    ASSERT_TRUE(story_.ListHistory(&tree));
    ASSERT_EQ(2, tree.topLevelItemCount());
    // Column 2 tells a sent story from a cancelled one, judged from the form it was archived in.
    // Column 3 holds the title, column 1 the number of files, and column 0 carries the path of the
    // history file as hidden data.
    EXPECT_EQ(QStringLiteral("Send"), tree.topLevelItem(0)->text(2));
    EXPECT_EQ(QStringLiteral("Sent one"), tree.topLevelItem(0)->text(3));
    EXPECT_EQ(QStringLiteral("Cancelled"), tree.topLevelItem(1)->text(2));
    EXPECT_EQ(QStringLiteral("1"), tree.topLevelItem(1)->text(1));
    EXPECT_EQ(sentFile, tree.topLevelItem(0)->data(0, Qt::UserRole).toString());

    // A story being put together goes into the history as cancelled when another comes back.
    FillFields();
    const QString current = story_.storyId;
    const QString path = tree.topLevelItem(1)->data(0, Qt::UserRole).toString();
    // The path comes from the row, as it would when a user picks it. The story in progress is
    // archived first, and then the chosen one takes its place.
    ASSERT_TRUE(story_.RestoreFromHistory(path)) << story_.LastError().toStdString();
    EXPECT_EQ(cancelledId, story_.storyId);
    ASSERT_EQ(1u, story_.files.size());
    EXPECT_EQ(mine, story_.files[0]->fileName());
    // The restored story starts from the beginning: no chunk has been sent and the file isn't
    // finished.
    EXPECT_EQ(-1, story_.files[0]->lastChunkId);
    EXPECT_FALSE(story_.files[0]->finished);
    EXPECT_TRUE(QFileInfo::exists(FTransfer::HistoryFolder() + QLatin1Char('/') + current +
                                  QStringLiteral(".json")));
    // The replaced story must not leave its file behind, or the next `restore` could find two
    // candidates. The history lies in a folder of its own and isn't counted here.
    EXPECT_EQ(1, QDir(folder_).entryList({QStringLiteral("*.json")}, QDir::Files).size());

    ASSERT_TRUE(story_.ClearHistory());
    EXPECT_TRUE(QDir(FTransfer::HistoryFolder()).entryList(QDir::Files).isEmpty());
}

// As root every file opens, so the unreadable history file is met by an ordinary user.
TEST(FTransferHistory, AnUnreadableFileStopsTheListing)
{
    // The fixture isn't used, because the story is made inside the unprivileged run and not by
    // this test directly.
    ScratchDir t;
    ASSERT_TRUE(t.ok());
    const QString folder = QString::fromStdString(t.File("sornft"));
    const QString history = folder + QStringLiteral("/history");
    ASSERT_TRUE(QDir().mkpath(history));
    // Returns the path so that the mode of the file can be changed in the same statement.
    // "Finished" is present and false, as in a working story.
    const auto write = [&](const char* name, const char* title, time_t when) {
        const QString path = history + QLatin1Char('/') + QLatin1String(name);
        WriteBytes(path,
                   QStringLiteral("{\"WorkingTitle\":\"%1\",\"Finished\":false}")
                       .arg(QLatin1String(title))
                       .toUtf8());
        SetMtime(path, when);
        return path;
    };
    // The times fall from a to c, so the locked file is met between two readable ones and the test
    // can tell a stop from a skip.
    write("a.json", "newest", 3000000);
    ::chmod(QFile::encodeName(write("b.json", "locked", 2000000)).constData(), 0);
    write("c.json", "oldest", 1000000);
    UnprivilegedTree tree(t.path());
    ASSERT_TRUE(tree.ok());
    std::string out;
    // The outcome travels back as text in `out`: the title of each listed row followed by a
    // semicolon, then "ok" or the error.
    ASSERT_TRUE(RunUnprivileged(
        [&] {
            // `ListHistory` is given no folder, so `restore` has to name it first.
            FTransfer story;
            if (!story.restore(folder))
                return std::string("restore failed");
            QTreeWidget list;
            const bool ok = story.ListHistory(&list);
            std::string rows;
            for (int i = 0; i < list.topLevelItemCount(); ++i)
                rows += list.topLevelItem(i)->text(3).toStdString() + ";";
            return rows + (ok ? "ok" : "failed:" + story.LastError().toStdString());
        },
        &out));
    // Position 0 means that the text starts this way. The newest row was listed before the failure
    // and stays in the tree, while "oldest" doesn't appear because the listing stopped at the
    // locked file.
    EXPECT_EQ(0u, out.find("newest;failed:")) << out;
}

// The metadata entry's frozen copy: written in the clean form before its first chunk, written
// again by restore while no chunk of it went out, and kept once one did. A chunk size below 1
// counts as 16384.
TEST_F(FTransferTest, MetadataCopyAndChunkSizeFallback)
{
    FillFields();
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("a.bin")), QString()));
    // The token, the key and a file marked as finished make the story look as if its content had
    // gone out. What remains for `SendNext` is the metadata.
    story_.token = QStringLiteral("t");
    story_.key = QStringLiteral("k");
    story_.files[0]->finished = true;
    story_.files[0]->lastChunkId = 0;
    SettingsStore->setValue(QLatin1String(kFtHostSetting), QStringLiteral("127.0.0.1:9"));
    QNetworkReply* reply = story_.SendNext(false);  // the metadata's first chunk
    ASSERT_NE(nullptr, reply) << story_.LastError().toStdString();
    // The request is dropped at once. No answer is needed, since the copy is written before the
    // chunk is sent, and no chunk counts as sent.
    reply->abort();
    reply->deleteLater();
    ASSERT_NE(nullptr, story_.metadata);
    const QString copy = story_.metadata->fileName();
    // The copy lies in a folder of its own, under the story's id. Unlike the locators of added
    // files, its locator has no number.
    EXPECT_EQ(folder_ + QStringLiteral("/outbox/") + story_.storyId + QStringLiteral(".json"),
              copy);
    EXPECT_EQ(story_.storyId + QStringLiteral(".json"), story_.metadata->fileLocator);
    // Both forms exist side by side: the copy to be sent is clean, while the story file keeps the
    // working form so that the transfer can be resumed.
    EXPECT_FALSE(ReadObject(copy).contains(QStringLiteral("Finished")));
    EXPECT_EQ(0600, Mode(copy));
    EXPECT_TRUE(ReadObject(story_.storyFilePath).contains(QStringLiteral("Finished")));

    ASSERT_TRUE(QFile::remove(copy));
    FTransfer again;
    ASSERT_TRUE(again.restore(folder_)) << again.LastError().toStdString();
    ASSERT_NE(nullptr, again.metadata);
    // The metadata entry is held apart from the list and doesn't count as one of the user's files.
    EXPECT_EQ(1u, again.files.size());
    // Checked first because a missing copy would read as an empty object, and the next check would
    // then pass without proving anything.
    EXPECT_FALSE(ReadObject(copy).isEmpty());
    EXPECT_FALSE(ReadObject(copy).contains(QStringLiteral("TransferToken")));
    // The token comes from the working story file; the copy doesn't contain it.
    EXPECT_EQ(QStringLiteral("t"), again.token);

    again.chunkSize = 0;
    EXPECT_EQ(16384, again.EffectiveChunkSize());
    again.chunkSize = -3;
    EXPECT_EQ(16384, again.EffectiveChunkSize());
    again.DiscardStory();
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// ---- Protocol parts without a server

TEST(StorySignature, KnownAnswerOfTheChunkText)
{
    // echo -n '0L<sha256 of "abc">' | openssl dgst -sha256 -hmac key
    const QByteArray text = ChunkSignedText(0, QStringLiteral("L"), "abc");
    // The signed text is the chunk number, the locator and the SHA-256 of the data in lower-case
    // hex, joined without separators. A changed chunk thus changes the signature although the data
    // itself isn't in the text.
    EXPECT_EQ(QByteArray("0Lba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"),
              text);
    EXPECT_EQ(QByteArray("40f7f475f08affddd329884af617d2405173f9ee681170b1acbb3d411edf81a8"),
              StorySignature(QStringLiteral("key"), text));
}

TEST(StoryTransferBase, HostsAndRefusals)
{
    // Settings are changed below, and a plain TEST has no fixture to supply a store of its own.
    ScopedSettingsStore settings;
    struct Case {
        const char* host;
        const char* https;  // empty: refused
    };
    // Paths, user names and spaces are refused, so the setting can't turn the address into
    // something other than host and port. 99999 is above the highest port, 65535, and a colon
    // needs a port after it. The double slash is part of the expected address.
    const Case cases[] = {
        {"", ""},
        {"ft.example", "https://ft.example//upload/api/"},
        {"127.0.0.1:8443", "https://127.0.0.1:8443//upload/api/"},
        {"[::1]:99", "https://[::1]:99//upload/api/"},
        {"a/b", ""},
        {"user@host", ""},
        {"ho st", ""},
        {"host:99999", ""},
        {"host:", ""},
    };
    for (const Case& c : cases) {
        SettingsStore->setValue(QLatin1String(kFtHostSetting), QString::fromUtf8(c.host));
        // A refusal gives an empty URL, whose text equals the empty string in the table.
        EXPECT_EQ(QString::fromUtf8(c.https), StoryTransferBase(false).toString()) << c.host;
    }
    // The flag changes the scheme to http and nothing else in the address.
    SettingsStore->setValue(QLatin1String(kFtHostSetting), QStringLiteral("h:1"));
    EXPECT_EQ(QStringLiteral("http://h:1//upload/api/"), StoryTransferBase(true).toString());
}

TEST_F(FTransferTest, NothingIsSentWithoutAUsableHostOrNetwork)
{
    FillFields();
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("a.bin")), QString()));
    for (const char* host : {"", "a b", "x@y", "a/b"}) {
        SettingsStore->setValue(QLatin1String(kFtHostSetting), QLatin1String(host));
        // The null result comes with an error that names the setting to correct.
        EXPECT_EQ(nullptr, story_.RequestToken()) << host;
        EXPECT_TRUE(story_.LastError().contains(QStringLiteral("Upload/FT/Host")));
        // With a token set, a missing one can't be the reason why `SendNext` refuses. It is
        // cleared again so that the next host also starts without one.
        story_.token = QStringLiteral("t");
        EXPECT_EQ(nullptr, story_.SendNext(false)) << host;
        EXPECT_TRUE(story_.LastError().contains(QStringLiteral("Upload/FT/Host")));
        story_.token.clear();
    }
    // The last refused host is still set, yet the error is about the network, so that is checked
    // first.
    FTransfer::attachNetwork(nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, story_.RequestToken());
    EXPECT_EQ(QStringLiteral("call attachNetwork 1e !!"), story_.LastError());
}

// Headers never carry a control character or a locator outside the file-name set; a FIFO or a
// folder named as upload file is refused before it is opened.
TEST_F(FTransferTest, RefusedBeforeAnyHeaderIsBuilt)
{
    // A usable host, so that the refusals below are due to the entry's own data.
    SettingsStore->setValue(QLatin1String(kFtHostSetting), QStringLiteral("127.0.0.1:9"));
    ASSERT_TRUE(story_.AddFile(UserFile(QStringLiteral("a.bin")), QString()));
    FtFileEntry& e = *story_.files[0];
    // A line break in the token would end its header and start another one, here "X: y".
    EXPECT_EQ(nullptr,
              e.SendChunk(&manager_, QStringLiteral("t\r\nX: y"), QStringLiteral("k"), false, 4));
    EXPECT_FALSE(e.errorText.isEmpty());
    e.fileLocator = QStringLiteral("a\nb");
    EXPECT_EQ(nullptr, e.SendChunk(&manager_, QStringLiteral("t"), QStringLiteral("k"), false, 4));
    // Turns the locator into "ab". Otherwise the bad locator could still be the reason for the
    // refusals that follow.
    e.fileLocator = SanitizeFileName(e.fileLocator);
    const QString fifo = user_ + QStringLiteral("/pipe");
    // Opening a FIFO for reading waits for a writer, and there is none here. If the check came
    // after opening, the test would hang.
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    for (const QString& path : {fifo, user_, user_ + QStringLiteral("/gone")}) {
        e.file.setFileName(path);
        // Cleared in each round, so that the text checked below comes from this path and not from
        // the one before.
        e.errorText.clear();
        EXPECT_EQ(nullptr,
                  e.SendChunk(&manager_, QStringLiteral("t"), QStringLiteral("k"), false, 4));
        EXPECT_TRUE(e.errorText.startsWith(QStringLiteral("Cannot read File")));
        // A refused file must not count as sent, or the story could be completed without it.
        EXPECT_FALSE(e.finished);
    }
    // A stored chunk id past the file's end.
    e.file.setFileName(user_ + QStringLiteral("/a.bin"));
    e.errorText.clear();
    // The file has 4 bytes, so even chunks of a single byte would end with id 3.
    e.lastChunkId = 5;
    EXPECT_EQ(nullptr, e.SendChunk(&manager_, QStringLiteral("t"), QStringLiteral("k"), false, 4));
    EXPECT_FALSE(e.errorText.isEmpty());
    EXPECT_FALSE(e.finished);
    // Back to nothing sent, so that the changed size is the one thing left to refuse.
    e.lastChunkId = -1;
    // A file that grew after it was added.
    e.file.setFileName(user_ + QStringLiteral("/a.bin"));
    e.errorText.clear();
    // 6 bytes now, against the 4 recorded when the file was added. Sending it would not match the
    // size stated in the story.
    ASSERT_TRUE(WriteBytes(e.fileName(), "grown!"));
    EXPECT_EQ(nullptr, e.SendChunk(&manager_, QStringLiteral("t"), QStringLiteral("k"), false, 4));
    EXPECT_FALSE(e.errorText.isEmpty());
    EXPECT_FALSE(e.finished);
}

// Conversions: two "take.wav" from different folders become two files in the story folder; a
// WAV without samples stays as it is; removing or discarding never deletes the user's files.
TEST_F(FTransferTest, ConversionsHaveTheirOwnFilesAndUserFilesSurvive)
{
    const ToneSpec tone{};
    ASSERT_TRUE(QDir().mkpath(user_ + QStringLiteral("/one")));
    ASSERT_TRUE(QDir().mkpath(user_ + QStringLiteral("/two")));
    const QString one = user_ + QStringLiteral("/one/take.wav");
    const QString two = user_ + QStringLiteral("/two/take.wav");
    ASSERT_TRUE(WriteWav16(one.toStdString(), MakeTone16(tone, 4800), 48000, 2));
    // Pitch, channels and length all differ from the first tone, so equal output later would mean
    // that one conversion had overwritten the other.
    ToneSpec other = tone;
    other.hz = 440.0;
    other.channels = 1;
    ASSERT_TRUE(WriteWav16(two.toStdString(), MakeTone16(other, 9600), 48000, 1));
    const QString empty = user_ + QStringLiteral("/empty.wav");
    ASSERT_TRUE(WriteWav16(empty.toStdString(), {}, 48000, 1));
    // A user's file inside the story folder, with the name a conversion gives.
    const QString inside = folder_ + QStringLiteral("/take.mp2");
    ASSERT_TRUE(WriteBytes(inside, "user's own"));
    // The order matters: the entries are used by index below, and their numbers run from 001 to
    // 004.
    ASSERT_TRUE(story_.AddFile(one, QStringLiteral("audio/x-wav")));
    ASSERT_TRUE(story_.AddFile(two, QStringLiteral("audio/x-wav")));
    ASSERT_TRUE(story_.AddFile(empty, QStringLiteral("audio/x-wav")));
    ASSERT_TRUE(story_.AddFile(inside, QString()));
    // Kept for comparison, since a conversion gives the entry a new locator.
    const QString locator = story_.files[0]->fileLocator;

    // The format 0 gives MP2. After the conversion the entry describes the new file: name, MIME
    // type and path are replaced and the convert mark is cleared.
    for (int i = 0; i < 2; ++i) {
        FtFileEntry& e = *story_.files[size_t(i)];
        ASSERT_TRUE(e.PrepareFile(0)) << e.errorText.toStdString();
        EXPECT_FALSE(e.convert);
        EXPECT_EQ(QStringLiteral("take.mp2"), e.originalName);
        EXPECT_EQ(QStringLiteral("audio/MPA"), e.mimeType);
        EXPECT_TRUE(e.fileName().startsWith(folder_ + QStringLiteral("/converted/")));
        EXPECT_EQ(0600, Mode(e.fileName()));
        // With the mark cleared there is nothing left to convert, so a second call returns false
        // and leaves the entry alone.
        EXPECT_FALSE(e.PrepareFile(0));  // converted once
    }
    // The file number 001 stays; just the name part follows the new extension.
    EXPECT_EQ(story_.storyId + QStringLiteral("_001_take.mp2"), story_.files[0]->fileLocator);
    EXPECT_NE(locator, story_.files[0]->fileLocator);
    // Both entries are called take.mp2, but on disk they need different paths, or the second would
    // replace the first.
    EXPECT_NE(story_.files[0]->fileName(), story_.files[1]->fileName());
    QFile a(story_.files[0]->fileName());
    QFile b(story_.files[1]->fileName());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_NE(a.readAll(), b.readAll());
    EXPECT_TRUE(label_.text().startsWith(QStringLiteral("Creating File: take.mp2")));

    FtFileEntry& silent = *story_.files[2];
    // True although nothing was converted: the mark stays set and the entry still points to the
    // user's file.
    EXPECT_TRUE(silent.PrepareFile(0));
    EXPECT_TRUE(silent.convert);
    EXPECT_EQ(empty, silent.fileName());

    // AAC gets its own MIME type.
    ASSERT_TRUE(story_.AddFile(user_ + QStringLiteral("/one/../two/take.wav"), QString()));
    // The same WAV can be listed again because its first entry now points to the converted file.
    // With no MIME type given, the extension marks it for conversion.
    FtFileEntry& aac = *story_.files.back();
    ASSERT_TRUE(aac.PrepareFile(3)) << aac.errorText.toStdString();
    EXPECT_EQ(QStringLiteral("audio/aac"), aac.mimeType);
    EXPECT_TRUE(aac.originalName.endsWith(QStringLiteral(".aac")));

    // Read before the removal, which takes the entry out of the list.
    const QString converted = story_.files[0]->fileName();
    EXPECT_TRUE(story_.removeFile(converted));
    // The program made this file, so it is deleted together with its entry.
    EXPECT_FALSE(QFileInfo::exists(converted));
    EXPECT_TRUE(story_.removeFile(inside));
    // Being in the story folder isn't enough for a file to be deleted; this one was added by the
    // user and stays.
    EXPECT_TRUE(QFileInfo::exists(inside));
    story_.DiscardStory();
    EXPECT_TRUE(QFileInfo::exists(inside));
    EXPECT_TRUE(QFileInfo::exists(one) && QFileInfo::exists(two) && QFileInfo::exists(empty));
    // The remaining conversions, the AAC file among them, went with the story. Without
    // NoDotAndDotDot the list would hold "." and ".." and could not be empty.
    EXPECT_TRUE(QDir(folder_ + QStringLiteral("/converted"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

}  // namespace ftransfer_test
