// Send timing: when each frame of the input goes on the network, and which frames are dropped
// before sending rather than sent late.
// Threads: SendTimingInput runs on the audio device thread (one ReceiveAudio call at a time),
// SendTimingWorker on the encode worker; Start of both on the GUI thread while neither runs.
// Hand-over: each queued frame carries its due time and its line (rt/frame_queue.h); the few
// words of SendTimingShared are stored by the device side before the frame they concern is
// queued, so the queue's release of its write index publishes them to the worker.
// Neither side allocates, locks or waits; every rule runs on the engine's clock, so tests crank it.
//
// The rules, on the device side. Each frame has a media time, its end's place in the audio taken
// since the start (dropped frames count too, so the stream's timestamps run on over them), and a
// wait, the time it came less its media time. A frame is due at its media time plus the lead.
//  - The lead is the longest wait of the frames accepted lately: the source's own latency and its
//    largest block. It follows a longer wait at once and a shorter one by at most 1/64 of the time
//    passed (a receiver's jitter buffer takes that as a fast clock), never in a burst.
//  - A frame that waits more than kLateMargin100ns beyond the longest is late: a device thread or
//    process that stalled hands over its backlog at once, and sending it would keep the studio that
//    far behind. It is dropped, and so is every one after it until one is on the line again.
//  - A lateness the source shows again is its own: a late hand-over (an episode: the calls from
//    one whose first sample is late until one whose last sample is fresh) while another came within
//    the last kLearnSpan100ns is let through as far as the smaller of the two, and its frames then
//    teach the lead. A record stream moved to a source with longer blocks, a block that comes late
//    every few seconds: the first episode is cut, the next is learned. A stall that does not come
//    again costs only its own audio.
//  - A source whose every hand-over comes late for kSourceShift100ns has lost audio (an overrun)
//    and delivers late for good: its lines move up by the least lateness seen meanwhile.
//  - The first hand-over after the start or a pause (the calls within kFirstSpread100ns of the
//    first, and those that follow faster than twice real time) is taken whole and sets the lead, but does not teach the longest wait: Qt hands over
//    two periods as a stream starts, which is not the source's block. For kSettle100ns after the
//    start the lead follows the source's longest wait down at once, so a call runs at its source's
//    own delay from its first seconds; what that leaves late is dropped and counted by the worker.
//  - Audio of the first hand-over after the start that was captured before the start (its frames
//    beyond the time since the start, counted back from the hand-over's end; all of it when it
//    holds more than kReplayFactor times that time, a buffer replayed) is never sent: the
//    worker holds that hand-over's frames until it has been still for kFirstHold100ns, leaves those out
//    uncounted and without a timestamp gap, and sends the rest from the hold's end at its pace.
// On the worker's side: a frame it takes more than kWorkerLate100ns past its due time (its own
// stall, the send path's) is dropped and counted, and so is every one after it until one is within
// kOnTime100ns.
#pragma once

#include <atomic>
#include <cstdint>

// The extreme of the values added over the last one to two spans: two buckets, the older
// forgotten when the newer has run a span. O(1), no allocation.
struct SendWindow {
    static constexpr int64_t kNone = INT64_MIN;
    int64_t current = kNone, previous = kNone;
    int64_t bucketStart = 0;  // [100 ns, engine clock]
    int64_t span100ns;        // [100 ns] a bucket's span
    bool highest;             // true: the maximum; false: the minimum

    SendWindow(bool keepHighest, int64_t span) : span100ns(span), highest(keepHighest) {}

    bool Empty() const { return current == kNone && previous == kNone; }
    int64_t Value() const
    {
        if (current == kNone || previous == kNone)
            return current == kNone ? previous : current;
        return highest ? (current > previous ? current : previous)
                       : (current < previous ? current : previous);
    }
    // Starts a new bucket once the current one has run its span.
    void Age(int64_t now)
    {
        if (now - bucketStart < span100ns)
            return;
        previous = current;
        current = kNone;
        bucketStart = now;
    }
    void Add(int64_t v)
    {
        if (current == kNone || (highest ? v > current : v < current))
            current = v;
    }
    void Shift(int64_t by)
    {
        if (current != kNone)
            current += by;
        if (previous != kNone)
            previous += by;
    }
    void Clear(int64_t now)
    {
        current = previous = kNone;
        bucketStart = now;
    }
};

// What the device side tells the worker about the first hand-over after the start. Stored by the
// device side (relaxed) before the frames they concern are queued; the queue's release and
// acquire of its write index order them.
struct SendTimingShared {
    std::atomic<uint32_t> firstFrames{0};    // queued frames of the first hand-over
    std::atomic<uint32_t> firstBefore{0};    // of those, the leading ones captured before the start
    std::atomic<int64_t> firstHold100ns{0};  // [100 ns, engine clock] none of them goes before
    std::atomic<int32_t> delayMs{0};         // stored by the worker: see SendTimingWorker
    // [100 ns, engine clock] when the input device was last about to start (the host's mark,
    // stored while the device does not run); the device side reads it at its first hand-over.
    std::atomic<int64_t> inputStart100ns{INT64_MIN};
};

struct SendTimingConstants {
    // [100 ns] a wait this much beyond the longest is late.
    static constexpr int64_t kLateMargin100ns = 150 * 10000;
    // [100 ns] the worker drops a frame it takes this late, and every one after it until one is
    // within kOnTime100ns (it sends up to 100 ms ahead and wakes every 5 ms).
    static constexpr int64_t kWorkerLate100ns = 300 * 10000;
    static constexpr int64_t kOnTime100ns = 100 * 10000;
    // [100 ns] every hand-over late this long: an overrun, the source's lines move up.
    static constexpr int64_t kSourceShift100ns = 1000 * 10000;
    // [100 ns] the longest wait's memory: 5 to 10 s (a source's block, its jitter).
    static constexpr int64_t kWaitSpan100ns = 5 * 10000000LL;
    // [100 ns] a late episode's memory: 30 to 60 s, so a lateness that comes back every 14 s
    // (every 7th of 2 s blocks) is still known when it does.
    static constexpr int64_t kLearnSpan100ns = 30 * 10000000LL;
    // [100 ns] calls this close to the first after a start or pause are one hand-over: Qt writes
    // a long period in pieces of 160 ms within a few milliseconds (14 ms seen between two).
    static constexpr int64_t kFirstSpread100ns = 50 * 10000;
    // [100 ns] the worker holds the first hand-over after the start this long after its first
    // call, so that what of it was captured before the start is known before anything goes.
    static constexpr int64_t kFirstHold100ns = 60 * 10000;
    // A first hand-over of more than this many times the audio the time since the start holds
    // replays a buffer from before the start (a live source's first hand-over is one or two of
    // its periods, which the time since the start holds once).
    static constexpr int64_t kReplayFactor = 4;
    // [100 ns] after the start the lead follows the longest wait down at once for this long.
    static constexpr int64_t kSettle100ns = 10 * 10000000LL;
};

// The device thread's side.
class SendTimingInput : public SendTimingConstants {
public:
    // GUI thread, while neither side runs: a new start at now100ns for frames of frameFrames
    // frames at rateHz.
    void Start(int32_t rateHz, int32_t frameFrames, int64_t now100ns, SendTimingShared* shared);
    // A block that is not sent: the next call starts the lines afresh, as after the start.
    void Pause()
    {
        known = false;
        if (firstQueued > 0)
            firstSinceStart = false;  // the start's hand-over has been taken
    }
    // A ReceiveAudio call of count frames at now100ns. firstFrameEnd: the end (frames since the
    // start) of the first frame that ends within the call; beyond Taken() + count when none does.
    void Deliver(int32_t count, int64_t now100ns, int64_t firstFrameEnd);
    // The frame whose end is at frameEnd (frames since the start): true with its due time and line
    // to queue it; false when it came too late and is dropped (counted by the caller).
    bool Judge(int64_t frameEnd, int64_t* due100ns, int64_t* line100ns);
    // Frames taken since the start, up to the end of the current call.
    int64_t Taken() const { return frames; }
    // [100 ns] the lead: due time less media time; INT64_MIN before the first frame.
    int64_t Lead() const { return lead; }

private:
    int64_t MediaTime(int64_t f) const;
    void Restart(int64_t now);

    SendTimingShared* shared = nullptr;
    int32_t rate = 0;              // [Hz]
    int32_t frameLen = 0;          // [frames] a queued frame's length
    int64_t frames = 0;            // [frames] taken since the start
    int64_t startAt = 0;           // [100 ns] the start
    int64_t callAt = 0;            // [100 ns] the current call's time
    bool known = false;            // false: the next call starts the lines
    bool first = false;            // the current call belongs to the first hand-over
    bool firstSinceStart = false;  // ... and that hand-over is the start's, not a pause's
    int64_t firstAt = 0;           // [100 ns] that hand-over's first call
    int64_t firstFramesIn = 0;     // [frames] taken in it
    int64_t firstFirstEnd = -1;    // [frames] the end of its first queued frame
    int64_t earlyEnd = 0;          // [frames] its audio up to here was captured before the start
    int64_t firstLive = 0;         // [100 ns] the time in which its audio can have been captured
    uint32_t firstQueued = 0;      // frames of it queued
    int64_t firstLongest = INT64_MIN;  // [100 ns] its longest wait
    int64_t settleUntil = 0;  // [100 ns] the lead follows the longest wait down at once before
    bool lateDropping = false;
    bool episode = false;           // the last call's last sample came late: a hand-over goes on
    int64_t allowance = INT64_MIN;  // [100 ns] the wait a learned lateness lets through
    int64_t lateSince = INT64_MIN;  // [100 ns] since when every call's last sample came late
    int64_t lateLeast = 0;          // [100 ns] the least end wait meanwhile
    SendWindow longestWait{true, kWaitSpan100ns};  // [100 ns] waits of accepted frames
    SendWindow sourceLine{false, kWaitSpan100ns};  // [100 ns] end waits of the calls
    SendWindow lateWaits{true, kLearnSpan100ns};   // [100 ns] first waits of late episodes
    int64_t lead = INT64_MIN;                      // [100 ns]
    int64_t leadAt = 0;                            // [100 ns] when the lead last moved
    int64_t lastDue = INT64_MIN;                   // [100 ns] the due time of the frame queued last
};

// The encode worker's side.
class SendTimingWorker : public SendTimingConstants {
public:
    enum Verdict { kSend, kWait, kDrop, kLeaveOut };
    // GUI thread, while neither side runs.
    void Start(int32_t rateHz, int32_t frameFrames, SendTimingShared* shared);
    // The next queued frame (its due time, as the device side set it, may move earlier when part
    // of the first hand-over is left out), at now100ns with frames due by sendUntil100ns sent:
    // kSend, kWait (not yet), kDrop (too late: counted, a timestamp gap) or kLeaveOut (captured
    // before the start: uncounted, no gap). Call Taken after each frame that is not kWait.
    Verdict Take(int64_t due100ns, int64_t now100ns, int64_t sendUntil100ns);
    void Taken() { ++frames; }
    // A frame went out at now100ns whose audio came at line100ns: the delay the window shows.
    void Sent(int64_t now100ns, int64_t line100ns);
    // The queue was empty at now100ns: after 1 s without a frame sent the delay reads 0.
    void Idle(int64_t now100ns);

private:
    SendTimingShared* shared = nullptr;
    int32_t rate = 0;
    int32_t frameLen = 0;
    uint32_t frames = 0;  // frames taken since the start
    bool dropping = false;
    int64_t lastSent100ns = 0;
};
