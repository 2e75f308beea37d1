/*
 * Tests how xplatform turns a base folder or a path kind into a folder path, and which folders it
 * creates on the way. The fixture gives each test its own name below the scratch root, so folders
 * left by one cannot satisfy another. Some tests swap process-wide state (the working directory,
 * SettingsStore, DataRoot) and put it back themselves, so tests must not run concurrently within
 * one process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "appcore.h"
#include "scratch_home.h"
#include "xplatform.h"

namespace xplatform_test {

namespace {

// Collects critical log lines while it lives.
class CriticalLog {
public:
    // A Qt message handler is a plain function without an object, hence the static list. Clearing
    // it here drops lines from an earlier instance, and also means that instances must not be
    // nested.
    CriticalLog() : previous_(qInstallMessageHandler(&CriticalLog::Handle)) { lines().clear(); }
    ~CriticalLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Other message types are dropped, not passed to the previous handler, while an instance
        // lives.
        if (type == QtCriticalMsg)
            lines() << text;
    }
    QtMessageHandler previous_;
};

class XplatformPaths : public testing::Test {
protected:
    // Only the text is built here; a test that needs the folder itself must create it.
    void SetUp() override { base_ = ScratchRoot() + QStringLiteral("/paths-") + Name(); }
    static QString Name()
    {
        return QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    QString base_;
};

TEST_F(XplatformPaths, JoinPathJoinsCleansAndCreates)
{
    struct Case {
        const char* name;
        QString folder, file, expected;
    };
    // In "cleaned", the double slash collapses, "./" vanishes, "y/.." cancels out and the slash
    // after n is dropped, leaving /x/z/n below the base.
    const Case cases[] = {
        {"slash_added", base_ + "/data", "OrvaShared", base_ + "/data/OrvaShared"},
        {"no_double_slash", base_ + "/data/", "OrvaShared", base_ + "/data/OrvaShared"},
        {"trailing_slash_dropped", base_ + "/data/", "", base_ + "/data"},
        {"cleaned", base_ + "//x/./y/../z", "n/", base_ + "/x/z/n"},
        {"parents_created", base_ + "/a/b/c", "d", base_ + "/a/b/c/d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = xplatform::JoinPath(c.folder, c.file);
        EXPECT_EQ(c.expected, got);
        EXPECT_TRUE(QFileInfo(got).isDir());
    }
}

TEST_F(XplatformPaths, JoinPathKeepsRelativeAndEmptyTexts)
{
    EXPECT_EQ(QString(), xplatform::JoinPath(QString(), QString()));
    EXPECT_EQ(QStringLiteral("/"), xplatform::JoinPath(QStringLiteral("/"), QString()));

    ASSERT_TRUE(QDir().mkpath(base_));
    const QString cwd = QDir::currentPath();
    // ASSERT stops before relative folders could be created in the runner's own directory. The
    // checks that follow use EXPECT, so a mismatch still reaches the line that restores the
    // directory.
    ASSERT_TRUE(QDir::setCurrent(base_));
    // A relative text loses its final slash but keeps "./", while the folder created is rel/dir.
    EXPECT_EQ(QStringLiteral("rel/./dir"), xplatform::JoinPath(QStringLiteral("rel/./dir/"), {}));
    EXPECT_EQ(QStringLiteral("name"), xplatform::JoinPath(QString(), QStringLiteral("name")));
    EXPECT_TRUE(QFileInfo(base_ + "/rel/dir").isDir());
    EXPECT_TRUE(QFileInfo(base_ + "/name").isDir());
    QDir::setCurrent(cwd);
}

TEST_F(XplatformPaths, FolderBelowAFileIsStillReturned)
{
    ASSERT_TRUE(QDir().mkpath(base_));
    QFile file(base_ + "/plain-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // No folder can be created below a regular file, so a returned path is no proof that the
    // folder exists.
    const QString got = xplatform::JoinPath(file.fileName(), QStringLiteral("sub"));
    EXPECT_EQ(base_ + "/plain-file/sub", got);
    EXPECT_FALSE(QFileInfo(got).exists());
}

TEST_F(XplatformPaths, KindsGiveMusicLogsOrDataRoot)
{
    ScopedSettingsStore store;  // an ini file named OrvacastSettings.ini, DataRoot set
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Path() calls below create folders, so the test stops here if the music folder lies
    // outside the scratch root.
    ASSERT_TRUE(music.startsWith(ScratchRoot()));

    EXPECT_EQ(music, xplatform::Path(xplatform::kPathMusic, QString()));
    EXPECT_TRUE(QFileInfo(music).isDir());
    EXPECT_EQ(music + "/Audio", xplatform::Path(xplatform::kPathMusic, QStringLiteral("Audio")));
    // The level between the fixed logs folder and x is the settings file's name without .ini.
    EXPECT_EQ(docs + "/OrvacastVK-Logs/OrvacastSettings/x",
              xplatform::Path(xplatform::kPathLogs, QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo(docs + "/OrvacastVK-Logs/OrvacastSettings/x").isDir());
    const QString dataRoot = QDir::cleanPath(store.folder());
    // Kinds 2 and 17 both resolve below the data root.
    EXPECT_EQ(dataRoot + "/phonebooks", xplatform::Path(2, QStringLiteral("phonebooks")));
    EXPECT_EQ(dataRoot, xplatform::Path(17, QString()));

    // Without a settings file the logs folder has no base-name level.
    QSettings* saved = SettingsStore;
    SettingsStore = nullptr;
    EXPECT_EQ(docs + "/OrvacastVK-Logs", xplatform::Path(xplatform::kPathLogs, QString()));
    SettingsStore = saved;
}

TEST_F(XplatformPaths, EmptyDataRootIsReported)
{
    const QString saved = DataRoot;
    DataRoot.clear();
    CriticalLog log;
    EXPECT_EQ(QString(), xplatform::Path(2, QString()));
    DataRoot = saved;
    // Comparing the whole list also fails on a second critical line, not just on a missing one.
    EXPECT_EQ(QStringList{QStringLiteral("inipath not set yet !")}, CriticalLog::lines());
}

}  // namespace

}  // namespace xplatform_test
