// baresip as a real SIP peer of the tests, on loopback:
// - its own folder dir/<name> with config (from the checked-in template
//   tests/e2e/peers/baresip/config.in), accounts and an empty contacts file;
// - its source a WAV of the test's tone at the peer's own rate and channel count (aufile), its
//   player the null ALSA device, every call's audio dumped by sndfile into SndDir()
//   (*-enc.wav what it sent, *-dec.wav what it decoded);
// - one account restricted to one codec, named with its rate ("G722/16000/1": a bare name
//   silently falls back to Opus, so check "Set audio encoder" in its log);
// - its console (cons) on a free UDP port for commands ("/hangup", "/dial ..."), a SIP trace (-s)
//   in its log, a bound on its run time (-t), and stopped by its PID.
//
//   ScratchDir t;
//   BaresipPeer callee(t, "callee", E2E_PEERS_DIR "/baresip/config.in");
//   callee.codec = "PCMA/8000/1";
//   callee.rate = 8000;
//   callee.accountParams = ";answermode=auto";
//   ASSERT_TRUE(callee.Start()) << callee.error;
//   ... call "callee@" + callee.Address() ...
//   callee.Command("/hangup\n");
//   EXPECT_TRUE(callee.Stop()) << callee.error;
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "peer_runner.h"
#include "tone.h"

class BaresipPeer {
public:
    BaresipPeer(const ScratchDir& dir, std::string name, std::string templatePath);

    // Set before Start.
    std::string address = "127.0.0.1";   // SIP listens here (RTP and console on 127.0.0.1)
    std::string codec = "G722/16000/1";  // the account's audio_codecs=
    int rate = 16000;                    // source and player rate [Hz]: the codec's own
    int channels = 1;
    double toneHz = 1000.0;                // the source file's tone
    double toneDbfs = -12.0;               // its level, relative to a full-scale sine
    std::string accountParams;             // appended to the account line (";answermode=auto")
    int seconds = 60;                      // -t: baresip ends itself after this long
    std::vector<std::string> configLines;  // extra "key<tab>value" lines of the config

    // Picks free ports, writes the tone, the config and the account, starts baresip (extra: more
    // arguments, such as {"-e", "/dial sip:..."}) and waits until its SIP port and its console
    // are bound; a port another process took meanwhile has it start again on new ports. False
    // with error set.
    bool Start(const std::vector<std::string>& extra = {});
    // SIGTERM and a bounded wait (PeerRunner::Stop); true when it was not started.
    bool Stop(int timeoutMs = 30000);

    // "<address>:<sip port>"
    std::string Address() const { return address + ":" + std::to_string(sipPort); }
    // A line to baresip's console ("/hangup\n"); false when it cannot be sent.
    bool Command(const std::string& text) const;
    // Whether baresip has read every command sent to its console so far: its console socket
    // holds no datagram (/proc/net/udp).
    bool CommandsRead() const;
    // The number of calls its console lists ("/listcalls"), asked from a socket of the test's own
    // and read from the answer within boundMs; -1 when none came.
    int ActiveCalls(int boundMs) const;
    std::string Folder() const { return dir_.File(name); }
    std::string SndDir() const { return dir_.File(name + "/snd"); }
    // The newest dump whose name ends with "-dec.wav" / "-enc.wav"; empty when there is none.
    std::string DecodedDump() const;
    std::string EncodedDump() const;
    std::string Log() const { return peer ? peer->Log() : std::string(); }

    std::string name;
    uint16_t sipPort = 0;
    uint16_t consPort = 0;
    std::unique_ptr<PeerRunner> peer;
    std::string error;

private:
    bool StartOnce(const std::vector<std::string>& extra);

    const ScratchDir& dir_;
    std::string template_;
};

// A template file (tests/e2e/peers/...) with each @KEY@ replaced; empty when it cannot be read.
std::string FillPeerTemplate(const std::string& path,
                             const std::map<std::string, std::string>& values);

// Replaces the value of the config line that begins with key (baresip's "key<tabs>value"), or
// appends the line when there is none.
void SetBaresipConfigValue(std::string* text, const std::string& key, const std::string& value);

// The file in dir whose name ends with suffix, the greatest name of several (baresip names its
// dumps by their time: the newest); empty when none.
std::string FindFileEndingWith(const std::string& dir, const std::string& suffix);

// One SIP message of baresip's trace (-s): "UDP <from> -> <to>", then the message up to the
// colour reset.
struct TracedSipMessage {
    std::string from, to, startLine, text;
};
std::vector<TracedSipMessage> ReadBaresipTrace(const std::string& log);

// The first format of the first audio description of an SDP, with its rtpmap (or the static
// payload type's).
struct SdpFormat {
    int pt = -1;
    std::string encoding;
    int rate = 0;
    int channels = 1;
};
SdpFormat ParseSdp(const std::string& sdp);
// "9 G722/8000/1"
std::string DescribeSdp(const SdpFormat& f);

// Every channel of a WAV file without its first 1.5 s (set-up, buffering) and its last 0.5 s
// (the hang-up); empty with a message when less than a second is left.
std::vector<ToneMeasure> MeasureWavMiddle(const std::string& path, std::string* error);
// Every channel of a WAV file the test device wrote (out=): the stretch between its first and its
// last sample that is not silent, without skipStart seconds at its start and skipEnd at its end
// (set-up and hang-up); empty with a message when less than a second is left.
std::vector<ToneMeasure>
MeasureSoundStretch(const std::string& path, double skipStart, double skipEnd, std::string* error);
