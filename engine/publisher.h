// Publisher: renders a list of file parts into one continuous stream of blocks, with a fade-in
// at the start and a fade-out at the end: raw 32-bit frames for the file player (codec 28),
// 16-bit PCM WAV (codec 10), raw Layer II (codec 0), ADTS AAC (codecs 3 and 4), or Layer II in a
// Broadcast Wave file (kind 1). Constructing one also reads every listed file's header and fills
// the list's PlaylistItems (parts, peaks, length, rate, channels): the host inspects files with a
// parse-only job (kind -1), which builds no encoder. PublishWriteParts stores edited part lists
// back into their files.
//
// Calling order for an export: PublishCreate; PublishHeader (it positions the first file at the
// start frame); write the header bytes; PublishNextBlock until it returns null, writing each
// block's count bytes; for WAV with the levl flag, PublishLevelChunk after the data;
// PublishDestroy.
//
// Rates. Each item plays at the work rate: the rate of the start item's file when every played
// item has that rate (the encoder then converts to the output rate itself), else the output rate,
// to which the renderer converts each item of another rate before fades and encoding. Totals,
// progress and fade lengths count frames at the work rate.
//
// Threads: one thread renders (the GUI thread for exports and parsing, the play timer thread for
// the file player). GetInfo may be read from the GUI thread meanwhile: its progress fields are
// atomics stored once per block (relaxed, each stands alone), so they may be one block old.
// Allocation: construction and Header only; NextBlock allocates nothing (the blocks are the
// WavFile's buffers, and the encoded bytes replace the block's samples).
#pragma once

#include <atomic>
#include <cstdint>

#include "resampler.h"
#include "rt/prng.h"
#include "stationprofile.h"
#include "wavfile.h"

class Encoder;
struct EngineConfig;

enum RenderKind : int32_t {
    kRenderParseOnly = -1,  // read the items' headers (or store their parts), produce nothing
    kRenderPlain = 0,       // a file whose format follows the codec
    kRenderBwf = 1,         // Layer II in a Broadcast Wave file, always at 48000 Hz
};

// The codec of the file player's blocks: no encoding, 32-bit frames.
constexpr int32_t kCodecRawFrames = 28;

// The top byte of a fade descriptor; any other value is linear.
enum FadeShape : uint8_t { kFadeLinear = 0, kFadeQuadratic = 1, kFadeLogarithmic = 2 };

// A fade descriptor: low 24 bits the length [ms], high 8 bits the FadeShape. 0 = no fade.
constexpr uint32_t MakeFade(uint32_t ms, uint8_t shape)
{
    return (ms & 0xFFFFFFu) | uint32_t(shape) << 24;
}

// The caller's description of one rendering. in = set by the caller, out = written back by the
// Publisher's construction. The caller owns the item array and the texts; they stay valid until
// PublishDestroy.
struct RenderJob {
    int32_t kind = kRenderPlain;         // in: RenderKind
    const char* originator = nullptr;    // in: BWF Originator, at most 30 characters, else empty
    const char* description = nullptr;   // in: BWF Description, at most 254 characters
    const char* countryCode = nullptr;   // in: its first 2 characters are used
    const char* organisation = nullptr;  // in: its first 3 characters are used
    char serial[12] = {};                // in: the 12 serial characters of OriginatorReference
    int32_t rate = 0;                    // in: the first item's rate; out: the output rate [Hz]
    int32_t outputRate = 0;              // in: [Hz] of the output (kind 1: always 48000)
    int32_t channels = 0;                // in: 0 = the most among the items; out: used (>= 1)
    int32_t totalFrames = 0;             // out: frames of what plays; 0 = nothing
    uint8_t hour = 0, minute = 0, second = 0;  // in: time of the rendering
    uint8_t year = 0, month = 0, day = 0;      // in: year - 2000, month, day
    int32_t codec = 10;                        // in: CodecId of the output; 28 = raw 32-bit frames
    int32_t bitrate = 0;                       // in: [bit/s] for the encoder
    int32_t framesDone = 0;                    // progress (PublishInfo)
    int32_t startItem = -1;                    // in: -1 = every item; else only this item plays
    int32_t partFramesDone = 0;                // progress
    int32_t partLength = 0;                    // progress
    int32_t partIndex = 0;                     // progress
    int32_t partFramesDoneCopy = 0;            // progress
    int32_t startPosition = -1;                // in: [ms] into the start item; -1 = its first part
    uint32_t fadeIn = 0;                       // in: MakeFade(ms, shape); 0 = no fade
    uint32_t fadeOut = 0;                      // in: likewise
    int32_t itemCount = 0;                     // in: entries in items
    PlaylistItem* items = nullptr;             // in: the list; the renderer fills what it reads
    int32_t error = 0;                         // out: the first WavFileError met, else 0
};

// The Publisher's own copy of the job, with the progress refreshed once per block: frames done
// (delivered so far, at the work rate), the item being read, frames delivered from the current
// part, its length and its index. rate holds the rate of the start item's file; channels, total
// frames and error the values computed at construction.
struct PublishInfo {
    int32_t kind = 0;
    const char* originator = nullptr;
    const char* description = nullptr;
    const char* countryCode = nullptr;
    const char* organisation = nullptr;
    char serial[12] = {};
    int32_t rate = 0;
    int32_t outputRate = 0;
    int32_t channels = 0;
    int32_t totalFrames = 0;
    uint8_t hour = 0, minute = 0, second = 0;
    uint8_t year = 0, month = 0, day = 0;
    int32_t codec = 0;
    int32_t bitrate = 0;
    std::atomic<int32_t> framesDone{0};
    std::atomic<int32_t> startItem{0};  // the item being read
    std::atomic<int32_t> partFramesDone{0};
    std::atomic<int32_t> partLength{0};
    std::atomic<int32_t> partIndex{0};
    std::atomic<int32_t> partFramesDoneCopy{0};
    int32_t startPosition = 0;
    uint32_t fadeIn = 0;
    uint32_t fadeOut = 0;
    int32_t itemCount = 0;
    PlaylistItem* items = nullptr;
    int32_t error = 0;
};

// What PublishWriteParts reports for each item.
enum PartsStoreResult : int32_t {
    kPartsUnchanged = 0,  // the file's parts equal the item's: the file was not touched
    kPartsWritten = 1,    // the file now holds the item's parts
    kPartsFailed = -1,    // the parts differ and could not be written
};

// ---- headers (publisher_headers.cpp)

constexpr int32_t kPcmHeaderBytes = 44;
// The BWF header without its coding history: 712 + H bytes, "data" at 704 + H.
constexpr int32_t kBwfFixedBytes = 712;
constexpr int32_t kBwfMaxHistoryBytes = 256;
// Layer II frames [frames per frame].
constexpr int32_t kLayer2FrameFrames = 1152;

// The Modified Julian Day of a date (year in full).
int32_t ModifiedJulianDay(int32_t year, int32_t month, int32_t day);
// Six BCD digits of mjd (mod 10^6), lowest pair first: 59579 gives 79 95 05.
void PackMjdBcd(int32_t mjd, uint8_t out[3]);
// The 44-byte PCM WAV header for dataBytes of 16-bit samples.
void BuildPcmHeader(uint8_t out[kPcmHeaderBytes],
                    int32_t channels,
                    int32_t rate,
                    uint32_t dataBytes);

// What the BWF header needs beyond the job's texts and date.
struct BwfShape {
    int32_t channels = 2;       // 1 or 2
    int32_t fileRate = 48000;   // [Hz] of the start item's file (coding history, first line)
    int32_t bitrate = 256000;   // [bit/s] of the Layer II frames
    int64_t frames = 0;         // V, the Layer II frames of the data
    uint8_t umidClock[2] = {};  // the two changing UMID bytes
};
// Writes the BWF header into out (at least kBwfFixedBytes + kBwfMaxHistoryBytes bytes) and
// returns its length, 712 + H (H even), or 0 when the sizes do not fit the 32-bit fields.
int32_t BuildBwfHeader(uint8_t* out, const RenderJob& job, const BwfShape& shape);

// ---- the renderer

class Publisher {
public:
    // Reads the items, fills them and writes totalFrames, rate, channels and error back into
    // job. A null job yields nothing.
    explicit Publisher(RenderJob* job);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // The output's header bytes (null with length 0 when there are none, or nothing to render);
    // extension gets ".wav", ".mp2", ".aac" or ".bwf" (at least 5 bytes; untouched when there is
    // nothing to render). Also positions the first file at the start frame.
    const uint8_t* Header(int32_t* length, char* extension, bool levl);
    // The next block, or null at the end. count is frames (codec 28) or bytes.
    AudioBlock* NextBlock(bool peaks);
    // The "levl" chunk of the peaks collected, or null when there are none.
    const uint8_t* LevelChunk(int32_t* length);
    const PublishInfo* GetInfo() const { return &info_; }
    // Stores each caller item's parts in its file when they differ from the copy this (parse-
    // only) Publisher read. results (may be null) gets a PartsStoreResult per item. Returns the
    // number of items whose store failed.
    int32_t WriteParts(const PlaylistItem* callerItems,
                       const PlaylistItem* fileItems,
                       int32_t count,
                       int32_t* results);

    int64_t totalFrames() const { return total_; }
    int64_t declaredDataBytes() const { return declaredBytes_; }  // -1 without a header

private:
    struct Segment {
        int64_t start = 0;   // [frames] in the file
        int64_t length = 0;  // [frames]
    };
    bool Construct(RenderJob* job);
    bool PrepareOutput();
    void BuildFadeTable(int32_t** table, int32_t* shift, int64_t n, uint32_t descriptor);
    Segment SegmentOf(int32_t item, int32_t part) const;
    int32_t PartsToPlay(int32_t item) const;
    int64_t ItemWorkFrames(int32_t item, int64_t sourceFrames) const;
    bool Position();
    bool OpenItem(int32_t item);
    bool StartSegment();
    bool NextSegmentInItem();
    bool NextItem();
    int32_t FlushConverter(int32_t* out, int32_t capacityFrames);
    int32_t ProduceFrames(AudioBlock** block);
    void ApplyFades(int32_t* s, int32_t n, int64_t before);
    void TakePeaks(const int32_t* s, int32_t n);
    void EndPeakFrame();  // closes a group of 256 frames into its peak bytes
    void TakePeaks16(const uint8_t* bytes, int32_t frames);
    int32_t Convert(int32_t* samples, int32_t n);
    int32_t EncodeFrame(const int32_t* frame, uint8_t* out, int32_t room);
    int32_t Finish(uint8_t* out, int32_t already);
    void StoreProgress();

    RenderJob job_;
    PublishInfo info_;
    PlaylistItem* items_ = nullptr;
    int32_t itemCount_ = 0;
    WavFile file_;
    Prng prng_;

    // ---- the list
    int32_t first_ = 0;  // the start item
    bool playAll_ = true;
    int64_t startFrame_ = -1;  // b: the start position in frames, -1 = from the first part
    Segment startSegment_;     // the one segment the start item plays from b
    int32_t baseRate_ = 0;     // [Hz] of the start item's file
    int32_t workRate_ = 0;     // [Hz] the frames are counted in
    int32_t outputRate_ = 0;   // [Hz]
    int32_t channels_ = 1;
    int32_t codec_ = 10;
    int32_t kind_ = kRenderPlain;
    bool mixed_ = false;
    int64_t total_ = 0;         // [work frames]
    int64_t outputFrames_ = 0;  // [frames at the output rate] the PCM header declares

    // ---- reading
    bool positioned_ = false;
    bool reading_ = false;  // a segment is open
    int32_t item_ = 0;
    int32_t part_ = 0;
    int32_t partsToPlay_ = 0;
    Segment segment_;
    int64_t segmentDone_ = 0;  // [source frames] of the segment delivered
    int64_t delivered_ = 0;    // [work frames]
    int32_t itemsLeft_ = 0;
    bool sourceEnded_ = false;                         // the file ended before its part
    int32_t maxSourceFrames_ = WavFile::kBlockFrames;  // per block, so converted output fits

    // ---- conversion of an item of another rate to the work rate
    SrcState src_;
    bool converting_ = false;
    bool flushed_ = false;  // the item's converter tail was delivered
    int32_t itemRate_ = 0;
    int64_t itemIn_ = 0;   // [source frames] appended for the item
    int64_t itemOut_ = 0;  // [work frames] made for the item

    // ---- fades
    int64_t fadeInLength_ = 0;
    int32_t fadeInShift_ = 0;
    int64_t fadeInCount_ = 0;
    int32_t* fadeInTable_ = nullptr;
    int64_t fadeOutLength_ = 0;
    int32_t fadeOutShift_ = 0;
    int64_t fadeOutCountdown_ = 0;
    int64_t fadeOutStart_ = 0;
    int32_t* fadeOutTable_ = nullptr;

    // ---- output
    uint8_t pcmHeader_[kPcmHeaderBytes] = {};
    uint8_t* bwfHeader_ = nullptr;
    int32_t bwfLength_ = 0;
    Encoder* encoder_ = nullptr;
    EngineConfig* encoderConfig_ = nullptr;
    int32_t frameLength_ = 0;  // [work frames] the encoder takes at a time
    int32_t* pending_ = nullptr;
    int32_t pendingFrames_ = 0;
    int32_t* work_ = nullptr;  // 0x80000 bytes
    AudioBlock tailBlock_;     // for the padding after the last file's block
    int32_t* tailMemory_ = nullptr;
    int64_t declaredBytes_ = -1;  // data bytes the header declares, -1 = no header
    int64_t writtenBytes_ = 0;
    // 0 rendering, 1 coding the pending frame, 2 padding to the declared size, 3 done
    int phase_ = 0;
    bool riffRaised_ = false;  // the PCM header's RIFF size counts the levl chunk

    // ---- peaks: a 128-byte LevlChunk header, then peak count x channels bytes (+ 2)
    int64_t peakCount_ = 0;
    uint8_t* peakBuffer_ = nullptr;
    int64_t peakGroup_ = 0;  // groups written
    int32_t peakInGroup_ = 0;
    uint32_t peakMax_[WavFile::kMaxChannels] = {};
};

// ---- the Publish functions: the host's door to the renderer (any thread that owns the handle)

// *handle = a new Publisher for job; a null job leaves the handle null.
void PublishCreate(Publisher** handle, RenderJob* job);
// Deletes the Publisher and empties the handle.
void PublishDestroy(Publisher** handle);
// Publisher::Header; null for a null handle.
const uint8_t* PublishHeader(Publisher** handle, int32_t* length, char* extension, int32_t levl);
// Publisher::NextBlock; null at the end or for a null handle.
AudioBlock* PublishNextBlock(Publisher** handle, int32_t peaks);
// Publisher::LevelChunk; null when there are no peaks.
const uint8_t* PublishLevelChunk(Publisher** handle, int32_t* length);
// Publisher::GetInfo; null for a null handle.
const PublishInfo* PublishGetInfo(Publisher** handle);
// Stores the items' changed part lists in their files through a parse-only Publisher over a
// copy of the items without parts; the handle ends null. results (may be null): one
// PartsStoreResult per item. Returns the number of items whose store failed.
int32_t PublishWriteParts(Publisher** handle,
                          const PlaylistItem* items,
                          int32_t count,
                          int32_t* results = nullptr);
