// The SIP side of the call harness: the options of a SIP station from the environment, and the
// 100 ms poll of the engine's SIP events. The poll does only what the host must do for a call to
// carry audio: it prints every event, moves the call state on registration, ringing, answer and
// close, takes a ringing call with the microphone button (in the station's answer mode) and points
// the media socket at the address and port the engine learned. While streaming it also prints
// the receiver's statistics and counters once a second, and at the end the transport's counters
// with the frames the engine's frame queue dropped. Once registered it prints the SIP port it
// listens on ({"sip_port":N}), for peers that send to the station directly.
// (CLiveLib does not poll the SIP session itself yet; once it does, this poll goes.)
//
//   ORVACAST_HARNESS_SIP="registrar=127.0.0.1:5070,user=station,password=secret,rtp=40000,
//                         rate=44100,channels=1,bitrate=705600,answer=follow"
// Every key is optional. Without a user the station calls without registering; with one it
// registers at the registrar and waits for calls. answer=follow (the default) answers in the
// caller's format, answer=own in the station's.
#pragma once

#include <cstdint>

#include <QString>

class CLiveLib;
struct StationProfile;

// text (UTF-8, may be null) as a quoted JSON string.
QString HarnessJsonText(const char* text);

class SipHarness {
public:
    using LineFunction = void (*)(const QString& json);

    SipHarness(CLiveLib* lib, LineFunction line) : lib_(lib), line_(line) {}
    // Prints the media transport's counters of the run and the frame queue's drops.
    ~SipHarness();

    // Reads ORVACAST_HARNESS_SIP into lib (account, registrar, RTP port, local address) and p
    // (format, answer mode, the account choice). False when the variable is unset or malformed
    // (a message goes to stderr for the latter); Poll then does nothing. Before NewProfile.
    bool Configure(StationProfile* p);
    // One tick of the 100 ms poll (GUI thread).
    void Poll();

private:
    void PrintNegotiated(const char* when);

    CLiveLib* lib_;
    LineFunction line_;
    bool on_ = false;
    int ticks_ = 0;
    // Frames the engine's frame queue dropped (full queue), as last seen while an engine ran:
    // the count lives in the engine, which the hang-up ends before the harness prints.
    uint32_t framesDropped_ = 0;
};
