// The engine's facade: the only door from the host (CLiveLib) into the engine.
// Every function takes the host's handle cell (a cell holding the Engine pointer) first. Without
// an engine, or without the part a function needs, a function does nothing and returns its
// "nothing" result: 0, -1 or null as stated.
//
// Threads: the GUI thread for profile, connection, settings, polling and meters; the device
// threads for LiveLibAudioInputBuffer and LiveLibAudioOutputBuffer; the datagram worker for
// LiveLibRcvUDP. LiveLibNewProfile, LiveLibRestartAudio, LiveLibReinitEncoder and LiveLibEnd run
// only while the host's gate (rt/engine_gate.h) keeps the device threads and the worker out.
#pragma once

#include <cstdint>

#include "engine_config.h"
#include "poll_word.h"

class Engine;
class Player;
struct PlayRequest;
struct presence;

using EngineHandle = Engine*;

// Creates an engine and stores it in the cell (null first; null stays when memory is short).
EngineHandle* LiveLibStart(EngineHandle* handle);
// Stops everything in order and destroys the engine; the cell becomes null. Harmless twice.
void LiveLibEnd(EngineHandle* handle);

// Starts a profile: 0, or a negative EngineStatus (more than 8 channels, encoder set-up failed,
// memory). -1 without an engine.
int32_t LiveLibNewProfile(EngineHandle* handle, EngineConfig* config);
// 0 when connected, else an error code. A stream (protocols 0 and 2) returns kStreamConnecting
// (shoutstream.h) once its connect has started: LiveLibPollStreamConnect gives the outcome.
int32_t LiveLibConnectOn(EngineHandle* handle);
// Never waits: kStreamConnecting while a stream's connect goes on, then its outcome (0 on air,
// else the code; the stream stopped). -1 without a stream. GUI thread.
int32_t LiveLibPollStreamConnect(EngineHandle* handle);
void LiveLibConnectOff(EngineHandle* handle);
// Each text output is 256 bytes and is cleared first. -1 = nothing (also for non-SIP profiles).
// Else a packed word: the event's SIP status in the high 16 bits (signed; -1 without a
// response), its event type in the low 16 bits (kPollNoEvent: none). UnpackPollWord
// (poll_word.h) takes it apart.
int32_t LiveLibPollState(EngineHandle* handle, char* text1, char* text2, char* text3);
int32_t LiveLibTakeCall(EngineHandle* handle);
void LiveLibCallDismiss(EngineHandle* handle);
// Refuses the ringing call with status (a final SIP status of 300..699) instead of 603.
void LiveLibCallRefuse(EngineHandle* handle, int32_t status);
void LiveLibCallTerminate(EngineHandle* handle);
int32_t LiveLibRegister(EngineHandle* handle);  // -1 without a SipSession
void LiveLibSetSubscriptions(EngineHandle* handle, const char* const* names);
int32_t LiveLibGetPresenceList(EngineHandle* handle, presence** list);
void LiveLibSetPresence(EngineHandle* handle, int32_t ownState);

// Device thread. frames: interleaved int32 (full scale 2^31), modified in place; count in
// [0, 16384]. Returns the record buffer, valid until the next call.
const int32_t*
LiveLibAudioInputBuffer(EngineHandle* handle, int32_t* frames, int32_t count, int32_t send);
// Device thread. Fills destination (count x outputChannels samples) when given; returns the
// engine's output buffer.
const int32_t* LiveLibAudioOutputBuffer(EngineHandle* handle, int32_t* destination, int32_t count);
// Datagram worker. -1 without a receiver.
int32_t LiveLibRcvUDP(EngineHandle* handle, const uint8_t* data, int32_t length);

void LiveLibGetStatistics(EngineHandle* handle, PeerStatus* peer, ReceiveStatistics* rx);
// The oldest waiting line of the receiver's decoder failure log (NUL-terminated, no line end,
// at most bytes - 1 characters). Returns 1 when a line was written, 0 when none waits or
// without a receiver. One thread that may do I/O (the host's poll); the decoding thread only
// fills the log and never waits for it.
int32_t LiveLibTakeDecodeLog(EngineHandle* handle, char* line, int32_t bytes);
// Frames dropped before sending since the engine was made, the encode queue full, the frames
// too late or lost by the source (Engine::FramesDropped); 0 without an engine. Any thread.
uint32_t LiveLibFramesDropped(EngineHandle* handle);
// [ms] how long after its audio came the frame sent last went out (Engine::SendDelayMs); 0
// without an engine. Any thread.
int32_t LiveLibSendDelayMs(EngineHandle* handle);
// The input device starts: what its first hand-over holds from before this moment was captured
// before the device ran (a buffer a source replays) and is not sent. Called before the device
// hands anything over: on the GUI thread before it starts, or on the thread that starts it as the
// start returns (Qt audio's "qtaudio"); nothing without an engine.
void LiveLibInputStarting(EngineHandle* handle);
// The code of a stream (protocols 0 and 2) that failed while on air: kStreamSocketError and the
// other libshout send errors - 10, or kStreamStalled when the server stopped taking the stream
// (shoutstream.h). 0 while it streams, without a stream and without an engine. GUI thread.
int32_t LiveLibStreamFailure(EngineHandle* handle);
void LiveLibReadInputMeters(EngineHandle* handle,
                            int32_t* heldPeaks,
                            int32_t* levels,
                            int32_t reader);
void LiveLibReadOutputMeters(EngineHandle* handle, int32_t* heldPeaks, int32_t* levels);

void LiveLibSetParam(EngineHandle* handle, int32_t id, int32_t value);
// -199 (follow the headphone gains) below -199 dB, -99 (off) below -99 dB, else the Q24 gain.
int32_t LiveLibSetMonitorGain(EngineHandle* handle, double db);
void LiveLibSetHeadphoneGains(EngineHandle* handle, double leftDb, double rightDb);
void LiveLibSetPlayerGains(EngineHandle* handle, double oneDb, double twoDb, int32_t mode);
void LiveLibSetInputGains(EngineHandle* handle, double oneDb, double twoDb);
void LiveLibSetFilter(
    EngineHandle* handle, FilterSettings settings, double oneDb, double twoDb, int32_t crosstalk);

// File playback (player.h). InitPlay creates the player on first use and prepares the request's
// entry; GUI thread, with the device threads kept out (engine gate closed) and the play timer
// stopped. SetPlayState: 1 play, 0 pause or stop. GetPlayInfo: the player with its request's out
// fields refreshed, or null when nothing is prepared. PlayTimer: the play timer's tick (its own
// thread); 0 once the entry has ended.
void LiveLibInitPlay(EngineHandle* handle, const PlayRequest* request);
void LiveLibSetPlayState(EngineHandle* handle, int32_t value);
Player* LiveLibGetPlayInfo(EngineHandle* handle);
int32_t LiveLibPlayTimer(EngineHandle* handle, int32_t value);

void LiveLibRestartAudio(EngineHandle* handle);
void LiveLibResetReceive(EngineHandle* handle);
void LiveLibReinitEncoder(EngineHandle* handle);
