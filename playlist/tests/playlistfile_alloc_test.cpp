// A damaged playlist that announces a billion items is refused before anything is allocated
// for them: the largest single allocation of the load stays small.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "playlistfile.h"
#include "rt_allocation_guard.h"

namespace playlistfile_alloc_test {

namespace {

TEST(PlaylistFileAllocation, HugeItemCountFailsWithoutALargeAllocation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.opl"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[size]\nsize=1000000000\n[item_0]\nname=a.wav\n");
    f.close();
    PlaylistFile pl;
    long largest = 0;
    {
        RtAllocationGuard guard;
        EXPECT_EQ(0, pl.Load(path, true));
        largest = guard.largest();
    }
    EXPECT_EQ(nullptr, pl.items);
    // What the file's own text needs, far below one item record per announced item.
    EXPECT_LT(largest, 64 * 1024) << "bytes in one request";
    EXPECT_FALSE(pl.error().isEmpty());

    // The same file with a count that fits its groups loads: the guard sees that record.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[size]\nsize=1\n[item_0]\nname=a.wav\n");
    f.close();
    {
        RtAllocationGuard guard;
        EXPECT_EQ(1, pl.Load(path, true));
        EXPECT_GE(guard.largest(), long(sizeof(PlaylistItem)));
    }
}

}  // namespace

}  // namespace playlistfile_alloc_test
