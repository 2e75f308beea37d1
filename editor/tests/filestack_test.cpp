// FileStack on a scratch folder: names, pushes and pops, the sticky error, the folder's mode,
// and a swap that fails under a file-size limit in a forked child.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "edit_fixture.h"
#include "filestack.h"
#include "peer_runner.h"

namespace filestack_test {

namespace {

using edit_fixture::ReadAll;

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class Stack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok()) << dir.error;
        work = QString::fromStdString(dir.File("work"));
        current = QString::fromStdString(dir.File("current.wav"));
        ASSERT_TRUE(Write(current, "loaded"));
    }
    // Stacked files left in the work folder.
    QStringList Files() const { return QDir(work).entryList(QDir::Files | QDir::Hidden); }

    ScratchDir dir;
    QString work;
    QString current;
};

TEST_F(Stack, PushesNumberCopiesAndPopRestoresTheNewest)
{
    FileStack s;
    ASSERT_TRUE(s.SetFolder(work, QStringLiteral("undo_%1.wav")));
    s.SetCurrentFile(current);
    ASSERT_TRUE(
        QFile::setPermissions(current, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(s.Push());
    ASSERT_TRUE(Write(current, "first edit"));
    ASSERT_TRUE(s.Push());
    EXPECT_EQ(s.Names(), (QStringList{work + "/undo_0.wav", work + "/undo_1.wav"}));
    ASSERT_TRUE(Write(current, "second edit"));

    EXPECT_TRUE(s.Pop());
    EXPECT_TRUE(s.Swapped());
    EXPECT_EQ(ReadAll(current), QByteArray("first edit"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("undo_0.wav")});
    EXPECT_EQ(s.Depth(), 1);
    // The user's file keeps its permission bits through the swap.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(current).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Stack, PatternsWithoutDepthNameOneFileAndListsStillGrow)
{
    FileStack target;
    ASSERT_TRUE(target.SetFolder(work, QStringLiteral("temp.wav")));
    ASSERT_TRUE(Write(work + "/temp.wav", "old render"));
    QFile a, b;
    target.NextFile(&a);
    EXPECT_EQ(a.fileName(), work + "/temp.wav");
    EXPECT_FALSE(QFile::exists(a.fileName()));  // the old one was deleted
    target.NextFile(&b);
    EXPECT_EQ(b.fileName(), work + "/temp.wav");
    EXPECT_EQ(target.Depth(), 2);

    FileStack unnamed;
    ASSERT_TRUE(unnamed.SetFolder(work, QString()));
    QFile c, d;
    unnamed.NextFile(&c);
    unnamed.NextFile(&d);
    EXPECT_EQ(c.fileName(), work + "/temp_0.bin");
    EXPECT_EQ(d.fileName(), work + "/temp_1.bin");
}

TEST_F(Stack, PopToOldestRestoresTheFirstAndDeletesEveryCopy)
{
    FileStack s;
    ASSERT_TRUE(s.SetFolder(work, QStringLiteral("undo_%1.wav")));
    s.SetCurrentFile(current);
    for (const char* state : {"one", "two", "three"}) {
        ASSERT_TRUE(Write(current, state));
        ASSERT_TRUE(s.Push());
    }
    ASSERT_TRUE(Write(current, "four"));
    EXPECT_TRUE(s.PopToOldest());
    EXPECT_EQ(ReadAll(current), QByteArray("one"));
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
    EXPECT_FALSE(s.PopToOldest());  // nothing stacked
    EXPECT_FALSE(s.Pop());
}

TEST_F(Stack, FailureIsStickyUntilClear)
{
    FileStack s;
    ASSERT_TRUE(s.SetFolder(work, QStringLiteral("undo_%1.wav")));
    s.SetCurrentFile(current);
    ASSERT_TRUE(s.Push());
    ASSERT_TRUE(QFile::remove(s.Newest()));
    EXPECT_FALSE(s.Pop());  // a vanished copy is dropped with its error
    EXPECT_EQ(s.ErrorText(), QStringLiteral("copy top stack item none existing file"));
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(ReadAll(current), QByteArray("loaded"));

    ASSERT_TRUE(s.Push());
    ASSERT_TRUE(Write(current, "edited"));
    EXPECT_FALSE(s.Pop());  // it worked, and still reports the earlier failure
    EXPECT_TRUE(s.Swapped());
    EXPECT_EQ(ReadAll(current), QByteArray("loaded"));

    s.Clear();
    EXPECT_TRUE(s.ErrorText().isEmpty());
    ASSERT_TRUE(s.Push());
    EXPECT_TRUE(s.Pop());
}

TEST_F(Stack, VanishedOldestCopyChangesNothing)
{
    FileStack s;
    ASSERT_TRUE(s.SetFolder(work, QStringLiteral("undo_%1.wav")));
    s.SetCurrentFile(current);
    ASSERT_TRUE(s.Push());
    ASSERT_TRUE(Write(current, "edited"));
    ASSERT_TRUE(s.Push());
    ASSERT_TRUE(QFile::remove(s.Names().first()));
    EXPECT_FALSE(s.PopToOldest());
    EXPECT_FALSE(s.Swapped());
    EXPECT_FALSE(s.ErrorText().isEmpty());
    EXPECT_EQ(ReadAll(current), QByteArray("edited"));
    EXPECT_EQ(s.Depth(), 2);
}

TEST_F(Stack, FolderIsAbsolutePrivateAndMadeAgain)
{
    FileStack s;
    EXPECT_FALSE(s.SetFolder(QStringLiteral("OrvaShared"), QStringLiteral("undo_%1.wav")));
    EXPECT_FALSE(s.ErrorText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("OrvaShared")));
    QFile unnamed;
    s.NextFile(&unnamed);  // no folder: nothing is named, so nothing can be written
    EXPECT_TRUE(unnamed.fileName().isEmpty());

    const QString nested = work + "/a/b";
    ASSERT_TRUE(s.SetFolder(nested, QStringLiteral("undo_%1.wav")));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(nested).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Removed behind the stack's back: the next name makes it again.
    ASSERT_TRUE(QDir(nested).removeRecursively());
    s.SetCurrentFile(current);
    EXPECT_TRUE(s.Push());
    EXPECT_TRUE(QFile::exists(nested + "/undo_1.wav"));

    // A plain file where the folder should be: the push fails and leaves nothing.
    FileStack blocked;
    ASSERT_TRUE(Write(work + "/plain", "x"));
    EXPECT_FALSE(blocked.SetFolder(work + "/plain", QStringLiteral("undo_%1.wav")));
    blocked.SetCurrentFile(current);
    EXPECT_FALSE(blocked.Push());
    EXPECT_EQ(blocked.Depth(), 0);
    EXPECT_EQ(blocked.ErrorText(), QStringLiteral("push current failed"));
}

// Under RLIMIT_FSIZE (SIGXFSZ ignored, so writes past it fail with EFBIG) a stacked copy too
// large to be written cannot replace the current file: it stays byte-identical, no hidden file
// is left beside it, and the copy stays stacked. A push of a file past the limit fails cleanly.
TEST_F(Stack, FailedSwapUnderSizeLimitLeavesTheFileWhole)
{
    FileStack s;
    ASSERT_TRUE(s.SetFolder(work, QStringLiteral("undo_%1.wav")));
    s.SetCurrentFile(current);
    ASSERT_TRUE(Write(current, QByteArray(30000, 'b')));
    ASSERT_TRUE(s.Push());
    ASSERT_TRUE(Write(current, QByteArray(1000, 's')));
    const QString big = QString::fromStdString(dir.File("big.wav"));
    ASSERT_TRUE(Write(big, QByteArray(30000, 'x')));

    const int failures = edit_fixture::RunUnderFileSizeLimit(20000, [&] {
        int bits = 0;
        bits |= s.Pop() ? 1 : 0;  // 30000 bytes over a 1000-byte file
        bits |= s.Swapped() ? 2 : 0;
        bits |= s.Depth() == 1 ? 0 : 4;
        FileStack other;
        other.SetFolder(work, QStringLiteral("other_%1.wav"));
        other.SetCurrentFile(big);
        bits |= other.Push() ? 8 : 0;
        bits |= other.Depth() == 0 ? 0 : 16;
        return bits;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadAll(current), QByteArray(1000, 's'));
    EXPECT_EQ(QDir(QFileInfo(current).absolutePath())
                  .entryList(QStringList{QStringLiteral(".*.swap")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_EQ(Files(), QStringList{QStringLiteral("undo_0.wav")});
}

}  // namespace

}  // namespace filestack_test
