// RIFF/WAVE and Broadcast Wave files: the chunk layouts every writer and reader of the system
// shares, the records callers name files and parts with (PlaylistItem, PlaylistPart), and
// WavFile, the engine's reader: header parser, block reader with sample conversion, seek, peak
// envelope builder and writer of the parts chunks.
//
// Layout (little-endian). A chunk is a four-character id, a 32-bit body size and the body.
//   "cue "  count, then 24-byte points: id, position, "data", chunk start 0, block start 0,
//           sample offset. Part k of a file is cue point 2k+1 (start) and 2k+2 (end).
//   "plst"  count, then 12-byte entries: cue point id (2k+1), length in frames, loop count 0.
//   "levl"  120-byte header (LevlChunk), then one byte per channel per 256 frames.
// The system's writers never put a pad byte after an odd-sized chunk; other writers (sox) do,
// and the reader takes both.
//
// Threads: a WavFile is used by one thread at a time and has no threads or locks of its own.
// The AudioBlocks are the hand-over between the filler and its consumer (in-use flag).
// Paths are UTF-8 (Linux paths: any bytes but NUL), at most kWavPathBytes - 1 bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kWavPathBytes = 4096;  // PATH_MAX with its terminator

// One part of a file, in playing order. end is exclusive.
struct PlaylistPart {
    int32_t reserved0 = 0;
    int32_t start = 0;  // [frames]
    int32_t end = 0;    // [frames]
    int32_t reserved1 = 0;
};
static_assert(sizeof(PlaylistPart) == 16, "PlaylistPart is stored byte for byte");

// One file of a list. parts and peaks are owned (malloc'ed); FreePlaylistItem frees them.
struct PlaylistItem {
    char path[kWavPathBytes];  // UTF-8, NUL-terminated
    char16_t displayName[256];
    int32_t partCount;    // entries in parts; 0 = not yet known
    PlaylistPart* parts;  // filled from the file when partCount or parts is 0
    int32_t peakBytes;    // bytes in peaks (peak frames x channels)
    uint8_t* peaks;       // copy of the file's peak bytes
    int32_t totalFrames;  // frames in the "data" chunk (written by the engine)
    int32_t sampleRate;   // [Hz] (written by the engine)
    int32_t channels;     // (written by the engine)
};

// Zeroes an item (no owned buffers).
void ClearPlaylistItem(PlaylistItem* item);
// Frees parts and peaks and zeroes their counts.
void FreePlaylistItem(PlaylistItem* item);
// Copies a UTF-8 path into the item; false (and an empty path) when it does not fit.
bool SetPlaylistItemPath(PlaylistItem* item, const char* path);

// One read buffer of a WavFile. inUse: 1 while a consumer still needs the block; the consumer
// stores 0 (release) when done, ReadBlock loads it (acquire) before it refills the block.
struct AudioBlock {
    std::atomic<int32_t> inUse{0};
    int32_t* samples = nullptr;  // 32-bit left-justified, channels interleaved
    int32_t count = 0;           // [frames]; after the renderer's encoding, bytes
};

// The "levl" chunk as it lies in the file: 8-byte chunk header, then the 120-byte header.
struct LevlChunk {
    char id[4];               // "levl"
    uint32_t size;            // 120 + peak bytes
    uint32_t version;         // 0
    uint32_t format;          // 1: one unsigned byte per value
    uint32_t pointsPerValue;  // 1
    uint32_t blockSize;       // 256 frames
    uint32_t channels;        // channels of the file
    uint32_t peakFrames;      // peak bytes per channel
    uint32_t peakOfPeaks;     // sample frame of the loudest 256-frame group, or 0xFFFFFFFF
    uint32_t offsetToPeaks;   // 128, from the chunk's first byte
    char timeStamp[28];       // "yyyy:mm:dd:hh:mm:ss:uuu" or zero
    uint8_t reserved[60];
};
static_assert(sizeof(LevlChunk) == 128, "levl header layout");
constexpr uint32_t kLevlHeaderBytes = 120;  // the body's header, without id and size
constexpr int32_t kPeakGroupFrames = 256;

// Fills a LevlChunk header with the values every writer uses: version 0, format 1, one point per
// value, 256-frame groups, offset 128, no time stamp; peak of peaks 0xFFFFFFFF.
void InitLevlChunk(LevlChunk* levl, uint32_t channels, uint32_t peakBytes);

// WavFile's error. 0 none; 1..5 and a format tag value as the system always reported them; 6, 7
// and 8 are this reader's own; 9 and 10 the renderer's.
enum WavFileError : int32_t {
    kWavOk = 0,
    kWavReadError = 1,          // a read error or a malformed chunk while walking the chunks
    kWavBadRate = 2,            // sample rate outside 8000..192000
    kWavBadBits = 3,            // bits not 8, 16, 24 or 32 (float: 32)
    kWavEmptyData = 4,          // no or empty "data" chunk
    kWavDataPastEnd = 5,        // "data" longer than the rest of the file
    kWavBadChannels = 6,        // 0 channels, or more than 8
    kWavUnsupportedFormat = 7,  // no "fmt ", tag 0 or 2, or EXTENSIBLE of another sub-format
    kWavPathTooLong = 8,        // the path does not fit kWavPathBytes
    kWavTooLong = 9,            // a rendering longer than the 32-bit counts and sizes hold
    kWavEncoderFailed = 10,     // the renderer's encoder could not be set up
    // Other tags of 4 or more (MPEG is 0x50, A-law 6, mu-law 7) are reported as the tag itself.
};
// The text for logs and boxes; never null.
const char* WavFileErrorText(int32_t error);

class WavFile {
public:
    static constexpr int kBlocks = 32;
    static constexpr int32_t kBlockFrames = 16384;
    static constexpr int kMaxChannels = 8;

    // With an item, parses its file (ParseHeader).
    explicit WavFile(const PlaylistItem* item = nullptr);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Reads the chunk list of item->path and fills the fields below. A valid, writable RIFF/WAVE
    // file without a "levl" chunk gets one appended; any other file is never written (a file
    // that cannot be written gets its peaks in memory only). Returns error().
    int32_t ParseHeader(const PlaylistItem* item);
    // Prepares reading: allocates the blocks on first use, frees every block and positions the
    // file at the data offset, opening it "rb" (or "rb+") unless it is open. False when the file
    // did not parse or cannot be opened.
    bool Open(bool writable);
    // Positions the file at data offset + frame x bytes per frame.
    bool Seek(int64_t frame);
    // Fills the next block with up to 16384 frames from the current position (it does not stop
    // at the end of the data: callers bound frames by the data and part lengths) and returns it,
    // in use; count 0 at the end of the file. Null when that block is still in use or the file
    // is not open. wanted: 0 as in the file; 2 from mono duplicates; 1 from stereo mixes
    // (l >> 1) + (r >> 1); fewer than the file's keeps the first channels; else as in the file.
    // Allocates nothing.
    AudioBlock* ReadBlock(int32_t wanted);
    // Computes the peak bytes of the whole file from the data offset (one block of scratch).
    bool BuildLevels();
    // Stores item's parts as "cue " + "plst". The chunks are rewritten in place when they fit,
    // else new ones are appended (the parser takes the last ones). True when everything was
    // written; nothing is written to a file that did not parse.
    bool WriteCues(const PlaylistItem* item);
    void CloseFile();

    // Copies totals, rate, channels, parts and peaks into item (owned copies; an item that has
    // parts keeps them).
    void FillItem(PlaylistItem* item) const;

    int32_t error() const { return error_; }
    int64_t totalFrames() const { return totalFrames_; }
    int32_t sampleRate() const { return sampleRate_; }
    int32_t channels() const { return channels_; }
    int32_t bitsPerSample() const { return bits_; }
    int32_t bytesPerFrame() const { return bytesPerFrame_; }
    bool isFloat() const { return float_; }
    int64_t dataOffset() const { return dataOffset_; }
    int64_t dataBytes() const { return dataBytes_; }
    const char* path() const { return path_; }
    const PlaylistPart* parts() const { return parts_; }
    int32_t partCount() const { return partCount_; }
    const uint8_t* peaks() const { return peaks_; }
    int32_t peakBytes() const { return peakBytes_; }
    int32_t peakFrames() const { return peakFrames_; }  // per channel (see hadLevl)
    bool hadLevl() const { return hadLevl_; }           // the file held a valid "levl"
    int32_t cuePointCount() const { return cueCount_; }
    int32_t plstEntryCount() const { return plstCount_; }

private:
    void Reset();
    void FreeParsed();
    bool WalkChunks(FILE* f, int64_t length);
    void BuildParts();
    void CheckFormat();
    bool AppendLevl();
    void ConvertBlock(AudioBlock* block, int32_t frames, int32_t wanted);

    FILE* file_ = nullptr;
    int64_t dataOffset_ = 0;
    int64_t dataBytes_ = 0;
    AudioBlock blocks_[kBlocks];
    uint8_t* blockMemory_ = nullptr;  // the 32 buffers, allocated by the first Open
    int nextBlock_ = 0;
    char path_[kWavPathBytes] = {};
    uint8_t* peaks_ = nullptr;
    int32_t peakBytes_ = 0;
    int32_t peakFrames_ = 0;
    uint8_t* cuePoints_ = nullptr;  // 24 bytes each, as in the file
    int32_t cueCount_ = 0;
    uint8_t* plstEntries_ = nullptr;  // 12 bytes each, as in the file
    int32_t plstCount_ = 0;
    PlaylistPart* parts_ = nullptr;
    int32_t partCount_ = 0;
    int64_t cuePosition_ = -1;   // file position of the last "cue " chunk's id
    int64_t plstPosition_ = -1;  // likewise "plst"
    bool float_ = false;
    bool riffWave_ = false;      // "RIFF" .... "WAVE" at offset 0, with a true RIFF size
    bool riffSizeTrue_ = false;  // the RIFF size is the file's length - 8
    bool hadFmt_ = false;
    bool hadData_ = false;
    bool hadLevl_ = false;
    int64_t totalFrames_ = 0;
    int32_t bytesPerFrame_ = 0;
    int32_t channels_ = 0;
    int32_t bits_ = 0;
    int32_t sampleRate_ = 0;
    int32_t formatTag_ = 0;
    int32_t error_ = kWavOk;
};
