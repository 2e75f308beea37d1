// The LiveLib facade: thin forwarding with the "nothing" results.
#include "livelib.h"

#include <new>

#include "encoder.h"
#include "engine.h"
#include "player.h"
#include "receiver.h"
#include "sipsession.h"

namespace {
// Folds two cases into one null result: no cell at all, and a cell that holds no engine. Callers
// therefore test only the returned pointer. The cell is read anew on each call and nothing is
// locked here, so keeping LiveLibEnd apart from calls on other threads is up to the host.
Engine* Get(EngineHandle* handle)
{
    return handle != nullptr ? *handle : nullptr;
}
}  // namespace

// The result is the cell's own address, not the engine. It is non-null even when creation failed,
// so success shows only in *handle. A cell that still holds an engine must go through LiveLibEnd
// first, because its pointer is overwritten here.
EngineHandle* LiveLibStart(EngineHandle* handle)
{
    if (handle == nullptr)
        return nullptr;
    *handle = nullptr;
    *handle = Engine::Create();
    return handle;
}

void LiveLibEnd(EngineHandle* handle)
{
    Engine* e = Get(handle);
    if (e == nullptr)
        return;
    // Stopping comes before the delete, while the members it works on still exist. Clearing the
    // cell last makes a second call end at the null test above.
    e->StopAll();
    delete e;
    *handle = nullptr;
}

int32_t LiveLibNewProfile(EngineHandle* handle, EngineConfig* config)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->NewProfile(config) : -1;
}

int32_t LiveLibConnectOn(EngineHandle* handle)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->ConnectOn() : -1;
}

int32_t LiveLibPollStreamConnect(EngineHandle* handle)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->PollStreamConnect() : -1;
}

void LiveLibConnectOff(EngineHandle* handle)
{
    if (Engine* e = Get(handle))
        e->ConnectOff();
}

int32_t LiveLibPollState(EngineHandle* handle, char* text1, char* text2, char* text3)
{
    if (Engine* e = Get(handle))
        return e->PollState(text1, text2, text3);
    // Without an engine nobody else clears the texts, so each one given is made an empty string
    // here and the host never reads stale characters. A null text is skipped.
    for (char* t : {text1, text2, text3})
        if (t != nullptr)
            t[0] = '\0';
    return -1;
}

int32_t LiveLibTakeCall(EngineHandle* handle)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->TakeCall() : -1;
}

void LiveLibCallDismiss(EngineHandle* handle)
{
    Engine* e = Get(handle);
    if (e != nullptr && e->sipSession != nullptr)
        e->sipSession->DeclineCall();
}

// The status is passed on as given; keeping it a final SIP status is the caller's part.
void LiveLibCallRefuse(EngineHandle* handle, int32_t status)
{
    Engine* e = Get(handle);
    if (e != nullptr && e->sipSession != nullptr)
        e->sipSession->DeclineCall(status);
}

void LiveLibCallTerminate(EngineHandle* handle)
{
    Engine* e = Get(handle);
    if (e != nullptr && e->sipSession != nullptr)
        e->sipSession->TerminateCall();
}

int32_t LiveLibRegister(EngineHandle* handle)
{
    Engine* e = Get(handle);
    if (e == nullptr || e->sipSession == nullptr)
        return -1;
    return e->sipSession->Register();
}

void LiveLibSetSubscriptions(EngineHandle* handle, const char* const* names)
{
    Engine* e = Get(handle);
    if (e != nullptr && e->sipSession != nullptr)
        e->sipSession->SetSubscriptions(names);
}

int32_t LiveLibGetPresenceList(EngineHandle* handle, presence** list)
{
    Engine* e = Get(handle);
    // Cleared before the session test, so that a return of 0 never leaves an old pointer in the
    // caller's variable.
    if (list != nullptr)
        *list = nullptr;
    if (e == nullptr || e->sipSession == nullptr)
        return 0;
    // The caller gets the session's own list, not a copy, and must not free it. With a null list
    // the call still returns the count.
    if (list != nullptr)
        *list = e->sipSession->presenceList;
    return e->sipSession->presenceCount;
}

void LiveLibSetPresence(EngineHandle* handle, int32_t ownState)
{
    Engine* e = Get(handle);
    if (e != nullptr && e->sipSession != nullptr)
        e->sipSession->SetPresence(static_cast<PresenceState>(ownState));
}

const int32_t*
LiveLibAudioInputBuffer(EngineHandle* handle, int32_t* frames, int32_t count, int32_t send)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->AudioInputBuffer(frames, count, send) : nullptr;
}

// Without an engine the result is null and destination keeps what it held.
const int32_t* LiveLibAudioOutputBuffer(EngineHandle* handle, int32_t* destination, int32_t count)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->AudioOutputBuffer(destination, count) : nullptr;
}

int32_t LiveLibRcvUDP(EngineHandle* handle, const uint8_t* data, int32_t length)
{
    Engine* e = Get(handle);
    if (e == nullptr || e->receiver == nullptr)
        return -1;
    return e->receiver->RcvUDP(data, length);
}

// Without an engine both structures stay as the caller passed them; unlike LiveLibPollState,
// nothing is cleared.
void LiveLibGetStatistics(EngineHandle* handle, PeerStatus* peer, ReceiveStatistics* rx)
{
    if (Engine* e = Get(handle))
        e->GetStatistics(peer, rx);
}

int32_t LiveLibTakeDecodeLog(EngineHandle* handle, char* line, int32_t bytes)
{
    Engine* e = Get(handle);
    if (e == nullptr || e->receiver == nullptr)
        return 0;
    return e->receiver->TakeDecoderLogLine(line, bytes) ? 1 : 0;
}

uint32_t LiveLibFramesDropped(EngineHandle* handle)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->FramesDropped() : 0;
}

int32_t LiveLibSendDelayMs(EngineHandle* handle)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->SendDelayMs() : 0;
}

void LiveLibInputStarting(EngineHandle* handle)
{
    if (Engine* e = Get(handle))
        e->MarkInputStart();
}

int32_t LiveLibStreamFailure(EngineHandle* handle)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->StreamFailure() : 0;
}

void LiveLibReadInputMeters(EngineHandle* handle,
                            int32_t* heldPeaks,
                            int32_t* levels,
                            int32_t reader)
{
    if (Engine* e = Get(handle))
        e->ReadInputMeters(heldPeaks, levels, reader);
}

// PullDecodedAudio meters entries as it queues them, so a reading can run ahead of what the
// headphones play.
void LiveLibReadOutputMeters(EngineHandle* handle, int32_t* heldPeaks, int32_t* levels)
{
    if (Engine* e = Get(handle))
        e->ReadOutputMeters(heldPeaks, levels);
}

void LiveLibSetParam(EngineHandle* handle, int32_t id, int32_t value)
{
    if (Engine* e = Get(handle))
        e->SetParam(id, value);
}

int32_t LiveLibSetMonitorGain(EngineHandle* handle, double db)
{
    Engine* e = Get(handle);
    return e != nullptr ? e->SetMonitorGain(db) : 0;
}

// AudioOutputBuffer also applies these gains to file playback and the warning beep, and to the
// monitor while the monitor's own gain is negative.
void LiveLibSetHeadphoneGains(EngineHandle* handle, double leftDb, double rightDb)
{
    if (Engine* e = Get(handle))
        e->SetHeadphoneGains(leftDb, rightDb);
}

// The player gains multiply the headphone gains: 0.5 with 0.5 plays the file at 0.25. A mode other
// than 0 lets the file replace the live signal, 0 mixes it in.
void LiveLibSetPlayerGains(EngineHandle* handle, double oneDb, double twoDb, int32_t mode)
{
    if (Engine* e = Get(handle))
        e->SetPlayerGains(oneDb, twoDb, mode);
}

void LiveLibSetInputGains(EngineHandle* handle, double oneDb, double twoDb)
{
    Engine* e = Get(handle);
    // The gains go straight to the encoder and are not kept here, so a call before the encoder
    // exists has no effect.
    if (e != nullptr && e->encoder != nullptr)
        e->encoder->SetInputGains(oneDb, twoDb);
}

void LiveLibSetFilter(
    EngineHandle* handle, FilterSettings settings, double oneDb, double twoDb, int32_t crosstalk)
{
    if (Engine* e = Get(handle))
        e->SetFilter(settings, oneDb, twoDb, crosstalk);
}

void LiveLibInitPlay(EngineHandle* handle, const PlayRequest* request)
{
    Engine* e = Get(handle);
    if (e == nullptr || request == nullptr)
        return;
    // The player is made once and reused for later requests. The nothrow form turns a lack of
    // memory into a null pointer, caught below, instead of an exception crossing the facade.
    if (e->player == nullptr)
        e->player = new (std::nothrow) Player();
    if (e->player == nullptr)
        return;
    // Cleared before the player is prepared, so that AudioOutputBuffer does not fetch from the new
    // entry until LiveLibSetPlayState starts it.
    e->playFlag.store(0, std::memory_order_relaxed);
    e->player->InitPlay(*request, e->config);
}

void LiveLibSetPlayState(EngineHandle* handle, int32_t value)
{
    Engine* e = Get(handle);
    if (e == nullptr)
        return;
    if (e->player != nullptr)
        e->player->playState.store(value, std::memory_order_relaxed);
    // While this flag is not 0 and a player exists, AudioOutputBuffer silences the local monitor
    // and fetches from the player; 0 brings the monitor back.
    e->playFlag.store(value, std::memory_order_relaxed);
}

Player* LiveLibGetPlayInfo(EngineHandle* handle)
{
    Engine* e = Get(handle);
    // The order matters: UpdateInfo refreshes the request's out fields and may run only once a
    // player is known to exist.
    if (e == nullptr || e->player == nullptr || !e->player->UpdateInfo())
        return nullptr;
    return e->player;
}

int32_t LiveLibPlayTimer(EngineHandle* handle, int32_t value)
{
    Engine* e = Get(handle);
    // No player gives the same 0 as an ended entry, so the timer's thread needs just one stop
    // condition.
    if (e == nullptr || e->player == nullptr)
        return 0;
    return e->player->PlayTimer(value);
}

void LiveLibRestartAudio(EngineHandle* handle)
{
    if (Engine* e = Get(handle))
        e->RestartAudio();
}

void LiveLibResetReceive(EngineHandle* handle)
{
    if (Engine* e = Get(handle))
        e->ResetReceive();
}

void LiveLibReinitEncoder(EngineHandle* handle)
{
    if (Engine* e = Get(handle))
        e->ReinitEncoder();
}
