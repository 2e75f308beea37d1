// Encoder: object life, options, the encode dispatch table and the send gate.
// Threads: see encoder.h. Encode and EncodeAndSend allocate nothing and take no lock.
#include "encoder.h"

#include <algorithm>
#include <thread>

#include "engine_trace.h"
#include "pcm.h"
#include "rt/frame_queue.h"
#include "shoutstream.h"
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
    case kEncoderBadRate: return "the audio rate cannot be converted to the network rate";
    case kEncoderNoMemory: return "out of memory for the sample-rate converter";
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

// The first channel of a frame of frameSize x channels samples; the frame itself when mono.
const int32_t* FirstChannel(Encoder* e, const int32_t* frame)
{
    if (e->channels == 1)
        return frame;
    const int32_t n = std::min<int32_t>(e->frameSize, 960);
    for (int32_t i = 0; i < n; ++i)
        e->monoScratch[i] = frame[i * e->channels];
    return e->monoScratch;
}

int OpenG711(Encoder* e)
{
    G711ResetEncoder(&e->g711Decimator);
    return 0;
}

int32_t EncodeG711(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    // 960 frames at 48 kHz decimate to 160 codes.
    if (e->frameSize != 960 || capacity < e->frameSize / kG711Decimation)
        return 0;
    return G711Encode(
        e->setup.g711Law, FirstChannel(e, frame), e->frameSize, out, &e->g711Decimator);
}

int OpenG722(Encoder* e)
{
    G722ResetEncoder(&e->g722Encoder);
    return 0;
}

int32_t EncodeG722(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    // 960 frames at 48 kHz decimate to 320 samples at 16 kHz, coded two per byte.
    if (e->frameSize != 960 || capacity < e->frameSize / 6)
        return 0;
    return G722Encode(FirstChannel(e, frame), e->frameSize, out, &e->g722Encoder);
}

int OpenOpus(Encoder* e)
{
    const int status = OpusOpenEncoder(
        &e->opusEncoder, e->networkRate, e->config->bitrate, e->channels, e->setup.opusModeWord);
    if (status < 0)
        return status;
    if (e->opusEncoder.refusedSetting != 0)
        EngineTrace(kTraceWarning,
                    "encoder: Opus refused a setting of mode 0x%X (%d); libopus keeps its own",
                    e->setup.opusModeWord,
                    e->opusEncoder.refusedSetting);
    return 0;
}

int32_t EncodeOpus(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    return OpusEncodeFrame(&e->opusEncoder, frame, e->frameSize, e->channels, out, capacity);
}

void CloseOpus(Encoder* e)
{
    OpusCloseEncoder(&e->opusEncoder);
}

int OpenAac(Encoder* e)
{
    const EncoderCodecSetup& s = e->setup;
    if (AacOpenEncoder(&e->aacEncoder,
                       e->networkRate,
                       s.aacProfile,
                       s.aacChannels,
                       e->config->bitrate,
                       s.aacFrameLength,
                       s.sip) != 0) {
        AacCloseEncoder(&e->aacEncoder);
        return -1;
    }
    const uint8_t* asc = nullptr;
    const int32_t bytes = AacGetConfig(&e->aacEncoder, &asc);
    const int32_t kept = bytes < static_cast<int32_t>(sizeof(e->setup.aacAsc))
                             ? bytes
                             : static_cast<int32_t>(sizeof(e->setup.aacAsc));
    if (asc != nullptr && kept > 0)
        std::copy(asc, asc + kept, e->setup.aacAsc);
    e->setup.aacAscBytes = kept > 0 ? kept : 0;
    return 0;
}

int32_t
EncodeAac(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t* samples)
{
    const int32_t coded = e->setup.aacChannels;
    const int32_t n = e->frameSize * coded;
    if (coded < 1 || n <= 0 || n > kMaxFrameSamples)
        return 0;
    if (coded == e->channels) {
        for (int32_t i = 0; i < n; ++i)
            e->pcm16[i] = DitherTo16(frame[i], e->prng.Next());
    } else {
        // AAC-HEv2 codes two channels: a mono frame goes to both.
        for (int32_t i = 0; i < e->frameSize; ++i)
            for (int32_t c = 0; c < coded; ++c)
                e->pcm16[i * coded + c] =
                    DitherTo16(frame[i * e->channels + (c < e->channels ? c : 0)], e->prng.Next());
    }
    const int32_t bytes = AacEncodeFrame(&e->aacEncoder, e->pcm16, n, out, capacity);
    // An access unit lasts the encoder's frame length, which is not always the frame it was
    // handed: AAC-ELD with SBR takes two 480-sample frames for each 960-sample unit, and the
    // RTP clock must advance by what the unit holds.
    if (bytes > 0 && e->aacEncoder.frameLength > 0)
        *samples = e->aacEncoder.frameLength;
    return bytes;
}

void CloseAac(Encoder* e)
{
    AacCloseEncoder(&e->aacEncoder);
}

// Layer II hands each frame over one call late, through this function: the frame coded by the
// previous call lands in the current target.
int32_t Mp2EncoderOutput(void* context, const uint8_t* bytes, int32_t length)
{
    Encoder* e = static_cast<Encoder*>(context);
    if (e->mp2Target == nullptr || length <= 0)
        return 0;
    const int32_t room = e->mp2Room - e->mp2Written;
    const int32_t kept = length < room ? length : room;
    if (kept > 0)
        std::copy(bytes, bytes + kept, e->mp2Target + e->mp2Written);
    e->mp2Written += kept > 0 ? kept : 0;
    return kept;
}

int OpenMp2(Encoder* e)
{
    const int status = Mp2OpenEncoder(&e->mp2Encoder,
                                      Mp2EncoderOutput,
                                      e,
                                      e->setup.mp2RateCode,
                                      e->setup.mp2BitrateIndex,
                                      e->setup.mp2Stereo ? 1 : 0);
    if (status < 0) {
        EngineTrace(kTraceError, "encoder: Layer II refused: %s", Mp2StatusText(status));
        return status;
    }
    // The silent priming frame: coded with no target, so the first frame sent is silence.
    e->mp2Target = nullptr;
    Mp2EncodeFrame(&e->mp2Encoder);
    return 0;
}

int32_t EncodeMp2(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    const int32_t channels = e->mp2Encoder.channels;
    if (e->frameSize != kMp2FrameSamples || channels < 1 || e->channels < channels)
        return 0;
    for (int32_t i = 0; i < kMp2FrameSamples; ++i)
        for (int32_t c = 0; c < channels; ++c)
            e->mp2Encoder.input[c][i] = DitherTo16(frame[i * e->channels + c], e->prng.Next());
    e->mp2Target = out;
    e->mp2Room = capacity;
    e->mp2Written = 0;
    Mp2EncodeFrame(&e->mp2Encoder);
    e->mp2Target = nullptr;
    return e->mp2Written;
}

void CloseMp2(Encoder* e)
{
    e->mp2Target = nullptr;
    Mp2CloseEncoder(&e->mp2Encoder);
}

int OpenUlcc(Encoder* e)
{
    for (int32_t slot = 0; slot < kMaxUlccGroups; ++slot)
        UlccResetEncoder(&e->ulcc[slot], e->setup.ulccStateChannels[slot], e->setup.ulccBits);
    return 0;
}

// Codec 11: the frame rounded to 16 bits, then the 16-bit coder (mono or stereo).
int32_t EncodeUlcc(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    const int32_t n = e->frameSize * e->channels;
    const int32_t blockBytes = e->ulcc[0].bytesPerBlock;
    if (e->channels > 2 || n <= 0 || n > kMaxFrameSamples || (n + 31) / 32 * blockBytes > capacity)
        return 0;
    for (int32_t i = 0; i < n; ++i)
        e->pcm16[i] = RoundTo16(frame[i]);
    return UlccEncode16(e->pcm16, n, out, &e->ulcc[0]);
}

// Codec 12: one stream for 1 or 2 channels; for 6 and 8 the streams in wire order, each
// gathered from the interleaved frame, their blocks concatenated.
int32_t EncodeUlcc24(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    const UlccGroup* groups = nullptr;
    const int32_t count = UlccGroupsFor(e->channels, &groups);
    const int32_t frames = e->frameSize;
    if (count == 0 || frames <= 0 || frames * e->channels > kMaxFrameSamples)
        return 0;
    // 45 bytes per stereo block and 23 per mono block of 32 frames, at most 45 per channel pair.
    if ((frames + 31) / 32 * 23 * e->channels > capacity)
        return 0;
    if (count == 1)
        return UlccEncode24(frame, frames * e->channels, out, &e->ulcc[0]);
    if (frames > 256)
        return 0;
    int32_t at = 0;
    for (int32_t g = 0; g < count; ++g) {
        const UlccGroup& group = groups[g];
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < group.channels; ++c)
                e->ulccGroupSamples[i * group.channels + c] =
                    frame[i * e->channels + group.firstChannel + c];
        at += UlccEncode24(
            e->ulccGroupSamples, frames * group.channels, out + at, &e->ulcc[group.slot]);
    }
    return at;
}

int OpenUlccs(Encoder* e)
{
    UlccsResetEncoder(&e->ulccs);
    return 0;
}

// Codec 16: the first channel at 48 kHz, decimated by 5 and coded in 96-sample blocks.
int32_t EncodeUlccs(Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t*)
{
    if (e->frameSize != 960 || capacity < 128)
        return 0;
    return UlccsEncode(FirstChannel(e, frame), e->frameSize, out, &e->ulccs);
}

// Codecs whose coder lands later: they open (so the profile starts) and code nothing.
constexpr EncoderCodec kPending = {nullptr, nullptr, nullptr};
constexpr EncoderCodec kLinear16 = {nullptr, EncodeL16, nullptr};
constexpr EncoderCodec kLinear24 = {nullptr, EncodeL24, nullptr};
constexpr EncoderCodec kG711 = {OpenG711, EncodeG711, nullptr};
constexpr EncoderCodec kG722 = {OpenG722, EncodeG722, nullptr};
constexpr EncoderCodec kOpus = {OpenOpus, EncodeOpus, CloseOpus};
constexpr EncoderCodec kAac = {OpenAac, EncodeAac, CloseAac};
constexpr EncoderCodec kMp2 = {OpenMp2, EncodeMp2, CloseMp2};
constexpr EncoderCodec kUlcc = {OpenUlcc, EncodeUlcc, nullptr};
constexpr EncoderCodec kUlcc24 = {OpenUlcc, EncodeUlcc24, nullptr};
constexpr EncoderCodec kUlccs = {OpenUlccs, EncodeUlccs, nullptr};

// Indexed by CodecId 0..27.
constexpr EncoderCodec kCodecTable[] = {
    kMp2,       // 0 Layer II
    kPending,   // 1
    kPending,   // 2
    kAac,       // 3 AAC-HE
    kAac,       // 4 AAC-HEv2
    kPending,   // 5
    kPending,   // 6
    kG711,      // 7 G.711 A-law
    kG711,      // 8 G.711 u-law
    kG722,      // 9 G.722
    kLinear16,  // 10 L16
    kUlcc,      // 11 ULCC
    kUlcc24,    // 12 ULCC-24
    kPending,   // 13
    kPending,   // 14
    kPending,   // 15
    kUlccs,     // 16 ULCC-s
    kPending,   // 17
    kOpus,      // 18 Opus low delay
    kOpus,      // 19 Opus voice
    kOpus,      // 20 Opus audio
    kLinear24,  // 21 L24
    kAac,       // 22 AAC-LC
    kAac,       // 23 AAC-LD
    kAac,       // 24 AAC-ELD
    kAac,       // 25 AAC-ELDv2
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
    // The library coders are released whatever the dispatch entry says (tests may replace it),
    // so no coder outlives its codec; closing a closed one does nothing.
    OpusCloseEncoder(&opusEncoder);
    AacCloseEncoder(&aacEncoder);
    mp2Target = nullptr;
    Mp2CloseEncoder(&mp2Encoder);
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
    return EncodeAt(frame, 0);
}

int Encoder::EncodeAt(const int32_t* frame, int32_t at)
{
    payloadBytes = at;
    if (ops == nullptr || ops->encode == nullptr || at < 0 || at > kPayloadBufferBytes)
        return 0;
    // Room for one more frame: kMaxPayloadBytes, or what is left behind the earlier ones.
    const int32_t room =
        kPayloadBufferBytes - at < kMaxPayloadBytes ? kPayloadBufferBytes - at : kMaxPayloadBytes;
    uint8_t* const payload = payloadBuffer + at;
    // SIP AAC: the codec writes behind the room for the RFC 3640 AU header section.
    const int32_t offset = IsSipAac() ? kAuHeaderSectionBytes : 0;
    int32_t samples = frameTimestampSamples;
    int32_t n = ops->encode(this, frame, payload + offset, room - offset, &samples);
    if (n <= 0 || n > room - offset)
        return 0;  // no packet: a failed or empty encode is never a length
    if (offset != 0) {
        WriteAuHeaderSection(payload, n);
        n += offset;
    }
    payloadBytes = at + n;

    if (protocol == kProtocolUdp) {
        // The bare payload, one datagram per frame.
        if (n > kMaxDatagramBytes) {
            refusedPackets.fetch_add(1, std::memory_order_relaxed);
        } else if (config->sendPacket != nullptr) {
            config->sendPacket(payload, n, config);
        }
    } else if (IsSipProtocol(protocol)) {
        const int32_t type = sipSession != nullptr ? sipSession->SendPayloadType() : -1;
        SendRtp(payload, n, samples, type);
    } else if (protocol >= kProtocolFirstRtp && protocol <= kProtocolSrtReceive) {
        SendRtp(payload, n, samples, -1);
    } else if (IsStreamingProtocol(protocol)) {
        // The stream source copies the coded frame into its ring; it never blocks.
        if (stream != nullptr)
            stream->Send(payload, n);
    }
    // Any other protocol (the renderer) sends nothing and reads the payload from Payload().
    return n;
}

int Encoder::EncodeAndSend(const int32_t* frame)
{
    sendInside_.fetch_add(1);
    int result = 0;
    if (!sendOff_.load() && codecOpen && config != nullptr && frame != nullptr) {
        if (!converterOn) {
            result = Encode(frame);  // at equal rates a handed frame is a network frame
        } else {
            // The frame joins the input held so far; every network frame that input allows is
            // made, coded behind the ones before it and sent. The converter keeps the rest (it
            // moves it to the front of its buffer when the next frame arrives), so no input is
            // lost or repeated and the network rate holds exactly over any length of time.
            payloadBytes = 0;
            if (SrcAppendInput(&src, frame, inputFrameSize) != kSrcOk)
                inputOverruns.fetch_add(1, std::memory_order_relaxed);
            while (payloadBytes <= kPayloadBufferBytes - kMaxPayloadBytes &&
                   SrcConvertBuffered(&src, converted, frameSize) == frameSize)
                EncodeAt(converted, payloadBytes);
            result = payloadBytes;
        }
    }
    sendInside_.fetch_sub(1);
    return result;
}
