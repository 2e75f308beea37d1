// Call control of CLiveLib: the call states it keeps, the status codes it reports through
// UpdateCall, and the engine calls the call control makes (one table, so that tests can
// replace the engine's call set-up with a recorder).
#pragma once

#include <cstdint>

#include <QString>

#include "livelib.h"

// CallState (CLiveLib::callState).
enum CallState : int32_t {
    kStateIdle = 0,
    kStateConnecting = 1,   // server resolved, sockets being opened
    kStateRegistering = 2,  // SIP
    kStateRegistered = 3,   // SIP registered or without account; 37: rendezvous reached
    kStateIncomingRinging = 4,
    kStateOutgoingRinging = 5,
    kStateWaitingForPeer = 9,  // own sockets open, no peer yet
    kStateConnected = 10,      // streaming
};

// CallStatusCode (the int argument of UpdateCall) the call control and the SIP poll emit, and
// the codes the live window handles besides (8, 15, 40, 41, 151 and 301: nothing here emits
// them). The live window's reaction to each is in livewindow_status.cpp.
enum CallStatusCode : int {
    kCodeIdle = 0,
    kCodeIncomingCall = 1,  // the caller; repeated every fifth poll while it rings
    kCodeConnected = 2,
    kCodeWrongAccount = 3,  // registration answered 403 or 404
    kCodeShowText = 4,
    kCodeConnectedFull = 5,  // own SIP call answered
    kCodeNoAnswer = 6,       // the ringing time of an own call ran out
    kCodeOutgoingRinging = 7,
    kCodeCannotConnect = 8,   // the server's name
    kCodeNotOnline = 9,       // 480
    kCodeCallRefused = 10,    // 603
    kCodeBusy = 11,           // 486
    kCodeFormatRefused = 12,  // 406, 488, 606
    kCodeUnknownUser = 14,    // 404
    kCodeConnectButtonOn = 15,
    kCodeSipRefused = 16,         // 403
    kCodeMalformedResponse = 17,  // 400
    kCodeSipServerDown = 18,      // 500 to a registration
    kCodePeerFound = 19,          // an automatic answer, or a learned peer while the mic is off
    kCodeNoInputStream = 20,
    kCodeConnectButtonOff = 21,
    kCodeMicButtonOn = 22,
    kCodeMicButtonOff = 23,
    kCodeCalling = 25,
    kCodeNoAudioClockMic = 40,      // no clock from a digital input: the microphone goes off
    kCodeNoAudioClockConnect = 41,  // the same, the connection goes off
    kCodeStreamFailed = 42,         // the source stream failed on air: the text says why; the
                                    // stream ends as the user's own stop ends it
    kCodeMediaPortTaken = 43,       // a call ended untaken: the text names the port another program
                                    // holds (the call is refused with kMediaPortTakenStatus)
    kCodePeerAddressSet = 50,
    kCodeSocketsClosed = 51,
    kCodeReceiveFormatKnown = 52,
    kCodeIncomingAnnounced = 53,
    kCodeRecordingStarted = 54,
    kCodeRecordingStopped = 55,
    kCodePlayingStarted = 56,
    kCodePlayingStopped = 57,
    kCodeCallClosed = 101,
    kCodeRegistering = 110,   // the registration countdown
    kCodeRecordButton = 151,  // "On" (any case) checks the record button, anything else not
    kCodeReconnectWithoutIpv6 = 180,
    kCodeSipServerUnknown = 181,
    kCodeCannotRegister = 182,
    kCodeRegisteringStarted = 201,
    kCodeFirstPacketDecoded = 202,
    kCodeStopRecording = 300,  // little disk space left
    kCodeStartRecording = 301,
};

// The engine's call set-up, as CLiveLib's call control uses it.
// The SIP status of a call refused because the station's media port is taken: the fault is the
// station's own.
constexpr int32_t kMediaPortTakenStatus = 500;

struct CallControlCalls {
    int32_t (*connectOn)(EngineHandle* handle);
    void (*connectOff)(EngineHandle* handle);
    int32_t (*takeCall)(EngineHandle* handle);
    void (*callDismiss)(EngineHandle* handle);
    void (*callTerminate)(EngineHandle* handle);
    int32_t (*registerSip)(EngineHandle* handle);
    // The SIP poll (PollIncomingCall): one event of the engine's SIP session, and the presence
    // list.
    int32_t (*pollState)(EngineHandle* handle, char* text1, char* text2, char* text3);
    int32_t (*getPresenceList)(EngineHandle* handle, presence** list);
    // Refuses the ringing call with a SIP status (the station cannot take it).
    void (*callRefuse)(EngineHandle* handle, int32_t status);
    // A stream's connect that connectOn left in progress: kStreamConnecting, then the outcome.
    // May be null (no stream ever connects).
    int32_t (*pollStreamConnect)(EngineHandle* handle);
};

const CallControlCalls* RealCallControlCalls();

// The desktop notification of calls; protocol is the profile's protocol id. PlatformNotify hands
// it to the process-wide xplatform (nothing while there is none); NoNotify drops it.
enum NotifyKind : int {
    kNotifyCallEnded = 0,     // closes the incoming-call window and stops the ring
    kNotifyIncomingCall = 1,  // announces a call
    kNotifyStillRinging = 2,  // the incoming call still rings: nothing changes
};
using NotifyFunction = void (*)(int kind, const QString& text, int protocol);
void PlatformNotify(int kind, const QString& text, int protocol);
void NoNotify(int kind, const QString& text, int protocol);
