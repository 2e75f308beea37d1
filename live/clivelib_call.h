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

// CallStatusCode (the int argument of UpdateCall) the call control emits.
enum CallStatusCode : int {
    kCodeIdle = 0,
    kCodeConnected = 2,
    kCodeShowText = 4,
    kCodeNoInputStream = 20,
    kCodeMicButtonOn = 22,
    kCodeCalling = 25,
    kCodePeerAddressSet = 50,
    kCodeSocketsClosed = 51,
    kCodeRegisteringStarted = 201,
};

// The engine's call set-up, as CLiveLib's call control uses it.
struct CallControlCalls {
    int32_t (*connectOn)(EngineHandle* handle);
    void (*connectOff)(EngineHandle* handle);
    int32_t (*takeCall)(EngineHandle* handle);
    void (*callDismiss)(EngineHandle* handle);
    void (*callTerminate)(EngineHandle* handle);
    int32_t (*registerSip)(EngineHandle* handle);
};

const CallControlCalls* RealCallControlCalls();

// The desktop notification of calls (kind 0 closes the incoming-call window and stops the ring,
// 1 announces a call, 2 nothing); protocol is the profile's protocol id. PlatformNotify hands it
// to the process-wide xplatform (nothing while there is none); NoNotify drops it.
using NotifyFunction = void (*)(int kind, const QString& text, int protocol);
void PlatformNotify(int kind, const QString& text, int protocol);
void NoNotify(int kind, const QString& text, int protocol);
