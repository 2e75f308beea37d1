// The SIP side of the call harness: the options of a SIP station from the environment, what the
// live window will do with the call codes until it exists, and the user at the incoming-call
// window. CLiveLib polls the SIP session itself (PollIncomingCall); the harness prints what it
// reports. While streaming it also prints the receiver's statistics and counters once a second,
// and at the end the transport's counters with the frames the engine's frame queue dropped. Once
// registered it prints the SIP port it listens on ({"sip_port":N}), for peers that send to the
// station directly. On code 4 or 5 (a call answered) it prints the negotiated formats.
//
//   ORVACAST_HARNESS_SIP="registrar=127.0.0.1:5070,user=station,password=secret,rtp=40000,
//                         rate=44100,channels=1,bitrate=705600,answer=follow,pickup=500"
// Every key is optional. Without a user the station calls without registering; with one it
// registers at the registrar and waits for calls. answer=follow (the default) answers in the
// caller's format, answer=own in the station's. pickup=<ms> (default 0) presses "Pickup call" in
// the incoming-call window that long after it opened; pickup=reject presses "Reject",
// pickup=ignore "Ignore", pickup=none nothing. poll=<ms> sets the poll period CLiveLib counts its
// time limits with (default 100; the tick itself stays 100 ms). ipv6=1 switches IPv6 on.
// transport=udp|tcp (default udp) is the SIP transport, also named in the final counters.
// t1=<ms> sets the SIP library's timer T1 (default 500; the other timers keep their ratio), so
// that a call without ACK ends within seconds (64 x T1) and one nobody answers gets 480 at
// 120 x T1; it holds before the SIP port is printed.
#pragma once

#include <cstdint>

#include <QString>

class CLiveLib;
class SipSession;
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
    // One tick of the 100 ms poll (GUI thread), after CLiveLib's own poll.
    void Poll();
    // A call code CLiveLib reported (GUI thread).
    void OnCode(int code);

    // The live window's microphone button: checked by a successful MicOnOff(true), unchecked by
    // the codes that uncheck it there (which then run MicOnOff(false)).
    bool micChecked = false;

private:
    void PrintNegotiated(const char* when);
    // Presses the named button of the incoming-call window, if it is up.
    void Press(const QString& button);

    CLiveLib* lib_;
    LineFunction line_;
    bool on_ = false;
    bool portPrinted_ = false;
    int ticks_ = 0;
    QString pickup_ = QStringLiteral("0");
    // Frames the engine's frame queue dropped (full queue), as last seen while an engine ran:
    // the count lives in the engine, which the hang-up ends before the harness prints.
    uint32_t framesDropped_ = 0;
    const char* transport_ = "udp";
    int timerT1Ms_ = 0;                         // [ms]; 0 keeps the library's
    const SipSession* timedSession_ = nullptr;  // the session timerT1Ms_ was given to
};
