// Publisher: the list walk, rate conversion per item, fades, peaks, encoding and the Publish
// functions. Threads: see publisher.h. NextBlock allocates nothing.
#include "publisher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "dsp.h"
#include "encoder.h"
#include "engine_trace.h"
#include "sdp_numbers.h"

namespace {

// One block buffer of the WavFile: 16384 frames of up to eight 32-bit channels.
constexpr int32_t kBlockSamples = WavFile::kBlockFrames * WavFile::kMaxChannels;
constexpr int32_t kBlockBytes = kBlockSamples * 4;
// The work buffer: one block's samples, 0x80000 bytes.
constexpr int32_t kWorkBytes = 0x80000;
static_assert(kWorkBytes == kBlockBytes, "the work buffer holds one block");
constexpr int32_t kLevlBytes = int32_t(sizeof(LevlChunk));  // 128
// The fade tables hold at most this many entries.
constexpr int64_t kMaxFadeEntries = 65536;
// The encoder's dither generator is seeded alike for every rendering, so that the same job
// renders the same bytes.
constexpr uint64_t kDitherSeed = 0x0D17E5EEDull;
// Zero frames the finishing may encode to reach the declared size before it pads with bytes.
constexpr int kMaxEmptyEncodes = 8;

int32_t ClampToInt32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(
        v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t CeilDiv(int64_t a, int64_t b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

// The channels a WavFile block holds for a wanted count (WavFile::ReadBlock's rule).
int32_t BlockChannels(int32_t fileChannels, int32_t wanted)
{
    if (wanted == 2 && fileChannels == 1)
        return 2;
    if (wanted == 1 && fileChannels == 2)
        return 1;
    if (wanted > 0 && wanted < fileChannels)
        return wanted;
    return fileChannels;
}

bool ValidRate(int32_t rate)
{
    return rate >= 8000 && rate <= 192000;
}

}  // namespace

// ---- construction

Publisher::Publisher(RenderJob* job)
{
    tailBlock_.samples = nullptr;
    if (job != nullptr)
        Construct(job);
}

Publisher::~Publisher()
{
    EngineTrace(kTraceDebug, "Stopping publish");
    file_.CloseFile();
    delete encoder_;
    delete encoderConfig_;
    std::free(fadeInTable_);
    std::free(fadeOutTable_);
    std::free(bwfHeader_);
    std::free(pending_);
    std::free(work_);
    std::free(tailMemory_);
    std::free(peakBuffer_);
}

Publisher::Segment Publisher::SegmentOf(int32_t item, int32_t part) const
{
    const PlaylistItem& it = items_[item];
    if (item == first_ && startFrame_ >= 0)
        return startSegment_;
    const int64_t total = std::max<int32_t>(it.totalFrames, 0);
    if (it.partCount <= 0 || it.parts == nullptr)
        return {0, total};
    int64_t start = it.parts[part].start;
    int64_t end = it.parts[part].end;
    if (end == start)
        end = start + 1;  // a part of no length plays one frame
    if (end < start)
        return {0, 0};  // a part that ends before it starts plays nothing
    start = std::max<int64_t>(start, 0);
    end = std::min<int64_t>(end, total);
    return {start, std::max<int64_t>(0, end - start)};
}

int32_t Publisher::PartsToPlay(int32_t item) const
{
    if (item == first_ && startFrame_ >= 0)
        return 1;
    const PlaylistItem& it = items_[item];
    return it.partCount > 0 && it.parts != nullptr ? it.partCount : 1;
}

int64_t Publisher::ItemWorkFrames(int32_t item, int64_t sourceFrames) const
{
    const int32_t rate = items_[item].sampleRate;
    if (!mixed_ || rate == workRate_ || rate <= 0)
        return sourceFrames;
    // Output frame j of a converted item lies at input position j x rate / work rate: every j
    // below the input's end is made.
    return CeilDiv(sourceFrames * workRate_, rate);
}

bool Publisher::Construct(RenderJob* job)
{
    job_ = *job;
    items_ = job->items;
    itemCount_ = items_ != nullptr ? std::max(0, job->itemCount) : 0;
    kind_ = job->kind;
    playAll_ = job->startItem < 0;
    first_ = playAll_ ? 0 : job->startItem;
    int32_t firstError = kWavOk;
    int32_t maxChannels = 0;

    // Every item from the last down to the start item is read and filled.
    for (int32_t i = itemCount_ - 1; i >= first_; --i) {
        PlaylistItem* it = &items_[i];
        const int32_t error = file_.ParseHeader(it);
        if (error != kWavOk && firstError == kWavOk)
            firstError = error;
        file_.FillItem(it);
        if (error != kWavOk) {
            it->totalFrames = 0;  // a file that did not parse plays nothing
            it->sampleRate = 0;
            it->channels = 0;
        }
        maxChannels = std::max(maxChannels, it->channels);
    }

    // What each played item contributes, in its own frames.
    const int32_t lastPlayed = first_ < itemCount_ ? (playAll_ ? itemCount_ - 1 : first_) : -1;
    if (lastPlayed >= 0 && job->startPosition >= 0) {
        const PlaylistItem& it = items_[first_];
        const int64_t total = std::max<int32_t>(it.totalFrames, 0);
        const int64_t b = int64_t(job->startPosition) * std::max(it.sampleRate, 0) / 1000;
        // The start item plays one stretch: from b to the end of the part that holds b (the
        // first in playing order whose end lies beyond b), or to the end of the file when no
        // part does.
        startFrame_ = -1;
        Segment found{std::min(b, total), std::max<int64_t>(0, total - b)};
        const int32_t parts = PartsToPlay(first_);
        for (int32_t k = 0; k < parts; ++k) {
            const Segment s = SegmentOf(first_, k);
            if (s.length > 0 && s.start + s.length > b) {
                found = {b, s.start + s.length - b};
                break;
            }
        }
        startFrame_ = b;
        startSegment_ = found;
    }
    // The rate of the start item's file (or of the first item that plays, when that one is
    // missing), and whether any item that plays has another.
    baseRate_ = first_ < itemCount_ ? std::max(items_[first_].sampleRate, 0) : 0;
    for (int32_t i = first_; i <= lastPlayed; ++i) {
        int64_t frames = 0;
        for (int32_t k = 0; k < PartsToPlay(i); ++k)
            frames += SegmentOf(i, k).length;
        if (frames <= 0 || items_[i].sampleRate <= 0)
            continue;
        if (baseRate_ == 0)
            baseRate_ = items_[i].sampleRate;
        mixed_ = mixed_ || items_[i].sampleRate != baseRate_;
    }

    // Output: Layer II in BWF always at 48 kHz; a plain output with a codec the renderer has no
    // file format for is written as 16-bit PCM, which its ".wav" header declares.
    codec_ = job->codec;
    if (kind_ == kRenderBwf)
        codec_ = kCodecMp2;
    else if (codec_ != kCodecMp2 && codec_ != kCodecAacHe && codec_ != kCodecAacHeV2 &&
             codec_ != kCodecL16 && codec_ != kCodecRawFrames)
        codec_ = kCodecL16;
    channels_ = job->channels > 0 ? std::min(job->channels, WavFile::kMaxChannels)
                                  : std::max(1, maxChannels);
    if (kind_ != kRenderParseOnly &&
        (codec_ == kCodecMp2 || codec_ == kCodecAacHe || codec_ == kCodecAacHeV2))
        channels_ = std::min(channels_, 2);  // the coders code one or two channels
    if (kind_ == kRenderBwf)
        outputRate_ = 48000;
    else if (ValidRate(job->outputRate))
        outputRate_ = job->outputRate;
    else
        outputRate_ = baseRate_ > 0 ? baseRate_ : 48000;
    // The coders' own rates: Layer II from 16 to 48 kHz, AAC-HE at 44.1 or 48 kHz.
    if (kind_ != kRenderParseOnly && codec_ == kCodecMp2)
        outputRate_ = MpaRate(outputRate_);
    if (kind_ != kRenderParseOnly && (codec_ == kCodecAacHe || codec_ == kCodecAacHeV2) &&
        outputRate_ != 44100 && outputRate_ != 48000)
        outputRate_ = 48000;
    if (kind_ == kRenderParseOnly)
        mixed_ = false;  // a parse-only total counts each file's own frames
    workRate_ = mixed_ ? outputRate_ : (baseRate_ > 0 ? baseRate_ : outputRate_);

    total_ = 0;
    for (int32_t i = first_; i <= lastPlayed; ++i) {
        int64_t frames = 0;
        for (int32_t k = 0; k < PartsToPlay(i); ++k)
            frames += SegmentOf(i, k).length;
        total_ += ItemWorkFrames(i, frames);
    }
    outputFrames_ = mixed_ || baseRate_ <= 0 ? total_ : total_ * outputRate_ / baseRate_;
    int32_t error = firstError;
    if (total_ > std::numeric_limits<int32_t>::max() ||
        outputFrames_ > std::numeric_limits<int32_t>::max()) {
        EngineTrace(kTraceError, "publish: %lld frames do not fit one file", (long long)total_);
        total_ = 0;
        error = kWavTooLong;
    }

    // Written back into the job.
    job->totalFrames = int32_t(total_);
    job->channels = channels_;
    job->rate = outputRate_;
    job->error = error;
    job_.totalFrames = job->totalFrames;
    job_.channels = channels_;
    job_.error = error;

    if (total_ > 0 && kind_ != kRenderParseOnly && !PrepareOutput()) {
        total_ = 0;
        job->totalFrames = 0;
        job->error = job_.error;
    }
    if (total_ == 0) {
        EngineTrace(kTraceInfo, "No samples in list");
        file_.CloseFile();
    }

    info_.kind = job_.kind;
    info_.originator = job_.originator;
    info_.description = job_.description;
    info_.countryCode = job_.countryCode;
    info_.organisation = job_.organisation;
    std::memcpy(info_.serial, job_.serial, sizeof(info_.serial));
    info_.rate = baseRate_;
    info_.outputRate = outputRate_;
    info_.channels = channels_;
    info_.totalFrames = int32_t(total_);
    info_.hour = job_.hour;
    info_.minute = job_.minute;
    info_.second = job_.second;
    info_.year = job_.year;
    info_.month = job_.month;
    info_.day = job_.day;
    info_.codec = codec_;
    info_.bitrate = job_.bitrate;
    info_.startItem.store(first_, std::memory_order_relaxed);
    info_.startPosition = job_.startPosition;
    info_.fadeIn = job_.fadeIn;
    info_.fadeOut = job_.fadeOut;
    info_.itemCount = itemCount_;
    info_.items = items_;
    info_.error = job->error;
    return total_ > 0;
}

void Publisher::BuildFadeTable(int32_t** table, int32_t* shift, int64_t n, uint32_t descriptor)
{
    int32_t sh = 0;
    while ((n >> sh) > kMaxFadeEntries - 1)
        ++sh;
    const int64_t entries = ((n - 1) >> sh) + 1;
    int32_t* t = static_cast<int32_t*>(std::malloc(size_t(entries) * sizeof(int32_t)));
    if (t != nullptr) {
        const uint8_t shape = uint8_t(descriptor >> 24);
        // Each entry keeps the value of the highest j of its group.
        for (int64_t e = 0; e < entries; ++e) {
            const int64_t j = std::min(n - 1, ((e + 1) << sh) - 1);
            int64_t v;
            if (shape == kFadeQuadratic)
                v = j * j / n;
            else if (shape == kFadeLogarithmic)
                v = int64_t(std::pow(10.0, (60.0 * double(j) / double(n) - 60.0) / 20.0) *
                            double(n));
            else
                v = j;
            t[e] = int32_t(v);
        }
    }
    *table = t;
    *shift = sh;
}

bool Publisher::PrepareOutput()
{
    // Fades, in work frames.
    fadeInLength_ = int64_t(job_.fadeIn & 0xFFFFFFu) * workRate_ / 1000;
    fadeOutLength_ = int64_t(job_.fadeOut & 0xFFFFFFu) * workRate_ / 1000;
    // The coders deliver their audio late (Layer II by its priming frame, AAC-HE by its
    // look-ahead): the fade-out starts earlier by that much, so that it ends with the output.
    int64_t delay = 0;
    if (codec_ == kCodecMp2)
        delay = kLayer2FrameFrames;
    else if (codec_ == kCodecAacHe)
        delay = 2048;
    fadeOutStart_ = std::max<int64_t>(0, total_ - fadeOutLength_ - delay);
    if (fadeInLength_ > 0)
        BuildFadeTable(&fadeInTable_, &fadeInShift_, fadeInLength_, job_.fadeIn);
    if (fadeOutLength_ > 0)
        BuildFadeTable(&fadeOutTable_, &fadeOutShift_, fadeOutLength_, job_.fadeOut);
    if ((fadeInLength_ > 0 && fadeInTable_ == nullptr) ||
        (fadeOutLength_ > 0 && fadeOutTable_ == nullptr))
        return false;

    // The encoder, at equal rates when the renderer converts the items itself.
    if (codec_ != kCodecRawFrames) {
        encoder_ = new (std::nothrow) Encoder();
        encoderConfig_ = new (std::nothrow) EngineConfig();
        if (encoder_ == nullptr || encoderConfig_ == nullptr) {
            job_.error = kWavEncoderFailed;
            return false;
        }
        EngineConfig* c = encoderConfig_;
        c->codec = codec_;
        c->bitrate = job_.bitrate > 0 ? job_.bitrate : 256000;
        c->protocol = 255;  // no transport: the coded bytes stay in Payload()
        c->networkRate = outputRate_;
        c->inputRate = workRate_;
        c->outputRate = workRate_;
        c->channels = channels_;
        c->outputChannels = channels_;
        encoder_->prng.Seed(kDitherSeed);
        const int status = encoder_->Init(c);
        if (status != kEncoderOk || encoder_->InputFrameSamples() <= 0) {
            EngineTrace(
                kTraceError, "publish: encoder set-up failed: %s", EncoderStatusText(status));
            job_.error = kWavEncoderFailed;
            return false;
        }
        frameLength_ = encoder_->InputFrameSamples() / channels_;
        pending_ = static_cast<int32_t*>(std::malloc(size_t(frameLength_) * channels_ * 4));
        if (pending_ == nullptr)
            return false;
    }

    // The peak count and the declared data sizes.
    peakCount_ = (codec_ == kCodecL16 ? outputFrames_ : total_) / kPeakGroupFrames;
    if (kind_ == kRenderBwf) {
        BwfShape shape;
        shape.channels = channels_;
        shape.fileRate = baseRate_;
        shape.bitrate = encoder_->mp2Encoder.bitrateKbps * 1000;
        shape.frames = CeilDiv(outputFrames_, kLayer2FrameFrames);
        const uint32_t clock = prng_.Next();
        shape.umidClock[0] = uint8_t(clock);
        shape.umidClock[1] = uint8_t(clock >> 8);
        bwfHeader_ = static_cast<uint8_t*>(std::malloc(kBwfFixedBytes + kBwfMaxHistoryBytes));
        if (bwfHeader_ != nullptr)
            bwfLength_ = BuildBwfHeader(bwfHeader_, job_, shape);
        if (bwfLength_ == 0) {
            job_.error = bwfHeader_ != nullptr ? kWavTooLong : kWavEncoderFailed;
            return false;
        }
        declaredBytes_ = shape.frames * encoder_->mp2Encoder.frameBytes;
    } else if (kind_ == kRenderPlain && codec_ == kCodecL16) {
        declaredBytes_ = 2 * int64_t(channels_) * outputFrames_;
        const int64_t levl = peakCount_ * channels_ + kLevlBytes;
        if (declaredBytes_ + 36 + levl > 0xFFFFFFFFll) {
            job_.error = kWavTooLong;
            return false;
        }
    }
    BuildPcmHeader(
        pcmHeader_, channels_, outputRate_, uint32_t(std::max<int64_t>(declaredBytes_, 0)));

    work_ = static_cast<int32_t*>(std::malloc(kWorkBytes));
    tailMemory_ = static_cast<int32_t*>(std::malloc(kBlockBytes));
    if (work_ == nullptr || tailMemory_ == nullptr)
        return false;
    tailBlock_.samples = tailMemory_;
    if (peakCount_ > 0) {
        const size_t bytes = size_t(kLevlBytes + peakCount_ * channels_ + 2);
        peakBuffer_ = static_cast<uint8_t*>(std::malloc(bytes));
        if (peakBuffer_ == nullptr)
            return false;
        std::memset(peakBuffer_, 0x7F, bytes);
    }

    // Blocks a converted item yields must fit one block buffer: the source frames taken per block
    // are bounded by the largest ratio, and by what the converter's own buffer holds.
    const int64_t capacityFrames = kBlockSamples / channels_;
    if (mixed_) {
        int32_t maxTaps = 0;
        int32_t coefficients = 0;
        for (int32_t i = first_; i < itemCount_; ++i) {
            const int32_t rate = items_[i].sampleRate;
            if (rate <= 0 || rate == workRate_)
                continue;
            SrcState probe;
            if (SrcInit(&probe, rate, workRate_, channels_) != kSrcOk)
                continue;
            maxTaps = std::max(maxTaps, probe.taps);
            coefficients = std::max(coefficients, SrcCoefficientsNeeded(rate, workRate_));
            const int64_t fit = (capacityFrames - 4 * int64_t(probe.taps) - 64) * rate / workRate_;
            maxSourceFrames_ = int32_t(std::clamp<int64_t>(fit, 1, maxSourceFrames_));
        }
        if (coefficients > 0) {
            const int64_t samples = (int64_t(maxSourceFrames_) + 4 * maxTaps + 64) * channels_;
            if (SrcReserve(&src_, coefficients, int32_t(samples)) != kSrcOk)
                return false;
        }
    }
    if (encoder_ != nullptr && outputRate_ > workRate_) {
        // The encoder's own converter makes more frames than it takes; 16-bit PCM must still fit
        // (two bytes a sample against the block's four), with a pending frame and two network
        // frames of slack.
        const int64_t fit =
            (2 * capacityFrames - 4 * int64_t(encoder_->frameSize)) * workRate_ / outputRate_ -
            frameLength_;
        maxSourceFrames_ = int32_t(std::clamp<int64_t>(fit, 1, maxSourceFrames_));
    }
    return true;
}

// ---- reading the list

bool Publisher::OpenItem(int32_t item)
{
    const PlaylistItem& it = items_[item];
    partsToPlay_ = PartsToPlay(item);
    part_ = -1;
    sourceEnded_ = false;
    flushed_ = false;
    converting_ = false;
    itemRate_ = it.sampleRate;
    if (file_.ParseHeader(&it) != kWavOk || !file_.Open(false))
        return false;
    if (file_.sampleRate() != itemRate_) {
        return false;  // the file changed since the list was read: its frames are not counted
    }
    if (mixed_ && itemRate_ != workRate_) {
        if (SrcInitReserved(&src_, itemRate_, workRate_, channels_) != kSrcOk)
            return false;
        converting_ = true;
        itemIn_ = itemOut_ = 0;
    }
    return true;
}

bool Publisher::StartSegment()
{
    segment_ = SegmentOf(item_, part_);
    segmentDone_ = 0;
    return segment_.length > 0 && file_.Seek(segment_.start);
}

bool Publisher::NextSegmentInItem()
{
    while (++part_ < partsToPlay_) {
        if (StartSegment())
            return true;
    }
    return false;
}

bool Publisher::NextItem()
{
    while (--itemsLeft_ > 0 && item_ + 1 < itemCount_) {
        ++item_;
        EngineTrace(kTraceDebug, "switching to next file:%s", items_[item_].path);
        file_.CloseFile();
        if (OpenItem(item_) && NextSegmentInItem())
            return true;
    }
    reading_ = false;
    return false;
}

bool Publisher::Position()
{
    positioned_ = true;
    reading_ = false;
    if (total_ == 0)
        return false;
    item_ = first_;
    itemsLeft_ = playAll_ ? itemCount_ - first_ : 1;
    reading_ = true;
    if (OpenItem(item_) && NextSegmentInItem())
        return true;
    return NextItem();
}

int32_t Publisher::FlushConverter(int32_t* out, int32_t capacityFrames)
{
    const int64_t expected = CeilDiv(itemIn_ * workRate_, itemRate_);
    const int32_t wanted = int32_t(std::min<int64_t>(expected - itemOut_, capacityFrames));
    if (wanted <= 0)
        return 0;
    // The converter reads past each output instant: silence behind the item's last frame lets
    // it make the frames up to that frame.
    for (int round = 0; round < 4; ++round) {
        int32_t room = 0;
        int32_t* space = SrcInputSpace(&src_, &room);
        if (space == nullptr)
            return 0;
        const int32_t zeros = std::min(room, 2 * src_.taps + 2);
        std::memset(space, 0, size_t(zeros) * channels_ * 4);
        SrcCommitInput(&src_, zeros);
        if (SrcConvertBuffered(&src_, out, wanted) == wanted) {
            itemOut_ += wanted;
            return wanted;
        }
    }
    return 0;
}

int32_t Publisher::ProduceFrames(AudioBlock** block)
{
    const int32_t capacityFrames = kBlockSamples / channels_;
    for (;;) {
        if (!reading_)
            return 0;
        if (sourceEnded_ || segmentDone_ >= segment_.length) {
            if (!sourceEnded_ && NextSegmentInItem())
                continue;
            if (converting_ && !flushed_) {
                flushed_ = true;
                const int32_t n = FlushConverter(tailBlock_.samples, capacityFrames);
                if (n > 0) {
                    *block = &tailBlock_;
                    return n;
                }
            }
            if (sourceEnded_) {
                reading_ = false;  // a file that ends before its part ends the rendering
                return 0;
            }
            if (!NextItem())
                return 0;
            continue;
        }
        AudioBlock* b = file_.ReadBlock(channels_);
        if (b == nullptr)
            return -1;  // the block is still in use: nothing this time
        // Marked free at once: the caller owns it until its next call, and the WavFile reuses
        // it only after cycling through all of its blocks.
        b->inUse.store(0, std::memory_order_release);
        const int32_t got = b->count;
        if (got <= 0) {
            EngineTrace(kTraceWarning, "publish: %s ends before its part", items_[item_].path);
            sourceEnded_ = true;
            continue;
        }
        const int64_t left = segment_.length - segmentDone_;
        const int32_t n = int32_t(std::min<int64_t>({int64_t(got), left, maxSourceFrames_}));
        segmentDone_ += n;
        if (n < got && segmentDone_ < segment_.length)
            file_.Seek(segment_.start + segmentDone_);
        // Fewer channels than the output: the file's channels first, the rest silent.
        const int32_t have = BlockChannels(file_.channels(), channels_);
        int32_t* s = b->samples;
        if (have < channels_) {
            for (int32_t i = n - 1; i >= 0; --i) {
                for (int32_t c = channels_ - 1; c >= 0; --c)
                    s[i * channels_ + c] = c < have ? s[i * have + c] : 0;
            }
        }
        *block = b;
        if (!converting_)
            return n;
        if (SrcAppendInput(&src_, s, n) != kSrcOk) {
            EngineTrace(kTraceError, "publish: converter input overrun");
            continue;
        }
        itemIn_ += n;
        const int32_t made = SrcConvertBufferedAll(&src_, s, capacityFrames);
        if (made > 0) {
            itemOut_ += made;
            return made;
        }
    }
}

// ---- per block

void Publisher::ApplyFades(int32_t* s, int32_t n, int64_t before)
{
    const int32_t ch = channels_;
    if (fadeInLength_ > 0 && fadeInCount_ < fadeInLength_) {
        for (int32_t i = 0; i < n && fadeInCount_ < fadeInLength_; ++i, ++fadeInCount_) {
            const int64_t g = fadeInTable_[fadeInCount_ >> fadeInShift_];
            for (int32_t c = 0; c < ch; ++c)
                s[i * ch + c] = int32_t(int64_t(s[i * ch + c]) * g / fadeInLength_);
        }
        return;  // a block is faded in or out, never both
    }
    if (fadeOutLength_ <= 0 || fadeOutStart_ >= before + n)
        return;
    int64_t begin = 0;
    if (fadeOutCountdown_ == 0) {
        fadeOutCountdown_ = fadeOutLength_;
        begin = std::max<int64_t>(0, fadeOutStart_ - before);
    }
    for (int64_t i = begin; i < n; ++i) {
        const int64_t l = fadeOutCountdown_;
        fadeOutCountdown_ = l - 1;
        const int64_t g = fadeOutTable_[(l - 1) >> fadeOutShift_];
        for (int32_t c = 0; c < ch; ++c)
            s[i * ch + c] = int32_t(int64_t(s[i * ch + c]) * g / fadeOutLength_);
        if (fadeOutCountdown_ == 0)
            fadeOutCountdown_ = 1;  // after the fade every frame keeps the first value
    }
}

void Publisher::EndPeakFrame()
{
    if (++peakInGroup_ < kPeakGroupFrames)
        return;
    const int32_t ch = channels_;
    if (peakGroup_ < peakCount_) {
        uint8_t* p = peakBuffer_ + kLevlBytes + peakGroup_ * ch;
        for (int32_t c = 0; c < ch; ++c)
            p[c] = uint8_t(std::min<uint32_t>(peakMax_[c] >> 23, 255));
    }
    ++peakGroup_;
    peakInGroup_ = 0;
    std::fill(peakMax_, peakMax_ + ch, 0u);
}

void Publisher::TakePeaks(const int32_t* s, int32_t n)
{
    if (peakBuffer_ == nullptr)
        return;
    const int32_t ch = channels_;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < ch; ++c)
            peakMax_[c] = std::max(peakMax_[c], Magnitude(s[i * ch + c]));
        EndPeakFrame();
    }
}

void Publisher::TakePeaks16(const uint8_t* bytes, int32_t frames)
{
    if (peakBuffer_ == nullptr)
        return;
    const int32_t ch = channels_;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < ch; ++c) {
            const uint8_t* p = bytes + (size_t(i) * ch + c) * 2;
            const int32_t v = int16_t(uint16_t(p[0] | p[1] << 8));
            peakMax_[c] = std::max(peakMax_[c], uint32_t(v < 0 ? -v : v) << 16);
        }
        EndPeakFrame();
    }
}

int32_t Publisher::EncodeFrame(const int32_t* frame, uint8_t* out, int32_t room)
{
    int32_t bytes = encoder_->EncodeAndSend(frame);
    if (bytes <= 0)
        return 0;
    if (bytes > room) {
        EngineTrace(kTraceError, "publish: %d coded bytes do not fit the block", bytes);
        bytes = room;
    }
    const uint8_t* payload = encoder_->Payload();
    if (codec_ == kCodecL16) {
        // 16-bit big-endian from the coder, little-endian in the file.
        for (int32_t i = 0; i + 1 < bytes; i += 2) {
            out[i] = payload[i + 1];
            out[i + 1] = payload[i];
        }
    } else {
        std::memcpy(out, payload, size_t(bytes));
    }
    return bytes;
}

int32_t Publisher::Convert(int32_t* samples, int32_t n)
{
    const int32_t ch = channels_;
    std::memcpy(work_, samples, size_t(n) * ch * 4);
    uint8_t* out = reinterpret_cast<uint8_t*>(samples);
    int32_t used = 0;
    const int32_t* from = work_;
    int32_t rest = n;
    while (pendingFrames_ + rest >= frameLength_) {
        const int32_t take = frameLength_ - pendingFrames_;
        std::memcpy(pending_ + size_t(pendingFrames_) * ch, from, size_t(take) * ch * 4);
        from += size_t(take) * ch;
        rest -= take;
        pendingFrames_ = 0;
        used += EncodeFrame(pending_, out + used, kBlockBytes - used);
    }
    std::memcpy(pending_ + size_t(pendingFrames_) * ch, from, size_t(rest) * ch * 4);
    pendingFrames_ += rest;
    return used;
}

int32_t Publisher::Finish(uint8_t* out, int32_t already)
{
    const int32_t capacity = kBlockBytes - already;
    int32_t used = 0;
    if (phase_ == 1) {
        // The last encoder frame: the pending frames and silence.
        if (pendingFrames_ > 0) {
            std::memset(pending_ + size_t(pendingFrames_) * channels_,
                        0,
                        size_t(frameLength_ - pendingFrames_) * channels_ * 4);
            pendingFrames_ = 0;
            used += EncodeFrame(pending_, out, capacity);
        }
        phase_ = declaredBytes_ >= 0 ? 2 : 3;
    }
    if (phase_ == 2) {
        // The header's size holds: the data are padded with whole coded frames of silence (or,
        // when the coder yields none, zero bytes) and then cut.
        std::memset(pending_, 0, size_t(frameLength_) * channels_ * 4);
        const int64_t want = declaredBytes_ - writtenBytes_ - already;
        int empty = 0;
        while (used < want && capacity - used >= 2 * kMaxPayloadBytes) {
            if (codec_ == kCodecL16 || empty >= kMaxEmptyEncodes) {
                const int32_t zeros = int32_t(std::min<int64_t>(want - used, capacity - used));
                std::memset(out + used, 0, size_t(zeros));
                used += zeros;
                break;
            }
            const int32_t bytes = EncodeFrame(pending_, out + used, capacity - used);
            empty = bytes > 0 ? 0 : empty + 1;
            used += bytes;
        }
        if (used >= want)
            phase_ = 3;
    }
    return used;
}

void Publisher::StoreProgress()
{
    info_.framesDone.store(ClampToInt32(delivered_), std::memory_order_relaxed);
    info_.startItem.store(item_, std::memory_order_relaxed);
    info_.partFramesDone.store(ClampToInt32(segmentDone_), std::memory_order_relaxed);
    info_.partLength.store(ClampToInt32(segment_.length), std::memory_order_relaxed);
    info_.partIndex.store(std::max(part_, 0), std::memory_order_relaxed);
    info_.partFramesDoneCopy.store(ClampToInt32(segmentDone_), std::memory_order_relaxed);
}

AudioBlock* Publisher::NextBlock(bool peaks)
{
    if (total_ == 0 || kind_ == kRenderParseOnly)
        return nullptr;
    if (!positioned_)
        Position();
    // A block may code to nothing (the coder still collects its frame): the next one is taken,
    // so that only the end returns null.
    while (phase_ < 3) {
        AudioBlock* block = nullptr;
        int32_t bytes = 0;
        int32_t frames = 0;
        if (phase_ == 0) {
            const int32_t n = ProduceFrames(&block);
            if (n < 0)
                return nullptr;
            if (n > 0) {
                const int64_t before = delivered_;
                delivered_ += n;
                ApplyFades(block->samples, n, before);
                if (peaks && codec_ != kCodecL16)
                    TakePeaks(block->samples, n);
                frames = n;
                if (encoder_ != nullptr)
                    bytes = Convert(block->samples, n);
            } else {
                phase_ = encoder_ != nullptr ? 1 : 3;
            }
            StoreProgress();
        }
        if (phase_ == 1 || phase_ == 2) {
            if (block == nullptr)
                block = &tailBlock_;
            bytes += Finish(reinterpret_cast<uint8_t*>(block->samples) + bytes, bytes);
        }
        if (block == nullptr)
            return nullptr;
        if (encoder_ == nullptr) {
            block->count = frames;
            return block;
        }
        if (declaredBytes_ >= 0 && writtenBytes_ + bytes > declaredBytes_)
            bytes = int32_t(std::max<int64_t>(0, declaredBytes_ - writtenBytes_));
        if (peaks && codec_ == kCodecL16)
            TakePeaks16(reinterpret_cast<const uint8_t*>(block->samples), bytes / (2 * channels_));
        writtenBytes_ += bytes;
        block->count = bytes;
        if (bytes > 0)
            return block;
    }
    return nullptr;
}

// ---- header, levels and parts

const uint8_t* Publisher::Header(int32_t* length, char* extension, bool levl)
{
    if (length != nullptr)
        *length = 0;
    if (total_ == 0)
        return nullptr;
    if (!positioned_)
        Position();
    const char* ext = nullptr;
    const uint8_t* bytes = pcmHeader_;
    int32_t n = 0;
    if (kind_ == kRenderBwf) {
        ext = ".bwf";
        bytes = bwfHeader_;
        n = bwfLength_;
    } else if (kind_ == kRenderPlain) {
        if (codec_ == kCodecMp2) {
            ext = ".mp2";
        } else if (codec_ == kCodecAacHe || codec_ == kCodecAacHeV2) {
            ext = ".aac";
        } else {
            ext = ".wav";
            n = kPcmHeaderBytes;
            if (levl && peakCount_ > 0 && !riffRaised_) {
                // The levl chunk that follows the data is part of the RIFF.
                const uint32_t riff =
                    uint32_t(pcmHeader_[4] | pcmHeader_[5] << 8 | pcmHeader_[6] << 16 |
                             uint32_t(pcmHeader_[7]) << 24) +
                    uint32_t(peakCount_ * channels_ + kLevlBytes);
                pcmHeader_[4] = uint8_t(riff);
                pcmHeader_[5] = uint8_t(riff >> 8);
                pcmHeader_[6] = uint8_t(riff >> 16);
                pcmHeader_[7] = uint8_t(riff >> 24);
                riffRaised_ = true;
            }
        }
    }
    if (extension != nullptr && ext != nullptr)
        std::memcpy(extension, ext, 5);
    if (length != nullptr)
        *length = n;
    return bytes;
}

const uint8_t* Publisher::LevelChunk(int32_t* length)
{
    if (length != nullptr)
        *length = 0;
    if (peakBuffer_ == nullptr || peakCount_ == 0)
        return nullptr;
    LevlChunk levl;
    InitLevlChunk(&levl, uint32_t(channels_), uint32_t(peakCount_ * channels_));
    std::memcpy(peakBuffer_, &levl, sizeof(levl));
    if (length != nullptr)
        *length = int32_t(peakCount_ * channels_ + kLevlBytes);
    return peakBuffer_;
}

int32_t Publisher::WriteParts(const PlaylistItem* callerItems,
                              const PlaylistItem* fileItems,
                              int32_t count,
                              int32_t* results)
{
    EngineTrace(kTraceDebug, "Writing new parts");
    file_.CloseFile();
    int32_t failed = 0;
    for (int32_t i = 0; i < count; ++i) {
        const PlaylistItem& mine = callerItems[i];
        const PlaylistItem& stored = fileItems[i];
        int32_t result = kPartsUnchanged;
        const bool hasParts = mine.partCount > 0 && mine.parts != nullptr;
        const bool differs =
            hasParts &&
            (mine.partCount != stored.partCount || stored.parts == nullptr ||
             std::memcmp(mine.parts, stored.parts, sizeof(PlaylistPart) * size_t(mine.partCount)) !=
                 0);
        if (differs) {
            EngineTrace(kTraceDebug, "found diff");
            result = file_.WriteCues(&mine) ? kPartsWritten : kPartsFailed;
            if (result == kPartsFailed) {
                EngineTrace(kTraceError, "publish: parts of %s not stored", mine.path);
                ++failed;
            }
        }
        if (results != nullptr)
            results[i] = result;
    }
    return failed;
}

// ---- the Publish functions

void PublishCreate(Publisher** handle, RenderJob* job)
{
    if (handle == nullptr)
        return;
    *handle = job != nullptr ? new (std::nothrow) Publisher(job) : nullptr;
}

void PublishDestroy(Publisher** handle)
{
    if (handle == nullptr)
        return;
    delete *handle;
    *handle = nullptr;
}

const uint8_t* PublishHeader(Publisher** handle, int32_t* length, char* extension, int32_t levl)
{
    if (handle == nullptr || *handle == nullptr)
        return nullptr;
    return (*handle)->Header(length, extension, levl != 0);
}

AudioBlock* PublishNextBlock(Publisher** handle, int32_t peaks)
{
    if (handle == nullptr || *handle == nullptr)
        return nullptr;
    return (*handle)->NextBlock(peaks != 0);
}

const uint8_t* PublishLevelChunk(Publisher** handle, int32_t* length)
{
    if (handle == nullptr || *handle == nullptr) {
        if (length != nullptr)
            *length = 0;
        return nullptr;
    }
    return (*handle)->LevelChunk(length);
}

const PublishInfo* PublishGetInfo(Publisher** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return nullptr;
    return (*handle)->GetInfo();
}

int32_t
PublishWriteParts(Publisher** handle, const PlaylistItem* items, int32_t count, int32_t* results)
{
    PublishDestroy(handle);
    if (items == nullptr || count <= 0)
        return 0;
    PlaylistItem* copy =
        static_cast<PlaylistItem*>(std::malloc(sizeof(PlaylistItem) * size_t(count)));
    if (copy == nullptr) {
        for (int32_t i = 0; results != nullptr && i < count; ++i)
            results[i] = kPartsFailed;
        return count;
    }
    std::memcpy(static_cast<void*>(copy), items, sizeof(PlaylistItem) * size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        copy[i].partCount = 0;
        copy[i].parts = nullptr;
        copy[i].peakBytes = 0;
        copy[i].peaks = nullptr;
    }
    RenderJob job;
    job.kind = kRenderParseOnly;
    job.startItem = -1;
    job.itemCount = count;
    job.items = copy;
    int32_t failed = count;
    Publisher* reader = new (std::nothrow) Publisher(&job);
    if (reader != nullptr) {
        failed = reader->WriteParts(items, copy, count, results);
        delete reader;
    }
    for (int32_t i = 0; i < count; ++i)
        FreePlaylistItem(&copy[i]);
    std::free(copy);
    if (handle != nullptr)
        *handle = nullptr;
    return failed;
}
