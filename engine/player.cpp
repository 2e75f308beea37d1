// Player: set-up on the GUI thread, the ring kept filled on the play timer thread, and the two
// readers on the device threads. The hand-over rules are in player.h.
#include "player.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dsp.h"
#include "engine_trace.h"
#include "publisher.h"
#include "rt/engine_assert.h"
#include "wavfile.h"

namespace {

int32_t ClampChannels(int32_t ch)
{
    return std::clamp<int32_t>(ch, 1, WavFile::kMaxChannels);
}

}  // namespace

Player::Player() = default;

Player::~Player()
{
    ReleaseStorage();
    EngineTrace(kTraceDebug, "player: publisher released");
}

void Player::ReleaseStorage()
{
    PublishDestroy(&publisher_);
    delete job_;
    job_ = nullptr;
    delete[] slotMemory_;
    slotMemory_ = nullptr;
    slotCapacityChannels_ = 0;
    delete[] scratch_;
    scratch_ = nullptr;
}

bool Player::Reserve(int32_t deliveredChannels)
{
    if (slotMemory_ == nullptr || slotCapacityChannels_ < deliveredChannels) {
        delete[] slotMemory_;
        slotMemory_ =
            new (std::nothrow) int32_t[size_t(kSlots) * size_t(kSlotFrames) * deliveredChannels];
        slotCapacityChannels_ = slotMemory_ != nullptr ? deliveredChannels : 0;
    }
    if (scratch_ == nullptr)
        scratch_ = new (std::nothrow) int32_t[2 * size_t(kPieceFrames) * WavFile::kMaxChannels];
    return slotMemory_ != nullptr && scratch_ != nullptr;
}

bool Player::ReserveConverter(Reader* rd, int32_t outputRate)
{
    rd->rate = outputRate;
    rd->converting = outputRate != fileRate_;
    if (!rd->converting)
        return true;
    // The reserve is what the converter says one piece needs at its worst phase: the device
    // thread appends only up to that need, after the unconsumed rest moved to the front.
    const int32_t coeffs = SrcCoefficientsNeeded(fileRate_, outputRate);
    const int32_t samples =
        SrcInputSamplesFor(fileRate_, outputRate, deliveredChannels_, kPieceFrames, 1);
    if (coeffs < 0 || samples < 0)
        return false;
    if (rd->src.coeffCapacity < coeffs || rd->src.inputCapacity < samples) {
        if (SrcReserve(&rd->src, coeffs, samples) != kSrcOk)
            return false;
    }
    return SrcInitReserved(&rd->src, fileRate_, outputRate, deliveredChannels_) == kSrcOk;
}

void Player::InitPlay(const PlayRequest& r, EngineConfig* config)
{
    // The request, its counters from the start, and the rates it plays at
    request = r;
    request.partFramesDone = 0;
    request.framesPlayed = 0;
    request.currentItem = 0;
    request.startLength = 0;
    const int32_t engineChannels = config != nullptr ? ClampChannels(config->channels) : 1;
    const int32_t inputRate =
        config != nullptr && config->inputRate > 0 ? config->inputRate : 48000;
    const int32_t outputRate =
        config != nullptr && config->outputRate > 0 ? config->outputRate : inputRate;
    deliveredChannels_ = engineChannels;
    fileRate_ = r.fileRate > 0 ? r.fileRate : 44100;
    EngineTrace(kTraceDebug,
                "Init play,FileFs=%d,AudioFs=%d,OutFs=%d",
                int(fileRate_),
                int(inputRate),
                int(outputRate));

    // The rings empty, both readers at the start.
    playState.store(0, std::memory_order_relaxed);
    writeIndex_.store(0, std::memory_order_relaxed);
    for (int i = 0; i < 2; ++i) {
        readers_[i].readIndex.store(0, std::memory_order_relaxed);
        readers_[i].floor.store(0, std::memory_order_relaxed);
        readers_[i].offset = 0;
        skips_[i].store(0, std::memory_order_relaxed);
    }
    std::fill(slotFrames_, slotFrames_ + kSlots, 0);
    pendingSamples_ = nullptr;
    pendingFrames_ = pendingDone_ = 0;
    rendererEnded_ = false;
    PublishDestroy(&publisher_);

    // The ring, the converters and the render job of the items
    if (request.itemCount <= 0 || request.items == nullptr)
        return;
    if (!Reserve(deliveredChannels_) || !ReserveConverter(&readers_[0], outputRate) ||
        !ReserveConverter(&readers_[1], inputRate)) {
        EngineTrace(kTraceError, "player: no memory for the ring or converters");
        return;
    }
    if (job_ == nullptr)
        job_ = new (std::nothrow) RenderJob();
    if (job_ == nullptr)
        return;
    *job_ = RenderJob();
    job_->kind = kRenderPlain;
    job_->codec = kCodecRawFrames;
    job_->bitrate = 256000;
    job_->rate = fileRate_;
    job_->outputRate = fileRate_;
    job_->channels = deliveredChannels_;
    job_->items = request.items;
    job_->itemCount = request.itemCount;
    job_->startItem = request.startItem;
    job_->startPosition = request.startPosition;
    PublishCreate(&publisher_, job_);

    // The length of the start item's first part, or of the whole list
    if (request.startItem < 0 || request.startItem >= request.itemCount) {
        request.startLength = job_->totalFrames;
    } else {
        const PlaylistItem& item = request.items[request.startItem];
        request.startLength = item.partCount > 0 && item.parts != nullptr
                                  ? item.parts[0].end - item.parts[0].start
                                  : item.totalFrames;
    }

    // Render the header and the first blocks ahead.
    if (job_->totalFrames <= 0 || publisher_ == nullptr) {
        PublishDestroy(&publisher_);
        return;
    }
    int32_t length = 0;
    char extension[8] = {};
    PublishHeader(&publisher_, &length, extension, 0);
    for (int i = 0; i < kAhead; ++i)
        PlayTimer(0);
}

bool Player::SlotFree(uint32_t seq)
{
    if (seq < kSlots)
        return true;
    const uint32_t old = seq - kSlots;  // the block the slot holds now
    for (Reader& rd : readers_) {
        // Pairs with the reader's release store: its reads of the old block are done.
        if (rd.readIndex.load(std::memory_order_acquire) > old)
            continue;
        // A reader a whole ring behind: it moves on to the oldest block still held, unless it
        // is inside Fetch right now (then the next tick tries again).
        uint32_t f = rd.floor.load(std::memory_order_relaxed);
        if (f < old + 1)
            rd.floor.store(old + 1);  // seq_cst, against the reader's inside store
        if (rd.inside.load() != 0)
            return false;
    }
    return true;
}

bool Player::QueueBlock(const int32_t* samples, int32_t frames)
{
    const int32_t ch = deliveredChannels_;
    while (pendingDone_ < frames) {
        const uint32_t w = writeIndex_.load(std::memory_order_relaxed);  // our own index
        if (!SlotFree(w))
            return false;
        const int32_t n = std::min(kSlotFrames, frames - pendingDone_);
        int32_t* slot = slotMemory_ + size_t(w % kSlots) * size_t(kSlotFrames) * size_t(ch);
        std::memcpy(slot, samples + size_t(pendingDone_) * size_t(ch), size_t(n) * ch * 4);
        slotFrames_[w % kSlots] = n;
        writeIndex_.store(w + 1, std::memory_order_release);  // publishes the slot
        pendingDone_ += n;
    }
    return true;
}

int Player::PlayTimer(int32_t peek)
{
    if (publisher_ == nullptr && pendingSamples_ == nullptr)
        return 0;
    const uint32_t w = writeIndex_.load(std::memory_order_relaxed);
    const uint32_t fill = w - readers_[0].readIndex.load(std::memory_order_acquire);
    if (fill >= uint32_t(kAhead))
        return peek != 0 ? int(fill) + 2 : 1;
    if (pendingSamples_ != nullptr) {
        // A block that found no free slot last time goes first.
        if (!QueueBlock(pendingSamples_, pendingFrames_))
            return 1;
        pendingSamples_ = nullptr;
        return 1;
    }
    AudioBlock* block = rendererEnded_ ? nullptr : PublishNextBlock(&publisher_, 0);
    if (block == nullptr) {
        rendererEnded_ = true;
        return fill == 0 ? 0 : 1;
    }
    if (block->count <= 0)
        return 1;
    pendingDone_ = 0;
    pendingFrames_ = block->count;
    if (!QueueBlock(block->samples, block->count))
        pendingSamples_ = block->samples;  // the renderer's block stays ours until its next call
    return 1;
}

int32_t Player::CopySlots(int32_t* buffer, int32_t frames, int32_t ch, int reader)
{
    Reader& rd = readers_[reader];
    const int32_t dc = deliveredChannels_;
    int32_t done = 0;
    uint32_t r = rd.readIndex.load(std::memory_order_relaxed);  // our own index
    // Pairs with the timer's release store: the slots below w are filled.
    const uint32_t w = writeIndex_.load(std::memory_order_acquire);
    while (done < frames && r != w) {
        const uint32_t slot = r % kSlots;
        const int32_t have = slotFrames_[slot] - rd.offset;
        const int32_t n = std::min(have, frames - done);
        const int32_t* src = slotMemory_ + (size_t(slot) * kSlotFrames + size_t(rd.offset)) * dc;
        CopyChannels(buffer + size_t(done) * ch, ch, src, dc, n);
        done += n;
        rd.offset += n;
        if (rd.offset >= slotFrames_[slot]) {
            rd.offset = 0;
            ++r;
            rd.readIndex.store(r, std::memory_order_release);  // the block is done for us
        }
    }
    if (done < frames)
        std::memset(buffer + size_t(done) * ch, 0, size_t(frames - done) * ch * 4);
    return done;
}

void Player::Convert(int32_t* buffer, int32_t frames, int32_t ch, Reader* rd, int reader)
{
    const int32_t dc = deliveredChannels_;
    int32_t* scratch = scratch_ + size_t(reader) * kPieceFrames * WavFile::kMaxChannels;
    for (int32_t done = 0; done < frames;) {
        const int32_t m = std::min(kPieceFrames, frames - done);
        const int32_t need = SrcInputFramesNeeded(&rd->src, m);
        const int32_t held = SrcHeldFrames(&rd->src);
        if (held < need) {
            int32_t room = 0;
            int32_t* space = SrcInputSpace(&rd->src, &room);
            const int32_t want = need - held;
            ENGINE_VERIFY(space != nullptr && room >= want) {
                std::memset(buffer + size_t(done) * ch, 0, size_t(frames - done) * ch * 4);
                return;
            }
            // The copy runs at the delivered channel count; a dry ring completes it with zeros.
            CopySlots(space, want, dc, reader);
            SrcCommitInput(&rd->src, want);
        }
        if (SrcConvertBuffered(&rd->src, scratch, m) != m) {
            std::memset(buffer + size_t(done) * ch, 0, size_t(frames - done) * ch * 4);
            return;
        }
        CopyChannels(buffer + size_t(done) * ch, ch, scratch, dc, m);
        done += m;
    }
}

void Player::Fetch(int32_t* buffer, int32_t frames, int32_t channels, int32_t reader)
{
    // Nothing playing, or a request out of range: the buffer stays as it is.
    if (playState.load(std::memory_order_relaxed) == 0 || buffer == nullptr || frames <= 0 ||
        reader < 0 || reader > 1 || channels < 1 || channels > WavFile::kMaxChannels)
        return;
    Reader& rd = readers_[reader];
    rd.inside.store(1);  // seq_cst, against the timer's floor store
    const uint32_t floor = rd.floor.load();
    uint32_t r = rd.readIndex.load(std::memory_order_relaxed);
    if (r < floor) {
        // A whole ring behind: on to the oldest block still held.
        r = floor;
        rd.offset = 0;
        rd.readIndex.store(r, std::memory_order_release);
        skips_[reader].fetch_add(1, std::memory_order_relaxed);
    }
    // Read the blocks the renderer has written, converted when the rates differ.
    if (r != writeIndex_.load(std::memory_order_acquire) && slotMemory_ != nullptr) {
        if (rd.converting)
            Convert(buffer, frames, channels, &rd, reader);
        else
            CopySlots(buffer, frames, channels, reader);
    }
    rd.inside.store(0, std::memory_order_release);  // pairs with the timer's load
}

bool Player::UpdateInfo()
{
    const PublishInfo* info = PublishGetInfo(&publisher_);
    if (info == nullptr)
        return false;
    request.currentItem = info->startItem.load(std::memory_order_relaxed);
    request.partFramesDone = info->partFramesDone.load(std::memory_order_relaxed);
    request.partLength = info->partLength.load(std::memory_order_relaxed);
    request.framesPlayed = info->framesDone.load(std::memory_order_relaxed);
    return true;
}
