// Send timing's rules (send_timing.h). Device thread and encode worker, each its own object.
#include "send_timing.h"

namespace {

int64_t SendMediaTime100ns(int64_t frames, int32_t rate)
{
    return rate > 0 ? static_cast<int64_t>(static_cast<__int128>(frames) * 10000000 / rate) : 0;
}

constexpr auto kTimingOrder = std::memory_order_relaxed;  // each word stands alone

}  // namespace

// ---- device side

int64_t SendTimingInput::MediaTime(int64_t f) const
{
    return SendMediaTime100ns(f, rate);
}

void SendTimingInput::Start(int32_t rateHz,
                            int32_t frameFrames,
                            int64_t now100ns,
                            SendTimingShared* sharedWords)
{
    shared = sharedWords;
    rate = rateHz;
    frameLen = frameFrames;
    frames = 0;
    startAt = now100ns;
    known = false;
    first = false;
    firstSinceStart = true;
    firstQueued = 0;
    firstFirstEnd = -1;
    lateWaits.Clear(now100ns);
    settleUntil = now100ns;
    lead = INT64_MIN;
    lastDue = INT64_MIN;
    shared->firstFrames.store(0, kTimingOrder);
    shared->firstBefore.store(0, kTimingOrder);
    shared->firstHold100ns.store(0, kTimingOrder);
    shared->delayMs.store(0, kTimingOrder);
}

void SendTimingInput::Restart(int64_t now)
{
    longestWait.Clear(now);
    sourceLine.Clear(now);
    lead = INT64_MIN;
    leadAt = now;
    lateDropping = false;
    lateSince = INT64_MIN;
    episode = false;
    allowance = INT64_MIN;
    known = true;
    first = true;
    firstAt = now;
    firstFramesIn = 0;
    firstLongest = INT64_MIN;
    if (firstSinceStart) {
        settleUntil = now + kSettle100ns;
        shared->firstHold100ns.store(now + kFirstHold100ns, kTimingOrder);
    }
}

void SendTimingInput::Deliver(int32_t count, int64_t now, int64_t firstFrameEnd)
{
    const int64_t sinceCall = now - callAt;
    callAt = now;
    // A call that comes faster than twice real time after the one before continues a hand-over
    // (a source that replays a buffer hands it over far faster, however busy the machine).
    const bool fast = 2 * sinceCall < MediaTime(count);
    if (!known) {
        Restart(now);
    } else if (first && now - firstAt > kFirstSpread100ns && !fast) {
        // The first hand-over is over: from here on frames are judged and teach the lead.
        first = false;
        firstSinceStart = false;
    } else if (first && firstSinceStart && fast) {
        // The hand-over goes on: the worker holds it until it has been still for a while.
        shared->firstHold100ns.store(now + kFirstHold100ns, kTimingOrder);
    }
    frames += count;
    const int64_t endWait = now - MediaTime(frames);
    longestWait.Age(now);
    sourceLine.Age(now);
    lateWaits.Age(now);
    if (first) {
        firstFramesIn += count;
        if (firstSinceStart) {
            // The time in which the hand-over's audio can have been captured: from the start
            // (or the device's start, when it started later) to its first call, and the time
            // between calls that come at the pace of real time; a burst adds nothing.
            if (now == firstAt) {
                const int64_t deviceAt = shared->inputStart100ns.load(kTimingOrder);
                const int64_t since = now - (deviceAt > startAt ? deviceAt : startAt);
                firstLive = since > 0 ? since : 0;
            } else if (!fast) {
                firstLive += sinceCall;
            }
            const int64_t keep =
                static_cast<int64_t>(static_cast<__int128>(firstLive) * rate / 10000000);
            // What lies further back was captured before the start: the leading queued frames
            // that end there are left out. A hand-over of more than kReplayFactor times that
            // time replays a buffer from before the start, and is left out whole.
            earlyEnd = firstFramesIn > kReplayFactor * keep ? firstFramesIn : firstFramesIn - keep;
        }
    } else {
        // A wait beyond the bound is late. No bound yet (the first frames after the first
        // hand-over): nothing is late.
        const bool bounded = !longestWait.Empty();
        int64_t bound = bounded ? longestWait.Value() + kLateMargin100ns : INT64_MAX;
        if (bounded && endWait > bound) {
            // Even the newest sample came late. A backlog ends fresh within a few calls; when
            // every call has come late for kSourceShift100ns, the source has lost audio and
            // delivers late for good: its lines move up by the least lateness seen meanwhile.
            if (lateSince == INT64_MIN) {
                lateSince = now;
                lateLeast = endWait;
            } else if (endWait < lateLeast) {
                lateLeast = endWait;
            }
            if (now - lateSince >= kSourceShift100ns) {
                const int64_t by = lateLeast - sourceLine.Value();
                longestWait.Shift(by);
                sourceLine.Shift(by);
                lateDropping = false;
                lateSince = INT64_MIN;
                bound = longestWait.Value() + kLateMargin100ns;
            }
        } else {
            lateSince = INT64_MIN;
        }
        if (firstFrameEnd > frames) {
            // No frame ends in this call: it judges nothing, and ends an episode only once the
            // hand-over is fresh again (a device's short blocks within a backlog).
            if (endWait <= bound) {
                episode = false;
                allowance = INT64_MIN;
            }
            sourceLine.Add(endWait);
            return;
        }
        // A late hand-over opens an episode; one that comes while another is remembered is the
        // source's own lateness, let through as far as the smaller of the two.
        const int64_t firstWait = now - MediaTime(firstFrameEnd);
        const bool lateStart = firstWait > bound;
        if (lateStart && !episode) {
            allowance = lateWaits.Empty()
                            ? INT64_MIN
                            : (firstWait < lateWaits.Value() ? firstWait : lateWaits.Value());
            lateWaits.Add(firstWait);
        } else if (!lateStart) {
            allowance = INT64_MIN;
        }
        episode = lateStart && endWait > bound;
    }
    sourceLine.Add(endWait);
}

bool SendTimingInput::Judge(int64_t frameEnd, int64_t* due100ns, int64_t* line100ns)
{
    const int64_t media = MediaTime(frameEnd);
    const int64_t wait = callAt - media;
    if (first) {
        // Taken whole; its waits set the lead but are not the source's block.
        if (wait > firstLongest)
            firstLongest = wait;
        if (firstFirstEnd < 0)
            firstFirstEnd = frameEnd;
        *due100ns = media + firstLongest;
        *line100ns = media + sourceLine.Value();
        lead = firstLongest;
        if (firstSinceStart) {
            ++firstQueued;
            uint32_t before = 0;
            // A frame that begins before the boundary is left out with the rest.
            if (earlyEnd > firstFirstEnd - frameLen) {
                const int64_t n = (earlyEnd - firstFirstEnd + frameLen - 1) / frameLen + 1;
                before = n < firstQueued ? static_cast<uint32_t>(n) : firstQueued;
            }
            // The worker reads both once it has taken this frame from the queue.
            if (before > shared->firstBefore.load(kTimingOrder))
                shared->firstBefore.store(before, kTimingOrder);
            shared->firstFrames.store(firstQueued, kTimingOrder);
            // The lead the frames after the hand-over compare with: the first frame the worker
            // keeps is due once the hold is over.
            const uint32_t left = shared->firstBefore.load(kTimingOrder);
            lead += kFirstHold100ns - MediaTime(static_cast<int64_t>(left) * frameLen);
        }
        leadAt = callAt;
        lastDue = media + lead;
        return true;
    }
    const int64_t frameLength = MediaTime(frameLen);
    const bool bounded = !longestWait.Empty() || allowance != INT64_MIN;
    if (bounded) {
        int64_t longest = longestWait.Empty() ? INT64_MIN : longestWait.Value();
        if (allowance > longest)
            longest = allowance;
        if (wait > longest + (lateDropping ? frameLength : kLateMargin100ns)) {
            lateDropping = true;
            return false;
        }
    }
    lateDropping = false;
    longestWait.Add(wait);
    // Due at its media time plus the lead: the frames of a long block go out at the pace they
    // were captured. The lead follows a longer wait at once and a shorter one by at most 1/64 of
    // the time passed, never in a burst; while the start settles, at once.
    const int64_t longest = longestWait.Value();
    if (lead == INT64_MIN || longest >= lead || callAt < settleUntil) {
        lead = longest;
    } else {
        const int64_t earlier = lead - (callAt - leadAt) / 64;
        lead = earlier > longest ? earlier : longest;
    }
    leadAt = callAt;
    // A lead that came down at once (the start settling) leaves frames due before those already
    // queued: they are dropped here as late, so that the stream goes on at its pace.
    const int64_t due = media + lead;
    if (lastDue != INT64_MIN && due < lastDue - kOnTime100ns)
        return false;
    lastDue = due;
    *due100ns = due;
    *line100ns = media + sourceLine.Value();
    return true;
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
}

SendTimingWorker::Verdict
SendTimingWorker::Take(int64_t due100ns, int64_t now100ns, int64_t sendUntil100ns)
{
    if (frames < shared->firstFrames.load(kTimingOrder)) {
        // A frame of the first hand-over after the start: held until the hand-over is whole;
        // what of it was captured before the start is left out, the rest goes from the end of
        // the hold on, at its pace.
        if (now100ns < shared->firstHold100ns.load(kTimingOrder))
            return kWait;
        const uint32_t before = shared->firstBefore.load(kTimingOrder);
        if (frames < before)
            return kLeaveOut;
        due100ns +=
            kFirstHold100ns - SendMediaTime100ns(static_cast<int64_t>(before) * frameLen, rate);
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
