// Receiver decoder dispatch: format detection of a new stream, opening and closing the decoder,
// and the per-codec decoding of one payload.
// Threads: the one thread that owns decoding (receiver.h); the receive fields of the
// EngineConfig it writes are read by the GUI thread (relaxed: display values that stand alone).
// Allocates nothing: the decoder states and the converter's storage belong to the receiver and
// exist from its construction.
#include "g711.h"
#include "mp2dec.h"
#include "pcm.h"
#include "receiver.h"
#include "sipsession.h"

namespace {

bool IsAac(int32_t codec)
{
    return codec == kCodecAacHe || codec == kCodecAacHeV2 ||
           (codec >= kCodecAacLc && codec <= kCodecAacEldV2);
}

bool IsOpus(int32_t codec)
{
    return codec == kCodecOpusLowDelay || codec == kCodecOpusVoice || codec == kCodecOpusAudio;
}

// Object types the AAC decoder reports.
constexpr int32_t kAotAacLd = 23;
constexpr int32_t kAotAacEld = 39;
// Access units one RFC 3640 payload may carry: the AU-headers-length field counts 16-bit
// headers in its upper 12 bits, and the packetiser sends at most 15.
constexpr int32_t kMaxAccessUnits = 15;

// A Layer II payload under a dynamic type may still begin with the RFC 2250 header (must-be-zero
// word and fragment offset); no frame header starts with a zero byte.
const uint8_t* SkipMpegHeader(const uint8_t* p, int32_t* length)
{
    if (*length >= 4 && p[0] == 0) {
        *length -= 4;
        return p + 4;
    }
    return p;
}

// Codecs whose decoder comes with its codec glue and plugs in below.
bool IsPlugged(int32_t codec)
{
    return codec == kCodecMp2 || IsAac(codec) || codec == kCodecOpusLowDelay ||
           codec == kCodecOpusVoice || codec == kCodecOpusAudio || codec == kCodecUlcc ||
           codec == kCodecUlcc24 || codec == kCodecUlccS;
}

}  // namespace

void Receiver::CloseDecoder()
{
    config->decodeFlags.fetch_and(~1, std::memory_order_relaxed);
    // Also without a decoder codec: a detection that opened a coder and then failed leaves it.
    ClosePluggedDecoder();
    if (decCodec_ < 0)
        return;
    decCodec_ = -1;
    converting_ = false;
}

bool Receiver::PayloadFromSdp(int32_t receivedType, PayloadFormat* out) const
{
    NegotiatedReceive n;
    if (sipSession != nullptr) {
        n.payload = &sipSession->receivePayload;
        n.clearMode = sipSession->Option(kParamClearMode);
    }
    n.sendCodec = config->codec;
    n.sendChannels = config->channels;
    n.sendRateHz = config->networkRate;
    n.sendBitrate = config->bitrate;
    return ::PayloadFromSdp(receivedType, n, out);
}

bool Receiver::DetectFormat(uint8_t payloadType, const uint8_t* payload, int32_t length)
{
    avgFrames_ = 0;
    PayloadFormat f;
    bool found;
    sdpFormat_ = IsSipProtocol(protocol_) && payloadType >= 96 && payloadType <= 127;
    if (sdpFormat_) {
        // A SIP peer may send another dynamic type than the negotiated one: the format still
        // comes from the negotiation, and the type actually sent is the one decoded from now on.
        found = PayloadFromSdp(payloadType, &f);
    } else {
        found = DetectPayloadFormat(payloadType, payload, length, false, nullptr, &f);
    }
    // The engine's own Opus type carries the sender's bit-rate byte in front of the packet.
    const int32_t skip = payloadType == kPayloadTypeOpus && length > 0 ? 1 : 0;
    if (!found || InitDecoder(f, length - skip, payload + skip) <= 0) {
        // Nothing fits: no decoder, and the next packet is examined again.
        CloseDecoder();
        decRate_ = 48000;
        decType_ = -1;
        counters.noDecoder.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    decType_ = payloadType;
    return true;
}

int32_t Receiver::InitDecoder(const PayloadFormat& f, int32_t length, const uint8_t* payload)
{
    if (decCodec_ != f.codec)
        CloseDecoder();
    config->decodeFlags.fetch_and(~1, std::memory_order_relaxed);
    avgBitrate_ = 64000;
    packetsDecoded_ = 0;
    int32_t channels = f.channels;
    int32_t kbps = f.bitrateKbps;
    switch (f.codec) {
    case kCodecL16:
    case kCodecL24: break;
    case kCodecG711A:
    case kCodecG711U: kbps = 64; break;
    case kCodecG722:
        G722ResetDecoder(&g722_);
        kbps = 64;
        break;
    default:
        if (!IsPlugged(f.codec))
            return 0;
        channels = OpenPluggedDecoder(f, length, payload);
        break;
    }
    if (channels < 1 || channels > kSrcMaxChannels || f.rateHz <= 0) {
        CloseDecoder();
        return 0;
    }
    // The converter from the decoded rate to the output rate, set up here on the thread that
    // decodes: its storage was reserved with the receiver. A pair it cannot hold means no codec.
    converting_ = false;
    if (f.rateHz != outputRate_) {
        if (SrcInitReserved(&src_, f.rateHz, outputRate_, channels) != kSrcOk) {
            CloseDecoder();
            return 0;
        }
        converting_ = true;
    }
    if (channels != concealChannels_) {
        // The last frame of a stream with other channels cannot be concealed or faded into.
        concealFrames_ = 0;
        crossFade_ = false;
    }
    decCodec_ = f.codec;
    decChannels_ = channels;
    decRate_ = f.rateHz;
    mp2FrameBytes_ = f.frameBytes;
    if (ReportsReceiveFormat(protocol_)) {
        config->rxChannels.store(channels, std::memory_order_relaxed);
        config->rxCodec.store(f.codec, std::memory_order_relaxed);
        config->rxRate.store(f.rateHz, std::memory_order_relaxed);
        config->rxBitrate.store(kbps * 1000, std::memory_order_relaxed);
    }
    return channels;
}

int32_t Receiver::DecodeCodec(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* p)
{
    const int32_t ch = decChannels_ > 0 ? decChannels_ : 1;
    int32_t frames = 0;
    int32_t whole = 0;  // frames the payload holds
    switch (decCodec_) {
    case kCodecL16:
        // Whole frames only; a trailing partial frame is ignored.
        whole = length / (2 * ch);
        frames = whole < maxFrames ? whole : maxFrames;
        UnpackL16(p, frames * ch * 2, out);
        break;
    case kCodecL24:
        whole = length / (3 * ch);
        frames = whole < maxFrames ? whole : maxFrames;
        UnpackL24(p, frames * ch * 3, out);
        break;
    case kCodecG711A:
    case kCodecG711U:
        // One byte per 8000 Hz sample; law 0 is A-law (codec 7), 1 u-law (codec 8).
        whole = length;
        frames = whole < maxFrames ? whole : maxFrames;
        frames = G711Decode(out, frames, p, decCodec_ - kCodecG711A);
        break;
    case kCodecG722: {
        // Two 16000 Hz samples per byte.
        whole = 2 * length;
        const int32_t bytes = length < maxFrames / 2 ? length : maxFrames / 2;
        frames = G722Decode(out, bytes, p, &g722_);
        break;
    }
    default:
        if (IsPlugged(decCodec_))
            return DecodePlugged(out, maxFrames, length, p);
        return 0;
    }
    if (whole > frames)
        counters.droppedSamples.fetch_add(static_cast<int64_t>(whole - frames) * ch,
                                          std::memory_order_relaxed);
    return frames;
}

void Receiver::MarkDecoded()
{
    ++packetsDecoded_;
    if (DecodeFlagDue(decCodec_,
                      IsSipProtocol(protocol_),
                      packetsDecoded_,
                      pps_.load(std::memory_order_relaxed)))
        config->decodeFlags.fetch_or(1, std::memory_order_relaxed);
}

// ---- plug points

int32_t Receiver::OpenPluggedDecoder(const PayloadFormat& f, int32_t length, const uint8_t* payload)
{
    if (IsOpus(f.codec)) {
        // The channel count is the first packet's, whatever the detection guessed.
        const int32_t channels = OpusOpenDecoder(&opus_, payload, length);
        return channels > 0 ? channels : 0;
    }
    if (f.codec == kCodecMp2) {
        // Frame lengths come from each frame's header; the detected (or negotiated) bit rate
        // only sizes free-format frames.
        int32_t n = length;
        const uint8_t* p = payload != nullptr ? SkipMpegHeader(payload, &n) : nullptr;
        Mp2OpenDecoder(&mp2_,
                       p != nullptr && n >= kMp2HeaderBytes ? p : nullptr,
                       f.channels,
                       f.bitrateKbps * 1000);
        return mp2_.channels;
    }
    if (f.codec == kCodecUlcc) {
        // 16-bit ULCC carries one mono or stereo stream.
        if (f.channels < 1 || f.channels > 2)
            return 0;
        UlccResetDecoder(&ulcc_[0], f.channels, 16);
        return f.channels;
    }
    if (f.codec == kCodecUlcc24) {
        // One stream for 1 or 2 channels, the fixed groups for 6 and 8; nothing else.
        const UlccGroup* groups = nullptr;
        const int32_t count = UlccGroupsFor(f.channels, &groups);
        for (int32_t g = 0; g < count; ++g)
            UlccResetDecoder(&ulcc_[groups[g].slot], groups[g].channels, 24);
        return count > 0 ? f.channels : 0;
    }
    if (f.codec == kCodecUlccS) {
        UlccsResetDecoder(&ulcc_[0]);
        return 1;
    }
    if (!IsAac(f.codec))
        return f.channels;
    const bool lowDelay =
        f.codec == kCodecAacLd || f.codec == kCodecAacEld || f.codec == kCodecAacEldV2;
    if (lowDelay && aac_.decoder != nullptr)
        return f.channels;  // the same low-delay stream again: its decoder keeps its state
    int status;
    if (sdpFormat_) {
        // RFC 3640: raw access units, configured by the negotiated AudioSpecificConfig.
        const char* text = sipSession != nullptr ? sipSession->receivePayload.config : "";
        status = AacOpenDecoder(&aac_, 2, text);
    } else {
        status = AacOpenDecoder(&aac_, lowDelay ? 1 : 0, nullptr);
    }
    if (status != 0) {
        AacCloseDecoder(&aac_);
        return 0;
    }
    // The decoder sets the stream up (and allocates) at its first frame: here, on opening,
    // rather than in a decode call. Under SIP the first access unit is the frame.
    int32_t offsets[kMaxAccessUnits];
    int32_t sizes[kMaxAccessUnits];
    if (sdpFormat_ && SplitAccessUnits(payload, length, offsets, sizes, kMaxAccessUnits) > 0)
        AacPrimeDecoder(&aac_, payload + offsets[0], sizes[0]);
    else
        AacPrimeDecoder(&aac_, payload, length);
    return f.channels;
}

bool Receiver::FollowDecodedFormat(int32_t codec, int32_t channels, int32_t rateHz)
{
    if (channels < 1 || channels > kSrcMaxChannels || rateHz <= 0 || rateHz > kMaxDecodedRate)
        return false;
    const bool layout = channels != decChannels_ || rateHz != decRate_;
    if (!layout && codec == decCodec_)
        return false;
    if (layout) {
        // The converter is set up again from the storage reserved with the receiver.
        converting_ = false;
        if (rateHz != outputRate_) {
            if (SrcInitReserved(&src_, rateHz, outputRate_, channels) != kSrcOk)
                return true;  // cannot happen: the storage holds any decoded rate
            converting_ = true;
        }
        if (channels != concealChannels_) {
            concealFrames_ = 0;
            crossFade_ = false;
        }
        decChannels_ = channels;
        decRate_ = rateHz;
    }
    decCodec_ = codec;
    if (ReportsReceiveFormat(protocol_)) {
        config->rxChannels.store(channels, std::memory_order_relaxed);
        config->rxCodec.store(codec, std::memory_order_relaxed);
        config->rxRate.store(rateHz, std::memory_order_relaxed);
    }
    return layout;
}

int32_t Receiver::DecodeAac(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* p)
{
    const int32_t ch = decChannels_ > 0 ? decChannels_ : 1;
    const int32_t capacity = maxFrames * ch;
    int32_t offsets[kMaxAccessUnits];
    int32_t sizes[kMaxAccessUnits];
    // Under SIP each access unit behind the AU headers is decoded in turn; a section whose sizes
    // do not add up, and every payload outside SIP, is decoded whole.
    int32_t units = sdpFormat_ ? SplitAccessUnits(p, length, offsets, sizes, kMaxAccessUnits) : 0;
    if (units == 0) {
        units = 1;
        offsets[0] = 0;
        sizes[0] = length;
    }
    int32_t at = 0;  // [samples] written
    bool refused = false;
    for (int32_t u = 0; u < units; ++u) {
        int32_t written = 0;
        const int32_t r =
            AacDecodeFrame(&aac_, out + at, capacity - at, p + offsets[u], sizes[u], 0, &written);
        at += written;
        refused = refused || r == -3;
    }
    int32_t streamChannels = 0;
    int32_t rate = 0;
    int32_t aot = 0;
    int32_t flags = 0;
    int32_t bitrate = 0;
    int32_t frameSize = 0;
    AacGetStreamInfo(&aac_, &streamChannels, &rate, &aot, &flags, &bitrate, &frameSize);
    if (refused && streamChannels > 0)  // a frame that did not fit (or would not decode)
        counters.droppedSamples.fetch_add(static_cast<int64_t>(frameSize) * streamChannels,
                                          std::memory_order_relaxed);
    if (streamChannels <= 0 || at < streamChannels)
        return 0;
    int32_t frames = at / streamChannels;
    int32_t codec = decCodec_;
    if (!sdpFormat_) {
        // The stream tells what the ADTS or LOAS header could only suggest.
        if ((flags & kAacFlagPs) != 0)
            codec = kCodecAacHeV2;
        else if (aot == kAotAacLd)
            codec = kCodecAacLd;
        else if (aot == kAotAacEld)
            codec = (flags & kAacFlagMps) != 0 ? kCodecAacEldV2 : kCodecAacEld;
        if (bitrate > 0) {
            // Average over about a quarter of a second of packets.
            const int32_t pps = pps_.load(std::memory_order_relaxed);
            const int32_t weight = pps / 4 > 1 ? pps / 4 : 1;
            avgBitrate_ += (bitrate - avgBitrate_) / weight;
            const int32_t step = avgBitrate_ <= 32000 ? 4000 : 8000;
            if (ReportsReceiveFormat(protocol_))
                config->rxBitrate.store((avgBitrate_ + step / 2) / step * step,
                                        std::memory_order_relaxed);
        }
    }
    int32_t channels = streamChannels;
    if (codec == kCodecAacHe && ch == 1 && streamChannels == 2) {
        // fdk-aac gives mono AAC-HE as two equal channels (it cannot rule out parametric
        // stereo): the stream stays mono, every second sample is kept.
        for (int32_t i = 0; i < frames; ++i)
            out[i] = out[2 * i];
        channels = 1;
    }
    if (FollowDecodedFormat(codec, channels, rate))
        return 0;  // decoded for another layout; the next payload decodes in the new one
    return frames;
}

int32_t Receiver::DecodePlugged(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* p)
{
    if (IsOpus(decCodec_)) {
        int32_t all = 0;
        const int32_t frames = OpusDecodePacket(&opus_, out, maxFrames, length, p, &all);
        if (all > frames)
            counters.droppedSamples.fetch_add(static_cast<int64_t>(all - frames) * decChannels_,
                                              std::memory_order_relaxed);
        return frames;
    }
    if (IsAac(decCodec_))
        return DecodeAac(out, maxFrames, length, p);
    if (decCodec_ == kCodecMp2)
        return DecodeMp2(out, maxFrames, length, p);
    if (decCodec_ == kCodecUlcc || decCodec_ == kCodecUlcc24 || decCodec_ == kCodecUlccS)
        return DecodeUlcc(out, maxFrames, length, p);
    return 0;
}

// Whole blocks only, and only as many as maxFrames holds (the rest is counted as dropped). Each
// block is decoded into a small local array and widened to the engine format: 16-bit samples
// (ULCC, ULCC-s) shifted left by 16, 24-bit ones (full scale 2^27) by 4.
int32_t Receiver::DecodeUlcc(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* p)
{
    const int32_t ch = decChannels_;
    if (decCodec_ == kCodecUlccS) {
        const int32_t whole = length / kUlccsBlockBytes;
        const int32_t blocks =
            whole < maxFrames / kUlccsBlockSamples ? whole : maxFrames / kUlccsBlockSamples;
        int16_t pcm[kUlccsBlockSamples];
        for (int32_t k = 0; k < blocks; ++k) {
            UlccsDecode(p + k * kUlccsBlockBytes, pcm, kUlccsBlockBytes, &ulcc_[0]);
            int32_t* o = out + k * kUlccsBlockSamples;
            for (int32_t i = 0; i < kUlccsBlockSamples; ++i)
                o[i] = static_cast<int32_t>(static_cast<uint32_t>(pcm[i]) << 16);
        }
        if (whole > blocks)
            counters.droppedSamples.fetch_add(static_cast<int64_t>(whole - blocks) *
                                                  kUlccsBlockSamples,
                                              std::memory_order_relaxed);
        return blocks * kUlccsBlockSamples;
    }
    const UlccGroup* groups = nullptr;
    const int32_t count = UlccGroupsFor(ch, &groups);
    if (count == 0 || (decCodec_ == kCodecUlcc && ch > 2))
        return 0;
    // One row: a block of every stream; a payload holds whole rows, each stream's blocks in turn.
    int32_t rowBytes = 0;
    for (int32_t g = 0; g < count; ++g)
        rowBytes += ulcc_[groups[g].slot].bytesPerBlock;
    const int32_t whole = length / rowBytes;
    const int32_t fit = maxFrames / kUlccBlockFrames;
    const int32_t blocks = whole < fit ? whole : fit;
    int32_t at = 0;  // [bytes] where the stream's blocks start
    for (int32_t g = 0; g < count; ++g) {
        const UlccGroup& group = groups[g];
        UlccDecoderState* d = &ulcc_[group.slot];
        for (int32_t k = 0; k < blocks; ++k) {
            const uint8_t* block = p + at + k * d->bytesPerBlock;
            int32_t* o = out + (k * kUlccBlockFrames) * ch + group.firstChannel;
            if (decCodec_ == kCodecUlcc) {
                int16_t pcm[2 * kUlccBlockFrames];
                UlccDecode16(block, pcm, d->bytesPerBlock, d);
                for (int32_t i = 0; i < kUlccBlockFrames; ++i)
                    for (int32_t c = 0; c < group.channels; ++c)
                        o[i * ch + c] = static_cast<int32_t>(
                            static_cast<uint32_t>(pcm[i * group.channels + c]) << 16);
            } else {
                int32_t pcm[2 * kUlccBlockFrames];
                UlccDecode24(block, pcm, d->bytesPerBlock, d);
                for (int32_t i = 0; i < kUlccBlockFrames; ++i)
                    for (int32_t c = 0; c < group.channels; ++c)
                        o[i * ch + c] = pcm[i * group.channels + c] * 16;
            }
        }
        at += whole * d->bytesPerBlock;
    }
    if (whole > blocks)
        counters.droppedSamples.fetch_add(static_cast<int64_t>(whole - blocks) * kUlccBlockFrames *
                                              ch,
                                          std::memory_order_relaxed);
    return blocks * kUlccBlockFrames;
}

int32_t Receiver::DecodeMp2(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* p)
{
    p = SkipMpegHeader(p, &length);
    const int32_t ch = mp2_.channels;
    int32_t at = 0;       // [frames] written
    int64_t dropped = 0;  // [samples] decodable but beyond maxFrames
    int32_t pos = 0;
    while (length - pos >= kMp2HeaderBytes) {
        const uint8_t* frame = p + pos;
        int32_t n = Mp2FrameLength(&mp2_, frame);
        const bool header = n > 0;
        if (!header)
            n = mp2_.frameLength;  // no frame starts here: step over the last known length
        if (n <= 0)
            n = length - pos;  // nothing known yet: the rest is dropped
        const int32_t have = n < length - pos ? n : length - pos;
        if (header && have == n && at + kMp2FrameSamples > maxFrames) {
            // Decodable, but beyond what the caller holds.
            dropped += int64_t{kMp2FrameSamples} * ch;
        } else {
            // A bad header or a truncated frame is refused here and counted by the decoder.
            const uint8_t* next = pos + n + kMp2HeaderBytes <= length ? frame + n : nullptr;
            if (Mp2DecodeFrame(&mp2_, frame, have, next, out + int64_t{at} * ch) == kMp2DecodeOk)
                at += kMp2FrameSamples;
        }
        pos += n;
    }
    if (dropped > 0)
        counters.droppedSamples.fetch_add(dropped, std::memory_order_relaxed);
    return at;
}

void Receiver::ClosePluggedDecoder()
{
    Mp2CloseDecoder(&mp2_);
    OpusCloseDecoder(&opus_);
    AacCloseDecoder(&aac_);
}
