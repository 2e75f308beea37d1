// Encoder: object life, options, the encode dispatch table and the send gate.
// Threads: see encoder.h. Encode and EncodeAndSend allocate nothing and take no lock.
#include "encoder.h"

#include <thread>

#include "engine_trace.h"
#include "pcm.h"
#include "rt/frame_queue.h"
#include "sipsession.h"

static_assert(kMaxFrameSamples == static_cast<int32_t>(FrameQueue::kMaxSamples),
              "an encoder frame fills at most one frame-queue slot");

const char* EncoderStatusText(int status)
{
    switch (status) {
    case kEncoderOk: return "ok";
    case kEncoderNoConfig: return "no engine configuration";
    case kEncoderFrameTooLarge: return "the encoder frame does not fit a frame-queue slot";
    case kEncoderCodecOpen: return "the codec could not be opened";
    case kEncoderBadChannels: return "the channel count is outside 1 to 8";
    default: return "unknown encoder status";
    }
}

int16_t RoundTo16(int32_t sample)
{
    const int64_t v = (static_cast<int64_t>(sample) + 32768) >> 16;
    return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

int16_t DitherTo16(int32_t sample, uint32_t randomByte)
{
    const int64_t v =
        (static_cast<int64_t>(randomByte & 0xFFu) * 512 + 32768 + static_cast<int64_t>(sample)) >>
        16;
    return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

// ---- the dispatch table

namespace {

int32_t EncodeL16(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    const int32_t n = e->frameSize * e->channels;
    if (n <= 0 || n > capacity / 2)
        return 0;
    PackL16(frame, n, out);
    return 2 * n;
}

int32_t EncodeL24(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    const int32_t n = e->frameSize * e->channels;
    if (n <= 0 || n > capacity / 3)
        return 0;
    PackL24(frame, n, out);
    return 3 * n;
}

// Codecs whose coder lands later: they open (so the profile starts) and code nothing.
constexpr EncoderCodec kPending = {nullptr, nullptr, nullptr};
constexpr EncoderCodec kLinear16 = {nullptr, EncodeL16, nullptr};
constexpr EncoderCodec kLinear24 = {nullptr, EncodeL24, nullptr};

// Indexed by CodecId 0..27.
constexpr EncoderCodec kCodecTable[] = {
    kPending,   // 0 Layer II
    kPending,   // 1
    kPending,   // 2
    kPending,   // 3 AAC-HE
    kPending,   // 4 AAC-HEv2
    kPending,   // 5
    kPending,   // 6
    kPending,   // 7 G.711 A-law
    kPending,   // 8 G.711 u-law
    kPending,   // 9 G.722
    kLinear16,  // 10 L16
    kPending,   // 11 ULCC
    kPending,   // 12 ULCC-24
    kPending,   // 13
    kPending,   // 14
    kPending,   // 15
    kPending,   // 16 ULCC-s
    kPending,   // 17
    kPending,   // 18 Opus low delay
    kPending,   // 19 Opus voice
    kPending,   // 20 Opus audio
    kLinear24,  // 21 L24
    kPending,   // 22 AAC-LC
    kPending,   // 23 AAC-LD
    kPending,   // 24 AAC-ELD
    kPending,   // 25 AAC-ELDv2
    kPending,   // 26 follow the caller
    kPending,   // 27 no encoding
};
static_assert(sizeof(kCodecTable) / sizeof(kCodecTable[0]) == kCodecNone + 1);

}  // namespace

const EncoderCodec& EncoderCodecFor(int32_t codec)
{
    if (codec < 0 || codec > kCodecNone)
        return kPending;
    return kCodecTable[codec];
}

// ---- object life and options

Encoder::Encoder() = default;

Encoder::~Encoder()
{
    CloseCodec();
}

void Encoder::CloseCodec()
{
    if (codecOpen) {
        if (ops != nullptr && ops->close != nullptr)
            ops->close(this);
        EngineTrace(kTraceDebug, "encoder: codec %d closed", codec);
    }
    codecOpen = false;
    codec = kCodecNone;
}

void Encoder::SetOption(int32_t id, int32_t value)
{
    switch (id) {
    case kParamOpusMode: opusMode.store(value, std::memory_order_relaxed); break;
    case kParamStatsMode: statsMode.store(value, std::memory_order_relaxed); break;
    case kParamRedundancy: redundancyMs.store(value, std::memory_order_relaxed); break;
    case kParamLpFlag: lpFlag.store(value, std::memory_order_relaxed); break;
    default: break;
    }
}

int32_t Encoder::Option(int32_t id) const
{
    switch (id) {
    case kParamOpusMode: return opusMode.load(std::memory_order_relaxed);
    case kParamStatsMode: return statsMode.load(std::memory_order_relaxed);
    case kParamRedundancy: return redundancyMs.load(std::memory_order_relaxed);
    case kParamLpFlag: return lpFlag.load(std::memory_order_relaxed);
    default: return 0;
    }
}

// ---- the send gate. seq_cst on both sides: the GUI's sendOff_ store and its sendInside_ load
// cannot pass each other, nor can the encoding thread's add and load (as in rt/engine_gate.h).

void Encoder::StopSending()
{
    sendOff_.store(true);
    while (sendInside_.load() != 0)
        std::this_thread::yield();
}

// ---- encoding

bool Encoder::IsSipAac() const
{
    return IsSipProtocol(protocol) && ((codec >= 2 && codec <= kCodecAacHeV2) ||
                                       (codec >= kCodecAacLc && codec <= kCodecAacEldV2));
}

int Encoder::Encode(const int32_t* frame)
{
    payloadBytes = 0;
    if (ops == nullptr || ops->encode == nullptr)
        return 0;
    // SIP AAC: the codec writes behind the room for the RFC 3640 AU header section.
    const int32_t offset = IsSipAac() ? kAuHeaderSectionBytes : 0;
    int32_t samples = frameTimestampSamples;
    int32_t n =
        ops->encode(this, frame, payloadBuffer + offset, kMaxPayloadBytes - offset, &samples);
    if (n <= 0 || n > kMaxPayloadBytes - offset)
        return 0;  // no packet: a failed or empty encode is never a length
    if (offset != 0) {
        WriteAuHeaderSection(payloadBuffer, n);
        n += offset;
    }
    payloadBytes = n;

    if (protocol == kProtocolUdp) {
        // The bare payload, one datagram per frame.
        if (n > kMaxDatagramBytes) {
            refusedPackets.fetch_add(1, std::memory_order_relaxed);
        } else if (config->sendPacket != nullptr) {
            config->sendPacket(payloadBuffer, n, config);
        }
    } else if (IsSipProtocol(protocol)) {
        const int32_t type = sipSession != nullptr ? sipSession->SendPayloadType() : -1;
        SendRtp(payloadBuffer, n, samples, type);
    } else if (protocol >= kProtocolFirstRtp && protocol <= kProtocolSrtReceive) {
        SendRtp(payloadBuffer, n, samples, -1);
    }
    // Below 32 the stream source takes the coded frames (ShoutStream); any other protocol (the
    // renderer) sends nothing and reads the payload from Payload().
    return n;
}

int Encoder::EncodeAndSend(const int32_t* frame)
{
    sendInside_.fetch_add(1);
    int result = 0;
    if (!sendOff_.load() && codecOpen && config != nullptr && frame != nullptr) {
        // Until the sample-rate converter is built the device runs at the network rate, so a
        // frame at the audio rate is already a network frame.
        result = Encode(frame);
    }
    sendInside_.fetch_sub(1);
    return result;
}
