// Layer II decoding through libmad (mp2dec.h).
// Threads: the decoding thread calls everything but Mp2TakeLogLine, which runs on the log's
// consumer. Hand-over: the log queue is an index pair (logWrite, logRead), one producer and one
// consumer. Allocates nothing.
#include "mp2dec.h"

#include <cstdio>
#include <cstring>

namespace {

// Layer II bit rates [kbit/s] by index. 0 is free format, 15 forbidden.
constexpr int32_t kMpeg1Kbps[16] = {
    0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1};
constexpr int32_t kMpeg2Kbps[16] = {
    0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
// Sample rates by the two sampling-frequency bits; 3 is reserved.
constexpr int32_t kMpeg1Rates[4] = {44100, 48000, 32000, -1};
constexpr int32_t kMpeg2Rates[4] = {22050, 24000, 16000, -1};

constexpr int32_t kModeDualChannel = 2;  // the header's mode bits (byte 3, bits 7-6)
constexpr int32_t kModeSingleChannel = 3;
constexpr int32_t kEmphasisReserved = 2;
constexpr int32_t kMaxBitrate = 384000;     // [bit/s] the highest Layer II rate
constexpr int32_t kDefaultBitrate = 64000;  // [bit/s] when none is configured
constexpr int32_t kRoundQ28To16 = 4096;     // half of the 13 bits dropped below
constexpr int32_t kMadMax = (1 << 28) - 1;  // libmad's full scale (MAD_F_ONE) less one step
constexpr int32_t kMadMin = -(1 << 28);     //

struct Header {
    bool mpeg1;
    int32_t bitrateIndex;
    int32_t rateIndex;
    bool padding;
    int32_t mode;
    int32_t emphasis;
};

// Reads the 4 bytes as a Layer II header; false for another layer, a missing sync or a
// reserved or forbidden field.
bool ParseHeader(const uint8_t* h, Header* out)
{
    if (h[0] != 0xFF)
        return false;
    // Byte 1 without its protection bit: 0xFC MPEG-1 Layer II, 0xF4 MPEG-2 Layer II.
    const uint8_t id = h[1] & 0xFE;
    if (id != 0xFC && id != 0xF4)
        return false;
    out->mpeg1 = id == 0xFC;
    out->bitrateIndex = h[2] >> 4;
    out->rateIndex = (h[2] >> 2) & 3;
    out->padding = (h[2] & 0x02) != 0;
    out->mode = h[3] >> 6;
    out->emphasis = h[3] & 3;
    return out->bitrateIndex != 15 && out->rateIndex != 3 && out->emphasis != kEmphasisReserved;
}

void Push(Mp2Decoder* d, int32_t error, const uint8_t* header)
{
    const uint32_t w = d->logWrite.load(std::memory_order_relaxed);  // our own index
    const uint32_t r = d->logRead.load(std::memory_order_acquire);  // pairs with the take's release
    if (w - r >= static_cast<uint32_t>(kMp2LogSlots)) {
        d->counters.logLost.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    Mp2LogRecord& rec = d->log[w % kMp2LogSlots];
    rec.madError = error;
    rec.frame = d->frames;
    std::memcpy(rec.header, header, sizeof rec.header);
    d->logWrite.store(w + 1, std::memory_order_release);  // publishes the record
}

inline int32_t To16(mad_fixed_t s)
{
    int64_t v = static_cast<int64_t>(s) + kRoundQ28To16;
    v = v > kMadMax ? kMadMax : v < kMadMin ? kMadMin : v;
    return static_cast<int32_t>(v >> 13);
}

}  // namespace

const char* Mp2DecodeStatusText(int status)
{
    switch (status) {
    case kMp2DecodeOk: return "ok";
    case kMp2DecoderNotOpen: return "no Layer II decoder open";
    case kMp2BadHeader: return "no Layer II header, or a reserved header field";
    case kMp2BadLength: return "Layer II frame truncated or too long";
    case kMp2DecodeError: return "Layer II frame refused by the decoder";
    default: return "unknown Layer II status";
    }
}

int32_t Mp2FrameLength(Mp2Decoder* d, const uint8_t* header)
{
    Header h;
    if (header == nullptr || !ParseHeader(header, &h))
        return 0;
    const int32_t rate = h.mpeg1 ? kMpeg1Rates[h.rateIndex] : kMpeg2Rates[h.rateIndex];
    int64_t bitrate = (h.mpeg1 ? kMpeg1Kbps[h.bitrateIndex] : kMpeg2Kbps[h.bitrateIndex]) * 1000;
    if (bitrate == 0)
        bitrate = d != nullptr ? d->bitrate : 0;  // free format: the configured rate
    // 1152 samples of bitrate / rate bits each, in bytes: 144 x bitrate / rate.
    const int32_t length =
        static_cast<int32_t>(bitrate * kMp2FrameSamples / 8 / rate) + (h.padding ? 1 : 0);
    if (bitrate == 0)
        return 0;
    if (d != nullptr) {
        d->rateHz = rate;
        d->frameLength = length;
    }
    return length;
}

int Mp2OpenDecoder(Mp2Decoder* d, const uint8_t* header, int32_t channels, int32_t bitrate)
{
    // A second open keeps libmad's state (the synthesis filter runs on) and takes the new format.
    d->channels = channels <= 1 ? 1 : 2;
    d->bitrate = bitrate >= 1 && bitrate <= kMaxBitrate ? bitrate : kDefaultBitrate;
    if (header != nullptr)
        Mp2FrameLength(d, header);
    if (d->open)
        return kMp2DecodeOk;
    mad_stream_init(&d->stream);
    mad_stream_options(&d->stream, MAD_OPTION_IGNORECRC);
    mad_frame_init(&d->frame);
    mad_synth_init(&d->synth);
    d->frames = 0;
    d->open = true;
    return kMp2DecodeOk;
}

int Mp2DecodeFrame(
    Mp2Decoder* d, const uint8_t* frame, int32_t length, const uint8_t* next, int32_t* out)
{
    if (!d->open)
        return kMp2DecoderNotOpen;
    if (frame == nullptr || length < kMp2HeaderBytes) {
        d->counters.badLength.fetch_add(1, std::memory_order_relaxed);
        return kMp2BadLength;
    }
    const uint8_t* header = frame;
    Header h;
    int status = kMp2DecodeOk;
    if (!ParseHeader(header, &h)) {
        d->counters.badHeader.fetch_add(1, std::memory_order_relaxed);
        status = kMp2BadHeader;
    } else if (length > kMp2DecodeMaxFrameBytes || length != Mp2FrameLength(d, header)) {
        d->counters.badLength.fetch_add(1, std::memory_order_relaxed);
        status = kMp2BadLength;
    }
    if (status != kMp2DecodeOk) {
        Push(d, status, header);
        ++d->frames;
        return status;
    }
    // libmad reads the frame from its own header, checks that a sync word follows it and may
    // read up to MAD_BUFFER_GUARD bytes past the frame's end; a damaged frame reads zeros after
    // that, never an earlier frame's bytes.
    std::memcpy(d->buffer, frame, static_cast<size_t>(length));
    std::memcpy(d->buffer + length, next != nullptr ? next : frame, kMp2HeaderBytes);
    std::memset(d->buffer + length + kMp2HeaderBytes,
                0,
                static_cast<size_t>(kMp2ReadBytes - length - kMp2HeaderBytes));
    mad_stream_buffer(&d->stream, d->buffer, length + kMp2HeaderBytes + MAD_BUFFER_GUARD);
    d->stream.error = MAD_ERROR_NONE;
    const int decoded = mad_frame_decode(&d->frame, &d->stream);
    ++d->frames;
    if (decoded != 0) {
        const int32_t error = d->stream.error;
        --d->frames;  // the record names the frames before this one
        Push(d, error, header);
        ++d->frames;
        if (!MAD_RECOVERABLE(error)) {
            d->counters.bufferError.fetch_add(1, std::memory_order_relaxed);
            return kMp2DecodeError;
        }
        if (error < 0x0200) {
            // The header could not be read: the frame holds nothing to synthesise.
            d->counters.lostSync.fetch_add(1, std::memory_order_relaxed);
            return kMp2DecodeError;
        }
        // An error in the frame's data: libmad's own decoder plays such a frame on.
        d->counters.badFrame.fetch_add(1, std::memory_order_relaxed);
    }
    mad_synth_frame(&d->synth, &d->frame);
    const mad_pcm& pcm = d->synth.pcm;
    const int32_t n = pcm.length < kMp2FrameSamples ? pcm.length : kMp2FrameSamples;
    const mad_fixed_t* left = pcm.samples[0];
    const mad_fixed_t* right = pcm.channels == 2 ? pcm.samples[1] : pcm.samples[0];
    if (d->channels == 2) {
        for (int32_t i = 0; i < n; ++i) {
            out[2 * i] = To16(left[i]) * 65536;
            out[2 * i + 1] = To16(right[i]) * 65536;
        }
    } else if (pcm.channels == 1 || h.mode == kModeDualChannel || h.mode == kModeSingleChannel) {
        // Dual channel carries two programmes: the first is played.
        for (int32_t i = 0; i < n; ++i)
            out[i] = To16(left[i]) * 65536;
    } else {
        for (int32_t i = 0; i < n; ++i)
            out[i] = ((To16(left[i]) + To16(right[i])) / 2) * 65536;
    }
    d->counters.decoded.fetch_add(1, std::memory_order_relaxed);
    return kMp2DecodeOk;
}

void Mp2CloseDecoder(Mp2Decoder* d)
{
    if (!d->open)
        return;
    mad_synth_finish(&d->synth);
    mad_frame_finish(&d->frame);
    mad_stream_finish(&d->stream);
    d->open = false;
}

bool Mp2TakeLogLine(Mp2Decoder* d, char* line, int32_t bytes)
{
    const uint32_t r = d->logRead.load(std::memory_order_relaxed);   // our own index
    const uint32_t w = d->logWrite.load(std::memory_order_acquire);  // pairs with Push's release
    if (r == w || line == nullptr || bytes < 1)
        return false;
    const Mp2LogRecord rec = d->log[r % kMp2LogSlots];
    d->logRead.store(r + 1, std::memory_order_release);  // the slot may be written again
    const uint8_t* h = rec.header;
    if (rec.madError > 0)
        std::snprintf(line,
                      static_cast<size_t>(bytes),
                      "MAD_RECOVERABLE %d frame %lld header %02X %02X %02X %02X",
                      rec.madError,
                      static_cast<long long>(rec.frame),
                      h[0],
                      h[1],
                      h[2],
                      h[3]);
    else
        std::snprintf(line,
                      static_cast<size_t>(bytes),
                      "%s: frame %lld header %02X %02X %02X %02X",
                      Mp2DecodeStatusText(rec.madError),
                      static_cast<long long>(rec.frame),
                      h[0],
                      h[1],
                      h[2],
                      h[3]);
    return true;
}
