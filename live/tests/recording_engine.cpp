/*
 * Puts plain functions in the place of the audio engine, so that tests can run CLiveLib and then
 * read which calls it made. The functions are reached through a table of pointers, and most append
 * one line of text to a global list shared by the whole test program. Nothing here empties that
 * list, so a test that wants only its own calls has to clear it first. The readouts and the decode
 * log leave no line, as polling would flood the list.
 */
#include "recording_engine.h"

std::vector<std::string> g_engineCalls;

namespace {

// Non-null, so that a started handle differs from an ended one. It points to no object and must
// not be dereferenced; the functions here ignore the handle's value.
Engine* const kMarker = reinterpret_cast<Engine*>(uintptr_t{0x10});

void Log(const std::string& s)
{
    g_engineCalls.push_back(s);
}

EngineHandle* Start(EngineHandle* h)
{
    Log("start");
    *h = kMarker;
    return h;
}
void End(EngineHandle* h)
{
    Log("end");
    *h = nullptr;
}
int32_t NewProfile(EngineHandle*, EngineConfig* c)
{
    Log("newProfile");
    // What the engine takes from the profile that CLiveLib later reads.
    if (c->profile != nullptr) {
        c->protocol = c->profile->protocol;
        c->framesPerPacket = c->profile->frames;
        c->codec = c->profile->codec;
    }
    return 0;
}
void SetParam(EngineHandle*, int32_t id, int32_t v)
{
    Log("param " + std::to_string(id) + "=" + std::to_string(v));
}
int32_t Monitor(EngineHandle*, double db)
{
    // The cast drops the fraction towards zero: -6.5 dB is logged as -6. The other gains are
    // logged the same way.
    Log("monitor " + std::to_string(int(db)));
    return 0;
}
void Headphone(EngineHandle*, double l, double r)
{
    Log("headphone " + std::to_string(int(l)) + "," + std::to_string(int(r)));
}
void PlayerGains(EngineHandle*, double a, double b, int32_t m)
{
    Log("player " + std::to_string(int(a)) + "," + std::to_string(int(b)) + "," +
        std::to_string(m));
}
void Input(EngineHandle*, double a, double b)
{
    Log("input " + std::to_string(int(a)) + "," + std::to_string(int(b)));
}
void Filter(EngineHandle*, FilterSettings, double, double, int32_t x)
{
    Log("filter " + std::to_string(x));
}
void Restart(EngineHandle*)
{
    Log("restartAudio");
}
void ResetReceive(EngineHandle*)
{
    Log("resetReceive");
}
void Reinit(EngineHandle*)
{
    Log("reinitEncoder");
}
void Presence(EngineHandle*, int32_t s)
{
    Log("presence " + std::to_string(s));
}
void Subscriptions(EngineHandle*, const char* const* names)
{
    std::string s = "subscriptions";
    // The array ends with a null pointer. A null array is accepted too and logs the bare word
    // "subscriptions".
    for (; names != nullptr && *names != nullptr; ++names)
        s += std::string(" ") + *names;
    Log(s);
}

void Silence(int32_t* heldPeaks, int32_t* levels)
{
    for (int i = 0; i < kReadoutChannels; ++i) {
        heldPeaks[i] = kReadoutSilence;
        levels[i] = kReadoutSilence;
    }
}
void Statistics(EngineHandle*, PeerStatus* peer, ReceiveStatistics* rx)
{
    *peer = PeerStatus{};
    *rx = ReceiveStatistics{};
    // Set after the structs are zeroed, because a first value of 0 would not read as "no peer" or
    // "nothing received".
    peer->v[0] = -1;
    rx->v[0] = -1;
}
void InputMeters(EngineHandle*, int32_t* heldPeaks, int32_t* levels, int32_t)
{
    Silence(heldPeaks, levels);
}
void OutputMeters(EngineHandle*, int32_t* heldPeaks, int32_t* levels)
{
    Silence(heldPeaks, levels);
}

// Polled on every tick, so not recorded: this engine decodes nothing.
int32_t NoDecodeLog(EngineHandle*, char*, int32_t)
{
    return 0;
}

}  // namespace

const ReadoutCalls* RecordingReadoutCalls()
{
    static const ReadoutCalls calls = {Statistics, InputMeters, OutputMeters};
    return &calls;
}

const EngineCalls* RecordingEngineCalls()
{
    // Filled by position, so the order must follow the fields of EngineCalls. The null entries at
    // the end have no function behind them.
    static const EngineCalls calls = {
        Start,   End,     NewProfile,   SetParam, Monitor,  Headphone,     PlayerGains, Input,
        Filter,  Restart, ResetReceive, Reinit,   Presence, Subscriptions, NoDecodeLog, nullptr,
        nullptr, nullptr, nullptr,      nullptr,  nullptr,  nullptr};
    return &calls;
}

std::vector<std::string> RecordedParams()
{
    std::vector<std::string> out;
    // rfind with position 0 tests only the start of the line. "param " is six characters long, so
    // "param 12=3" becomes "12=3".
    for (const std::string& s : g_engineCalls)
        if (s.rfind("param ", 0) == 0)
            out.push_back(s.substr(6));
    return out;
}
