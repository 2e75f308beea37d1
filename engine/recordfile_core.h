// The live recorder's ring and file writer: one recording into a Broadcast Wave file.
//
// Threads and hand-over:
//   WriteAudio     the audio device thread (one producer). Packs samples into a ring of eight
//                  buffers; allocates, locks, sleeps and does I/O never.
//   WritePending   the record timer thread (one consumer), every 100 ms. Writes the full
//                  buffers oldest first, builds the peak envelope from what it wrote, and
//                  brings the RIFF and "data" sizes up to date after each write, so a recording
//                  cut off by a crash reads back up to its last write.
//   WriteHeader, Finish, the accessors: the GUI thread; Finish also any other thread (a
//                  program ended by force finishes its recording from its termination watch).
//                  Finish stops the producer itself: it clears the armed flag and waits (at
//                  most 500 ms) until no WriteAudio call is under way, each call being counted
//                  in before it reads the flag (both sequentially consistent). Only then does it
//                  write the partly filled buffer; a producer that does not leave in time has
//                  its full buffers written and the rest left out, so the file's sizes always
//                  match its data. The host starts feeding again after WriteHeader.
//   Each buffer has a written flag (1 empty or written, 0 full): the producer stores 0 with
//   release after filling it, the consumer loads it with acquire, writes the buffer and stores
//   1 with release; the producer loads it with acquire before it fills the buffer again. A full
//   ring (the timer more than eight buffers behind) drops the new samples and counts them:
//   unwritten audio is never overwritten. fileLock_ orders the consumer, WriteHeader, Finish and
//   the accessors among themselves; WriteAudio never takes it.
//
// File layout: the 656-byte header ("RIFF", "WAVE", "bext" of 604 bytes, "fmt " of 16, "data"
// with its size at offset 652), the samples, and at Finish a "levl" chunk (one byte per channel
// per 256 frames). No pad bytes.
//
// Sizes are 32-bit: before a file would pass kMaxFileBytes the timer thread finishes it and goes
// on in the next numbered file, at a buffer (and so frame) boundary; no sample is lost.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct RecordFormat {
    int32_t channels = 1;
    int32_t sampleRate = 44100;  // [Hz]
    int32_t bits = 24;           // 16, 24 or 32
};

enum RecordStatus : int32_t {
    kRecordOk = 0,
    kRecordBadFormat = -1,     // bits not 16, 24 or 32; channels not 1..8; rate not positive
    kRecordCreateFailed = -2,  // no file could be created
    kRecordWriteFailed = -3,   // the header could not be written
};
const char* RecordStatusText(int32_t status);

// Gives the full path (UTF-8) of recording number `number` into out (capacity bytes, with the
// terminator). False when there is none. Called by WriteHeader (GUI thread) and by a split
// (record timer thread), with the writer's lock held.
using RecordNameFn = bool (*)(void* user, int32_t number, char* out, size_t capacity);

class RecordWriter {
public:
    static constexpr int kRingBuffers = 8;
    static constexpr int32_t kRingSamples = 8192;  // [samples] per buffer, at most
    static constexpr int64_t kHeaderBytes = 656;
    static constexpr int64_t kDataSizeOffset = 652;
    static constexpr int kMaxChannels = 8;
    // The largest file whose RIFF size (length - 8) fits 32 bits.
    static constexpr int64_t kMaxFileBytes = int64_t(0xFFFFFFFFu) + 8;

    RecordWriter(RecordNameFn name, void* user, int32_t number);
    // A file still open is closed as Finish keeps it (never deleted).
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Creates the file exclusively (an existing file is never truncated: the next free number
    // is taken) and writes the 656-byte header. Clears the ring and the peaks. kRecordOk or a
    // negative RecordStatus.
    int32_t WriteHeader(const RecordFormat& format);
    // Device thread. count frames of `channels` 32-bit samples. A two-channel source into a
    // one-channel file keeps the first channel; one channel into several is copied to each;
    // otherwise channel c takes source channel c, or 0 past the source's channels.
    void WriteAudio(const int32_t* frames, int32_t count, int32_t channels);
    // Record timer thread. Writes the full buffers; returns how many.
    int32_t WritePending();
    // Writes what is left (full buffers, then the partly filled one), then: a recording of two
    // seconds or less is deleted (0), unless it continues a split; otherwise the "levl" chunk is
    // appended, the sizes set and the file closed (1). 0 also when no file was open.
    int32_t Finish();

    // For tests: the largest file length before a split (default kMaxFileBytes).
    void SetMaxFileBytes(int64_t bytes);

    std::string Path() const;       // the current file's path; empty before WriteHeader
    int32_t Number() const;         // the current file's number
    int32_t Splits() const;         // files finished by a split in this recording
    int64_t FramesWritten() const;  // in the current file
    // Failed or short writes since WriteHeader (the data written after one still lines up).
    int64_t WriteErrors() const { return writeErrors_.load(std::memory_order_relaxed); }
    // Samples dropped because the ring was full, since WriteHeader.
    int64_t DroppedSamples() const { return droppedSamples_.load(std::memory_order_relaxed); }
    const RecordFormat& Format() const { return format_; }

private:
    int32_t CreateFile(int64_t timeReference);
    void WriteBuffer(int index, int32_t samples);
    void AddPeaks(const uint8_t* data, int32_t samples);
    void UpdateSizes();
    bool SplitNeeded(int64_t bytes) const;
    void CloseKept(bool allowDelete, bool* deleted);
    // With fileLock_ held: the full buffers in order (how many); all that is left, the partly
    // filled buffer too when the producer has stopped; a file left open, kept as it stands.
    int32_t WriteFullBuffers();
    void DrainLocked(bool producerStopped);
    void CloseUnfinished();
    // Disarms the ring and waits (bounded) until no WriteAudio call is under way: true when
    // none is, so the producer's own fields may be read.
    bool StopProducer();

    RecordNameFn nameFn_;
    void* nameUser_;
    mutable std::mutex fileLock_;

    // --- GUI and timer threads, under fileLock_
    int fd_ = -1;
    std::string path_;
    int32_t number_;
    RecordFormat format_;
    int32_t bytesPerSample_ = 3;
    int64_t byteRate_ = 0;
    int64_t dataBytes_ = 0;
    int64_t timeReference_ = 0;  // [frames since midnight] of the current file's first frame
    int64_t maxFileBytes_ = kMaxFileBytes;
    int32_t splits_ = 0;
    int32_t writesSinceSync_ = 0;
    int readIndex_ = 0;  // next buffer to write, in fill order
    std::vector<uint8_t> peaks_;
    uint32_t maxima_[kMaxChannels] = {};
    int32_t groupFrames_ = 0;
    uint32_t loudest_ = 0;
    int64_t loudestGroup_ = -1;
    char levlStamp_[28] = {};

    // --- device thread (set up by WriteHeader while no samples are fed)
    uint8_t* ring_ = nullptr;               // kRingBuffers x kRingSamples x 4 bytes
    int32_t bufferSamples_ = kRingSamples;  // whole frames per buffer
    int fillIndex_ = 0;
    int32_t fillSamples_ = 0;

    std::atomic<int32_t> written_[kRingBuffers];  // 1 empty or written, 0 full
    // Set by WriteHeader once the ring is reset, cleared by a stop; sequentially consistent.
    std::atomic<bool> armed_{false};
    std::atomic<int32_t> producers_{0};  // WriteAudio calls under way
    std::atomic<int64_t> writeErrors_{0};
    std::atomic<int64_t> droppedSamples_{0};
};
