// ShoutStream: the source stream of an Icecast (protocol 0, HTTP) or SHOUTcast (protocol 2, ICY)
// station. The encoder's MPEG Layer II or AAC frames go to the server through libshout.
//
// Threads: Connect and Stop run on the GUI thread, Send on the encode worker. Every libshout
// call runs on one I/O thread the stream owns, from shout_init to shout_shutdown. Send copies
// into a single-producer single-consumer byte ring that the I/O thread drains, so a stalled or
// silent server never blocks the encoder; Connect waits for the outcome at most about 2 s and
// Stop interrupts and joins the I/O thread before anything is released.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <pthread.h>

#include "engine_config.h"

// Codes of a stream that failed while on air (ShoutStream::Failure). A libshout send error
// gives that error - 10 (-14: the connection was reset or closed).
constexpr int32_t kStreamSocketError = -14;
constexpr int32_t kStreamStalled = -20;  // the ring overflowed: the server stopped reading

// Connect results besides 0 and libshout's codes - 10.
constexpr int32_t kStreamSetupFailed = 1;    // empty server text, control characters, set-up
constexpr int32_t kStreamTimedOut = -1;      // no outcome within the connect bound
constexpr int32_t kStreamNoConnect = -3;     // nothing listening
constexpr int32_t kStreamBadServer = -11;    // malformed server text or port
constexpr int32_t kStreamUnsupported = -19;  // a codec or protocol no listener could decode

constexpr size_t kStreamTextBytes = 256;

// The host and port of a server text: "[v6]:port", "[v6]", "host:port" (the last ":"), "host";
// the port is 8000 without one. false for a malformed text or a port outside 1..65535.
bool ParseStreamServer(const char* text, char* host, size_t hostBytes, int* port);

class ShoutStream {
public:
    explicit ShoutStream(EngineConfig* config);
    ~ShoutStream();
    ShoutStream(const ShoutStream&) = delete;
    ShoutStream& operator=(const ShoutStream&) = delete;

    // GUI thread. 0 when on air, else the code (see above).
    int Connect();
    // Encode worker: never blocks, never allocates. Drops the bytes while not on air.
    void Send(const uint8_t* bytes, int32_t length);
    // GUI thread: ends the stream, joins the I/O thread, releases everything. Harmless twice.
    void Stop();

    // 0 while on air or idle; the code once the stream failed while on air. Any thread.
    int32_t Failure() const { return failure_.load(std::memory_order_acquire); }
    bool Connected() const { return live_.load(std::memory_order_acquire); }
    uint64_t DroppedBytes() const { return dropped_.load(std::memory_order_relaxed); }
    size_t RingBytes() const { return ringBytes_; }
    // Bytes handed to Send and not yet taken by the I/O thread. Any thread.
    size_t QueuedBytes() const
    {
        const uint64_t tail = tail_.load(std::memory_order_acquire);
        return static_cast<size_t>(head_.load(std::memory_order_acquire) - tail);
    }

    EngineConfig* config;

private:
    static void* IoMain(void* self);
    void Io();
    int OpenOnIo(void* shout);
    void Drain(void* shout);
    void Fail(int32_t code);
    void Interrupt();
    bool Closing() const { return closing_.load(std::memory_order_acquire); }
    bool WaitClosing(int ms);
    // GUI thread, while the I/O thread runs: ends libshout's reads of a server's answer.
    void EndStuckReads();
    // The sockets opened since Connect began that are connected to the server's port.
    int NewServerSockets(int* fds, unsigned long* inodes, int room) const;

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
    char host_[kStreamTextBytes] = {};
    int port_ = 8000;

    // The I/O thread and its hand-over, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    pthread_t thread_{};
    bool threadRunning_ = false;
    bool outcomeReady_ = false;
    int outcome_ = 0;
    int socket_ = -1;  // libshout's socket once connected; -1 before and from shout_close on
    // The process's sockets when Connect began, and those whose answer Stop cut short.
    static constexpr int kBeforeSockets = 256;
    static constexpr int kMaxRefused = 16;
    int beforeCount_ = 0;
    int beforeFds_[kBeforeSockets] = {};
    unsigned long beforeInodes_[kBeforeSockets] = {};
    int refused_ = 0;
    unsigned long refusedInodes_[kMaxRefused] = {};
    std::atomic<bool> closing_{false};
    std::atomic<bool> exited_{false};

    // The ring: the encode worker writes head_, the I/O thread tail_.
    uint8_t* ring_ = nullptr;
    size_t ringBytes_ = 0;  // a power of two
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};
    // The send gate: seq_cst on both sides, so Stop's live_ store and sendInside_ load cannot
    // pass each other, nor can Send's add and load.
    std::atomic<bool> live_{false};
    std::atomic<int32_t> sendInside_{0};
    std::atomic<int32_t> failure_{0};
    std::atomic<uint64_t> dropped_{0};
};
