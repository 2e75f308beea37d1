// The level meter's readouts allocate nothing while the status texts stay as they were: 1000
// pairs of GetLevels and GetNetworkStats on a running engine that has decoded a stream, with the
// microphone live (both meter directions read).
#include <gtest/gtest.h>
#include <vector>

#include <QSignalSpy>

#include "clivelib.h"
#include "livelib.h"
#include "rt_allocation_guard.h"
#include "timerthread.h"

namespace {

TEST(PollRt, ThousandReadoutPairsAllocateNothing)
{
    CLiveLib lib;
    lib.workerThread->stop();
    lib.workerThread->wait();
    StationProfile p;
    ClearStationProfile(&p, 0);
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    p.frames = 1;
    lib.NewProfile(&p);
    lib.StartEngine(0);
    lib.callState = kStateConnected;
    lib.micLive = true;
    EngineHandle* handle = lib.engineHandle.load();
    // 20 ms of mono L16 at 44100 Hz per packet, each played out once.
    std::vector<uint8_t> d(12 + 1764, 0x11);
    std::vector<int32_t> out(960 * 2);
    for (uint16_t seq = 0; seq < 50; ++seq) {
        d[0] = 0x80;
        d[1] = 11;
        d[2] = uint8_t(seq >> 8);
        d[3] = uint8_t(seq);
        LiveLibRcvUDP(handle, d.data(), int32_t(d.size()));
        LiveLibAudioOutputBuffer(handle, out.data(), 960);
    }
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
