// The shared upload parts without a server: the put URL's joints, schemes and encoded names, the
// refused transfer names, error texts without user information, the progress range, and the
// material from recordings and playlists rendered in every output format into the private folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "playlistfile.h"
#include "tone.h"
#include "uploadmaterial.h"

namespace uploadmaterial_test {

// ---- The put URL

struct UrlCase {
    const char* name;
    const char* server;
    const char* directory;
    const char* remote;
    const char* expected;  // the URL without user information, fully encoded
};

const UrlCase kUrlCases[] = {
    {"plain_joints", "ftp://host", "dir", "x.mp2", "ftp://host/dir/x.mp2"},
    {"slashes_on_both_sides", "ftp://host/", "/dir/", "x.mp2", "ftp://host/dir/x.mp2"},
    {"server_slash_only", "ftp://host/", "dir", "x.mp2", "ftp://host/dir/x.mp2"},
    {"empty_directory", "ftp://host", "", "x.mp2", "ftp://host/x.mp2"},
    {"empty_directory_after_slash", "ftp://host/", "", "x.mp2", "ftp://host/x.mp2"},
    {"nested_directory", "https://host:8443/up", "a/b", "x.wav", "https://host:8443/up/a/b/x.wav"},
    {"bare_host", "host.example", "in", "x.aac", "ftp://host.example/in/x.aac"},
    {"capital_scheme_kept", "FTP://host", "in", "x.aac", "ftp://host/in/x.aac"},
    {"capital_https_kept", "HTTPS://host", "", "x.aac", "https://host/x.aac"},
    {"sftp_kept", "sftp://host", "", "x.aac", "sftp://host/x.aac"},
    {"http_is_a_host", "http://host", "", "x.aac", "ftp://http//host/x.aac"},
    {"empty_server", "", "", "x.mp2", "ftp:///x.mp2"},
    {"idn_host",
     "ftp://b\xc3\xbc"
     "cher.example",
     "",
     "x.mp2",
     "ftp://xn--bcher-kva.example/x.mp2"},
    {"name_encoded", "ftp://host", "", "a b#c?d%e.bin", "ftp://host/a%20b%23c%3Fd%25e.bin"},
};

class PutUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(PutUrl, JointsSchemesAndName)
{
    const UrlCase& c = GetParam();
    const QUrl url = BuildPutUrl(QString::fromUtf8(c.server),
                                 QString::fromUtf8(c.directory),
                                 QString::fromUtf8(c.remote),
                                 QStringLiteral("us er"),
                                 QStringLiteral("p@ss:w/d"));
    QUrl bare = url;
    bare.setUserInfo(QString());
    EXPECT_EQ(bare.toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected));
    // The credentials arrive decoded, whatever they hold.
    EXPECT_EQ(url.userName(), QStringLiteral("us er"));
    EXPECT_EQ(url.password(), QStringLiteral("p@ss:w/d"));
    // The server and folder see the name byte for byte.
    EXPECT_TRUE(url.path().endsWith(QString::fromUtf8(c.remote))) << qPrintable(url.path());
    // Only a put over HTTPS with a user name asks with a HEAD request first.
    EXPECT_EQ(PutNeedsCredentialProbe(url), bare.scheme() == QLatin1String("https"));
    EXPECT_FALSE(PutNeedsCredentialProbe(bare));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         PutUrl,
                         testing::ValuesIn(kUrlCases),
                         [](const testing::TestParamInfo<UrlCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(UploadTexts, UserInformationAndPasswordLeaveErrorTexts)
{
    EXPECT_EQ(WithoutUserInfo(QStringLiteral("Error while uploading ftp://ftptest:pw+x@127.0.0.1:"
                                             "2121/no/x.mp2: Uploading file failed")),
              QStringLiteral("Error while uploading ftp://127.0.0.1:2121/no/x.mp2: Uploading "
                             "file failed"));
    EXPECT_EQ(WithoutUserInfo(QStringLiteral("at https://a%40b:c@h/x and sftp://u@h"),
                              QStringLiteral("secret")),
              QStringLiteral("at https://h/x and sftp://h"));
    EXPECT_EQ(
        WithoutUserInfo(QStringLiteral("said secret twice: secret"), QStringLiteral("secret")),
        QStringLiteral("said *** twice: ***"));
    EXPECT_EQ(WithoutUserInfo(QStringLiteral("Host requires authentication")),
              QStringLiteral("Host requires authentication"));
}

TEST(UploadTexts, TransferNamesThatLeaveTheFolderAreRefused)
{
    for (const char* bad : {"", ".", "..", "../../x", "a/b", "a\\b", "/abs"})
        EXPECT_FALSE(UploadTransferFolder::NameIsSafe(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"take", "#?%", "..x", "a b", "ÄÖÜ take"})
        EXPECT_TRUE(UploadTransferFolder::NameIsSafe(QString::fromUtf8(good))) << good;
    EXPECT_FALSE(UploadTransferFolder::NameIsSafe(QStringLiteral("a") + QChar(0)));
}

TEST(UploadTexts, ProgressRangeScalesAbove2GiB)
{
    EXPECT_EQ(ProgressShift(0), 0);
    EXPECT_EQ(ProgressShift(INT_MAX), 0);
    EXPECT_EQ(ProgressShift(int64_t(INT_MAX) + 1), 10);
    // 6 hours of 16-bit stereo at 48 kHz still fits in KiB.
    EXPECT_LE(int64_t(6) * 3600 * 48000 * 4 >> ProgressShift(int64_t(6) * 3600 * 48000 * 4),
              INT_MAX);
}

// ---- Material and render

class UploadRender : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Source(const char* name, int rate, int channels, double seconds)
    {
        ToneSpec spec;
        spec.rate = rate;
        spec.channels = channels;
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(WriteWav16(
            path.toStdString(), MakeTone16(spec, size_t(rate * seconds)), rate, channels));
        return path;
    }
    QStringList FolderFiles() const
    {
        if (folder.path().isEmpty())
            return QStringList();
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    int Render(const UploadFormat& format,
               const QString& name,
               QString* path,
               QString* extension = nullptr,
               const UploadRenderHooks& hooks = UploadRenderHooks())
    {
        return RenderTransferFile(&material, format, &folder, name, hooks, path, extension);
    }

    QTemporaryDir dir;
    UploadMaterial material;
    UploadTransferFolder folder{dir.path()};
};

struct FormatCase {
    const char* name;
    int codec;
    bool bwf;
    const char* extension;
    const char* firstBytes;  // hex of the first two bytes
};

const FormatCase kFormatCases[] = {
    {"mp2_bwf", 0, true, ".bwf", "5249"},   // "RI"
    {"mp2_raw", 0, false, ".mp2", "fffd"},  // Layer II sync, no header
    {"aac_he", 3, false, ".aac", "fff1"},   // ADTS sync
    {"aac_ignores_bwf", 3, true, ".aac", "fff1"},
    {"wave", 10, false, ".wav", "5249"},
    {"wave_ignores_bwf", 10, true, ".wav", "5249"},
};

class RenderFormat : public UploadRender, public testing::WithParamInterface<FormatCase> {};

TEST_P(RenderFormat, ExtensionHeaderAndPrivateFile)
{
    const FormatCase& c = GetParam();
    ASSERT_EQ(material.TakePath(Source("in.wav", 44100, 2, 1.0)), 1);
    EXPECT_EQ(material.channels(), 2);
    UploadFormat format;
    format.codec = c.codec;
    format.bwf = c.bwf;
    format.bitrate = c.codec == 3 ? 64000 : 256000;
    format.originator = QStringLiteral("Reporter");
    format.description = QStringLiteral("Beschreibung äöü");
    QString path, extension, started;
    UploadRenderHooks hooks;
    hooks.started = [&](const QString& ext) { started = ext; };
    ASSERT_EQ(Render(format, QStringLiteral("take"), &path, &extension, hooks), kUploadRenderDone);
    EXPECT_EQ(extension, QString::fromLatin1(c.extension));
    EXPECT_EQ(started, extension);
    EXPECT_EQ(path, folder.path() + QStringLiteral("/take") + extension);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 1000);
    EXPECT_EQ(bytes.left(2).toHex(), QByteArray(c.firstBytes));
    if (QByteArray(c.extension) == ".wav") {
        // 44 bytes of header, then 48 kHz 16-bit stereo: one second and a little padding.
        EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
        EXPECT_NEAR(bytes.size() - 44, 48000 * 4, 48000 * 4 / 20);
    }
    if (QByteArray(c.extension) == ".bwf") {
        EXPECT_EQ(bytes.mid(12, 4), QByteArray("bext"));
        EXPECT_TRUE(bytes.contains("Beschreibung \xc3\xa4\xc3\xb6\xc3\xbc"));
        EXPECT_TRUE(bytes.contains("Reporter"));
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(QFile::encodeName(folder.path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The texts die with the renderer.
    EXPECT_EQ(material.job()->description, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         RenderFormat,
                         testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(UploadRender, PlaylistInAnyCaseWithoutTotalsRendersItsEntriesWhole)
{
    const QString a = Source("a.wav", 48000, 1, 0.5);
    const QString b = Source("b.wav", 48000, 1, 0.25);
    // An older list: no totals, every part [0, 0).
    QFile opl(dir.filePath(QStringLiteral("list.OPL")));
    ASSERT_TRUE(opl.open(QIODevice::WriteOnly));
    opl.write(QStringLiteral("[size]\nsize=2\n"
                             "[item_0]\nname=%1\nfriendly-name=first\nparts=1\n"
                             "part_0\\start=0\npart_0\\end=0\n"
                             "[item_1]\nname=%2\nfriendly-name=second\nparts=1\n"
                             "part_0\\start=0\npart_0\\end=0\n")
                  .arg(a, b)
                  .toUtf8());
    opl.close();
    ASSERT_EQ(material.TakePath(opl.fileName()), 2);
    EXPECT_EQ(material.items()[0].parts[0].end, 24000);
    EXPECT_EQ(material.items()[1].parts[0].end, 12000);
    EXPECT_EQ(QString::fromStdU16String(material.items()[1].displayName), QStringLiteral("second"));
    UploadFormat format;
    format.codec = 10;
    QString path;
    ASSERT_EQ(Render(format, QStringLiteral("list"), &path), kUploadRenderDone);
    EXPECT_NEAR(QFileInfo(path).size() - 44, 36000 * 2, 2400);

    // The same with stored totals and parts, written by the playlist file itself.
    PlaylistItem items[2] = {};
    ASSERT_TRUE(SetPlaylistItemPath(&items[0], QFile::encodeName(a).constData()));
    ASSERT_TRUE(SetPlaylistItemPath(&items[1], QFile::encodeName(b).constData()));
    PlaylistPart part{0, 1000, 13000, 0};
    items[0].parts = &part;
    items[0].partCount = 1;
    items[0].totalFrames = 24000;
    items[1].totalFrames = 12000;
    {
        PlaylistFile list;
        ASSERT_TRUE(list.Create(dir.filePath(QStringLiteral("two.opl")), 2, items));
    }
    ASSERT_EQ(material.TakePath(dir.filePath(QStringLiteral("two.opl"))), 2);
    ASSERT_EQ(Render(format, QStringLiteral("two"), &path), kUploadRenderDone);
    EXPECT_NEAR(QFileInfo(path).size() - 44, 24000 * 2, 2400);
}

TEST_F(UploadRender, MaterialThatGivesNothingLeavesNoFile)
{
    UploadFormat format;
    format.codec = 10;
    QString path;
    // Nothing taken, or taken and cleared.
    EXPECT_EQ(material.TakePath(QString()), 0);
    EXPECT_EQ(Render(format, QStringLiteral("x"), &path), kUploadRenderNothing);
    // A file that does not exist: one item, which the probe finds empty.
    EXPECT_EQ(material.TakePath(dir.filePath(QStringLiteral("missing.wav"))), 1);
    EXPECT_EQ(material.totalFrames(), 0);
    EXPECT_EQ(Render(format, QStringLiteral("x"), &path), kUploadRenderNothing);
    // A WAV cut off in its header.
    const QString whole = Source("whole.wav", 48000, 2, 0.1);
    QFile::copy(whole, dir.filePath(QStringLiteral("cut.wav")));
    QFile::resize(dir.filePath(QStringLiteral("cut.wav")), 30);
    material.TakePath(dir.filePath(QStringLiteral("cut.wav")));
    EXPECT_EQ(Render(format, QStringLiteral("x"), &path), kUploadRenderNothing);
    // A playlist naming a missing file, and an empty playlist: no items at all.
    QFile opl(dir.filePath(QStringLiteral("gone.opl")));
    ASSERT_TRUE(opl.open(QIODevice::WriteOnly));
    opl.write("[size]\nsize=1\n[item_0]\nname=/nonexistent/x.wav\n");
    opl.close();
    EXPECT_EQ(material.TakePath(opl.fileName()), 0);
    QFile empty(dir.filePath(QStringLiteral("empty.opl")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(material.TakePath(empty.fileName()), 0);
    EXPECT_EQ(material.channels(), 1);
    // A path of 4096 bytes does not fit an item.
    EXPECT_EQ(material.TakePath(QStringLiteral("/") + QString(4095, QLatin1Char('a'))), 0);
    EXPECT_TRUE(FolderFiles().isEmpty()) << qPrintable(FolderFiles().join(' '));
}

TEST_F(UploadRender, HostileNamesAndStopLeaveNoFile)
{
    ASSERT_EQ(material.TakePath(Source("in.wav", 48000, 2, 2.0)), 1);
    UploadFormat format;
    format.codec = 10;
    QString path;
    for (const char* bad : {"", "../../x", "a/b", "..", "."})
        EXPECT_EQ(Render(format, QString::fromUtf8(bad), &path), kUploadRenderNameRefused) << bad;
    // Longer than a file name may be.
    EXPECT_EQ(Render(format, QString(300, QLatin1Char('n')), &path), kUploadRenderNoFile);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(FolderFiles().isEmpty());
    // A name with URL characters is a plain file here.
    ASSERT_EQ(Render(format, QStringLiteral("#?%"), &path), kUploadRenderDone);
    EXPECT_TRUE(QFile::remove(path));

    // Stop at the first progress report: the render ends at the next block, without a file.
    int reports = 0;
    bool stop = false;
    UploadRenderHooks hooks;
    hooks.progress = [&](int64_t done, int64_t total) {
        ++reports;
        EXPECT_GT(done, 0);
        EXPECT_EQ(total, 96000);
        stop = true;
    };
    hooks.stopRequested = [&] { return stop; };
    EXPECT_EQ(Render(format, QStringLiteral("stopped"), &path, nullptr, hooks),
              kUploadRenderStopped);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST(UploadFolder, MadeOnFirstUseAndRemovedWithItsFiles)
{
    QTemporaryDir base;
    QString made;
    {
        UploadTransferFolder folder(base.path());
        EXPECT_TRUE(folder.path().isEmpty());
        ASSERT_TRUE(folder.Ready());
        made = folder.path();
        EXPECT_TRUE(made.startsWith(base.path() + QStringLiteral("/orvacast-upload-")));
        QFile left(made + QStringLiteral("/left.wav"));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.close();
        // Removed behind its back: made again.
        QDir(made).removeRecursively();
        ASSERT_TRUE(folder.Ready());
        made = folder.path();
        EXPECT_TRUE(QFileInfo(made).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    UploadTransferFolder nowhere(QStringLiteral("/nonexistent/folder"));
    EXPECT_FALSE(nowhere.Ready());
}

}  // namespace uploadmaterial_test
