// Send timing's rules (send_timing.h). Device thread and encode worker, each its own object.
#include "send_timing.h"

namespace {

int64_t SendMediaTime100ns(int64_t frames, int32_t rate)
{
    return rate > 0 ? static_cast<int64_t>(static_cast<__int128>(frames) * 10000000 / rate) : 0;
}

constexpr auto kTimingOrder = std::memory_order_relaxed;  // each word stands alone

int64_t Overlap(int64_t from, int64_t to, int64_t a, int64_t b)
{
    const int64_t lo = from > a ? from : a;
    const int64_t hi = to < b ? to : b;
    return hi > lo ? hi - lo : 0;
}

}  // namespace

// ---- device side

int64_t SendTimingInput::Setup::MediaTime(int64_t f) const
{
    return SendMediaTime100ns(f, rate);
}

int64_t SendTimingInput::Setup::FramesIn(int64_t t100ns) const
{
    return t100ns > 0 ? static_cast<int64_t>(static_cast<__int128>(t100ns) * rate / 10000000) : 0;
}

void SendTimingInput::Start(int32_t rateHz,
                            int32_t frameFrames,
                            int64_t queueFrames,
                            int64_t now100ns,
                            SendTimingShared* sharedWords)
{
    setup.shared = sharedWords;
    setup.rate = rateHz;
    setup.frameLen = frameFrames;
    setup.maxLead = SendMediaTime100ns(queueFrames * frameFrames, rateHz) - kQueueRoom100ns;
    frames = 0;
    sourceLost = 0;
    callAt = now100ns;
    known = false;
    start.Start(now100ns);
    late.Start();
    lead = INT64_MIN;
    lastDue = INT64_MIN;
    waits.Start(now100ns);
    SendTimingShared* shared = setup.shared;
    shared->firstFrames.store(0, kTimingOrder);
    shared->firstBefore.store(0, kTimingOrder);
    shared->firstHold100ns.store(0, kTimingOrder);
    shared->firstStale.store(0, kTimingOrder);
    shared->delayMs.store(0, kTimingOrder);
}

void SendTimingInput::Pause()
{
    known = false;
    start.Pause(setup);
}

void SendTimingInput::Restart(int64_t now)
{
    longestWait.Clear(now);
    line.Restart(now);
    late.Restart();
    lead = INT64_MIN;
    leadAt = now;
    lateDropping = false;
    handOverMost = INT64_MIN;
    known = true;
    start.Restart(setup, now);
}

int64_t SendTimingInput::Deliver(int32_t count, int64_t now, int64_t firstFrameEnd)
{
    const int64_t sinceCall = now - callAt;
    const DeviceCall call{count, now, sinceCall};
    StartHandOver::Call kind = StartHandOver::kPiece;
    if (!known) {
        Restart(now);
    } else if (start.First()) {
        kind = start.Next(setup, call, frames);
        // The first hand-over is over: from here on frames are judged and teach the lead.
        if (kind == StartHandOver::kEnds && start.End(setup, now, LeadCap(), &lead, &lastDue))
            leadAt = now;
    }
    callAt = now;
    frames += count;
    // The time the worker read the waits first: those loaded after it are at least as new.
    const int64_t waitsRead = setup.shared->waitsRead100ns.load(std::memory_order_acquire);
    waits.Note(*setup.shared, now);
    late.Confirm(waits.sinceCall, waitsRead);
    int64_t endWait = now - setup.MediaTime(frames);
    longestWait.Age(now);
    line.window.Age(now);
    if (start.First()) {
        start.Took(setup, call, frames, kind == StartHandOver::kRest);
        line.window.Add(endWait);
        line.lastEndWait = endWait;
        return 0;
    }
    // While the start settles, the stream's audio beyond the time since the start is older.
    start.Settle(setup, now, frames - sourceLost);

    // A hand-over's newest sample came later than the source's line (judged once it is over,
    // by its last call: a long block's or a backlog's calls before the last are older audio by
    // nature). A backlog ends fresh, a late block is followed by one on time. When two
    // hand-overs in a row end late, the program not held meanwhile, the source has a new line
    // (SourceLine::Call): see NewLine.
    int64_t lost = 0;
    // A call that comes at about the pace of its audio, not right after the one before in a
    // backlog or the same read, begins a hand-over of its own.
    const bool handOverBegins =
        sinceCall >= kSameRead100ns && 2 * sinceCall >= setup.MediaTime(count);
    const int64_t shift = line.Call(
        call, setup.MediaTime(count), handOverBegins, lead != INT64_MIN, waits, *setup.shared);
    if (shift > 0) {
        const int64_t firstWait =
            firstFrameEnd <= frames ? now - setup.MediaTime(firstFrameEnd) : endWait;
        lost = NewLine(shift, now, firstWait);
        firstFrameEnd += lost * setup.frameLen;
        endWait = now - setup.MediaTime(frames);
    }
    if (handOverBegins)
        handOverMost = INT64_MIN;
    const int64_t lastEndWait = line.lastEndWait;
    line.lastEndWait = endWait;
    // No lead yet (all of the first hand-over left out): nothing is late.
    const int64_t bound = lead != INT64_MIN ? lead + kLateMargin100ns : INT64_MAX;

    // An episode ends with the call whose last sample came fresh; the calls of its backlog
    // after that one are judged afresh.
    late.EndIfFresh(lastEndWait);
    if (firstFrameEnd > frames) {
        // No frame ends in this call: it judges nothing.
        line.window.Add(endWait);
        return lost;
    }
    const int64_t firstWait = now - setup.MediaTime(firstFrameEnd);
    const int64_t regular = longestWait.Empty() ? lead : longestWait.Value();
    const bool lateStart = firstWait > bound;
    if (!lateStart)
        late.OnTime(now, firstWait, handOverBegins, regular);
    if (lateStart && late.episode == LateHandOver::kNoEpisode) {
        const int64_t lateness = firstWait - (lead != INT64_MIN ? lead : 0);
        const LateHandOver::Episode episode = late.Classify(
            now, lateness, waits.Held(*setup.shared, now, lateness), start.Settling(now));
        const int64_t longest = regular != INT64_MIN ? regular : 0;
        late.Open(episode, now, firstWait, waits.sinceCall, {lateness, longest, bound, LeadCap()});
    }
    line.window.Add(endWait);
    return lost;
}

int64_t SendTimingInput::NewLine(int64_t shift, int64_t now, int64_t firstWait)
{
    late.NewLine();
    lateDropping = false;
    if (shift <= kPaceStep100ns) {
        // The source keeps a new pace, behind its old line: the lead follows it at once and
        // nothing more is dropped (dropping cannot make later audio come sooner). What was cut
        // of the hand-over that showed it stays its only cost.
        line.window.Clear(now);
        longestWait.Add(firstWait);
        if (firstWait > lead)
            lead = firstWait;
        leadAt = now;
        return 0;
    }
    // Too far behind to be a pace: the source lost audio (an overrun; a stream moved off a
    // source with a block still to come) and delivers from the time it resumed. The time lost,
    // to the nearest frame (the waits carry the device's jitter), becomes a gap in the stream.
    const int64_t lostFrames =
        setup.frameLen > 0 ? (setup.FramesIn(shift) + setup.frameLen / 2) / setup.frameLen : 0;
    if (lostFrames <= 0)
        return 0;
    // The frames after the gap wait as their capture did: by the time lost less. The waits and
    // the line start afresh from those the source has shown since it lost the audio (before,
    // it may have had longer blocks: a stream moved off them).
    const int64_t by =
        setup.MediaTime(frames + lostFrames * setup.frameLen) - setup.MediaTime(frames);
    frames += lostFrames * setup.frameLen;
    sourceLost += lostFrames * setup.frameLen;
    longestWait.Clear(now);
    line.window.Clear(now);
    const int64_t fresh = now - setup.MediaTime(frames);
    const int64_t since =
        handOverMost != INT64_MIN && handOverMost - by > fresh ? handOverMost - by : fresh;
    longestWait.Add(since);
    late.Shift(-by);
    // The lead those waits need. Where that is less than the lead before, less the time lost,
    // what it leaves due before the frames already queued is dropped with the gap: one cut.
    if (since < lead - by)
        cutting = true;
    lead = since;
    leadAt = now;
    return lostFrames;
}

int64_t SendTimingInput::LeadCap() const
{
    // A frame waits in the queue for the lead less its own wait: the lead stays within what the
    // queue holds beyond the freshest hand-over's wait.
    return (line.window.Empty() ? 0 : line.window.Value()) + setup.maxLead;
}

void SendTimingInput::MoveLead(int64_t now)
{
    int64_t target = longestWait.Value();
    const int64_t learned = late.Learned(now);
    if (learned > target)
        target = learned;
    if (target > LeadCap())
        target = LeadCap();
    // Up at once; down by 1/64 of the time passed, or at once by more than kGiveUp100ns, and
    // while the start settles by more than kOnTime100ns (what that leaves due before the frames
    // queued is a cut).
    if (lead == INT64_MIN || target >= lead) {
        lead = target;
    } else if (lead - target > kGiveUp100ns ||
               (start.Settling(now) && lead - target > kOnTime100ns)) {
        lead = target;
        cutting = true;
    } else {
        const int64_t earlier = lead - (now - leadAt) / 64;
        lead = earlier > target ? earlier : target;
    }
    leadAt = now;
}

SendTimingInput::Verdict
SendTimingInput::Judge(int64_t frameEnd, int64_t* due100ns, int64_t* line100ns)
{
    const int64_t media = setup.MediaTime(frameEnd);
    const int64_t wait = callAt - media;
    pendingEnd = frameEnd;
    if (start.LeavesOut(setup, frameEnd, callAt))
        return kLeaveOut;
    if (start.First()) {
        // Taken whole; its waits set the lead but are not the source's block.
        const int64_t longest = start.Whole(wait);
        lead = longest < LeadCap() ? longest : LeadCap();
        leadAt = callAt;
        pendingDue = media + lead;
        *due100ns = pendingDue;
        *line100ns = media + (line.window.Empty() ? 0 : line.window.Value());
        return kQueue;
    }
    const int64_t frameLength = setup.MediaTime(setup.frameLen);
    const int64_t allowed = late.Allowed(lead);
    if (allowed != INT64_MIN && wait > allowed + (lateDropping ? frameLength : kLateMargin100ns)) {
        lateDropping = true;
        return kDrop;
    }
    lateDropping = false;
    longestWait.Add(wait);
    if (wait > handOverMost)
        handOverMost = wait;
    MoveLead(callAt);
    // Due at its media time plus the lead: the frames of a long block go out at the pace they
    // were captured. A lead that came down at once leaves frames due before those already
    // queued: they are dropped here, one cut, so that the stream goes on at its pace.
    const int64_t due = media + lead;
    if (lastDue != INT64_MIN && due < lastDue + (cutting ? frameLength : -kOnTime100ns)) {
        return kDrop;
    }
    cutting = false;
    pendingDue = due;
    *due100ns = due;
    *line100ns = media + line.window.Value();
    return kQueue;
}

void SendTimingInput::Queuing()
{
    start.Queuing(setup);
}

void SendTimingInput::NotQueued()
{
    start.NotQueued(setup);
}

void SendTimingInput::Queued()
{
    lastDue = pendingDue;
    start.Queued(setup, pendingEnd);
}

// ---- device side: the start's hand-over

void SendTimingInput::StartHandOver::Start(int64_t now)
{
    *this = StartHandOver{};
    sinceStart = true;
    startAt = now;
    settleUntil = now;
}

void SendTimingInput::StartHandOver::Pause(const Setup& s)
{
    // The start's hand-over ends with the pause once any of it was queued: the worker's hold
    // runs out on its own.
    if (first && sinceStart && QueuedFrames(s) > 0)
        sinceStart = false;
}

void SendTimingInput::StartHandOver::Restart(const Setup& s, int64_t now)
{
    first = true;
    taken = 0;
    longest = INT64_MIN;
    widest = 0;
    largestCall = 0;
    if (!sinceStart)
        return;
    const int64_t deviceAt = s.shared->inputStart100ns.load(kTimingOrder);
    ref = deviceAt > startAt ? deviceAt : startAt;
    liveAtFirst = s.FramesIn(now - ref);
    before = 0;
    slow = false;
    shown = false;
    rest = false;
    merged = 0;
    firstQueuedEnd = -1;
    queuedBelow = 0;
    settleUntil = now + kSettle100ns;
    s.shared->firstHold100ns.store(now + kFirstStill100ns, std::memory_order_release);
}

SendTimingInput::StartHandOver::Call
SendTimingInput::StartHandOver::Next(const Setup& s, const DeviceCall& call, int64_t frames)
{
    const Call kind = Continues(s, call, frames);
    if (kind == kSlowPiece)
        slow = true;
    else if (kind == kRest)
        rest = true;
    return kind;
}

SendTimingInput::StartHandOver::Call SendTimingInput::StartHandOver::Continues(
    const Setup& s, const DeviceCall& call, int64_t frames) const
{
    const int32_t count = call.count;
    const int64_t now = call.now;
    const int64_t sinceCall = call.sinceCall;
    // Pieces of one hand-over come within its hold and are of one size (the reader's buffer): a
    // larger call is another hand-over, a backlog that follows.
    const int64_t holdEnd = sinceStart ? s.shared->firstHold100ns.load(kTimingOrder)
                                       : now - sinceCall + kFirstStill100ns;
    const int64_t piece =
        largestCall > s.FramesIn(kLeastPiece100ns) ? largestCall : s.FramesIn(kLeastPiece100ns);
    if (now >= holdEnd)
        return kEnds;
    // A sliver (the rest of a fragment, less audio than kSameRead100ns) tells nothing of the
    // source's pace: it belongs to the hand-over it comes in, however late a loaded machine lets
    // the reader hand it over within the hold.
    if (s.MediaTime(count) < kSameRead100ns)
        return rest ? kRest : kPiece;
    if (rest || count > kBacklogFactor * piece) {
        // A backlog that brings the stream beyond the time since the start (no device hands
        // over faster than real time; kDriftRoom100ns for a card's clock), less what is known
        // to be older already, is more of the buffer the hand-over drains: part of it, so that
        // what of it was captured before the start is known before any is sent.
        if (sinceStart && frames + count - before > s.FramesIn(now - ref + kDriftRoom100ns))
            return kRest;
        // Pieces that came slowly are followed by the rest of their buffer at once, as the
        // machine catches up: part of the hand-over while the stream is behind the time since
        // the start, so that what of it was captured before the start is known before any is sent.
        return sinceStart && slow && frames < s.FramesIn(now - ref) ? kRest : kEnds;
    }
    // A buffer drained: a piece that comes sooner than the time its audio lasts. A call that
    // comes at the pace of its audio is a live source's next period, however stale the first
    // piece was: merging those would hold a live source for ever.
    // A call right after the one before (a read split in two) belongs with it.
    if (count > s.FramesIn(sinceCall) || sinceCall < kSameRead100ns)
        return kPiece;
    // A buffer drained slowly (a starved machine): the start's pieces, each later than its audio
    // lasts, while the stream is more than a piece behind the time since the start and the pieces
    // after the first have come at least kSlowPace slower than their audio. A live source keeps
    // the pace of its audio and ends the hand-over; one starved as well is held with it, and
    // none of it is taken as older audio unless the stream shows it (Took). They are pieces up
    // to what the queue holds.
    if (!sinceStart || s.MediaTime(taken + count) > s.maxLead)
        return kEnds;
    const int64_t behind = s.FramesIn(now - ref) - (frames + count);
    const int64_t after = s.MediaTime(taken - firstCall + count);
    return behind > piece && (now - firstAt) * kSlowPace.den >= after * kSlowPace.num ? kSlowPiece
                                                                                      : kEnds;
}

bool SendTimingInput::StartHandOver::End(
    const Setup& s, int64_t now, int64_t leadCap, int64_t* lead, int64_t* lastDue)
{
    first = false;
    if (!sinceStart)
        return false;
    sinceStart = false;
    // The worker sends the kept frames from the hold's end on, at their pace; the frames after
    // them follow at the same lead.
    const int64_t hold = s.shared->firstHold100ns.load(kTimingOrder);
    const int64_t from = now < hold ? now : hold;
    const uint32_t before = s.shared->firstBefore.load(kTimingOrder);
    const uint32_t queued = QueuedFrames(s);
    *lead = INT64_MIN;
    *lastDue = INT64_MIN;
    // Kept frames older than the lead may hold (pieces that came far slower than their audio)
    // are dropped by the worker, counted.
    int64_t stale = 0;
    if (queued > before) {
        // The first kept frame: in the run queued since the last frame left out.
        const int64_t keptCount = static_cast<int64_t>(queued - before);
        const int64_t keptEnd =
            firstQueuedEnd + (static_cast<int64_t>(before) - queuedBelow) * s.frameLen;
        const int64_t over = from - s.MediaTime(keptEnd) - leadCap;
        const int64_t frame = s.MediaTime(s.frameLen);
        stale = over > 0 && frame > 0 ? (over + frame - 1) / frame : 0;
        if (stale > keptCount)
            stale = keptCount;
        if (stale < keptCount) {
            *lead = from - s.MediaTime(keptEnd + stale * s.frameLen);
            *lastDue = from + s.MediaTime((keptCount - stale - 1) * s.frameLen);
        }
    }
    s.shared->firstStale.store(static_cast<uint32_t>(stale), kTimingOrder);
    s.shared->firstHold100ns.store(from, std::memory_order_release);
    return true;
}

void SendTimingInput::StartHandOver::Took(const Setup& s,
                                          const DeviceCall& call,
                                          int64_t frames,
                                          bool restCall)
{
    if (call.count > largestCall)
        largestCall = call.count;
    // After a pause only the size of the pieces tells what a call is to the hand-over.
    if (!sinceStart)
        return;
    taken += call.count;
    if (taken == call.count) {
        firstCall = call.count;
        firstAt = call.now;
    } else if (call.sinceCall > widest) {
        widest = call.sinceCall;
    }
    // What the hand-over holds beyond the time since the start at its first call was captured
    // before the start; so is what the stream holds beyond the time since the start.
    // A hand-over of more than kReplayFactor times that replays a buffer: all of it is. Pieces
    // that came slowly may be a starved live source's: theirs counts only once the stream holds
    // more than the time since the start, which no device hands over (a buffer from before it).
    // The rest that follows them at once is the audio up to now, not more of that buffer.
    if (!restCall)
        merged = frames > kReplayFactor * liveAtFirst ? frames : frames - liveAtFirst;
    const int64_t beyond = frames - s.FramesIn(call.now - ref);
    if (frames - s.FramesIn(call.now - ref + kDriftRoom100ns) > 0)
        shown = true;
    const int64_t older = slow && !shown ? 0 : merged;
    const int64_t known = older > beyond ? older : beyond;
    if (known > before)
        before = known;
    // Held until the pieces have stopped: longer than the widest gap between them, and the
    // still time while none has shown its spacing yet.
    int64_t hold = kFirstStill100ns;
    if (taken > firstCall) {
        hold = widest + widest / 4;
        hold = hold < kFirstHold100ns    ? kFirstHold100ns
               : hold > kFirstStill100ns ? kFirstStill100ns
                                         : hold;
    }
    s.shared->firstHold100ns.store(call.now + hold, std::memory_order_release);
    PublishBefore(s, QueuedFrames(s));
}

void SendTimingInput::StartHandOver::Settle(const Setup& s, int64_t now, int64_t held)
{
    // While the start settles, what the stream holds beyond the time since the start is still
    // audio from before it (a buffer drained after the start's hand-over), less a card's drift.
    if (!Settling(now))
        return;
    const int64_t beyond = held - s.FramesIn(now - ref + kDriftRoom100ns);
    if (beyond > before)
        before = beyond;
}

bool SendTimingInput::StartHandOver::LeavesOut(const Setup& s, int64_t frameEnd, int64_t callAt)
{
    // Audio captured before the start, as far as known now: never sent.
    if (!(first && sinceStart) && !Settling(callAt))
        return false;
    if (frameEnd - s.frameLen >= before)
        return false;
    if (first) {
        // Every frame of the hand-over queued so far lies before this one: the worker
        // leaves them out; the frames queued from here on are counted afresh.
        const uint32_t queued = QueuedFrames(s);
        queuedBelow = queued;
        firstQueuedEnd = -1;
        PublishBefore(s, queued);
    }
    return true;
}

int64_t SendTimingInput::StartHandOver::Whole(int64_t wait)
{
    if (wait > longest)
        longest = wait;
    return longest;
}

void SendTimingInput::StartHandOver::Queuing(const Setup& s)
{
    // Counted before the queue publishes the frame: the worker may take it at once, and must
    // hold it with the rest of the hand-over.
    if (first && sinceStart)
        s.shared->firstFrames.store(QueuedFrames(s) + 1, kTimingOrder);
}

void SendTimingInput::StartHandOver::NotQueued(const Setup& s)
{
    // The worker never saw the frame: the frames it takes are those queued before it.
    if (first && sinceStart)
        s.shared->firstFrames.store(QueuedFrames(s) - 1, kTimingOrder);
}

void SendTimingInput::StartHandOver::Queued(const Setup& s, int64_t frameEnd)
{
    if (!(first && sinceStart))
        return;
    if (firstQueuedEnd < 0)
        firstQueuedEnd = frameEnd;
    // Known older audio among the frames queued: the worker's hold, which this call has set
    // ahead, keeps it from going out before it reads this.
    PublishBefore(s, QueuedFrames(s));
}

uint32_t SendTimingInput::StartHandOver::QueuedFrames(const Setup& s) const
{
    // Only the device side stores it, as each frame of the start's hand-over is queued.
    return s.shared->firstFrames.load(kTimingOrder);
}

void SendTimingInput::StartHandOver::PublishBefore(const Setup& s, uint32_t queued)
{
    // The queued frames of the start's hand-over that begin before the boundary: those queued
    // before a frame the device side left out, and of the run queued since (one frame after
    // the other), those that begin before it.
    int64_t n = queuedBelow;
    if (firstQueuedEnd >= 0) {
        const int64_t firstBegin = firstQueuedEnd - s.frameLen;
        int64_t more =
            before > firstBegin ? (before - firstBegin + s.frameLen - 1) / s.frameLen : 0;
        const int64_t run = static_cast<int64_t>(queued) - queuedBelow;
        n += more < run ? more : run;
    }
    if (static_cast<uint32_t>(n) > s.shared->firstBefore.load(kTimingOrder))
        s.shared->firstBefore.store(static_cast<uint32_t>(n), kTimingOrder);
}

// ---- device side: the program's waits, the source's line, late hand-overs

void SendTimingInput::ProgramWaits::Start(int64_t now)
{
    deviceWaitedAt = workerWaitedAt = -1;
    sinceCall = current = previous = total = 0;
    bucketAt = now;
}

void SendTimingInput::ProgramWaits::Note(const SendTimingShared& shared, int64_t now)
{
    // The waits of the device thread and the worker since the call before, the larger: a thread
    // that waited to run for a spell was starved for it, however short its slices were.
    const int64_t device = shared.deviceWaited100ns.load(kTimingOrder);
    const int64_t worker = shared.workerWaited100ns.load(kTimingOrder);
    const int64_t byDevice = device >= 0 && deviceWaitedAt >= 0 ? device - deviceWaitedAt : 0;
    const int64_t byWorker = worker >= 0 && workerWaitedAt >= 0 ? worker - workerWaitedAt : 0;
    sinceCall = byDevice > byWorker ? byDevice : byWorker;
    if (sinceCall < 0)
        sinceCall = 0;  // another thread's statistics since the last call
    deviceWaitedAt = device;
    workerWaitedAt = worker;
    // The waits of the last one to two seconds: a reader starved in slices hands over at about
    // its audio's pace, each call a little later, so its lateness grows over many calls.
    if (now - bucketAt >= kStarvedSpan100ns) {
        previous = now - bucketAt < 2 * kStarvedSpan100ns ? current : 0;
        current = 0;
        bucketAt = now;
    }
    current += sinceCall;
    total += sinceCall;
}

int64_t SendTimingInput::ProgramWaits::Held(const SendTimingShared& shared,
                                            int64_t now,
                                            int64_t lateness) const
{
    const int64_t stopped = WorkerHeldWithin(shared, now - lateness, now);
    return stopped > sinceCall ? stopped : sinceCall;
}

int64_t SendTimingInput::ProgramWaits::WorkerHeldWithin(const SendTimingShared& shared,
                                                        int64_t from,
                                                        int64_t to)
{
    const int64_t step = shared.workerStep100ns.load(std::memory_order_acquire);
    if (step == INT64_MIN)
        return 0;  // no step yet: nothing known
    int64_t held = 0;
    if (to - step >= kHeldGap100ns)
        held += Overlap(from, to, step, to);  // held now: no step since
    const int64_t heldTo = shared.workerHeldTo100ns.load(kTimingOrder);
    const int64_t heldFrom = shared.workerHeldFrom100ns.load(kTimingOrder);
    if (heldTo != INT64_MIN && heldFrom != INT64_MIN && heldFrom < heldTo)
        held += Overlap(from, to, heldFrom, heldTo);
    return held;
}

void SendTimingInput::SourceLine::Restart(int64_t now)
{
    window.Clear(now);
    earlierEndWait = INT64_MIN;
    paceFromAt = INT64_MIN;
}

int64_t SendTimingInput::SourceLine::Call(const DeviceCall& call,
                                          int64_t audio,
                                          bool begins,
                                          bool leadKnown,
                                          const ProgramWaits& waits,
                                          const SendTimingShared& shared)
{
    const int64_t now = call.now;
    const int64_t sinceCall = call.sinceCall;
    // A call at the pace of the audio before it (not a piece of a block that a loaded machine
    // drains a few milliseconds apart): only such hand-overs show where the source's line is.
    const bool atPace = 4 * sinceCall >= 3 * lastCallAudio;
    lastCallAudio = audio;
    if (!begins)
        return 0;
    // Both ends late beyond the line (none known yet: nothing is late).
    const int64_t late = window.Empty() ? INT64_MAX : window.Value() + kLateMargin100ns;
    const bool bothLate = lastEndWait > late && earlierEndWait > late;
    const int64_t shift =
        bothLate ? (lastEndWait < earlierEndWait ? lastEndWait : earlierEndWait) - window.Value()
                 : 0;
    // The pace is the source's only when the reader ran meanwhile: a reader that waited to
    // run between its reads hands a block it drains over at about its audio's pace too.
    const bool paceOwn =
        paceFromAt == INT64_MIN || kPaceWaits * (waits.total - paceFromStarved) < now - paceFromAt;
    const bool moved = bothLate && leadKnown && atPace && lastBeganAtPace && paceOwn &&
                       2 * waits.Held(shared, now, shift) < shift && 2 * waits.Recent() < shift;
    // The hand-overs after a new line show the next one afresh.
    earlierEndWait = moved ? INT64_MIN : lastEndWait;
    lastBeganAtPace = atPace;
    paceFromAt = now - sinceCall;
    paceFromStarved = waits.total - waits.sinceCall;
    return moved ? shift : 0;
}

void SendTimingInput::LateHandOver::Start()
{
    lateSeen.Forget();
    learned.Forget();
    unconfirmed.pending = false;
}

void SendTimingInput::LateHandOver::Restart()
{
    learned.Forget();
    episode = kNoEpisode;
    allowance = INT64_MIN;
    learnAfter = false;
}

void SendTimingInput::LateHandOver::Confirm(int64_t starved, int64_t waitsRead)
{
    if (!unconfirmed.pending)
        return;
    // The kernel counts a thread's wait to run once it runs again, and the worker reads it
    // at its next reading, which follows the device's first call after a starved spell: what
    // shows the waits later makes a lateness a stall of the program still, forgotten as a
    // lateness, whether it is open or ended with its backlog's run of calls.
    unconfirmed.starved += starved;
    const bool open = episode != kNoEpisode && episode != kProgramStall;
    if (2 * unconfirmed.starved >= unconfirmed.lateness) {
        lateSeen = unconfirmed.lateSeenBefore;
        if (open) {
            episode = kProgramStall;
            allowance = INT64_MIN;
        } else if (unconfirmed.again) {
            learnAfter = false;
        }
        unconfirmed.pending = false;
    } else if (!open && waitsRead != INT64_MIN && waitsRead >= unconfirmed.openedAt) {
        unconfirmed.pending = false;  // ended, and the waits since it opened are read
    }
}

void SendTimingInput::LateHandOver::EndIfFresh(int64_t lastEndWait)
{
    // Fresh: within the late bound the episode opened with, not the lead its frames raised since.
    if (episode != kNoEpisode && lastEndWait <= bound)
        End();
}

void SendTimingInput::LateHandOver::OnTime(int64_t now,
                                           int64_t firstWait,
                                           bool begins,
                                           int64_t regular)
{
    if (learnAfter && begins) {
        // The hand-over after a lateness shown again: on time at the level before it, the
        // lateness was an isolated one and is learned; at its own level (long blocks back to
        // back), the longest wait holds it while it lasts.
        if (firstWait <= base + kLateMargin100ns)
            learned.See(learnWait, now);
        learnAfter = false;
    }
    if (regular != INT64_MIN && firstWait > regular + kLateMargin100ns &&
        learned.Known(now, kLearnSpan100ns)) {
        // Within the learned lead, later than the longest wait alone allows: the lateness shows
        // again and stays learned.
        learned.See(firstWait, now);
    }
}

SendTimingInput::LateHandOver::Episode SendTimingInput::LateHandOver::Classify(int64_t now,
                                                                               int64_t lateness,
                                                                               int64_t held,
                                                                               bool settling) const
{
    // The worker held for at least half of the lateness: the whole program stalled, and a lead
    // would buy nothing (the worker was held with the device, and drops what a raised lead
    // queued). Cut every time, learned never.
    if (2 * held >= lateness)
        return kProgramStall;
    // The program ran: the source came late. Seen before within the memory: its own lateness,
    // absorbed as a jitter buffer would. Seen for the first time: cut, and remembered.
    // While the start settles the source's block is not known yet: its first long block is its
    // pace, taken whole and not remembered.
    if (settling)
        return kSettling;
    if (lateSeen.Known(now, kLearnSpan100ns) || learned.Known(now, kLearnSpan100ns))
        return kLatenessAgain;
    return kFirstLateness;
}

void SendTimingInput::LateHandOver::Open(
    Episode kind, int64_t now, int64_t firstWait, int64_t starved, const AtOpen& at)
{
    episode = kind;
    allowance = INT64_MIN;
    base = at.longest;
    bound = at.bound;
    if (kind != kProgramStall)
        unconfirmed = {true, kind == kLatenessAgain, now, at.lateness, starved, lateSeen};
    if (kind == kFirstLateness) {
        lateSeen.See(firstWait, now);
    } else if (kind == kSettling) {
        allowance = firstWait < at.leadCap ? firstWait : at.leadCap;
    } else if (kind == kLatenessAgain) {
        int64_t known = lateSeen.Known(now, kLearnSpan100ns) ? lateSeen.value : INT64_MIN;
        if (learned.Known(now, kLearnSpan100ns) && learned.value > known)
            known = learned.value;
        allowance = firstWait < known ? firstWait : known;
        if (allowance > at.leadCap)
            allowance = at.leadCap;
        lateSeen.See(firstWait, now);
    }
}

void SendTimingInput::LateHandOver::End()
{
    // What a lateness again let through is learned if the hand-over after it is on time (no
    // more than its first wait: the allowance is the smaller of that and what was known).
    if (episode == kLatenessAgain) {
        learnAfter = true;
        learnWait = allowance;
    }
    episode = kNoEpisode;
    allowance = INT64_MIN;
}

int64_t SendTimingInput::LateHandOver::Allowed(int64_t lead) const
{
    // A lateness again, and the start's first long block, let through as far as the allowance
    // set as they opened.
    if ((episode == kLatenessAgain || episode == kSettling) && allowance > lead)
        return allowance;
    return lead;
}

int64_t SendTimingInput::LateHandOver::Learned(int64_t now)
{
    if (learned.Known(now, kLearnSpan100ns))
        return learned.value;
    learned.Forget();
    return INT64_MIN;
}

void SendTimingInput::LateHandOver::NewLine()
{
    episode = kNoEpisode;
    allowance = INT64_MIN;
    learnAfter = false;
}

void SendTimingInput::LateHandOver::Shift(int64_t by)
{
    lateSeen.Shift(by);
    learned.Shift(by);
}

// ---- worker side

void SendTimingWorker::Start(int32_t rateHz, int32_t frameFrames, SendTimingShared* sharedWords)
{
    shared = sharedWords;
    rate = rateHz;
    frameLen = frameFrames;
    frames = 0;
    dropping = false;
    lastSent100ns = 0;
    lastStep100ns = INT64_MIN;
    shared->workerHeldFrom100ns.store(INT64_MIN, kTimingOrder);
    shared->workerHeldTo100ns.store(INT64_MIN, kTimingOrder);
    shared->workerStep100ns.store(INT64_MIN, kTimingOrder);
    shared->deviceWaited100ns.store(-1, kTimingOrder);
    shared->workerWaited100ns.store(-1, kTimingOrder);
    shared->waitsRead100ns.store(INT64_MIN, kTimingOrder);
    waitsRead100ns = INT64_MIN;
}

void SendTimingWorker::Waits(int64_t now100ns, int64_t deviceWaited100ns, int64_t workerWaited100ns)
{
    shared->deviceWaited100ns.store(deviceWaited100ns, kTimingOrder);
    shared->workerWaited100ns.store(workerWaited100ns, kTimingOrder);
    shared->waitsRead100ns.store(now100ns, std::memory_order_release);
    waitsRead100ns = now100ns;
}

void SendTimingWorker::Step(int64_t now100ns)
{
    if (lastStep100ns != INT64_MIN && now100ns - lastStep100ns >= kHeldGap100ns) {
        // A hold: stored before the step that publishes it.
        shared->workerHeldFrom100ns.store(lastStep100ns, kTimingOrder);
        shared->workerHeldTo100ns.store(now100ns, kTimingOrder);
    }
    lastStep100ns = now100ns;
    shared->workerStep100ns.store(now100ns, std::memory_order_release);
}

SendTimingWorker::Verdict
SendTimingWorker::Take(int64_t due100ns, int64_t now100ns, int64_t sendUntil100ns)
{
    if (frames < shared->firstFrames.load(kTimingOrder)) {
        // A frame of the start's hand-over: held until the hand-over is whole; what of it was
        // captured before the start is left out, the rest goes from the end of the hold on, at
        // its pace.
        // Frames known to be from before the start go at once, also while the hold runs: the
        // queue makes room for the rest of a slowly drained buffer.
        const uint32_t before = shared->firstBefore.load(kTimingOrder);
        if (frames < before)
            return kLeaveOut;
        const int64_t hold = shared->firstHold100ns.load(std::memory_order_acquire);
        if (now100ns < hold)
            return kWait;
        // Kept frames too old for the lead: dropped, counted, a gap.
        const uint32_t stale = shared->firstStale.load(kTimingOrder);
        if (frames - before < stale)
            return kDrop;
        due100ns = hold + SendMediaTime100ns(
                              static_cast<int64_t>(frames - before - stale) * frameLen, rate);
    }
    if (due100ns > sendUntil100ns)
        return kWait;
    // Taken far past its time (the worker or its send path stalled): dropped until a frame is on
    // time again, so the stream does not stay late; its samples become a gap.
    const int64_t late = now100ns - due100ns;
    if (late > kWorkerLate100ns || (dropping && late > kOnTime100ns)) {
        dropping = true;
        return kDrop;
    }
    dropping = false;
    return kSend;
}

void SendTimingWorker::Sent(int64_t now100ns, int64_t line100ns)
{
    lastSent100ns = now100ns;
    const int64_t delay = (now100ns - line100ns) / 10000;
    shared->delayMs.store(delay < 0           ? 0
                          : delay > INT32_MAX ? INT32_MAX
                                              : static_cast<int32_t>(delay),
                          kTimingOrder);
}

void SendTimingWorker::Idle(int64_t now100ns)
{
    if (now100ns - lastSent100ns > 10000000)
        shared->delayMs.store(0, kTimingOrder);
}
