// The engine most live tests run: a plain RTP station sending L16 48 kHz stereo in 1 ms frames,
// adopted by CLiveLib and started; and a mono L16 stream at 44100 Hz fed to its receiver and
// played out, so that it has decoded something.
#pragma once

#include <cstdint>
#include <vector>

#include "clivelib.h"
#include "livelib.h"
#include "stationprofile.h"

// Adopts the station and creates the engine.
inline void StartL16Engine(CLiveLib* lib)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    p.frames = 1;
    lib->NewProfile(&p);
    lib->StartEngine(0);
}

// Feeds `packets` packets of 20 ms mono L16 at 44100 Hz (payload type 11) to the receiver, each
// played out once as it arrives.
inline void PlayMonoL16Stream(EngineHandle* handle, int packets)
{
    std::vector<uint8_t> d(12 + 1764, 0x11);
    std::vector<int32_t> out(960 * 2);
    for (int seq = 0; seq < packets; ++seq) {
        d[0] = 0x80;
        d[1] = 11;
        d[2] = uint8_t(seq >> 8);
        d[3] = uint8_t(seq);
        LiveLibRcvUDP(handle, d.data(), int32_t(d.size()));
        LiveLibAudioOutputBuffer(handle, out.data(), 960);
    }
}
