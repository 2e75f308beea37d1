// WavFile: the chunk walk, the block reader, the peak envelope and the parts chunks.
// One thread at a time; C-library file functions on a UTF-8 path.
#include "wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "dsp.h"

namespace {

constexpr int32_t kMinRate = 8000;    // [Hz]
constexpr int32_t kMaxRate = 192000;  // [Hz]
constexpr int32_t kTagPcm = 1;
constexpr int32_t kTagFloat = 3;
constexpr int32_t kTagExtensible = 0xFFFE;
// A RIFF size is 32 bits: the file may be at most 2^32 - 1 + 8 bytes long.
constexpr int64_t kMaxRiffFile = int64_t(0xFFFFFFFFu) + 8;
// More parts than this is no edit a person made: WriteCues refuses it.
constexpr int32_t kMaxWrittenParts = 1 << 20;
// One block buffer: 16384 frames of up to eight 32-bit channels, and 4 bytes of slack.
constexpr size_t kBlockBytes = size_t(WavFile::kBlockFrames) * WavFile::kMaxChannels * 4 + 4;
constexpr size_t kBlockStride = (kBlockBytes + 15) & ~size_t(15);

// The KSDATAFORMAT_SUBTYPE GUIDs of PCM and IEEE float share everything after the format tag.
const uint8_t kSubFormatTail[14] = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint32_t Rd32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Rd16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void Wr32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

bool IsId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// Four printable characters: what a chunk id looks like, and what a pad byte (0) never starts.
bool LooksLikeId(const uint8_t* p)
{
    for (int i = 0; i < 4; ++i) {
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    }
    return true;
}

bool ReadAt(FILE* f, int64_t pos, void* dst, size_t n)
{
    return fseeko(f, pos, SEEK_SET) == 0 && fread(dst, 1, n, f) == n;
}

// Ids of the chunks this reader takes and of those other broadcast and audio tools commonly
// write between them.
bool KnownId(const uint8_t* p)
{
    static const char* const kIds[] = {"fmt ", "data", "fact", "bext", "cue ", "plst", "levl",
                                       "mext", "LIST", "JUNK", "junk", "PAD ", "iXML", "axml",
                                       "cart", "smpl", "inst", "id3 ", "ID3 ", "PEAK", "ds64"};
    for (const char* id : kIds) {
        if (IsId(p, id))
            return true;
    }
    return false;
}

// How much the 8 bytes at pos look like the next chunk's header, for the pad-byte guess: 0 no
// chunk id (or no whole header), else 1, plus 1 when its body ends within the file, plus 2 for
// an id that is known.
int NextHeaderScore(FILE* f, int64_t pos, int64_t length)
{
    uint8_t header[8];
    if (!ReadAt(f, pos, header, sizeof header) || !LooksLikeId(header))
        return 0;
    return 1 + (pos + 8 + int64_t(Rd32(header + 4)) <= length ? 1 : 0) + (KnownId(header) ? 2 : 0);
}

bool WriteAt(FILE* f, int64_t pos, const void* src, size_t n)
{
    return fseeko(f, pos, SEEK_SET) == 0 && fwrite(src, 1, n, f) == n;
}

int32_t ClampToInt32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(
        v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Converts samples of the file's format, packed from buf, to 32-bit left-justified integers in
// place. From the last sample backwards: sample i is read from bytes below 4i before 4i is
// written.
void ConvertInPlace(uint8_t* buf, int32_t samples, int32_t bits, bool isFloat)
{
    int32_t* out = reinterpret_cast<int32_t*>(buf);
    if (isFloat) {
        for (int32_t i = samples - 1; i >= 0; --i) {
            float x;
            std::memcpy(&x, buf + size_t(i) * 4, 4);
            int32_t v;
            if (!(x == x))
                v = 0;  // NaN
            else if (x >= 1.0f)
                v = std::numeric_limits<int32_t>::max();
            else if (x <= -1.0f)
                v = std::numeric_limits<int32_t>::min();
            else
                v = int32_t(double(x) * 2147483648.0);  // truncated toward zero
            out[i] = v;
        }
        return;
    }
    switch (bits) {
    case 8:
        for (int32_t i = samples - 1; i >= 0; --i)
            out[i] = int32_t(uint32_t(int32_t(buf[i]) - 128) << 24);
        break;
    case 16:
        for (int32_t i = samples - 1; i >= 0; --i) {
            const uint8_t* p = buf + size_t(i) * 2;
            out[i] = int32_t(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 24);
        }
        break;
    case 24:
        for (int32_t i = samples - 1; i >= 0; --i) {
            const uint8_t* p = buf + size_t(i) * 3;
            out[i] = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
        }
        break;
    default:  // 32: little-endian int32 already
        break;
    }
}

uint8_t PeakByte(uint32_t magnitude)
{
    // 2^31 (a full-scale negative sample) would give 256: it reads as the loudest value.
    return uint8_t(std::min<uint32_t>(magnitude >> 23, 255));
}

}  // namespace

// ---- items and the levl header

void ClearPlaylistItem(PlaylistItem* item)
{
    std::memset(static_cast<void*>(item), 0, sizeof(*item));
}

void FreePlaylistItem(PlaylistItem* item)
{
    std::free(item->parts);
    std::free(item->peaks);
    item->parts = nullptr;
    item->peaks = nullptr;
    item->partCount = 0;
    item->peakBytes = 0;
}

bool SetPlaylistItemPath(PlaylistItem* item, const char* path)
{
    const size_t n = strnlen(path, kWavPathBytes);
    if (n >= size_t(kWavPathBytes)) {
        item->path[0] = '\0';
        return false;
    }
    std::memcpy(item->path, path, n + 1);
    return true;
}

void InitLevlChunk(LevlChunk* levl, uint32_t channels, uint32_t peakBytes)
{
    std::memset(levl, 0, sizeof(*levl));
    std::memcpy(levl->id, "levl", 4);
    levl->size = kLevlHeaderBytes + peakBytes;
    levl->version = 0;
    levl->format = 1;
    levl->pointsPerValue = 1;
    levl->blockSize = kPeakGroupFrames;
    levl->channels = channels;
    levl->peakFrames = channels != 0 ? peakBytes / channels : 0;
    levl->peakOfPeaks = 0xFFFFFFFFu;
    levl->offsetToPeaks = sizeof(LevlChunk);
}

const char* WavFileErrorText(int32_t error)
{
    switch (error) {
    case kWavOk: return "no error";
    case kWavReadError: return "the file could not be read or its chunks are damaged";
    case kWavBadRate: return "sample rate outside 8000 to 192000 Hz";
    case kWavBadBits: return "unsupported sample size";
    case kWavEmptyData: return "no audio data";
    case kWavDataPastEnd: return "the audio data is longer than the file";
    case kWavBadChannels: return "unsupported number of channels";
    case kWavUnsupportedFormat: return "unsupported audio format";
    case kWavPathTooLong: return "the file path is too long";
    case kWavTooLong: return "the rendering is too long for one file";
    case kWavEncoderFailed: return "the encoder could not be set up";
    default: return "unsupported audio format";
    }
}

// ---- WavFile

WavFile::WavFile(const PlaylistItem* item)
{
    if (item != nullptr)
        ParseHeader(item);
}

WavFile::~WavFile()
{
    CloseFile();
    FreeParsed();
    std::free(blockMemory_);
}

void WavFile::CloseFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
}

void WavFile::FreeParsed()
{
    std::free(peaks_);
    std::free(cuePoints_);
    std::free(plstEntries_);
    std::free(parts_);
    peaks_ = nullptr;
    cuePoints_ = nullptr;
    plstEntries_ = nullptr;
    parts_ = nullptr;
    peakBytes_ = peakFrames_ = cueCount_ = plstCount_ = partCount_ = 0;
}

void WavFile::Reset()
{
    error_ = kWavOk;
    dataOffset_ = dataBytes_ = 0;
    cuePosition_ = plstPosition_ = -1;
    float_ = riffWave_ = riffSizeTrue_ = hadFmt_ = hadData_ = hadLevl_ = false;
    totalFrames_ = 0;
    bytesPerFrame_ = channels_ = bits_ = sampleRate_ = formatTag_ = 0;
    path_[0] = '\0';
}

int32_t WavFile::ParseHeader(const PlaylistItem* item)
{
    CloseFile();
    FreeParsed();
    Reset();
    if (item == nullptr)
        return error_;
    const size_t n = strnlen(item->path, kWavPathBytes);
    if (n >= size_t(kWavPathBytes)) {
        error_ = kWavPathTooLong;
        return error_;
    }
    std::memcpy(path_, item->path, n + 1);

    FILE* f = std::fopen(path_, "rb");
    if (f == nullptr)
        return error_;  // missing or unreadable: nothing known, 0 frames
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        error_ = kWavReadError;  // a directory, a device or a pipe
        return error_;
    }
    const int64_t length = st.st_size;
    if (length == 0) {
        std::fclose(f);
        return error_;
    }
    WalkChunks(f, length);
    std::fclose(f);

    BuildParts();
    if (error_ == kWavOk)
        CheckFormat();
    if (error_ == kWavOk) {
        if (dataBytes_ > length - dataOffset_) {
            error_ = kWavDataPastEnd;
        } else {
            bytesPerFrame_ = bits_ / 8 * channels_;
            totalFrames_ = dataBytes_ / bytesPerFrame_;
        }
    }
    if (error_ == kWavOk && partCount_ == 0) {
        std::free(parts_);  // every plst entry may have been dropped
        parts_ = static_cast<PlaylistPart*>(std::calloc(1, sizeof(PlaylistPart)));
        if (parts_ != nullptr) {
            parts_[0].end = ClampToInt32(totalFrames_);
            partCount_ = 1;
        }
    }
    if (error_ == kWavOk && !hadLevl_ && totalFrames_ > 0)
        AppendLevl();
    return error_;
}

bool WavFile::WalkChunks(FILE* f, int64_t length)
{
    uint8_t id[4];
    uint8_t word[4];
    bool riffAtStart = false;
    int64_t pos = 0;
    for (;;) {
        if (fseeko(f, pos, SEEK_SET) != 0 || fread(id, 1, 4, f) < 4) {
            // Bytes after the last chunk that are no chunk: whatever follows them would be
            // lost to the walk, so nothing is ever appended to such a file.
            if (pos != length)
                riffWave_ = false;
            return true;
        }
        if (IsId(id, "RIFF")) {
            if (fread(word, 1, 4, f) < 4) {
                error_ = kWavReadError;
                return false;
            }
            if (pos == 0) {
                riffAtStart = true;
                // The file is only ever written when its RIFF size tells its length (a pad byte
                // at the end allowed): a size that lies marks a file this reader does not own.
                const int64_t riffEnd = int64_t(Rd32(word)) + 8;
                riffSizeTrue_ = riffEnd == length || riffEnd + 1 == length;
            }
            pos += 8;
            continue;
        }
        if (IsId(id, "WAVE")) {
            riffWave_ = riffWave_ || (riffAtStart && riffSizeTrue_ && pos == 8);
            pos += 4;
            continue;
        }
        if (fread(word, 1, 4, f) < 4) {
            error_ = kWavReadError;
            return false;
        }
        const uint32_t size = Rd32(word);
        const int64_t body = pos + 8;
        // Every allocation and read below is bounded by what the file still holds.
        const int64_t avail = std::min<int64_t>(size, std::max<int64_t>(0, length - body));

        if (IsId(id, "fmt ")) {
            uint8_t fmt[40] = {};
            const size_t want = size_t(std::min<uint32_t>(size, 40));
            if (size < 16 || fread(fmt, 1, want, f) != want) {
                error_ = kWavReadError;
                return false;
            }
            hadFmt_ = true;
            formatTag_ = Rd16(fmt);
            channels_ = Rd16(fmt + 2);
            sampleRate_ = int32_t(std::min<uint32_t>(Rd32(fmt + 4), 0x7FFFFFFF));
            bits_ = Rd16(fmt + 14);
            if (formatTag_ == kTagExtensible && want >= 40 &&
                std::memcmp(fmt + 26, kSubFormatTail, sizeof(kSubFormatTail)) == 0) {
                const int32_t sub = Rd16(fmt + 24);
                if (sub == kTagPcm || sub == kTagFloat)
                    formatTag_ = sub;
            }
        } else if (IsId(id, "data")) {
            hadData_ = true;
            dataOffset_ = body;
            dataBytes_ = size;
        } else if (IsId(id, "cue ") || IsId(id, "plst")) {
            const bool cue = IsId(id, "cue ");
            const int64_t entryBytes = cue ? 24 : 12;
            uint8_t*& entries = cue ? cuePoints_ : plstEntries_;
            int32_t& count = cue ? cueCount_ : plstCount_;
            (cue ? cuePosition_ : plstPosition_) = pos;
            // The last chunk of each kind is the one that counts.
            std::free(entries);
            entries = nullptr;
            count = 0;
            const int64_t n = avail >= 5 ? (avail - 4) / entryBytes : 0;
            if (n > 0) {
                entries = static_cast<uint8_t*>(std::malloc(size_t(n * entryBytes)));
                if (entries == nullptr || !ReadAt(f, body + 4, entries, size_t(n * entryBytes))) {
                    error_ = kWavReadError;
                    return false;
                }
                count = int32_t(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
            }
        } else if (IsId(id, "levl") && size < kLevlHeaderBytes) {
            hadLevl_ = true;  // a damaged envelope: none is read, and none is written either
        } else if (IsId(id, "levl")) {
            uint8_t header[kLevlHeaderBytes];
            if (fread(header, 1, sizeof(header), f) != sizeof(header)) {
                error_ = kWavReadError;
                return false;
            }
            std::free(peaks_);
            peaks_ = nullptr;
            peakBytes_ = peakFrames_ = 0;
            const int64_t n = std::min<int64_t>(std::max<int64_t>(0, avail - kLevlHeaderBytes),
                                                std::numeric_limits<int32_t>::max());
            if (n > 0) {
                peaks_ = static_cast<uint8_t*>(std::malloc(size_t(n)));
                if (peaks_ == nullptr || fread(peaks_, 1, size_t(n), f) != size_t(n)) {
                    error_ = kWavReadError;
                    return false;
                }
            }
            peakBytes_ = int32_t(n);
            // Before "fmt " the channels are unknown: the count stays in bytes.
            peakFrames_ = hadFmt_ && channels_ > 0 ? peakBytes_ / channels_ : peakBytes_;
            hadLevl_ = true;
        }

        int64_t next = body + int64_t(size);
        if (next > length) {
            // A chunk that runs past the end: the file is damaged, and never written to.
            riffWave_ = false;
            riffSizeTrue_ = false;
        }
        if ((size & 1) != 0 && next < length) {
            // Writers disagree on the pad byte after an odd-sized chunk: sox writes a zero,
            // this system's writers write none, and some leave whatever byte their buffer held.
            // The reading whose next header looks more like a chunk wins; on a tie, no pad, as
            // this system writes. A file that ends right after the chunk has no pad.
            const int unpadded = NextHeaderScore(f, next, length);
            const int padded = NextHeaderScore(f, next + 1, length);
            if (unpadded == 0 || padded > unpadded)
                next += 1;
        }
        pos = next;
    }
}

void WavFile::BuildParts()
{
    if (plstCount_ == 0 || cueCount_ == 0)
        return;
    parts_ = static_cast<PlaylistPart*>(std::calloc(size_t(plstCount_), sizeof(PlaylistPart)));
    if (parts_ == nullptr)
        return;
    for (int32_t i = 0; i < plstCount_; ++i) {
        const uint8_t* e = plstEntries_ + size_t(i) * 12;
        const uint32_t id = Rd32(e);
        const int32_t length = int32_t(Rd32(e + 4));
        // Points are normally numbered from 1 in order: look there first.
        const uint8_t* point = nullptr;
        if (id >= 1 && id <= uint32_t(cueCount_) && Rd32(cuePoints_ + size_t(id - 1) * 24) == id)
            point = cuePoints_ + size_t(id - 1) * 24;
        for (int32_t k = 0; point == nullptr && k < cueCount_; ++k) {
            if (Rd32(cuePoints_ + size_t(k) * 24) == id)
                point = cuePoints_ + size_t(k) * 24;
        }
        if (point == nullptr)
            continue;  // an entry without its point is dropped
        const int64_t start = int32_t(Rd32(point + 20));
        int64_t a = start, b = start + length;
        if (length < 0)
            std::swap(a, b);
        PlaylistPart& p = parts_[partCount_++];
        p.start = ClampToInt32(a);
        p.end = ClampToInt32(b);
    }
}

void WavFile::CheckFormat()
{
    if (!hadFmt_ || formatTag_ == 0 || formatTag_ == 2 || formatTag_ == kTagExtensible) {
        error_ = kWavUnsupportedFormat;
        return;
    }
    if (formatTag_ >= 4) {
        error_ = formatTag_;
        return;
    }
    if (sampleRate_ < kMinRate || sampleRate_ > kMaxRate) {
        error_ = kWavBadRate;
        return;
    }
    const bool bitsOk = formatTag_ == kTagFloat
                            ? bits_ == 32
                            : (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32);
    if (!bitsOk) {
        error_ = kWavBadBits;
        return;
    }
    if (channels_ < 1 || channels_ > kMaxChannels) {
        error_ = kWavBadChannels;
        return;
    }
    float_ = formatTag_ == kTagFloat;
    if (!hadData_ || dataBytes_ == 0)
        error_ = kWavEmptyData;
}

bool WavFile::AppendLevl()
{
    if (!riffWave_ || !BuildLevels())
        return false;
    // Only a file that parsed without any error is written, and only when it opens writable; a
    // read-only file keeps its peaks in memory.
    FILE* f = std::fopen(path_, "rb+");
    if (f == nullptr)
        return false;
    bool ok = false;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
        const int64_t oldLength = st.st_size;
        const int64_t newLength = oldLength + int64_t(sizeof(LevlChunk)) + peakBytes_;
        if (newLength <= kMaxRiffFile) {
            LevlChunk levl;
            InitLevlChunk(&levl, uint32_t(channels_), uint32_t(peakBytes_));
            uint8_t riff[4];
            Wr32(riff, uint32_t(newLength - 8));
            ok = WriteAt(f, oldLength, &levl, sizeof(levl)) &&
                 fwrite(peaks_, 1, size_t(peakBytes_), f) == size_t(peakBytes_) && fflush(f) == 0 &&
                 WriteAt(f, 4, riff, 4) && fflush(f) == 0;
            if (!ok) {
                // A short write leaves the file as it was: the tail goes, the old size returns.
                Wr32(riff, uint32_t(oldLength - 8));
                if (ftruncate(fileno(f), oldLength) == 0)
                    WriteAt(f, 4, riff, 4);
            }
        }
    }
    if (std::fclose(f) != 0)
        ok = false;
    return ok;
}

bool WavFile::BuildLevels()
{
    if (bytesPerFrame_ <= 0 || channels_ <= 0 || channels_ > kMaxChannels)
        return false;
    FILE* f = file_ != nullptr ? file_ : std::fopen(path_, "rb");
    if (f == nullptr)
        return false;
    const int64_t groups = totalFrames_ / kPeakGroupFrames + 1;
    const int64_t bytes = groups * channels_;
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(kBlockBytes));
    uint8_t* peaks = bytes <= std::numeric_limits<int32_t>::max()
                         ? static_cast<uint8_t*>(std::calloc(size_t(bytes) + 4, 1))
                         : nullptr;
    bool ok = buf != nullptr && peaks != nullptr && fseeko(f, dataOffset_, SEEK_SET) == 0;
    uint32_t maxima[kMaxChannels] = {};
    int32_t inGroup = 0;
    int64_t written = 0;  // peak bytes so far
    for (int64_t done = 0; ok && done < totalFrames_;) {
        const int32_t want = int32_t(std::min<int64_t>(kBlockFrames, totalFrames_ - done));
        const size_t got = fread(buf, 1, size_t(want) * size_t(bytesPerFrame_), f);
        const int32_t frames = int32_t(got / size_t(bytesPerFrame_));
        if (frames == 0)
            break;
        ConvertInPlace(buf, frames * channels_, bits_, float_);
        const int32_t* s = reinterpret_cast<const int32_t*>(buf);
        for (int32_t i = 0; i < frames; ++i) {
            for (int32_t c = 0; c < channels_; ++c)
                maxima[c] = std::max(maxima[c], Magnitude(*s++));
            if (++inGroup == kPeakGroupFrames) {
                for (int32_t c = 0; c < channels_; ++c) {
                    peaks[written++] = PeakByte(maxima[c]);
                    maxima[c] = 0;
                }
                inGroup = 0;
            }
        }
        done += frames;
    }
    // A last group of fewer than 256 frames is not written: its bytes stay 0.
    std::free(buf);
    if (f != file_)
        std::fclose(f);
    if (!ok) {
        std::free(peaks);
        return false;
    }
    std::free(peaks_);
    peaks_ = peaks;
    peakBytes_ = int32_t(bytes);
    peakFrames_ = int32_t(groups);
    return true;
}

bool WavFile::Open(bool writable)
{
    if (error_ != kWavOk || bytesPerFrame_ <= 0)
        return false;
    if (blockMemory_ == nullptr) {
        blockMemory_ = static_cast<uint8_t*>(std::malloc(kBlockStride * kBlocks));
        if (blockMemory_ == nullptr)
            return false;
        for (int i = 0; i < kBlocks; ++i)
            blocks_[i].samples = reinterpret_cast<int32_t*>(blockMemory_ + kBlockStride * i);
    }
    nextBlock_ = 0;
    for (AudioBlock& b : blocks_) {
        b.count = 0;
        b.inUse.store(0, std::memory_order_relaxed);
    }
    if (file_ == nullptr)
        file_ = std::fopen(path_, writable ? "rb+" : "rb");
    return file_ != nullptr && fseeko(file_, dataOffset_, SEEK_SET) == 0;
}

bool WavFile::Seek(int64_t frame)
{
    if (file_ == nullptr || frame < 0)
        return false;
    return fseeko(file_, dataOffset_ + frame * bytesPerFrame_, SEEK_SET) == 0;
}

AudioBlock* WavFile::ReadBlock(int32_t wanted)
{
    if (file_ == nullptr || blockMemory_ == nullptr)
        return nullptr;
    AudioBlock* b = &blocks_[nextBlock_];
    // Pairs with the consumer's release store of 0: its reads of the samples are done.
    if (b->inUse.load(std::memory_order_acquire) != 0)
        return nullptr;
    b->count = 0;
    uint8_t* raw = reinterpret_cast<uint8_t*>(b->samples);
    const size_t got = fread(raw, 1, size_t(kBlockFrames) * size_t(bytesPerFrame_), file_);
    const int32_t frames = int32_t(got / size_t(bytesPerFrame_));
    if (frames == 0)
        return b;  // the end of the file
    ConvertBlock(b, frames, wanted);
    b->count = frames;
    b->inUse.store(1, std::memory_order_relaxed);  // handed over by the return value
    nextBlock_ = (nextBlock_ + 1) % kBlocks;
    return b;
}

void WavFile::ConvertBlock(AudioBlock* block, int32_t frames, int32_t wanted)
{
    int32_t* s = block->samples;
    ConvertInPlace(reinterpret_cast<uint8_t*>(s), frames * channels_, bits_, float_);
    if (wanted == 2 && channels_ == 1) {
        for (int32_t i = frames - 1; i >= 0; --i)
            s[2 * i] = s[2 * i + 1] = s[i];
    } else if (wanted == 1 && channels_ == 2) {
        for (int32_t i = 0; i < frames; ++i)
            s[i] = (s[2 * i] >> 1) + (s[2 * i + 1] >> 1);
    } else if (wanted > 0 && wanted < channels_) {
        for (int32_t i = 0; i < frames; ++i) {
            for (int32_t c = 0; c < wanted; ++c)
                s[i * wanted + c] = s[i * channels_ + c];
        }
    }
}

bool WavFile::WriteCues(const PlaylistItem* item)
{
    if (item == nullptr || item->partCount < 0 || item->partCount > kMaxWrittenParts ||
        (item->partCount > 0 && item->parts == nullptr))
        return false;
    const int32_t n = item->partCount;
    // A copy: item may be the caller's only record and ParseHeader frees nothing of it, but the
    // parts must survive a caller that passes this file's own parts().
    PlaylistPart* wanted =
        static_cast<PlaylistPart*>(std::malloc(sizeof(PlaylistPart) * size_t(std::max(n, 1))));
    if (wanted == nullptr)
        return false;
    if (n > 0)
        std::memcpy(wanted, item->parts, sizeof(PlaylistPart) * size_t(n));
    PlaylistItem probe;
    ClearPlaylistItem(&probe);
    if (!SetPlaylistItemPath(&probe, item->path)) {
        std::free(wanted);
        return false;
    }

    bool ok = false;
    FILE* f = nullptr;
    if (ParseHeader(&probe) != kWavOk || !riffWave_)
        goto out;
    f = std::fopen(path_, "rb+");
    if (f == nullptr)
        goto out;
    if (n > 0 && partCount_ == n && plstCount_ == n && cueCount_ >= 2 * n) {
        // The chunks fit: points and entries are rewritten in place.
        for (int32_t k = 0; k < n; ++k) {
            uint8_t* a = cuePoints_ + size_t(2 * k) * 24;
            uint8_t* b = a + 24;
            Wr32(a, uint32_t(2 * k + 1));
            Wr32(a + 4, uint32_t(wanted[k].start));
            Wr32(a + 20, uint32_t(wanted[k].start));
            Wr32(b, uint32_t(2 * k + 2));
            Wr32(b + 4, uint32_t(wanted[k].end));
            Wr32(b + 20, uint32_t(wanted[k].end));
            uint8_t* e = plstEntries_ + size_t(k) * 12;
            Wr32(e, uint32_t(2 * k + 1));
            Wr32(e + 4, uint32_t(wanted[k].end - wanted[k].start));
            Wr32(e + 8, 0);
        }
        ok = WriteAt(f, cuePosition_ + 12, cuePoints_, size_t(cueCount_) * 24) &&
             WriteAt(f, plstPosition_ + 12, plstEntries_, size_t(n) * 12) && fflush(f) == 0;
    } else {
        // New "cue " and "plst" chunks at the end; the parser takes the last ones.
        struct stat st;
        if (fstat(fileno(f), &st) != 0)
            goto out;
        const int64_t oldLength = st.st_size;
        const size_t cueBytes = 12 + size_t(n) * 48;
        const size_t plstBytes = 12 + size_t(n) * 12;
        const int64_t newLength = oldLength + int64_t(cueBytes + plstBytes);
        if (newLength > kMaxRiffFile)
            goto out;
        uint8_t* chunk = static_cast<uint8_t*>(std::calloc(cueBytes + plstBytes, 1));
        if (chunk == nullptr)
            goto out;
        uint8_t* c = chunk;
        std::memcpy(c, "cue ", 4);
        Wr32(c + 4, uint32_t(4 + 48 * n));
        Wr32(c + 8, uint32_t(2 * n));
        for (int32_t k = 0; k < n; ++k) {
            for (int j = 0; j < 2; ++j) {
                uint8_t* p = c + 12 + size_t(2 * k + j) * 24;
                const int32_t at = j == 0 ? wanted[k].start : wanted[k].end;
                Wr32(p, uint32_t(2 * k + 1 + j));
                Wr32(p + 4, uint32_t(at));
                std::memcpy(p + 8, "data", 4);
                Wr32(p + 20, uint32_t(at));
            }
        }
        uint8_t* pl = chunk + cueBytes;
        std::memcpy(pl, "plst", 4);
        Wr32(pl + 4, uint32_t(4 + 12 * n));
        Wr32(pl + 8, uint32_t(n));
        for (int32_t k = 0; k < n; ++k) {
            uint8_t* e = pl + 12 + size_t(k) * 12;
            Wr32(e, uint32_t(2 * k + 1));
            Wr32(e + 4, uint32_t(wanted[k].end - wanted[k].start));
        }
        uint8_t riff[4];
        Wr32(riff, uint32_t(newLength - 8));
        ok = WriteAt(f, oldLength, chunk, cueBytes + plstBytes) && fflush(f) == 0 &&
             WriteAt(f, 4, riff, 4) && fflush(f) == 0;
        std::free(chunk);
        if (!ok) {
            Wr32(riff, uint32_t(oldLength - 8));
            if (ftruncate(fileno(f), oldLength) == 0)
                WriteAt(f, 4, riff, 4);
        }
    }
out:
    if (f != nullptr && std::fclose(f) != 0)
        ok = false;
    std::free(wanted);
    if (ok)
        ParseHeader(&probe);  // this object now describes the file as written
    return ok;
}

void WavFile::FillItem(PlaylistItem* item) const
{
    item->totalFrames = ClampToInt32(totalFrames_);
    item->sampleRate = sampleRate_;
    item->channels = channels_;
    if ((item->partCount == 0 || item->parts == nullptr) && partCount_ > 0) {
        std::free(item->parts);
        item->parts =
            static_cast<PlaylistPart*>(std::malloc(sizeof(PlaylistPart) * size_t(partCount_)));
        item->partCount = item->parts != nullptr ? partCount_ : 0;
        if (item->parts != nullptr)
            std::memcpy(item->parts, parts_, sizeof(PlaylistPart) * size_t(partCount_));
    }
    if ((item->peakBytes == 0 || item->peaks == nullptr) && peakBytes_ > 0) {
        std::free(item->peaks);
        item->peaks = static_cast<uint8_t*>(std::malloc(size_t(peakBytes_)));
        item->peakBytes = item->peaks != nullptr ? peakBytes_ : 0;
        if (item->peaks != nullptr)
            std::memcpy(item->peaks, peaks_, size_t(peakBytes_));
    }
}
