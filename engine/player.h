// Player: plays a file, or one entry of a playlist, into the call (reader 1, the send path) and
// the headphones (reader 0, the local output).
//
// Threads and hand-over. InitPlay runs on the GUI thread with the device threads kept out (the
// host closes the engine gate around it); PlayTimer on the host's play timer thread; Fetch on the
// device threads, one reader each (both may run on one thread). The renderer (Publisher) is read
// only by PlayTimer and InitPlay. Each block the renderer delivers is copied into one of kSlots
// slots owned by the Player, so no renderer buffer is ever shared with a device thread.
//
//   writeIndex           atomic, stored by the timer only (release: publishes the slot's frames)
//   readIndex[r]         atomic, stored by reader r only (release: its reads of the slot are done)
//   floor[r], inside[r]  floor stored by the timer, inside by reader r; both seq_cst (see below)
//
// A slot is refilled only when both readers have passed the block it holds. A reader that does
// not run (a device that is stopped) would hold the ring forever, so the timer may move it on:
// it raises floor[r] and looks at inside[r], while the reader raises inside[r] and then looks at
// floor[r]. With seq_cst on all four, either the timer sees the reader inside (and waits for its
// next tick) or the reader sees the raised floor and skips to it, counting the skip. A slot is
// thus never read while it is refilled.
//
// Fetch allocates nothing, takes no lock and touches no file: the converters' storage and the
// slots are reserved by InitPlay.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine_config.h"
#include "resampler.h"

class Publisher;
struct PlaylistItem;
struct RenderJob;

// The host's request, copied into the Player. in = set by the host; out = the Player's answers
// (through LiveLibGetPlayInfo).
struct PlayRequest {
    int32_t channels = 1;           // in: channels of the frames delivered (the engine's)
    int32_t fileRate = 44100;       // in: [Hz] of the entry to play
    int32_t itemCount = 0;          // in: entries in items; 0 = nothing to play
    PlaylistItem* items = nullptr;  // in: the list or a single entry; owned by the host
    int32_t currentItem = 0;        // out: entry being read
    int32_t startItem = -1;         // in: entry to play; -1 = the whole list from the first
    int32_t startPosition = -1;     // in: [ms] into the start entry; -1 = from its first part
    int32_t partFramesDone = 0;     // out: frames delivered from the current part
    int32_t partLength = 0;         // out: [frames] of the current part
    int32_t framesPlayed = 0;       // out: the renderer's frames delivered
    int32_t startLength = 0;        // out: [frames] of the start entry's first part (or total)
};

class Player {
public:
    // Ring entries. Two are kept ahead of reader 0; the rest is room for the send path to lag
    // (one block is 16384 frames, 0.34 s at 48 kHz, so eight hold 2.7 s).
    static constexpr uint32_t kSlots = 8;
    static constexpr int32_t kSlotFrames = 16384;  // [frames] a slot holds: one renderer block
    // Output frames converted at a time, so that the converter's input for any rate pair up to
    // kSrcMaxRatio and 8 channels fits the storage reserved at InitPlay.
    static constexpr int32_t kPieceFrames = 512;
    static constexpr int32_t kAhead = 2;  // blocks kept queued ahead of reader 0

    Player();
    ~Player();  // releases its publisher and storage
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Prepares playback (not yet playing) and queues the first two blocks. GUI thread, with the
    // device threads kept out and the play timer stopped. Reader 0 converts the file rate to the
    // config's outputRate, reader 1 to its inputRate.
    void InitPlay(const PlayRequest& request, EngineConfig* config);
    // Keeps at most kAhead blocks queued ahead of reader 0. 0 once the renderer has ended and
    // reader 0 has taken everything; else 1 (with peek and a full ring: fill + 2).
    int PlayTimer(int32_t peek);
    // Device threads: writes frames of play audio (channels interleaved) into buffer for reader 0
    // (local output) or 1 (send path). Leaves the buffer untouched while not playing or with
    // nothing queued; a pull that runs dry is completed with zeros.
    void Fetch(int32_t* buffer, int32_t frames, int32_t channels, int32_t reader);
    // The progress of the renderer copied into the request's out fields (GUI thread). False
    // without a renderer.
    bool UpdateInfo();

    bool HasRenderer() const { return publisher_ != nullptr; }
    int64_t Skips(int reader) const { return skips_[reader].load(std::memory_order_relaxed); }

    PlayRequest request;
    std::atomic<int32_t> playState{0};  // 1 play, 0 pause or stop (relaxed: stands alone)

private:
    struct Reader {
        std::atomic<uint32_t> readIndex{0};
        std::atomic<uint32_t> floor{0};
        std::atomic<int32_t> inside{0};
        int32_t offset = 0;  // [frames] taken from the block at readIndex (reader only)
        SrcState src;
        int32_t rate = 0;  // [Hz] the reader converts to
        bool converting = false;
    };

    void ReleaseStorage();
    bool Reserve(int32_t deliveredChannels);
    bool ReserveConverter(Reader* rd, int32_t outputRate);
    // Copies one renderer block into the ring; false when a slot is still needed by a reader.
    bool QueueBlock(const int32_t* samples, int32_t frames);
    bool SlotFree(uint32_t seq);
    // Frames out of reader r's ring into buffer (ch channels); the rest zero. Returns the frames
    // taken from the ring.
    int32_t CopySlots(int32_t* buffer, int32_t frames, int32_t ch, int reader);
    void Convert(int32_t* buffer, int32_t frames, int32_t ch, Reader* rd, int reader);

    Publisher* publisher_ = nullptr;
    RenderJob* job_ = nullptr;
    int32_t* slotMemory_ = nullptr;  // kSlots x kSlotFrames x deliveredChannels_
    int32_t slotFrames_[kSlots] = {};
    int32_t slotCapacityChannels_ = 0;
    std::atomic<uint32_t> writeIndex_{0};
    Reader readers_[2];
    std::atomic<int64_t> skips_[2] = {{0}, {0}};
    // The block the renderer gave that found no free slot yet, and how much of it is queued.
    const int32_t* pendingSamples_ = nullptr;
    int32_t pendingFrames_ = 0;
    int32_t pendingDone_ = 0;
    bool rendererEnded_ = false;
    int32_t deliveredChannels_ = 1;
    int32_t fileRate_ = 44100;
    int32_t* scratch_ = nullptr;  // kPieceFrames x deliveredChannels_, per reader
};
