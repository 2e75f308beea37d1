// ShoutStream: the source stream of an Icecast (protocol 0, HTTP) or SHOUTcast (protocol 2, ICY)
// station. The encoder's MPEG Layer II or AAC frames go to the server through libshout.
//
// Threads: StartConnect, PollConnect and Stop run on the GUI thread, Send on the encode worker.
// Every libshout call runs on one I/O thread the stream starts for each connect, from shout_init
// to shout_shutdown. Send copies into a single-producer single-consumer byte ring that the I/O
// thread drains, so a stalled or silent server never blocks the encoder. StartConnect returns at
// once; PollConnect, which never waits, gives the outcome within about 2 s, and Stop interrupts
// the I/O thread and joins it once it has ended, which takes a few ms. A thread that has not
// ended 40 ms into Stop is ended by a stopper thread of its own, so Stop's caller never waits
// for libshout; a thread that still runs 1 s into the stop is left to end on its own.
// Everything these threads touch is in a reference-counted object each holds a reference to.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine_config.h"

// Codes of a stream that failed while on air (ShoutStream::Failure). A libshout send error
// gives that error - 10 (-14: the connection was reset or closed).
constexpr int32_t kStreamSocketError = -14;
constexpr int32_t kStreamStalled = -20;  // the ring overflowed: the server stopped reading

// Connect results besides 0 and libshout's codes - 10.
constexpr int32_t kStreamSetupFailed = 1;       // empty server text, control characters, set-up
constexpr int32_t kStreamConnecting = 2;        // started: PollConnect gives the outcome later
constexpr int32_t kStreamTimedOut = -1;         // no outcome within the connect bound
constexpr int32_t kStreamNoConnect = -3;        // nothing listening
constexpr int32_t kStreamBadServer = -11;       // malformed server text or port
constexpr int32_t kStreamUnsupported = -19;     // a codec or protocol no listener could decode
constexpr int32_t kStreamAnswerTooLarge = -21;  // the server sent more than a source answer's bound
// libshout's codes - 10 that the program tells apart (kStreamBadServer, kStreamSocketError and
// kStreamUnsupported are libshout's codes for those cases as well).
constexpr int32_t kStreamLoginRefused = -13;   // the server refused the user, password or mount
constexpr int32_t kStreamNoMemory = -15;       // memory for the stream could not be allocated
constexpr int32_t kStreamMetadataError = -16;  // the server refused the stream's metadata

// What a server may send on one connection before the stream is on air (its answers' headers and
// short bodies); a server that sends more is refused with kStreamAnswerTooLarge.
constexpr uint64_t kStreamAnswerBytes = 64 * 1024;

constexpr size_t kStreamTextBytes = 256;

// The host and port of a server text: "[v6]:port", "[v6]", "host:port" (the last ":"), "host";
// the port is 8000 without one. false for a malformed text or a port outside 1..65535.
bool ParseStreamServer(const char* text, char* host, size_t hostBytes, int* port);

// The program is ending (async-signal-safe: a termination signal's handler calls it). A connect
// in progress gives up with kStreamTimedOut at its next poll (Connect's within 20 ms), as does
// every later one.
void EndStreamConnects();
// Whether EndStreamConnects was called: a connect that failed since was cut short by the end.
bool StreamConnectsEnded();

// Tests only: called on the I/O thread right before libshout opens the connection (null: none),
// where a test can hold the thread as a libshout that no interrupt reaches would.
void SetShoutOpenHookForTest(void (*hook)(void* user), void* user);

struct ShoutIo;

class ShoutStream {
public:
    explicit ShoutStream(EngineConfig* config);
    ~ShoutStream();
    ShoutStream(const ShoutStream&) = delete;
    ShoutStream& operator=(const ShoutStream&) = delete;

    // GUI thread: starts a connect and returns at once. kStreamConnecting while the I/O thread
    // connects (PollConnect gives the outcome), else the code of a connect that could not start.
    int StartConnect();
    // GUI thread, never waits: kStreamConnecting while the connect StartConnect began goes on,
    // then its outcome: 0 on air, else the code, the stream stopped. Each call checks the size of
    // the server's answers and the connect's bound of about 2 s. Without a connect in progress
    // (none started, decided, or ended by Stop): kStreamTimedOut unless on air.
    int PollConnect();
    // StartConnect, then PollConnect every 20 ms until the outcome: 0 when on air, else the code
    // (see above), once a failed connect's stop has ended. Waits up to about 3 s: for a thread
    // that may wait, never the GUI thread.
    int Connect();
    // Encode worker: never blocks, never allocates. Drops the bytes while not on air.
    void Send(const uint8_t* bytes, int32_t length);
    // GUI thread: ends the stream and, at once or through a stopper thread, its I/O thread (or
    // leaves a thread that does not end within 1 s to end on its own). Nothing is sent after it
    // returns. Harmless twice.
    void Stop();
    // Waits up to timeoutMs until the last Stop has joined its I/O thread or left it running
    // (true; also when no stop has begun). For a thread that may wait: Connect, tests.
    bool WaitStopEnded(int timeoutMs);

    // 0 while on air or idle; the code once the stream failed while on air. These read the
    // current connection's state: any thread, except while StartConnect or Stop runs.
    int32_t Failure() const;
    bool Connected() const { return live_.load(std::memory_order_acquire); }
    uint64_t DroppedBytes() const;
    size_t RingBytes() const;
    // Bytes handed to Send and not yet taken by the I/O thread.
    size_t QueuedBytes() const;
    // Whether the last stop left its I/O thread running (false until that stop has ended).
    bool Abandoned() const;

    EngineConfig* config;

private:
    void DropIo();

    // Copies taken at construction; a text longer than 255 characters is stored empty.
    char server_[kStreamTextBytes] = {};
    char user_[kStreamTextBytes] = {};
    char password_[kStreamTextBytes] = {};
    char mount_[kStreamTextBytes] = {};
    char description_[kStreamTextBytes] = {};
    char title_[kStreamTextBytes] = {};
    bool textsOk_ = true;  // no control character in any text
    int32_t codec_ = 0;
    int32_t bitrate_ = 0;
    int32_t protocol_ = 0;

    // The current connection's state (one reference; its I/O thread holds another); replaced by
    // each Connect.
    ShoutIo* io_ = nullptr;
    bool threadRunning_ = false;  // started, and no Stop since
    // A connect StartConnect began whose outcome PollConnect has not given yet, and its bound.
    bool connecting_ = false;
    int64_t connectDeadlineMs_ = 0;  // steady clock
    // The send gate: seq_cst on both sides, so Stop's live_ store and sendInside_ load cannot
    // pass each other, nor can Send's add and load. io_ is read by Send only while live_ holds.
    std::atomic<bool> live_{false};
    std::atomic<int32_t> sendInside_{0};
};
