#pragma once
// The live window's end-to-end calls: a listening live_call_harness (the own protocol over RTP,
// L16 stereo, its microphone off) and the station of this process's CLiveLib that calls it.
// Users define LIVE_CALL_HARNESS (the harness executable).
#include <cstdint>
#include <string>
#include <vector>

#include <QHostAddress>

#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "peer_runner.h"

// Starts the harness on port with its tone at hz. It measures what it played over the second
// before `measure` ("+S" or "+S:wait", see call_harness.cpp; empty: before its end) and ends at
// `seconds` at the latest. True once it listens.
inline bool StartListeningHarness(
    PeerRunner* harness, uint16_t port, double hz, int seconds, const std::string& measure)
{
    std::vector<std::string> argv = {LIVE_CALL_HARNESS,
                                     "32",
                                     std::to_string(kCodecL16),
                                     ":" + std::to_string(port),
                                     "0",
                                     std::to_string(int(hz)),
                                     std::to_string(seconds)};
    if (!measure.empty())
        argv.push_back(measure);
    return harness->Start(argv, {"QT_QPA_PLATFORM=offscreen"}) &&
           harness->WaitForLog("\"state\":9", kPeerReadyBoundMs);
}

// lib on the test audio device with a tone of hz, and p the station that calls the harness on
// port (not yet handed to NewProfile, so a test can change it first).
inline void SetUpHarnessStation(
    CLiveLib* lib, NullAudioConfig* audio, StationProfile* p, uint16_t port, double hz)
{
    for (double& h : audio->hz)
        h = hz;
    lib->UseTestAudio(audio);
    lib->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib->bindAddress6 = QHostAddress(QStringLiteral("::1"));
    lib->notify = NoNotify;
    ClearStationProfile(p, 0);
    CopyBoundedString(p->name, "Harness");
    CopyBoundedString(p->server, ("127.0.0.1:" + std::to_string(port)).c_str());
    p->protocol = kProtocolRtp;
    p->codec = kCodecL16;
    p->channels = 2;
    p->sampleRate = 48000;
    p->bitrate = 1536000;
}
