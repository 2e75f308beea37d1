// The live recorder's ring and file writer (see recordfile_core.h for the threads).
#include "recordfile_core.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "dsp.h"
#include "wavfile.h"

namespace {

constexpr auto kAcquire = std::memory_order_acquire;
constexpr auto kRelease = std::memory_order_release;
constexpr auto kRelaxed = std::memory_order_relaxed;

// Numbers taken when files of the chosen name exist already, before giving up.
constexpr int32_t kCreateAttempts = 1000;
// The timer writes about ten times a second; every tenth write with data goes to the disk too,
// so a power loss costs about a second of audio at most.
constexpr int32_t kWritesPerSync = 10;
// Two seconds of audio or less are no recording worth keeping.
constexpr int64_t kShortestKeptSeconds = 2;
// How long a finish waits for a WriteAudio under way to return. One call packs at most one
// device block, in microseconds; only a producer held by the scheduler takes longer.
constexpr auto kProducerLeaveWait = std::chrono::milliseconds(500);

void Wr16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Wr32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

bool WriteAll(int fd, const void* data, size_t n, int64_t offset)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t w = pwrite(fd, p, n, off_t(offset));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
        offset += w;
    }
    return true;
}

// Packs `frames` source frames of s channels into c channels of b bytes each at dst: the upper
// b bytes of each 32-bit sample.
template <int B> void Pack(uint8_t* dst, const int32_t* src, int32_t frames, int32_t s, int32_t c)
{
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t* in = src + size_t(f) * size_t(s);
        for (int32_t ch = 0; ch < c; ++ch) {
            // One source channel feeds every channel; a two-channel source into one channel
            // keeps the first; past the source's channels, silence.
            const int32_t v = s == 1 ? in[0] : (ch < s ? in[ch] : 0);
            const uint32_t u = uint32_t(v);
            if constexpr (B == 2) {
                dst[0] = uint8_t(u >> 16);
                dst[1] = uint8_t(u >> 24);
            } else if constexpr (B == 3) {
                dst[0] = uint8_t(u >> 8);
                dst[1] = uint8_t(u >> 16);
                dst[2] = uint8_t(u >> 24);
            } else {
                std::memcpy(dst, &v, 4);
            }
            dst += B;
        }
    }
}

// The 656-byte header: RIFF, bext (604), fmt (16), data (size 0 at 652).
void BuildHeader(uint8_t* h, const RecordFormat& f, const struct tm& now, int64_t timeReference)
{
    std::memset(h, 0, RecordWriter::kHeaderBytes);
    std::memcpy(h, "RIFF", 4);
    Wr32(h + 4, uint32_t(RecordWriter::kHeaderBytes - 8));
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "bext", 4);
    Wr32(h + 16, 604);
    uint8_t* bext = h + 20;
    char text[16];
    std::snprintf(text,
                  sizeof(text),
                  "%04d-%02d-%02d",
                  (now.tm_year + 1900) % 10000,
                  (now.tm_mon + 1) % 100,
                  now.tm_mday % 100);
    std::memcpy(bext + 320, text, 10);
    std::snprintf(text,
                  sizeof(text),
                  "%02d:%02d:%02d",
                  now.tm_hour % 100,
                  now.tm_min % 100,
                  now.tm_sec % 100);
    std::memcpy(bext + 330, text, 8);
    Wr32(bext + 338, uint32_t(uint64_t(timeReference)));
    Wr32(bext + 342, uint32_t(uint64_t(timeReference) >> 32));
    // Version 0, UMID, loudness and the 2-byte empty coding history stay zero.
    uint8_t* fmt = h + 624;
    std::memcpy(fmt, "fmt ", 4);
    Wr32(fmt + 4, 16);
    Wr16(fmt + 8, 1);
    Wr16(fmt + 10, uint32_t(f.channels));
    Wr32(fmt + 12, uint32_t(f.sampleRate));
    Wr32(fmt + 16, uint32_t(f.sampleRate * f.channels * (f.bits / 8)));
    Wr16(fmt + 20, uint32_t(f.channels * (f.bits / 8)));
    Wr16(fmt + 22, uint32_t(f.bits));
    std::memcpy(h + 648, "data", 4);
}

struct Now {
    struct tm local;
    int64_t msSinceMidnight;
    int millisecond;
};

Now LocalNow()
{
    Now n{};
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t t = ts.tv_sec;
    localtime_r(&t, &n.local);
    n.millisecond = int(ts.tv_nsec / 1000000);
    n.msSinceMidnight =
        (int64_t(n.local.tm_hour) * 3600 + n.local.tm_min * 60 + n.local.tm_sec) * 1000 +
        n.millisecond;
    return n;
}

}  // namespace

const char* RecordStatusText(int32_t status)
{
    switch (status) {
    case kRecordOk: return "no error";
    case kRecordBadFormat: return "unsupported recording format";
    case kRecordCreateFailed: return "the recording file could not be created";
    case kRecordWriteFailed: return "the recording file could not be written";
    default: return "unknown recording error";
    }
}

RecordWriter::RecordWriter(RecordNameFn name, void* user, int32_t number)
    : nameFn_(name), nameUser_(user), number_(number)
{
    ring_ = static_cast<uint8_t*>(std::malloc(size_t(kRingBuffers) * kRingSamples * 4));
    for (std::atomic<int32_t>& w : written_)
        w.store(1, kRelaxed);
}

RecordWriter::~RecordWriter()
{
    {
        std::lock_guard<std::mutex> lock(fileLock_);
        CloseUnfinished();
    }
    std::free(ring_);
}

void RecordWriter::SetMaxFileBytes(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(fileLock_);
    maxFileBytes_ = std::clamp<int64_t>(bytes, kHeaderBytes + 1024, kMaxFileBytes);
}

std::string RecordWriter::Path() const
{
    std::lock_guard<std::mutex> lock(fileLock_);
    return path_;
}

int32_t RecordWriter::Number() const
{
    std::lock_guard<std::mutex> lock(fileLock_);
    return number_;
}

int32_t RecordWriter::Splits() const
{
    std::lock_guard<std::mutex> lock(fileLock_);
    return splits_;
}

int64_t RecordWriter::FramesWritten() const
{
    std::lock_guard<std::mutex> lock(fileLock_);
    const int64_t align = int64_t(format_.channels) * bytesPerSample_;
    return align > 0 ? dataBytes_ / align : 0;
}

int32_t RecordWriter::WriteHeader(const RecordFormat& format)
{
    std::lock_guard<std::mutex> lock(fileLock_);
    CloseUnfinished();
    // The ring holds 4-byte samples, so 32 bits fits as well as 16 and 24; other widths have
    // no packing.
    if (ring_ == nullptr || (format.bits != 16 && format.bits != 24 && format.bits != 32) ||
        format.channels < 1 || format.channels > kMaxChannels || format.sampleRate <= 0 ||
        format.sampleRate > 0x7FFFFFFF / 32)
        return kRecordBadFormat;
    format_ = format;
    bytesPerSample_ = format.bits / 8;
    byteRate_ = int64_t(format.sampleRate) * format.channels * bytesPerSample_;
    // Buffers end at frame boundaries, so a split or a drop never cuts a frame.
    bufferSamples_ = kRingSamples - kRingSamples % format.channels;
    fillIndex_ = 0;
    fillSamples_ = 0;
    readIndex_ = 0;
    for (std::atomic<int32_t>& w : written_)
        w.store(1, kRelaxed);
    splits_ = 0;
    writeErrors_.store(0, kRelaxed);
    droppedSamples_.store(0, kRelaxed);

    const Now now = LocalNow();
    const int32_t status = CreateFile(now.msSinceMidnight * format.sampleRate / 1000);
    if (status != kRecordOk)
        return status;
    // Publishes the reset ring to the device thread (its load in WriteAudio).
    armed_.store(true);
    return kRecordOk;
}

int32_t RecordWriter::CreateFile(int64_t timeReference)
{
    const Now now = LocalNow();
    char path[kWavPathBytes];
    int fd = -1;
    for (int32_t attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        if (nameFn_ == nullptr || !nameFn_(nameUser_, number_, path, sizeof(path)))
            return kRecordCreateFailed;
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            ++number_;  // never truncate a recording: the next free number
        else if (fd < 0)
            return kRecordCreateFailed;
    }
    if (fd < 0)
        return kRecordCreateFailed;
    uint8_t header[kHeaderBytes];
    BuildHeader(header, format_, now.local, timeReference);
    if (!WriteAll(fd, header, sizeof(header), 0)) {
        close(fd);
        unlink(path);
        return kRecordWriteFailed;
    }
    fd_ = fd;
    path_ = path;
    dataBytes_ = 0;
    timeReference_ = timeReference;
    writesSinceSync_ = 0;
    peaks_.clear();
    peaks_.reserve(size_t(byteRate_ / bytesPerSample_ / kPeakGroupFrames * 60 + 64));
    std::fill(std::begin(maxima_), std::end(maxima_), 0u);
    groupFrames_ = 0;
    loudest_ = 0;
    loudestGroup_ = -1;
    char stamp[64];
    std::snprintf(stamp,
                  sizeof(stamp),
                  "%04d:%02d:%02d:%02d:%02d:%02d:%03d",
                  (now.local.tm_year + 1900) % 10000,
                  (now.local.tm_mon + 1) % 100,
                  now.local.tm_mday % 100,
                  now.local.tm_hour % 100,
                  now.local.tm_min % 100,
                  now.local.tm_sec % 100,
                  now.millisecond % 1000);
    std::memset(levlStamp_, 0, sizeof(levlStamp_));
    std::memcpy(levlStamp_, stamp, std::min(std::strlen(stamp), sizeof(levlStamp_) - 1));
    return kRecordOk;
}

void RecordWriter::WriteAudio(const int32_t* frames, int32_t count, int32_t channels)
{
    // Counted in before armed_ is read: a stop that finds no call under way after it cleared
    // armed_ knows that none touches the ring any more.
    producers_.fetch_add(1);
    struct Leave {
        std::atomic<int32_t>& count;
        ~Leave() { count.fetch_sub(1); }
    } leave{producers_};
    if (!armed_.load() || frames == nullptr || count <= 0 || channels <= 0)
        return;
    const int32_t c = format_.channels;
    const int32_t b = bytesPerSample_;
    int32_t done = 0;
    while (done < count) {
        // Pairs with WritePending's release store of 1: the buffer's old bytes are on disk.
        if (fillSamples_ == 0 && written_[fillIndex_].load(kAcquire) == 0) {
            droppedSamples_.fetch_add(int64_t(count - done) * c, kRelaxed);
            return;
        }
        const int32_t room = (bufferSamples_ - fillSamples_) / c;
        const int32_t n = std::min(room, count - done);
        uint8_t* dst = ring_ + (size_t(fillIndex_) * kRingSamples + size_t(fillSamples_)) * b;
        const int32_t* src = frames + size_t(done) * size_t(channels);
        if (b == 2)
            Pack<2>(dst, src, n, channels, c);
        else if (b == 3)
            Pack<3>(dst, src, n, channels, c);
        else
            Pack<4>(dst, src, n, channels, c);
        fillSamples_ += n * c;
        done += n;
        if (fillSamples_ == bufferSamples_) {
            written_[fillIndex_].store(0, kRelease);  // publishes the buffer's bytes
            fillIndex_ = (fillIndex_ + 1) % kRingBuffers;
            fillSamples_ = 0;
        }
    }
}

int32_t RecordWriter::WritePending()
{
    std::lock_guard<std::mutex> lock(fileLock_);
    const int32_t n = WriteFullBuffers();
    if (n > 0 && fd_ >= 0)
        UpdateSizes();
    return n;
}

int32_t RecordWriter::WriteFullBuffers()
{
    int32_t n = 0;
    // Pairs with WriteAudio's release store of 0: the buffer's bytes are complete.
    while (fd_ >= 0 && written_[readIndex_].load(kAcquire) == 0) {
        WriteBuffer(readIndex_, bufferSamples_);
        written_[readIndex_].store(1, kRelease);
        readIndex_ = (readIndex_ + 1) % kRingBuffers;
        ++n;
    }
    return n;
}

bool RecordWriter::StopProducer()
{
    // Sequentially consistent with WriteAudio's count and load: either the call sees armed_
    // cleared, or this sees it counted.
    armed_.store(false);
    const auto until = std::chrono::steady_clock::now() + kProducerLeaveWait;
    while (producers_.load() != 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void RecordWriter::CloseUnfinished()
{
    const bool stopped = StopProducer();
    if (fd_ < 0)
        return;
    // A recording that was never finished: kept as it stands.
    DrainLocked(stopped);
    bool deleted = false;
    CloseKept(false, &deleted);
}

void RecordWriter::DrainLocked(bool producerStopped)
{
    WriteFullBuffers();
    // The producer has stopped: the buffer it was filling is the next one in order. One still
    // under way may be filling it, so then only the buffers it handed over are written.
    if (producerStopped && fd_ >= 0 && fillIndex_ == readIndex_ && fillSamples_ > 0) {
        WriteBuffer(fillIndex_, fillSamples_);
        fillSamples_ = 0;
    }
    if (fd_ >= 0)
        UpdateSizes();
}

bool RecordWriter::SplitNeeded(int64_t bytes) const
{
    if (dataBytes_ == 0)
        return false;  // a file holds at least one buffer
    const int64_t align = int64_t(format_.channels) * bytesPerSample_;
    const int64_t frames = (dataBytes_ + bytes) / align;
    const int64_t peakBytes = frames / kPeakGroupFrames * format_.channels;
    return kHeaderBytes + dataBytes_ + bytes + int64_t(sizeof(LevlChunk)) + peakBytes >
           maxFileBytes_;
}

void RecordWriter::WriteBuffer(int index, int32_t samples)
{
    const int64_t bytes = int64_t(samples) * bytesPerSample_;
    if (SplitNeeded(bytes)) {
        // The file would outgrow its 32-bit sizes: it is finished here, at a frame boundary,
        // and the recording goes on in the next numbered file.
        const int64_t frames = dataBytes_ / (int64_t(format_.channels) * bytesPerSample_);
        const int64_t nextReference = timeReference_ + frames;
        bool deleted = false;
        CloseKept(false, &deleted);
        ++number_;
        ++splits_;
        if (CreateFile(nextReference) != kRecordOk) {
            writeErrors_.fetch_add(1, kRelaxed);
            return;  // fd_ stays closed: the rest of the recording is lost, and counted
        }
    }
    const uint8_t* data = ring_ + size_t(index) * kRingSamples * size_t(bytesPerSample_);
    if (!WriteAll(fd_, data, size_t(bytes), kHeaderBytes + dataBytes_)) {
        // The next write goes to the same place, so the data on disk stays in line.
        writeErrors_.fetch_add(1, kRelaxed);
        return;
    }
    dataBytes_ += bytes;
    AddPeaks(data, samples);
}

void RecordWriter::AddPeaks(const uint8_t* data, int32_t samples)
{
    const int32_t c = format_.channels;
    const int32_t b = bytesPerSample_;
    int32_t ch = 0;  // buffers start at a frame
    for (int32_t i = 0; i < samples; ++i) {
        const uint8_t* p = data + size_t(i) * b;
        uint32_t u;
        if (b == 2)
            u = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 24;
        else if (b == 3)
            u = uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24;
        else
            u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        maxima_[ch] = std::max(maxima_[ch], Magnitude(int32_t(u)));
        if (++ch < c)
            continue;
        ch = 0;
        if (++groupFrames_ < kPeakGroupFrames)
            continue;
        const int64_t group = int64_t(peaks_.size()) / c;
        for (int32_t k = 0; k < c; ++k) {
            if (maxima_[k] > loudest_ || loudestGroup_ < 0) {
                loudest_ = maxima_[k];
                loudestGroup_ = group;
            }
            peaks_.push_back(uint8_t(std::min<uint32_t>(maxima_[k] >> 23, 255)));
            maxima_[k] = 0;
        }
        groupFrames_ = 0;
    }
}

void RecordWriter::UpdateSizes()
{
    uint8_t word[4];
    Wr32(word, uint32_t(dataBytes_));
    bool ok = WriteAll(fd_, word, 4, kDataSizeOffset);
    Wr32(word, uint32_t(kHeaderBytes + dataBytes_ - 8));
    ok = ok && WriteAll(fd_, word, 4, 4);
    if (!ok)
        writeErrors_.fetch_add(1, kRelaxed);
    if (++writesSinceSync_ >= kWritesPerSync) {
        writesSinceSync_ = 0;
        fdatasync(fd_);
    }
}

void RecordWriter::CloseKept(bool allowDelete, bool* deleted)
{
    *deleted = false;
    if (fd_ < 0)
        return;
    if (allowDelete && splits_ == 0 && dataBytes_ <= kShortestKeptSeconds * byteRate_) {
        close(fd_);
        fd_ = -1;
        unlink(path_.c_str());
        *deleted = true;
        return;
    }
    const uint32_t peakBytes = uint32_t(peaks_.size());
    LevlChunk levl;
    InitLevlChunk(&levl, uint32_t(format_.channels), peakBytes);
    if (loudestGroup_ >= 0)
        levl.peakOfPeaks = uint32_t(loudestGroup_ * kPeakGroupFrames);
    std::memcpy(levl.timeStamp, levlStamp_, sizeof(levl.timeStamp));
    const int64_t end = kHeaderBytes + dataBytes_;
    bool ok =
        WriteAll(fd_, &levl, sizeof(levl), end) &&
        (peakBytes == 0 || WriteAll(fd_, peaks_.data(), peakBytes, end + int64_t(sizeof(levl))));
    uint8_t word[4];
    Wr32(word, uint32_t(dataBytes_));
    ok = ok && WriteAll(fd_, word, 4, kDataSizeOffset);
    Wr32(word, uint32_t(end + int64_t(sizeof(levl)) + peakBytes - 8));
    ok = ok && WriteAll(fd_, word, 4, 4);
    // A write that failed part-way may have left bytes past the envelope: they go.
    ok = ok && ftruncate(fd_, off_t(end + int64_t(sizeof(levl)) + peakBytes)) == 0;
    if (!ok) {
        // Without its envelope the file still reads: the data and its sizes stand.
        writeErrors_.fetch_add(1, kRelaxed);
        if (ftruncate(fd_, off_t(end)) == 0) {
            Wr32(word, uint32_t(end - 8));
            WriteAll(fd_, word, 4, 4);
        }
    }
    if (fsync(fd_) != 0 || close(fd_) != 0)
        writeErrors_.fetch_add(1, kRelaxed);
    fd_ = -1;
}

int32_t RecordWriter::Finish()
{
    std::lock_guard<std::mutex> lock(fileLock_);
    const bool stopped = StopProducer();
    if (fd_ < 0)
        return 0;
    DrainLocked(stopped);
    if (fd_ < 0)
        return 0;
    bool deleted = false;
    CloseKept(true, &deleted);
    return deleted ? 0 : 1;
}
