// The ".opl" playlist file: round trips of items and parts through the INI file (python3's
// configparser reads what is written), the all-or-nothing load, part values and their defaults,
// files in the older form without a part count, shrinking, refused paths and damaged files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "playlistfile.h"
#include "scratch_home.h"

namespace playlistfile_test {

namespace {

// Frames of one part, used both to build records and as the expected result in the table of
// hand-written files, so an expectation such as 10 to 20 is written the same way in both places.
struct PartSpec {
    int32_t start;
    int32_t end;
};

// The strings are UTF-8 and go through QString::fromUtf8 before use. The file goes through Media,
// so "../up.wav" ends up one folder above the playlist, and the friendly name may be empty.
struct ItemSpec {
    const char* file;  // relative to the playlist's folder
    const char* friendly;
    int32_t total;
    std::vector<PartSpec> parts;
};

// One item of the record type, its parts malloc'ed as the engine frees them.
PlaylistItem MakeItem(const QString& path,
                      const QString& friendly,
                      int32_t total,
                      const std::vector<PartSpec>& parts)
{
    PlaylistItem item;
    ClearPlaylistItem(&item);
    EXPECT_TRUE(SetPlaylistItemPath(&item, QFile::encodeName(path).constData()));
    // The size counts UTF-16 units, not characters. At most 255 are copied because the field has
    // 256 units and the last one must stay free for the terminating zero that Display looks for.
    const int n = std::min<int>(friendly.size(), 255);
    std::copy(friendly.utf16(), friendly.utf16() + n, item.displayName);
    item.totalFrames = total;
    item.partCount = int32_t(parts.size());
    // The spare element keeps the request above zero bytes, so an item with an empty part list
    // still gets an array. The part count leaves the spare out.
    item.parts = static_cast<PlaylistPart*>(std::calloc(parts.size() + 1, sizeof(PlaylistPart)));
    for (size_t k = 0; k < parts.size(); ++k) {
        item.parts[k].start = parts[k].start;
        item.parts[k].end = parts[k].end;
    }
    return item;
}

// Pairs with MakeItem: each record built there owns a parts array that has to be given back once.
// The vector keeps its length, so the records must not be used or passed here again afterwards.
void FreeItems(std::vector<PlaylistItem>* items)
{
    for (PlaylistItem& item : *items)
        FreePlaylistItem(&item);
}

// Turns the fixed field into text for comparing, so units behind the terminator do not count. The
// bound of 256 ends the scan inside the field even when no zero is found.
QString Display(const PlaylistItem& item)
{
    int n = 0;
    while (n < 256 && item.displayName[n] != 0)
        ++n;
    return QString::fromUtf16(item.displayName, n);
}

// A file that cannot be opened gives the same empty result as an empty file. The before-and-after
// comparisons therefore take their first snapshot right after a Create that was asserted to
// succeed.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder is made first because the temporary directory starts out empty. ASSERT_TRUE leaves
// just this helper, so after a failed open the calling test still runs on with the failure
// recorded. The file is closed when f goes out of scope, which puts the bytes on disk before a
// following Load.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// googletest builds a new fixture object for each test and each parameter, so every one starts in
// its own temporary folder. Items calls Touch, which calls Media, so the paths in the records and
// the files on disk come from the same resolution.
class PlaylistFileTest : public testing::Test {
protected:
    // The playlist lives in <tmp>/lists; "../" reaches <tmp>.
    QString Lists() const { return dir_.path() + QStringLiteral("/lists"); }
    QString List(const char* name) const { return Lists() + QLatin1Char('/') + name; }
    QString Media(const QString& relative) const
    {
        // cleanPath folds ".." by text alone, without looking at the disk: "lists/../up.wav"
        // becomes "up.wav". The loaded paths are compared byte for byte, so the expected path has
        // to be in this folded form.
        return QDir::cleanPath(Lists() + QLatin1Char('/') + relative);
    }
    // An existing (empty) media file; the playlist only checks that it is there.
    QString Touch(const QString& relative)
    {
        const QString path = Media(relative);
        WriteFile(path, QByteArray("RIFF"));
        return path;
    }
    // The playlist written from specs, its media files created.
    std::vector<PlaylistItem> Items(const std::vector<ItemSpec>& specs)
    {
        // What arises here is the media files and the records; a test writes the playlist itself
        // with Create or SetItems. The caller owns the returned records and releases them with
        // FreeItems.
        std::vector<PlaylistItem> items;
        for (const ItemSpec& s : specs)
            items.push_back(MakeItem(
                Touch(QString::fromUtf8(s.file)), QString::fromUtf8(s.friendly), s.total, s.parts));
        return items;
    }

    // Deletes the folder and its contents when the fixture is destroyed, after the test body and
    // the playlists local to it are gone.
    QTemporaryDir dir_;
};

// ---- round trips

struct RoundTripCase {
    const char* name;
    std::vector<ItemSpec> items;
    // Entry i belongs to item i. These are the expected relative names, while the records carry
    // full paths, so the table also pins down how a path is shortened against the playlist's
    // folder.
    std::vector<const char*> storedNames;  // "name" as the file holds it
};

// WithParamInterface adds the parameter without a second testing::Test base, so the table test can
// share the fixture with the plain TEST_F tests.
class PlaylistRoundTrip : public PlaylistFileTest,
                          public testing::WithParamInterface<RoundTripCase> {};

TEST_P(PlaylistRoundTrip, LoadGivesTheSameItemsAndParts)
{
    const RoundTripCase& c = GetParam();
    std::vector<PlaylistItem> items = Items(c.items);
    const QString path = List("show.opl");
    {
        // The inner block destroys the writer before anything reads the file, so the checks below
        // see what is on disk and not what the writer still holds.
        PlaylistFile writer;
        ASSERT_TRUE(writer.Create(path, int(items.size()), items.data()))
            << qPrintable(writer.error());
        EXPECT_EQ(int(items.size()), writer.count);
    }
    // Reads the file without PlaylistFile. A name written wrongly and read back with the matching
    // mistake would pass the round trip below, but not this comparison.
    QSettings raw(path, QSettings::IniFormat);
    for (size_t i = 0; i < c.storedNames.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(c.storedNames[i]),
                  raw.value(QStringLiteral("item_%1/name").arg(i)).toString());

    PlaylistFile reader;
    // With false, a missing media file fails the load, so the count also shows that every stored
    // name resolves back to a file that Items created.
    ASSERT_EQ(int(items.size()), reader.Load(path, false)) << qPrintable(reader.error());
    for (size_t i = 0; i < items.size(); ++i) {
        const PlaylistItem& got = reader.items[i];
        EXPECT_STREQ(items[i].path, got.path);
        EXPECT_EQ(Display(items[i]), Display(got));
        EXPECT_EQ(items[i].totalFrames, got.totalFrames);
        // Has to stop the test on a difference: the loop below runs to the loaded count and
        // indexes the original parts with it.
        ASSERT_EQ(items[i].partCount, got.partCount) << "item " << i;
        for (int k = 0; k < got.partCount; ++k) {
            EXPECT_EQ(items[i].parts[k].start, got.parts[k].start) << i << "/" << k;
            EXPECT_EQ(items[i].parts[k].end, got.parts[k].end) << i << "/" << k;
        }
        // The record holds the path as encoded file name bytes while Contains takes a QString,
        // hence the decoding.
        EXPECT_TRUE(reader.Contains(QFile::decodeName(items[i].path)));
    }
    FreeItems(&items);
}

// Chosen for what an INI file can spoil: quotes and commas, which need quoting, a character that
// takes two UTF-16 units, and an empty friendly name that must come back empty rather than
// replaced by the file name.
const RoundTripCase kRoundTrips[] = {
    {"one_part_same_folder", {{"take.wav", "Morning take", 480000, {{0, 480000}}}}, {"take.wav"}},
    {"three_parts_sub_folder",
     {{"sub/cut.wav", "Cut", 96000, {{0, 1000}, {5000, 9000}, {20000, 96000}}}},
     {"sub/cut.wav"}},
    {"behind_parent_and_deeper",
     {{"../up.wav", "Up", 100, {{10, 90}}}, {"../other/deep/a b.wav", "", 7, {{0, 7}}}},
     {"../up.wav", "../other/deep/a b.wav"}},
    {"non_ascii_path_and_names",
     {{"Ünïcødé ß/Größe, 1.wav", "Café ☕ 𝄞 \"quoted\", comma", 44100, {{0, 100}, {200, 300}}}},
     {"Ünïcødé ß/Größe, 1.wav"}},
    {"mixed_part_counts",
     {{"a.wav", "A", 10, {{0, 10}}},
      {"b.wav", "B", 20, {{0, 5}, {6, 10}, {12, 20}}},
      {"c.wav", "C", 30, {{3, 30}}}},
     {"a.wav", "b.wav", "c.wav"}},
};

// The lambda turns the case name into part of the test name. googletest accepts letters, digits
// and underscores there and needs each name to be unique, so new rows must keep to that.
INSTANTIATE_TEST_SUITE_P(Table,
                         PlaylistRoundTrip,
                         testing::ValuesIn(kRoundTrips),
                         [](const auto& i) { return std::string(i.param.name); });

// QSettings would read back its own peculiarities without complaint, so a separate INI reader
// checks that sections and keys are where other programs would look for them.
TEST_F(PlaylistFileTest, ConfigParserFindsTheSectionsAndKeys)
{
    const QString python = FindPython3();
    ASSERT_FALSE(python.isEmpty()) << "python3 not found: install python3";
    std::vector<PlaylistItem> items =
        Items({{"a.wav", "First", 1000, {{0, 1000}}},
               {"sub/b.wav", "Second", 2000, {{0, 10}, {20, 30}, {40, 2000}}}});
    const QString path = List("cp.opl");
    PlaylistFile writer;
    ASSERT_TRUE(writer.Create(path, 2, items.data()));
    // Read while the writer still holds the file: Save has synced it already.
    const char* script = R"(
import configparser, sys
c = configparser.ConfigParser(interpolation=None)
c.read(sys.argv[1])
for s in c.sections():
    for k, v in c[s].items():
        print(s + "|" + k + "|" + v)
)";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Minus one waits without a time limit. The result is false if the process could not be
    // started, which ends the test before the exit code is looked at.
    ASSERT_TRUE(p.waitForFinished(-1));
    ASSERT_EQ(0, p.exitCode()) << p.readAllStandardError().constData();
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The doubled backslash is one in the file: QSettings writes the nested key
    // item_0/part_0/start as part_0\start inside the section item_0.
    for (const char* want : {"size|size|2",
                             "item_0|name|a.wav",
                             "item_0|friendly-name|First",
                             "item_0|total|1000",
                             "item_0|parts|1",
                             "item_0|part_0\\start|0",
                             "item_0|part_0\\end|1000",
                             "item_1|name|sub/b.wav",
                             "item_1|parts|3",
                             "item_1|part_1\\start|20",
                             "item_1|part_2\\end|2000"})
        EXPECT_TRUE(lines.contains(QLatin1String(want))) << want << "\n"
                                                         << qPrintable(lines.join('\n'));
    FreeItems(&items);
}

// ---- the Part's edge cases

TEST_F(PlaylistFileTest, MissingFileFailsTheWholeLoadUnlessKept)
{
    std::vector<PlaylistItem> items = Items({{"1.wav", "One", 10, {{0, 10}}},
                                             {"2.wav", "Two", 20, {{0, 20}}},
                                             {"3.wav", "Three", 30, {{0, 30}}}});
    const QString path = List("three.opl");
    {
        PlaylistFile writer;
        ASSERT_TRUE(writer.Create(path, 3, items.data()));
    }
    ASSERT_TRUE(QFile::remove(Media(QStringLiteral("2.wav"))));
    PlaylistFile pl;
    EXPECT_EQ(0, pl.Load(path, false));
    EXPECT_EQ(0, pl.count);
    EXPECT_EQ(nullptr, pl.items);
    // Messages count items from 1 and quote the stored relative name, so array index 1 is reported
    // as item 2.
    EXPECT_TRUE(pl.error().contains(QLatin1String("item 2 (2.wav)"))) << qPrintable(pl.error());
    EXPECT_NE(nullptr, pl.settings);  // still bound to the file
    // The same object and file load again with missing files kept: all three items arrive, and the
    // second still carries the full path of the deleted file.
    EXPECT_EQ(3, pl.Load(path, true));
    EXPECT_STREQ(QFile::encodeName(Media(QStringLiteral("2.wav"))).constData(), pl.items[1].path);
    FreeItems(&items);
}

TEST_F(PlaylistFileTest, PartValuesAndCountsFromHandWrittenFiles)
{
    // The rows load with false, so without this file every row that expects one item would return
    // 0 and no part value would be reached.
    Touch(QStringLiteral("a.wav"));
    struct Row {
        const char* name;
        QByteArray file;
        int count;
        std::vector<PartSpec> firstParts;  // of item 0
    };
    // Each row isolates one rule. With a total of 100, a start of -7 becomes 0 and an end of 0
    // becomes 100. A count of 9 with groups for two parts gives two parts, and the row with empty
    // text writes no file, so Load gets a path that does not exist.
    const Row rows[] = {
        {"size_two_with_only_item_0", "[size]\nsize=2\n[item_0]\nname=a.wav\ntotal=100\n", 0, {}},
        {"missing_start_and_end",
         "[size]\nsize=1\n[item_0]\nname=a.wav\ntotal=100\n",
         1,
         {{0, 100}}},
        {"zero_end_negative_start",
         "[size]\nsize=1\n[item_0]\nname=a.wav\ntotal=100\npart_0\\start=-7\npart_0\\end=0\n",
         1,
         {{0, 100}}},
        // Written before the part count was kept: part 0 only, as it always was.
        {"old_form_reads_part_0_only",
         "[size]\nsize=1\n[item_0]\nname=a.wav\ntotal=100\npart_0\\start=10\npart_0\\end=20\n"
         "part_1\\start=30\npart_1\\end=40\n",
         1,
         {{10, 20}}},
        {"count_beyond_the_part_groups",
         "[size]\nsize=1\n[item_0]\nname=a.wav\ntotal=100\nparts=9\npart_0\\start=1\n"
         "part_0\\end=2\npart_1\\start=3\npart_1\\end=4\n",
         1,
         {{1, 2}, {3, 4}}},
        {"zero_count_reads_part_0",
         "[size]\nsize=1\n[item_0]\nname=a.wav\ntotal=50\nparts=0\n",
         1,
         {{0, 50}}},
        {"empty_name_ends_the_load", "[size]\nsize=1\n[item_0]\nname=\ntotal=50\n", 0, {}},
        {"no_file_at_all", "", 0, {}},
    };
    for (const Row& r : rows) {
        const QString path = List(r.name) + QStringLiteral(".opl");
        if (!r.file.isEmpty())
            WriteFile(path, r.file);
        PlaylistFile pl;
        EXPECT_EQ(r.count, pl.Load(path, false)) << r.name;
        // The comparison above does not stop the test, so pl.count is checked as well: a load that
        // wrongly returned nothing must not lead to reading items[0].
        if (r.count == 0 || pl.count == 0)
            continue;
        ASSERT_EQ(int(r.firstParts.size()), pl.items[0].partCount) << r.name;
        for (size_t k = 0; k < r.firstParts.size(); ++k) {
            EXPECT_EQ(r.firstParts[k].start, pl.items[0].parts[k].start) << r.name << k;
            EXPECT_EQ(r.firstParts[k].end, pl.items[0].parts[k].end) << r.name << k;
        }
    }
}

TEST_F(PlaylistFileTest, RenameAndContains)
{
    std::vector<PlaylistItem> items = Items({{"a.wav", "A", 10, {{0, 10}}},
                                             {"b.wav", "B", 10, {{0, 10}}},
                                             {"a.wav", "A2", 1, {{0, 1}}}});
    const QString path = List("rename.opl");
    PlaylistFile pl;
    ASSERT_TRUE(pl.Create(path, 3, items.data()));
    const QByteArray before = ReadAll(path);
    const QString a = Media(QStringLiteral("a.wav"));
    const QString moved = Media(QStringLiteral("moved/a.wav"));

    // No match gives false with an empty error, which lets a caller tell it from a refused rename,
    // where false comes with a message.
    EXPECT_FALSE(pl.RenameItems(Media(QStringLiteral("none.wav")), moved));
    EXPECT_TRUE(pl.error().isEmpty());
    EXPECT_TRUE(pl.Contains(a));
    EXPECT_TRUE(pl.RenameItems(a, moved));
    EXPECT_FALSE(pl.Contains(a));
    // The list holds a.wav at index 0 and 2; one call has to change both, or Contains would still
    // find the old path.
    EXPECT_STREQ(QFile::encodeName(moved).constData(), pl.items[0].path);
    EXPECT_STREQ(QFile::encodeName(moved).constData(), pl.items[2].path);
    EXPECT_EQ(before, ReadAll(path));  // renaming does not save
    ASSERT_TRUE(pl.Save());
    PlaylistFile again;
    // Nothing was created at the new path, so the load has to keep missing files; with false it
    // would return 0.
    EXPECT_EQ(3, again.Load(path, true));
    EXPECT_TRUE(again.Contains(moved));
    FreeItems(&items);
}

// ---- stale keys, refused paths, damaged files

TEST_F(PlaylistFileTest, ShrinkingLeavesNoKeysOfDroppedItemsOrParts)
{
    std::vector<PlaylistItem> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(MakeItem(Touch(QStringLiteral("f%1.wav").arg(i)),
                                QStringLiteral("F%1").arg(i),
                                100,
                                {{0, 10}, {20, 30}, {40, 100}}));
    const QString path = List("shrink.opl");
    PlaylistFile pl;
    ASSERT_TRUE(pl.Create(path, 5, five.data()));
    std::vector<PlaylistItem> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(
            MakeItem(Media(QStringLiteral("f%1.wav").arg(i)), QString(), 100, {{5, 50}}));
    // Goes from five items with three parts each to three items with one part. Keys left from the
    // longer list would show up as item_3, item_4 or part_1 in the text read next.
    ASSERT_TRUE(pl.SetItems(three.data(), 3));

    const QString text = QString::fromUtf8(ReadAll(path));
    EXPECT_FALSE(text.contains(QLatin1String("item_3"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("item_4")));
    EXPECT_FALSE(text.contains(QLatin1String("part_1")));
    // The search is case-sensitive, so the stored file name f0.wav does not match F0; just a
    // leftover friendly name would.
    EXPECT_FALSE(text.contains(QLatin1String("F0")));  // the old friendly names went too
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(3, raw.value(QStringLiteral("size/size")).toInt());
    PlaylistFile again;
    ASSERT_EQ(3, again.Load(path, false));
    EXPECT_EQ(1, again.items[2].partCount);
    EXPECT_EQ(5, again.items[2].parts[0].start);
    FreeItems(&five);
    FreeItems(&three);
}

TEST_F(PlaylistFileTest, PathsThatDoNotFitAreRefusedAndNothingIsWritten)
{
    std::vector<PlaylistItem> items =
        Items({{"a.wav", "A", 10, {{0, 10}}}, {"b.wav", "B", 10, {{0, 10}}}});
    const QString path = List("refuse.opl");
    PlaylistFile pl;
    ASSERT_TRUE(pl.Create(path, 2, items.data()));
    const QByteArray before = ReadAll(path);

    // A path field without its terminator, and an empty one.
    std::vector<PlaylistItem> bad =
        Items({{"a.wav", "A", 10, {{0, 10}}}, {"c.wav", "C", 10, {{0, 10}}}});
    // Fills the whole field, so no terminating zero is left anywhere in it. The faulty record is
    // the second one, which shows that a good first item is not taken over before the refusal.
    std::memset(bad[1].path, 'x', sizeof(bad[1].path));
    EXPECT_FALSE(pl.SetItems(bad.data(), 2));
    EXPECT_TRUE(pl.error().contains(QLatin1String("item 2"))) << qPrintable(pl.error());
    bad[1].path[0] = '\0';
    EXPECT_FALSE(pl.SetItems(bad.data(), 2));
    EXPECT_TRUE(pl.error().contains(QLatin1String("Item 2"))) << qPrintable(pl.error());
    // A refused list leaves the playlist as it was in memory and on disk: still two items, b.wav
    // still second, and the same bytes in the file.
    EXPECT_EQ(2, pl.count);
    EXPECT_STREQ(items[1].path, pl.items[1].path);
    EXPECT_EQ(before, ReadAll(path));

    // A rename to a path of 4096 bytes changes no item.
    const QString huge = QStringLiteral("/") + QString(kWavPathBytes, QLatin1Char('d'));
    const QString b = Media(QStringLiteral("b.wav"));
    EXPECT_FALSE(pl.RenameItems(b, huge));
    EXPECT_TRUE(pl.error().contains(QLatin1String("item 2 (b.wav)"))) << qPrintable(pl.error());
    EXPECT_TRUE(pl.Contains(b));
    EXPECT_FALSE(pl.RenameItems(b, QString()));
    EXPECT_TRUE(pl.Contains(b));

    // An item emptied behind the playlist's back is never saved.
    pl.items[0].path[0] = '\0';
    EXPECT_FALSE(pl.Save());
    EXPECT_EQ(before, ReadAll(path));

    // A stored name that resolves past the field fails the load and says which item.
    WriteFile(List("long.opl"),
              "[size]\nsize=2\n[item_0]\nname=a.wav\n[item_1]\nname=" + huge.toUtf8() + "\n");
    PlaylistFile reader;
    // Missing files are kept here, so the absence of a file at that long path cannot be the cause;
    // the failure comes from the length of the second name.
    EXPECT_EQ(0, reader.Load(List("long.opl"), true));
    EXPECT_TRUE(reader.error().contains(QLatin1String("item 2"))) << qPrintable(reader.error());
    FreeItems(&items);
    FreeItems(&bad);
}

TEST_F(PlaylistFileTest, DamagedFilesLoadNothingOrWhatTheySay)
{
    const QString abs = Touch(QStringLiteral("../abs.wav"));
    Touch(QStringLiteral("../../top.wav"));
    // The array starts with a zero byte, so the row below passes its length. A QByteArray built
    // from the pointer alone would stop there and be empty; the minus one leaves out the literal's
    // own terminator.
    static const char kGarbage[] = "\x00\xff[size\x01]\nsize=\xfe\x00\n\x7f[item_0";
    const QString longName(1000, QLatin1Char('n'));
    struct Row {
        const char* name;
        QByteArray file;
        int count;
    };
    const Row rows[] = {
        {"size_minus_one", "[size]\nsize=-1\n[item_0]\nname=a.wav\n", 0},
        {"size_a_billion", "[size]\nsize=1000000000\n[item_0]\nname=a.wav\n", 0},
        {"size_not_a_number", "[size]\nsize=abc\n[item_0]\nname=a.wav\n", 0},
        {"binary_garbage", QByteArray(kGarbage, sizeof(kGarbage) - 1), 0},
        {"absolute_name", "[size]\nsize=1\n[item_0]\nname=" + abs.toUtf8() + "\n", 1},
        {"up_twice", "[size]\nsize=1\n[item_0]\nname=../../top.wav\n", 1},
        {"negative_total", "[size]\nsize=1\n[item_0]\nname=../abs.wav\ntotal=-5\n", 1},
        {"start_after_end_after_total",
         "[size]\nsize=1\n[item_0]\nname=../abs.wav\ntotal=10\npart_0\\start=50\npart_0\\end=40\n",
         1},
        {"huge_part_values",
         "[size]\nsize=1\n[item_0]\nname=../abs.wav\ntotal=99999999999\npart_0\\start=4294967295\n"
         "part_0\\end=-3\n",
         1},
        {"long_friendly_name",
         "[size]\nsize=1\n[item_0]\nname=../abs.wav\nfriendly-name=" + longName.toUtf8() + "\n",
         1},
    };
    // Every row's file stays on disk under the row's name. The detailed checks below open some of
    // them again by that name, so renaming a row means changing those lines too.
    for (const Row& r : rows) {
        const QString path = List(r.name) + QStringLiteral(".opl");
        WriteFile(path, r.file);
        PlaylistFile pl;
        EXPECT_EQ(r.count, pl.Load(path, false)) << r.name << " " << qPrintable(pl.error());
    }

    // One object does all the following loads, so each check also shows that a new Load replaces
    // the items of the one before.
    PlaylistFile pl;
    ASSERT_EQ(1, pl.Load(List("absolute_name.opl"), false));
    EXPECT_STREQ(QFile::encodeName(abs).constData(), pl.items[0].path);
    ASSERT_EQ(1, pl.Load(List("up_twice.opl"), false));
    // The playlist sits in lists, so "../../top.wav" from there is the same file as "../top.wav"
    // from the temporary folder. The expected path is folded, as the loaded one must be.
    EXPECT_STREQ(
        QFile::encodeName(QDir::cleanPath(dir_.path() + QStringLiteral("/../top.wav"))).constData(),
        pl.items[0].path);
    ASSERT_EQ(1, pl.Load(List("negative_total.opl"), false));
    EXPECT_EQ(0, pl.items[0].totalFrames);
    ASSERT_EQ(1, pl.Load(List("start_after_end_after_total.opl"), false));
    EXPECT_EQ(50, pl.items[0].parts[0].start);  // kept as read: the player bounds the parts
    EXPECT_EQ(40, pl.items[0].parts[0].end);
    ASSERT_EQ(1, pl.Load(List("huge_part_values.opl"), false));
    // The total of 99999999999 is capped at the largest 32-bit value, while the start of
    // 4294967295 comes out as 0 and is not capped. The end then takes the capped total.
    EXPECT_EQ(INT32_MAX, pl.items[0].totalFrames);
    EXPECT_EQ(0, pl.items[0].parts[0].start);
    EXPECT_EQ(INT32_MAX, pl.items[0].parts[0].end);  // a negative end reads as 0: the total
    ASSERT_EQ(1, pl.Load(List("long_friendly_name.opl"), false));
    // Of the 1000 characters 255 are kept, which leaves the last unit of the field for the
    // terminator.
    EXPECT_EQ(longName.left(255), Display(pl.items[0]));
    EXPECT_EQ(0, pl.Load(List("size_a_billion.opl"), false));
    EXPECT_TRUE(pl.error().contains(QLatin1String("1000000000"))) << qPrintable(pl.error());
}

TEST_F(PlaylistFileTest, FailedLoadStaysBoundSoTheNextSaveWritesThere)
{
    const QString path = List("bound.opl");
    WriteFile(path, "[size]\nsize=2\n[item_0]\nname=gone.wav\n");
    PlaylistFile pl;
    // The file announces two items, and the first one's media file does not exist, so nothing is
    // loaded. The binding to the path must survive this, because SetItems below is given no path.
    EXPECT_EQ(0, pl.Load(path, false));
    ASSERT_NE(nullptr, pl.settings);
    std::vector<PlaylistItem> items = Items({{"new.wav", "New", 5, {{0, 5}}}});
    ASSERT_TRUE(pl.SetItems(items.data(), 1));
    // Items handed back from the playlist's own array are copied before the old go.
    ASSERT_TRUE(pl.SetItems(pl.items, pl.count));
    // A separate object reads the file, so the single item found shows that the announced size of
    // 2 and the old name were replaced on disk and that the second SetItems lost nothing.
    PlaylistFile again;
    ASSERT_EQ(1, again.Load(path, false));
    EXPECT_EQ(QStringLiteral("New"), Display(again.items[0]));
    FreeItems(&items);
}

}  // namespace

}  // namespace playlistfile_test
