// PrepareSettingsFile: the settings file is 0600 before QSettings first writes it, whatever the
// umask, and an older wider file is tightened without losing its text.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSettings>
#include <QTemporaryDir>

#include "settingsfile.h"

namespace settingsfile_test {

namespace {

int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool WriteFile(const QString& path, const QByteArray& text, int mode)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() &&
           ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A settings format of "key=value" lines that records the mode of the file QSettings writes
// into at the moment it writes (a temporary file it renames into place afterwards).
std::vector<int> g_writeModes;

bool ReadLines(QIODevice& device, QSettings::SettingsMap& map)
{
    for (const QByteArray& line : device.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            map.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return true;
}

bool WriteLinesWatched(QIODevice& device, const QSettings::SettingsMap& map)
{
    auto* file = qobject_cast<QFileDevice*>(&device);
    struct stat st {};
    g_writeModes.push_back(
        file != nullptr && ::fstat(file->handle(), &st) == 0 ? int(st.st_mode & 07777) : -1);
    for (auto it = map.begin(); it != map.end(); ++it)
        device.write(it.key().toUtf8() + '=' + it.value().toString().toUtf8() + '\n');
    return true;
}

// A missing file in missing folders, under a umask that leaves everything open, the usual one,
// and one that would take the owner's own write bit: the file is 0600 and empty, the folders
// made for it 0700, the folder that was there keeps its mode. QSettings then writes its first
// byte, and every later one, into a file of mode 0600.
TEST(PrepareSettingsFile, CreatesAPrivateFileAndFoldersWhateverTheUmask)
{
    static const QSettings::Format watched =
        QSettings::registerFormat("watched", ReadLines, WriteLinesWatched);
    ASSERT_NE(watched, QSettings::InvalidFormat);
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask);
        QTemporaryDir dir;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString path = dir.path() + "/config/Halvorn/Orvacast-VK.conf";
        const mode_t before = ::umask(mask);
        const bool ok = PrepareSettingsFile(path);
        ::umask(before);
        ASSERT_TRUE(ok) << strerror(errno);
        EXPECT_EQ(Mode(path), 0600);
        EXPECT_EQ(QFile(path).size(), 0);
        EXPECT_EQ(Mode(dir.path() + "/config"), 0700);
        EXPECT_EQ(Mode(dir.path() + "/config/Halvorn"), 0700);
        EXPECT_EQ(Mode(dir.path()), 0755);

        const mode_t usual = ::umask(022);
        g_writeModes.clear();
        for (int i = 0; i < 2; ++i) {  // the first write, and a later one replacing the file
            QSettings s(path, watched);
            s.setValue("Options/RTPPort", 5004 + i);
            s.sync();
            EXPECT_EQ(s.status(), QSettings::NoError);
            EXPECT_EQ(Mode(path), 0600) << "write " << i;
        }
        ::umask(usual);
        EXPECT_EQ(g_writeModes, std::vector<int>({0600, 0600}));
        EXPECT_TRUE(ReadFile(path).contains("Options/RTPPort=5005"));
    }
}

// An existing file loses only its group and other bits, keeps its text, and is left alone when
// it is private already; through a symbolic link the file it names is tightened.
TEST(PrepareSettingsFile, TightensAnExistingFileKeepingItsText)
{
    const struct {
        const char* name;
        int before;
        int after;
        bool throughLink;
    } cases[] = {
        {"older_0644", 0644, 0600, false},
        {"group_writable_0664", 0664, 0600, false},
        {"private_0600", 0600, 0600, false},
        {"read_only_0400", 0400, 0400, false},
        {"linked_0644", 0644, 0600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.path() + "/Orvacast-VK.conf";
        ASSERT_TRUE(WriteFile(file, "[Options]\nRTPPort=5004\n", c.before));
        QString path = file;
        if (c.throughLink) {
            path = dir.path() + "/link.conf";
            ASSERT_TRUE(QFile::link(file, path));
        }
        ASSERT_TRUE(PrepareSettingsFile(path)) << strerror(errno);
        EXPECT_EQ(Mode(file), c.after);
        EXPECT_EQ(ReadFile(file), QByteArray("[Options]\nRTPPort=5004\n"));
    }
}

// Paths that cannot hold the file: nothing is created and the call says so.
TEST(PrepareSettingsFile, RefusesPathsThatCannotHoldTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.path() + "/plain", "x", 0644));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const int folderMode = Mode(dir.path() + "/folder");
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"empty", QString()},
        {"a_folder", dir.path() + "/folder"},
        {"below_a_file", dir.path() + "/plain/Orvacast-VK.conf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PrepareSettingsFile(c.path));
    }
    EXPECT_EQ(Mode(dir.path() + "/folder"), folderMode);
    EXPECT_EQ(ReadFile(dir.path() + "/plain"), QByteArray("x"));
    EXPECT_EQ(Mode(dir.path() + "/plain"), 0644);
}

}  // namespace

}  // namespace settingsfile_test
