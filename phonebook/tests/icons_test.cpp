// Station icons: the archive beside a phonebook file fills the cache in memory; hostile archives
// are skipped without writing or deleting anything anywhere.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "phonebook_test_util.h"
#include "stationicons.h"

namespace icons_test {

namespace {

// Writes png bytes to a scratch file and returns its path.
QString PngFile(const QString& name, const QByteArray& bytes)
{
    const QString path = ScratchRoot() + QStringLiteral("/home/") + name;
    WriteBytes(path, bytes);
    return path;
}

}  // namespace

TEST(IconsZipName, ReplacesCsvOnly)
{
    EXPECT_EQ(QStringLiteral("studio-icons.zip"),
              choosestation::IconsZipName(QStringLiteral("studio.csv")));
    EXPECT_EQ(QStringLiteral("a-icons.zip-icons.zip"),
              choosestation::IconsZipName(QStringLiteral("a.csv.csv")));
    // Without ".csv" the archive would be the phonebook itself: none.
    EXPECT_EQ(QString(), choosestation::IconsZipName(QStringLiteral("list.txt")));
    EXPECT_EQ(QString(), choosestation::IconsZipName(QStringLiteral("list.xml")));
    EXPECT_EQ(QString(), choosestation::IconsZipName(QStringLiteral("list.CSV")));
}

// "studio-icons.zip" beside "studio.csv" puts "logo.png" into the cache when the file is read;
// the temporary folder and the phonebook folder list the same files before and after.
TEST_F(PhonebookStore, IconsArchiveFillsTheCacheInMemory)
{
    cs->initPhonebooks();
    WriteRows(PathOf(QStringLiteral("studio.csv")), 2, QStringLiteral("S"));
    RunFixtures(
        {QStringLiteral("zip"),
         PathOf(QStringLiteral("studio-icons.zip")),
         QStringLiteral("logo.png=") + PngFile(QStringLiteral("logo.png"), MakePng(32, 24)),
         QStringLiteral("sub/deep.png=") + PngFile(QStringLiteral("deep.png"), MakePng(1024, 8))});
    const QString tmp = QDir::tempPath();
    ASSERT_TRUE(tmp.startsWith(ScratchRoot()));
    const QStringList tmpBefore = ListTree(tmp);
    const QStringList folderBefore = ListTree(Folder());

    EXPECT_EQ(2,
              cs->ReadPhonebookFile(QStringLiteral("studio.csv"),
                                    QStringLiteral("https://pb.example/studio.csv")));

    ASSERT_TRUE(stationIconCache.contains(QStringLiteral("logo.png")));
    EXPECT_FALSE(StationIcon(QStringLiteral("logo.png")).isNull());
    EXPECT_EQ(QSize(32, 24), StationIcon(QStringLiteral("logo.png")).availableSizes().value(0));
    EXPECT_TRUE(stationIconCache.contains(QStringLiteral("deep.png")));
    EXPECT_TRUE(StationIcon(QStringLiteral("missing.png")).isNull());
    EXPECT_TRUE(StationIcon(QString()).isNull());
    EXPECT_EQ(tmpBefore, ListTree(tmp));
    EXPECT_EQ(folderBefore, ListTree(Folder()));
}

// A phonebook whose name has no ".csv" looks for no archive, even when a zip sits under its name.
TEST_F(PhonebookStore, NoArchiveForNamesWithoutCsv)
{
    RunFixtures({QStringLiteral("zip"),
                 PathOf(QStringLiteral("list.txt")),
                 QStringLiteral("logo.png=") + PngFile(QStringLiteral("l.png"), MakePng(8, 8))});
    EXPECT_EQ(0, cs->UnpackStationIcons(QStringLiteral("list.txt")));
    EXPECT_TRUE(stationIconCache.isEmpty());
}

// Hostile archives: each is skipped without a crash, only its harmless entries are loaded, and
// no file appears or disappears in the temporary, phonebook or root folders.
struct HostileCase {
    const char* name;
    int loaded;           // icons expected from the archive
    const char* cached;   // a name expected in the cache, or ""
    const char* refused;  // a name that must not be in the cache, or ""
};

class HostileArchive : public PhonebookStore, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchive, IsSkipped)
{
    const std::string kind = GetParam().name;
    const QString zip = PathOf(QStringLiteral("evil-icons.zip"));
    const QString png = PngFile(QStringLiteral("ok.png"), MakePng(16, 16));
    // A root-level name unique to this run: the old way of unpacking would have written it.
    const QString absName = QStringLiteral("orvacast-icon-%1.png").arg(getpid());
    if (kind == "traversal") {
        RunFixtures({QStringLiteral("zip"),
                     zip,
                     QStringLiteral("../x.png=") + png,
                     QStringLiteral("ok.png=") + png,
                     QStringLiteral("..\\x.png=") + png});
    } else if (kind == "absolute") {
        RunFixtures(
            {QStringLiteral("zip"), zip, QLatin1Char('/') + absName + QLatin1Char('=') + png});
    } else if (kind == "zero_100mb") {
        RunFixtures({QStringLiteral("zipzero"),
                     zip,
                     QStringLiteral("zero.png"),
                     QString::number(100 * 1024 * 1024)});
    } else if (kind == "header_50000") {
        const QString big = ScratchRoot() + QStringLiteral("/home/big.png");
        RunFixtures(
            {QStringLiteral("bigpng"), big, QStringLiteral("50000"), QStringLiteral("50000")});
        RunFixtures({QStringLiteral("zip"),
                     zip,
                     QStringLiteral("big.png=") + big,
                     QStringLiteral("ok.png=") + png});
    } else if (kind == "text_named_png") {
        const QString text = ScratchRoot() + QStringLiteral("/home/text.png");
        WriteBytes(text, QByteArray("this is no image\n"));
        RunFixtures({QStringLiteral("zip"), zip, QStringLiteral("text.png=") + text});
    } else if (kind == "entries_10000") {
        RunFixtures({QStringLiteral("zipmany"), zip, QStringLiteral("10000"), png});
    } else if (kind == "truncated") {
        const QString whole = ScratchRoot() + QStringLiteral("/home/whole.zip");
        RunFixtures({QStringLiteral("zip"),
                     whole,
                     QStringLiteral("ok.png=") + png,
                     QStringLiteral("two.png=") + png});
        RunFixtures({QStringLiteral("truncate"),
                     whole,
                     zip,
                     QString::number(QFileInfo(whole).size() - 30)});
    } else if (kind == "not_a_zip") {
        WriteBytes(zip, QByteArray("PK\x03\x04 and then nothing of a zip"));
    }
    const QStringList tmpBefore = ListTree(QDir::tempPath());

    EXPECT_EQ(GetParam().loaded, cs->UnpackStationIcons(QStringLiteral("evil.csv")));

    if (*GetParam().cached) {
        EXPECT_TRUE(stationIconCache.contains(QLatin1String(GetParam().cached)));
    }
    if (*GetParam().refused) {
        EXPECT_FALSE(stationIconCache.contains(QLatin1String(GetParam().refused)));
    }
    EXPECT_EQ(GetParam().loaded, stationIconCache.size());
    EXPECT_EQ(tmpBefore, ListTree(QDir::tempPath()));
    EXPECT_EQ(QStringList{QStringLiteral("evil-icons.zip")}, ListTree(Folder()));
    EXPECT_FALSE(QFileInfo::exists(QLatin1Char('/') + absName));
    EXPECT_FALSE(QFileInfo::exists(ScratchRoot() + QLatin1Char('/') + absName));
}

const HostileCase kHostileCases[] = {
    {"traversal", 1, "ok.png", "x.png"},
    // The reader drops the leading "/": the entry is an ordinary name, read into memory only.
    {"absolute", 1, "", ""},
    {"zero_100mb", 0, "", "zero.png"},
    {"header_50000", 1, "ok.png", "big.png"},
    {"text_named_png", 0, "", "text.png"},
    {"entries_10000", 0, "", "0.png"},
    {"truncated", 0, "", "ok.png"},
    {"not_a_zip", 0, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         HostileArchive,
                         testing::ValuesIn(kHostileCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace icons_test
