// Send timing: when each frame of the input goes on the network, and which frames are dropped
// before sending rather than sent late.
// Threads: SendTimingInput runs on the audio device thread (one ReceiveAudio call at a time),
// and so do its parts, one type a concern (StartHandOver, ProgramWaits, SourceLine,
// LateHandOver); SendTimingWorker on the encode worker; Start of both on the GUI thread while
// neither runs.
// Hand-over: each queued frame carries its due time and its line (rt/frame_queue.h); the words of
// SendTimingShared are stored by one side and read by the other, each standing alone (relaxed);
// those that concern queued frames are stored before the frames are queued, so the queue's release
// of its write index publishes them to the worker.
// Neither side allocates, locks or waits; every rule runs on the engine's clock, so tests crank it.
//
// Terms. Each frame has a media time, its end's place in the audio taken since the start (dropped
// frames count too, so the stream's timestamps run on over them), and a wait, the time it came
// less its media time. A frame is due at its media time plus the lead. A hand-over is one call
// of the device, or the calls that bring one backlog.
//
// The lead (SendTimingInput: MoveLead, Judge). The longest wait of the frames accepted over the
// last kWaitSpan100ns to twice that (the source's latency, its block, its jitter) or, when larger,
// a learned lateness (below), never more beyond the freshest hand-over's wait than the frame queue
// holds (a frame waits in the queue for the lead less its own wait). It follows a rise at once; a
// fall of less than kGiveUp100ns it follows by 1/64 of the time passed (a studio's jitter buffer
// takes that as a fast clock), a larger one at once: what that leaves due before the frames already
// queued is dropped, one counted cut, so the delay is the source's own again within seconds, not
// minutes.
//
// A late hand-over: its first frame waits more than kLateMargin100ns beyond the lead. Its backlog
// (the calls until one whose last sample is fresh) is one episode, classified once, as it opens,
// by LateHandOver, which does what each kind does too:
//  - A stall of the program: for at least half of the lateness the program could not run, as the
//    system tells (ProgramWaits): the encode worker made no step (the process stopped), or the
//    device thread or the worker waited to run (its cores starved; the kernel's scheduling
//    statistics, thread_waits.h, read by the worker, never on the device thread: a starved thread
//    runs in short slices, which its steps alone do not show). The kernel counts a wait once the
//    thread runs again, and the worker reads it at its next reading (every kWaitsRead100ns),
//    which follows the device's first call after a starved spell: an episode the waits show
//    later, even one that ended with its backlog's run of calls, becomes a stall of the program
//    still, forgotten as a lateness. Nothing the lead could buy would help: the worker was held
//    with the device, so the wire has its hole whatever the lead, and a raised lead would only be
//    dropped by the worker as late. Cut (its frames beyond the lead dropped, as the worker drops
//    what the stall left late), learned nothing, the lead unchanged: a stall costs only its own
//    audio, however often it comes.
//  - The source's lateness, shown for the first time within kLearnSpan100ns: cut, and remembered.
//    A single late hand-over costs only its own audio.
//  - The source's lateness shown again within kLearnSpan100ns of the last: its own (a record stream
//    moved to longer blocks, a block late every few seconds, a device thread held again and
//    again). Let through as far as the smaller of this and the remembered lateness, which bounds
//    what a second, larger lateness can slip through; its frames teach the lead at once. A
//    device thread held again within the span is taken the same way: from the send side it looks
//    exactly like a source whose hand-over comes late again, which must not be cut again and
//    again. Each stall absorbed renews the memory, so while they recur the reporter is late by
//    the stall (no audio lost), and the lead is given up (one cut) kLearnSpan100ns after the
//    last; stalls that come less often than that are each a first lateness, cut.
//  - The source's lateness while the start settles (kSettle100ns): its block is not known yet, so
//    its first long block is its pace: let through, teaching the lead, and not remembered.
// A lateness that came back is learned (it holds the lead up for kLearnSpan100ns since it was last
// seen) when the hand-over after it is on time again: an isolated lateness. Long blocks come back
// to back, their own size and pace, and need no memory: their waits hold the lead while they last,
// and once the source is back to short blocks, the lead falls with them, within
// kWaitSpan100ns to twice that. A hand-over that comes within the learned lead, later than the
// longest wait alone allows, shows the lateness again and keeps it learned.
//
// A new line (SourceLine tells it; SendTimingInput::NewLine follows it). When two hand-overs in a
// row end late (their newest samples wait more than kLateMargin100ns beyond the source's line, the
// least such wait of the last seconds), each come at the pace of the audio before it (not pieces of
// a block a loaded machine drains a few milliseconds apart, nor pieces a reader starved between its
// reads drains at about that pace: its threads waited to run for a quarter of the time since the
// call before the first of them), the program not held meanwhile (its threads did not wait to run
// for half of the shift over the last kStarvedSpan100ns to twice that either: a reader starved in
// slices hands over at about its audio's pace, each call a little later), the source's line has
// moved: no backlog follows that could bring it back.
// Judged at the next hand-over, by the smaller of the two:
//  - Up to kPaceStep100ns: the source keeps a new pace (a writer or a capture that fell behind
//    and stays there, a headset's link). The lead follows it at once and nothing more is dropped:
//    dropping cannot make later audio come sooner. What the two hand-overs that showed it cost
//    (cut as a first lateness) is all it costs; a source that later catches up gives the lead up
//    again (a cut beyond kGiveUp100ns, else a glide).
//  - Beyond: the source lost audio (an overrun; a stream moved off a long-block source before its
//    next block, which the server never delivers) and delivers from the time it resumed. The time
//    lost becomes a gap in the stream, counted with the dropped frames and skipped by the
//    timestamps: the studio keeps its timing, and the delay is the source's own again, not the
//    loss on top of it for the rest of the call. The two hand-overs that showed it go out (or are
//    cut) at the timing from before it.
// The send side cannot tell a writer half a second behind from half a second lost; the step sets
// where a delay the call keeps becomes one it must not.
//
// The start (StartHandOver). The start's hand-over is the calls from the first one after the start
// that are its pieces: each comes before the hold (below) runs out, is no larger than the pieces
// before it (a reader hands a buffer over in pieces of about one size; a call of more than
// kBacklogFactor times the largest piece is a backlog that follows, unless it brings the stream
// beyond the time since the start, less what is known to be older: more of the same buffer), and
// comes sooner than the time its audio lasts (a buffer drained; a call at the pace of its audio is
// a live source's next period, which must not be held), or within kSameRead100ns of the one before.
// It is taken whole: it sets the lead but does not teach the longest wait (Qt hands over two
// periods as a stream starts, which is not the source's block). Its audio beyond the time since the
// start (or the device's start, when later) at its first call was captured before the start, all of
// it when it holds more than kReplayFactor times that (a buffer replayed: its newest samples are
// older audio too, and the time since the start is what a live source's first period can hold, so
// at most that of live audio is lost with it); so is, at every call for kSettle100ns, what the
// stream holds beyond the time since the start (no device hands over faster than real time;
// kDriftRoom100ns for a card's clock).
// Such audio is never sent: left out uncounted and without a timestamp gap, by the device side
// where it is known as the frame is cut, and by the worker, which holds the start's hand-over
// until its pieces have stopped, where it became known later. The hold: kFirstStill100ns after
// the first piece (a starved machine leaves up to a second between two), then 1.25 times the
// widest gap between the pieces after the last one, at least kFirstHold100ns; a call that is no
// piece ends it at once. The kept frames go from the hold's end on, at their pace; those the lead
// may not hold any more (pieces that came far slower than their audio) are dropped, counted.
// For kSettle100ns after the start the lead follows the source's longest wait down at once (by
// more than kOnTime100ns, a cut), so a call runs at its source's own delay from its first seconds:
// what the pieces' time and the hold added is cut then.
// Pieces that come slower than their audio (160 ms pieces 200 ms to 1 s apart on a starved
// machine) are pieces too, up to what the queue holds, while the stream is more than a piece
// behind the time since the start and they have come at least kSlowPace slower than their audio
// since the first: a live source keeps the pace
// of its audio, so its next period ends the hand-over. Such pieces may also be a live source
// starved from its start, so what they held beyond the time at their first call counts as older
// audio only once the stream holds more than the time since the start, which no device hands
// over; the rest of their buffer, which comes at once as the machine catches up, belongs to the
// hand-over while the stream is behind, so that this is known before any of it is sent. A
// starved source's audio is kept, and the cut as the start settles takes what came too late.
//
// On the worker's side (SendTimingWorker): a frame it takes more than kWorkerLate100ns past its due
// time (its own stall, the send path's) is dropped and counted, and so is every one after it until
// one is within kOnTime100ns. Each of its steps notes its time (a gap of kHeldGap100ns between two
// is a hold), and every kWaitsRead100ns how long the device thread and it have waited to run,
// which the device side reads to tell a stall of the program from a late source.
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
        previous = now - bucketStart < 2 * span100ns ? current : kNone;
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

// A value remembered for a span after it was last seen: the largest seen meanwhile.
struct SendMemory {
    int64_t value = INT64_MIN;
    int64_t seenAt = 0;  // [100 ns, engine clock]

    bool Known(int64_t now, int64_t span) const
    {
        return value != INT64_MIN && now - seenAt <= span;
    }
    void See(int64_t v, int64_t now)
    {
        value = value != INT64_MIN && value > v ? value : v;
        seenAt = now;
    }
    void Forget() { value = INT64_MIN; }
    void Shift(int64_t by)
    {
        if (value != INT64_MIN)
            value += by;
    }
};

// Words the two sides share. Each stands alone.
struct SendTimingShared {
    // Stored by the device side before the frames they concern are queued; firstBefore also
    // rises for frames already queued as more is known, while the hold keeps them.
    std::atomic<uint32_t> firstFrames{0};    // queued frames of the start's hand-over
    std::atomic<uint32_t> firstBefore{0};    // of those, the leading ones captured before the start
    std::atomic<int64_t> firstHold100ns{0};  // [100 ns, engine clock] none of them goes before
    // Stored before the hold's end is published: the kept frames after firstBefore too old to
    // send (dropped, counted).
    std::atomic<uint32_t> firstStale{0};
    // [100 ns, engine clock] when the input device was last about to start (the host's mark,
    // stored while the device does not run); the device side reads it at its first hand-over.
    std::atomic<int64_t> inputStart100ns{INT64_MIN};
    // Stored by the worker: see SendTimingWorker.
    std::atomic<int32_t> delayMs{0};
    std::atomic<int64_t> workerStep100ns{INT64_MIN};      // [100 ns] its last step
    std::atomic<int64_t> workerHeldFrom100ns{INT64_MIN};  // [100 ns] its last hold: the step
    std::atomic<int64_t> workerHeldTo100ns{INT64_MIN};    // before it, and the one that ended it
    // [100 ns] how long the device thread and the worker have waited to run in all, as the
    // worker last read them (thread_waits.h); -1: not known. Stored before the time it read
    // them (waitsRead100ns, [100 ns, engine clock]), which publishes them.
    std::atomic<int64_t> deviceWaited100ns{-1};
    std::atomic<int64_t> workerWaited100ns{-1};
    std::atomic<int64_t> waitsRead100ns{INT64_MIN};
    // The device thread's id (ThreadWaitsSelfId), stored by the device thread as it calls.
    std::atomic<int32_t> deviceTid{0};
};

struct SendTimingConstants {
    // [100 ns] a wait this much beyond the lead is late.
    static constexpr int64_t kLateMargin100ns = 150 * 10000;
    // [100 ns] the worker drops a frame it takes this late, and every one after it until one is
    // within kOnTime100ns (it sends up to 100 ms ahead and wakes every 5 ms).
    static constexpr int64_t kWorkerLate100ns = 300 * 10000;
    static constexpr int64_t kOnTime100ns = 100 * 10000;
    // [100 ns] a gap this long between two of the worker's steps (5 ms apart) is a hold: a busy
    // machine delays a step by tens of milliseconds, and a late hand-over is at least
    // kLateMargin100ns late.
    static constexpr int64_t kHeldGap100ns = 100 * 10000;
    // [100 ns] a source's line that moves up by at most this is its new pace, which the lead
    // follows (a headset's link, a capture on a loaded machine, a writer that fell behind: tens
    // to a few hundred milliseconds); one that moves further lost audio, a gap.
    static constexpr int64_t kPaceStep100ns = 500 * 10000;
    // [100 ns] the longest wait's memory: 3 to 6 s, a source's block and its jitter; a source back
    // to short blocks is at its own delay again within twice that and the queued frames' lead.
    static constexpr int64_t kWaitSpan100ns = 3 * 10000000LL;
    // [100 ns] how long a lateness is remembered after it was last seen: a lateness that comes
    // back every 15 to 20 s (every 7th of 2 s blocks, a device thread held again) is still known
    // when it does; a learned one not seen again for this long is given up, so a call is at its
    // own delay again within 30 s of the last (this and the longest wait's span).
    static constexpr int64_t kLearnSpan100ns = 24 * 10000000LL;
    // [100 ns] a fall of the lead by more than this is taken at once, with a cut; a smaller one
    // (a source's jitter, a card's clock) glides without one.
    static constexpr int64_t kGiveUp100ns = 200 * 10000;
    // [100 ns] the start's hand-over is over when the source has been still this long: the pieces
    // of one hand-over come closer, even on a starved machine (Qt writes a long period in pieces
    // of 160 ms, 14 ms apart on a quiet machine, up to 200 ms apart on a loaded one, up to a second
    // on one whose cores are taken). Only a source whose next hand-over comes later than this
    // (blocks of a second or more) holds its first one for it, which the start's settling cuts.
    static constexpr int64_t kFirstStill100ns = 1100 * 10000;
    // A call of more than this many times the largest piece of the start's hand-over so far (or
    // kLeastPiece100ns, when that was less: a read's first piece can be a sliver) is a backlog
    // that follows it, not a piece: a reader hands a buffer over in pieces of about one size.
    static constexpr int64_t kBacklogFactor = 2;
    static constexpr int64_t kLeastPiece100ns = 100 * 10000;
    // [100 ns] a call this soon after the one before is the rest of the same read.
    static constexpr int64_t kSameRead100ns = 5 * 10000;
    // [100 ns] the least hold after the last piece once their spacing is known.
    static constexpr int64_t kFirstHold100ns = 60 * 10000;
    // Pieces of the start's hand-over that come slower than their audio continue it when they
    // have come at least this much slower (num/den of their audio's time) since its first.
    static constexpr struct {
        int64_t num, den;
    } kSlowPace{9, 8};
    // A start's hand-over of more than this many times the audio the time since the start holds
    // replays a buffer from before the start and is left out whole (a live source's first
    // hand-over is one or two of its periods, which the time since the start holds once).
    static constexpr int64_t kReplayFactor = 4;
    // [100 ns] after the start the lead follows the longest wait down at once for this long.
    static constexpr int64_t kSettle100ns = 10 * 10000000LL;
    // [100 ns] what a card's clock (+-500 ppm) may bring beyond real time while the start settles.
    static constexpr int64_t kDriftRoom100ns = 10 * 10000;
    // [100 ns] room the lead leaves in the frame queue: the worker's 100 ms ahead and a block's
    // frames being queued.
    static constexpr int64_t kQueueRoom100ns = 300 * 10000;
    // [100 ns] the span over which the threads' waits are summed for a source's new line: a
    // line that moved while the program waited to run for half of it is the program's, not the
    // source's.
    static constexpr int64_t kStarvedSpan100ns = 1000 * 10000;
    // Hand-overs at the pace of their audio show the source's line only when the threads waited
    // to run for less than 1/kPaceWaits of the time since the call before the last one began: a
    // reader starved between its reads drains a block at about its audio's pace as well.
    static constexpr int64_t kPaceWaits = 4;
    // [100 ns] the worker reads the threads' waits once a step no more often than this: each
    // reading asks the kernel twice (about 1.6 us each), and every rule that reads them looks
    // at spells of 100 ms and more.
    static constexpr int64_t kWaitsRead100ns = 20 * 10000;
};

// The device thread's side.
class SendTimingInput : public SendTimingConstants {
public:
    enum Verdict { kQueue, kDrop, kLeaveOut };

    // GUI thread, while neither side runs: a new start at now100ns for frames of frameFrames
    // frames at rateHz, into a queue of queueFrames frames.
    void Start(int32_t rateHz,
               int32_t frameFrames,
               int64_t queueFrames,
               int64_t now100ns,
               SendTimingShared* shared);
    // A block that is not sent: the next call starts the lines afresh, as after the start.
    void Pause();
    // A ReceiveAudio call of count frames at now100ns. firstFrameEnd: the end (frames since the
    // start) of the first frame that ends within the call; beyond Taken() + count when none does.
    // Returns the queued frames' worth of audio the source lost before this call (0 mostly):
    // the caller counts them as dropped, a gap in the timestamps, and places this call's audio
    // that much later (Taken() has moved on by them).
    int64_t Deliver(int32_t count, int64_t now100ns, int64_t firstFrameEnd);
    // The frame whose end is at frameEnd (frames since the start): kQueue with its due time and
    // line to queue it; kDrop when it came too late (counted by the caller, a timestamp gap);
    // kLeaveOut when it was captured before the start (not queued, uncounted, no gap).
    Verdict Judge(int64_t frameEnd, int64_t* due100ns, int64_t* line100ns);
    // The frame judged kQueue last is about to go into the queue: what the worker reads with
    // it is stored before the queue publishes it. Then Queued once it is in, or NotQueued when
    // a full queue dropped it (counted there).
    void Queuing();
    void Queued();
    void NotQueued();
    // Frames taken since the start, up to the end of the current call.
    int64_t Taken() const { return frames; }
    // [100 ns] the lead: due time less media time; INT64_MIN before the first frame.
    int64_t Lead() const { return lead; }

private:
    // What Start set (GUI thread), fixed while the device runs: the words shared with the
    // worker, the rate and the frame queue.
    struct Setup {
        SendTimingShared* shared = nullptr;
        int32_t rate = 0;      // [Hz]
        int32_t frameLen = 0;  // [frames] a queued frame's length
        int64_t maxLead = 0;   // [100 ns] what the queue holds, less kQueueRoom100ns

        int64_t MediaTime(int64_t f) const;
        int64_t FramesIn(int64_t t100ns) const;
    };

    // A ReceiveAudio call: count frames at now, sinceCall [100 ns] after the call before.
    struct DeviceCall {
        int32_t count;
        int64_t now, sinceCall;
    };

    // The start's hand-over (see the file's comment): the first hand-over after a restart, taken
    // whole; for the start's own, what of it (and of the stream while the start settles) was
    // captured before the start, and the worker's hold, which it publishes in the shared words.
    // Device thread; Start on the GUI thread.
    class StartHandOver {
    public:
        // What a call is to the first hand-over: the call after it, a piece, a piece slower than
        // its audio, or the rest of a buffer whose pieces came slowly.
        enum Call { kEnds, kPiece, kSlowPiece, kRest };

        void Start(int64_t now);
        void Pause(const Setup& s);
        // The first hand-over after a restart begins with the call at now.
        void Restart(const Setup& s, int64_t now);
        // The current call belongs to the first hand-over after a restart.
        bool First() const { return first; }
        // The start settles at now: the lead follows the longest wait down at once.
        bool Settling(int64_t now) const { return now < settleUntil; }
        // What a call, the stream holding frames before it, is to the first hand-over.
        Call Next(const Setup& s, const DeviceCall& call, int64_t frames);
        // The first hand-over is over at now. The start's: the worker sends its kept frames from
        // the hold's end on; *lead and *lastDue are set for the frames after them (INT64_MIN when
        // none is kept). Returns false, leaving them, for the first hand-over after a pause.
        bool End(const Setup& s, int64_t now, int64_t leadCap, int64_t* lead, int64_t* lastDue);
        // A call of it, the stream holding frames with it; restCall: Next took it as kRest.
        void Took(const Setup& s, const DeviceCall& call, int64_t frames, bool restCall);
        // A call after it at now, the stream holding held frames of audio.
        void Settle(const Setup& s, int64_t now, int64_t held);
        // The frame whose end is at frameEnd, of the call at callAt, was captured before the
        // start, as far as known now: left out.
        bool LeavesOut(const Setup& s, int64_t frameEnd, int64_t callAt);
        // A frame of the first hand-over waits wait [100 ns]: its longest wait so far.
        int64_t Whole(int64_t wait);
        // A frame of it is about to go into the queue: counted for the worker.
        void Queuing(const Setup& s);
        // It went in, its end at frameEnd; or a full queue dropped it.
        void Queued(const Setup& s, int64_t frameEnd);
        void NotQueued(const Setup& s);

    private:
        Call Continues(const Setup& s, const DeviceCall& call, int64_t frames) const;
        // Its frames queued: the device side's word firstFrames.
        uint32_t QueuedFrames(const Setup& s) const;
        void PublishBefore(const Setup& s, uint32_t queued);

        bool first = false;           // the current call belongs to the first hand-over
        bool sinceStart = false;      // ... and that restart is the start, not a pause
        int64_t startAt = 0;          // [100 ns] the start
        int64_t settleUntil = 0;      // [100 ns] the start settles before
        int64_t ref = 0;              // [100 ns] the start, or the device's when later
        int64_t liveAtFirst = 0;      // [frames] the time from ref to its first call
        int64_t firstCall = 0;        // [frames] its first call's audio
        int64_t firstAt = 0;          // [100 ns] its first call's time
        bool slow = false;            // pieces of it came slower than their audio
        bool rest = false;            // ... and the rest of their buffer is coming
        bool shown = false;           // the stream held more than the time since the start
        int64_t merged = 0;           // [frames] its audio beyond the time at its first call
        int64_t largestCall = 0;      // [frames] its largest call
        int64_t widest = 0;           // [100 ns] the widest gap between its calls
        int64_t taken = 0;            // [frames] its audio
        int64_t before = 0;           // [frames] the stream's audio captured before the start
        int64_t firstQueuedEnd = -1;  // [frames] the end of its first queued frame
        int64_t queuedBelow = 0;      // its frames queued before a frame the device left out
        int64_t longest = INT64_MIN;  // [100 ns] its longest wait
    };

    // The program's waits: whether the program could run, as the worker's steps and the threads'
    // waits to run show (thread_waits.h, read by the worker). Device thread, noted at each call.
    struct ProgramWaits {
        // [100 ns] the threads' waits at the call before (-1: unknown).
        int64_t deviceWaitedAt = -1;
        int64_t workerWaitedAt = -1;
        int64_t sinceCall = 0;  // [100 ns] the larger of their waits since the call before
        int64_t current = 0;    // [100 ns] ... summed since bucketAt
        int64_t previous = 0;   // [100 ns] ... over the span before
        int64_t bucketAt = 0;   // [100 ns, engine clock]
        int64_t total = 0;      // [100 ns] ... since the start, summed

        void Start(int64_t now);
        // The threads' waits since the call before, at the call at now (sinceCall).
        void Note(const SendTimingShared& shared, int64_t now);
        // [100 ns] how much of the lateness before now the program could not run: stopped (the
        // worker made no step) or starved (its threads waited to run).
        int64_t Held(const SendTimingShared& shared, int64_t now, int64_t lateness) const;
        // [100 ns] the threads' waits over the last kStarvedSpan100ns to twice that.
        int64_t Recent() const { return current + previous; }
        // [100 ns] how much of from..to the worker made no step.
        static int64_t WorkerHeldWithin(const SendTimingShared& shared, int64_t from, int64_t to);
    };

    // The source's line: the least end wait of its calls over the last seconds, and whether two
    // hand-overs at the pace of their audio, each ended late beyond it, show that it moved.
    // Device thread, at each call.
    struct SourceLine {
        SendWindow window{false, kWaitSpan100ns};  // [100 ns] end waits of the calls
        int64_t lastEndWait = 0;                   // [100 ns] the end wait of the call before
        int64_t earlierEndWait = INT64_MIN;        // [100 ns] ... of the hand-over before the last
        int64_t lastCallAudio = 0;                 // [100 ns] the audio of the call before
        bool lastBeganAtPace = false;    // the last hand-over came at the pace of the audio before
        int64_t paceFromAt = INT64_MIN;  // [100 ns] the call before the last hand-over began
        int64_t paceFromStarved = 0;     // [100 ns] the program's waits in all then

        void Restart(int64_t now);
        // A call of audio [100 ns]; begins: it begins a hand-over. Returns how far the source's
        // line moved up beyond the window's, as the two hand-overs before it show, the program
        // not held meanwhile (leadKnown: a lead is set); 0 when it did not.
        int64_t Call(const DeviceCall& call,
                     int64_t audio,
                     bool begins,
                     bool leadKnown,
                     const ProgramWaits& waits,
                     const SendTimingShared& shared);
    };

    // Late hand-overs: what each is as it opens (Classify), what each kind does while its
    // backlog lasts and after, and the lateness seen and learned. Device thread, at each call;
    // the lead's frames read the wait it lets through (Allowed).
    struct LateHandOver {
        // What a late hand-over is.
        enum Episode { kNoEpisode, kProgramStall, kFirstLateness, kLatenessAgain, kSettling };
        Episode episode = kNoEpisode;   // the episode open, if any
        int64_t allowance = INT64_MIN;  // [100 ns] the wait a lateness again lets through
        int64_t base = 0;               // [100 ns] the longest wait as it opened
        int64_t bound = 0;              // [100 ns] the late bound as it opened: fresh below it
        bool learnAfter = false;        // a lateness again closed: learned if the next is on time
        int64_t learnWait = 0;          // [100 ns] the wait it let through
        // A lateness that ended before the worker had read the threads' waits since it opened
        // (its backlog came in one run of calls): what they show at the next calls may still make
        // it a stall of the program, which is forgotten as a lateness.
        struct Unconfirmed {
            bool pending = false;
            bool again = false;    // a lateness shown again (learnAfter set as it ended)
            int64_t openedAt = 0;  // [100 ns]
            int64_t lateness = 0;  // [100 ns]
            int64_t starved = 0;   // [100 ns] the threads' waits seen since it opened
            SendMemory lateSeenBefore;
        } unconfirmed;
        SendMemory lateSeen;  // [100 ns] first waits of late hand-overs
        SendMemory learned;   // [100 ns] the learned lateness

        void Start();
        // The lines start afresh: no episode, nothing learned.
        void Restart();
        // A call noted the threads' waits since the call before (starved), which the worker
        // read at waitsRead: an unconfirmed lateness they make a stall of the program is one.
        void Confirm(int64_t starved, int64_t waitsRead);
        // An episode ends with the call whose last sample came fresh: the call before, whose
        // last sample waited lastEndWait [100 ns].
        void EndIfFresh(int64_t lastEndWait);
        // A call whose first frame, waiting firstWait, is not late; begins: it begins a
        // hand-over; regular: the longest wait alone (or the lead).
        void OnTime(int64_t now, int64_t firstWait, bool begins, int64_t regular);
        // What a hand-over lateness beyond the lead at now is: held, how much of it the program
        // could not run; settling: the start settles.
        Episode Classify(int64_t now, int64_t lateness, int64_t held, bool settling) const;
        // The lead as a late hand-over opens [100 ns]: the hand-over's lateness beyond it, the
        // longest wait (or the lead), the late bound, and the most lead the queue holds.
        struct AtOpen {
            int64_t lateness, longest, bound, leadCap;
        };
        // An episode of that kind opens, its first frame waiting firstWait; starved: the
        // threads' waits since the call before.
        void Open(Episode kind, int64_t now, int64_t firstWait, int64_t starved, const AtOpen& at);
        void End();
        // [100 ns] the wait a frame may have beyond the margin before it is late: the lead, or
        // what the episode open lets through.
        int64_t Allowed(int64_t lead) const;
        // [100 ns] the learned lateness while it holds the lead up; given up (INT64_MIN) once
        // not seen for kLearnSpan100ns.
        int64_t Learned(int64_t now);
        // A new line of the source: the episode open, and a lateness again that waits to be
        // learned, are over.
        void NewLine();
        // The waits move by the audio the source lost.
        void Shift(int64_t by);
    };

    void Restart(int64_t now);
    // A new line of the source, shift beyond the old one: a pace the lead follows, or audio
    // lost (a gap of the frames returned). firstWait: the current call's first frame's wait.
    int64_t NewLine(int64_t shift, int64_t now, int64_t firstWait);
    int64_t LeadCap() const;
    void MoveLead(int64_t now);

    Setup setup;
    int64_t frames = 0;      // [frames] taken since the start
    int64_t sourceLost = 0;  // [frames] of them the source lost (a gap, not audio the stream held)
    int64_t callAt = 0;      // [100 ns] the current call's time
    bool known = false;      // false: the next call starts the lines

    StartHandOver start;
    ProgramWaits waits;
    SourceLine line;
    LateHandOver late;

    // The lead, and the frames it judges.
    SendWindow longestWait{true, kWaitSpan100ns};  // [100 ns] waits of accepted frames
    int64_t handOverMost = INT64_MIN;  // [100 ns] the longest wait queued since the hand-over began
    int64_t lead = INT64_MIN;          // [100 ns]
    int64_t leadAt = 0;                // [100 ns] when the lead last moved
    bool cutting = false;       // the lead fell at once: frames due before the queued ones are cut
    bool lateDropping = false;  // the frame before was dropped as late
    int64_t lastDue = INT64_MIN;     // [100 ns] the due time of the frame queued last
    int64_t pendingDue = INT64_MIN;  // [100 ns] the due time of the frame judged last
    int64_t pendingEnd = 0;          // [frames] the end of the frame judged last
};

// The encode worker's side.
class SendTimingWorker : public SendTimingConstants {
public:
    enum Verdict { kSend, kWait, kDrop, kLeaveOut };
    // GUI thread, while neither side runs.
    void Start(int32_t rateHz, int32_t frameFrames, SendTimingShared* shared);
    // Whether a step at now100ns reads the threads' waits (every kWaitsRead100ns).
    bool WaitsDue(int64_t now100ns) const
    {
        return waitsRead100ns == INT64_MIN || now100ns - waitsRead100ns >= kWaitsRead100ns;
    }
    // The device thread and the worker have waited to run this long in all ([100 ns], -1:
    // unknown), read at now100ns; the step that follows publishes it.
    void Waits(int64_t now100ns, int64_t deviceWaited100ns, int64_t workerWaited100ns);
    // A step of the worker begins at now100ns: noted, and a gap since the last is a hold.
    void Step(int64_t now100ns);
    // The next queued frame (its due time, as the device side set it, may move earlier when part
    // of the start's hand-over is left out), at now100ns with frames due by sendUntil100ns sent:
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
    int64_t lastStep100ns = INT64_MIN;
    int64_t waitsRead100ns = INT64_MIN;
};
