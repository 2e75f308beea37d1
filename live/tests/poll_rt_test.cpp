// The level meter's readouts allocate nothing while the status texts stay as they were: 1000
// pairs of GetLevels and GetNetworkStats on a running engine that has decoded a stream, with the
// microphone live (both meter directions read).
#include <gtest/gtest.h>
#include <vector>

#include <QSignalSpy>

#include "clivelib.h"
#include "l16_engine.h"
#include "livelib.h"
#include "rt_allocation_guard.h"
#include "timerthread.h"

namespace poll_rt_test {

namespace {

TEST(PollRt, ThousandReadoutPairsAllocateNothing)
{
    CLiveLib lib;
    lib.workerThread->stop();
    lib.workerThread->wait();
    StartL16Engine(&lib);
    lib.callState = kStateConnected;
    lib.micLive = true;
    EngineHandle* handle = lib.engineHandle.load();
    PlayMonoL16Stream(handle, 50);
    MeterReadout in, level;
    PeerStatus peer;
    ReceiveStatistics stats;
    lib.GetLevels(&in, &level);
    lib.GetNetworkStats(&peer, &stats);  // the texts are made here, once
    ASSERT_EQ(5, lib.statusLabels.size());
    QSignalSpy labels(&lib, &CLiveLib::UpdateStatusLabel);

    long allocations = 0;
    bool engine = true;
    {
        RtAllocationGuard guard;
        for (int i = 0; i < 1000; ++i) {
            engine = lib.GetLevels(&in, &level) && engine;
            lib.GetNetworkStats(&peer, &stats);
        }
        allocations = guard.count();
    }
    EXPECT_EQ(0, allocations);
    EXPECT_TRUE(engine);
    EXPECT_EQ(0, labels.count()) << "the texts changed: the pairs did not run unchanged";
}

}  // namespace

}  // namespace poll_rt_test
