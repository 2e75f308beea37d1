// Receiver decoder dispatch: format detection of a new stream, opening and closing the decoder,
// and the per-codec decoding of one payload.
// Threads: the one thread that owns decoding (receiver.h); the receive fields of the
// EngineConfig it writes are read by the GUI thread (relaxed: display values that stand alone).
// Allocates nothing: the decoder states and the converter's storage belong to the receiver and
// exist from its construction.
#include "g711.h"
#include "pcm.h"
#include "receiver.h"
#include "sipsession.h"

namespace {

bool IsAac(int32_t codec)
{
    return codec == kCodecAacHe || codec == kCodecAacHeV2 ||
           (codec >= kCodecAacLc && codec <= kCodecAacEldV2);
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
    if (decCodec_ < 0)
        return;
    if (IsPlugged(decCodec_))
        ClosePluggedDecoder();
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
    if (IsSipProtocol(protocol_) && payloadType >= 96 && payloadType <= 127) {
        // A SIP peer may send another dynamic type than the negotiated one: the format still
        // comes from the negotiation, and the type actually sent is the one decoded from now on.
        found = PayloadFromSdp(payloadType, &f);
    } else {
        found = DetectPayloadFormat(payloadType, payload, length, false, nullptr, &f);
    }
    if (!found || InitDecoder(f, length, payload) <= 0) {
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
    (void)length;
    (void)payload;
    // Layer II (from the first frame header, or under SIP the negotiated frame length), AAC (raw
    // with the negotiated configuration under SIP, else ADTS or LOAS), Opus (from the first
    // packet) and the ULCC states open here once their glue exists. Until then the detected
    // format stands, so the receive fields report what the peer sends. Opus needs its channel
    // count from the first packet: without one there is nothing to open.
    return f.channels;
}

int32_t Receiver::DecodePlugged(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* p)
{
    (void)out;
    (void)maxFrames;
    (void)length;
    (void)p;
    return 0;  // no decoder yet: no audio
}

void Receiver::ClosePluggedDecoder() {}
