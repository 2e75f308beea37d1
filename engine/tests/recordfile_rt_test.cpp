// The record tap on the device thread allocates nothing: 200 blocks of 10 ms, with the timer's
// writes in between (which may allocate: they run on the record timer thread).
#include <gtest/gtest.h>
#include <vector>

#include "peer_runner.h"
#include "recordfile_core.h"
#include "rt_allocation_guard.h"

namespace recordfile_rt_test {

namespace {

bool Name(void* user, int32_t number, char* out, size_t capacity)
{
    return std::snprintf(out,
                         capacity,
                         "%s/rt_%03d.wav",
                         static_cast<const std::string*>(user)->c_str(),
                         number) < int(capacity);
}

TEST(RecordRealTime, WriteAudioAllocatesNothing)
{
    ScratchDir dir;
    std::string folder = dir.path();
    RecordWriter w(Name, &folder, 1);
    ASSERT_EQ(w.WriteHeader({2, 48000, 24}), kRecordOk);
    std::vector<int32_t> block(480 * 2, 1 << 28);
    w.WriteAudio(block.data(), 480, 2);  // warm-up
    long allocations = 0;
    for (int i = 0; i < 200; ++i) {
        {
            RtAllocationGuard guard;
            w.WriteAudio(block.data(), 480, 2);
            allocations += guard.count();
        }
        if (i % 8 == 0)
            w.WritePending();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(w.DroppedSamples(), 0);
    EXPECT_EQ(w.Finish(), 1);
}

}  // namespace

}  // namespace recordfile_rt_test
