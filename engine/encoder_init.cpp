// Encoder set-up: the per-codec table of frame sizes and network rates, the codec parameters,
// the SSRC and the RTP state. GUI thread, while nothing encodes.
#include <cstring>

#include "codec_catalogue.h"
#include "crc32.h"
#include "encoder.h"
#include "engine_trace.h"
#include "mp2_bitrate.h"

namespace {

// Protocols that send RTP with the engine's own payload type choice.
bool IsRtpFamily(int32_t protocol)
{
    return protocol == kProtocolRtp ||
           (protocol >= kProtocolMulticastReceiver && protocol <= kProtocolScRtp) ||
           (protocol >= kProtocolAvRtp && protocol <= kProtocolSrtReceive);
}

// The durations an Opus frame may have; ptime is whole milliseconds, so 2.5 ms cannot be asked.
bool IsOpusDurationMs(int32_t ms)
{
    switch (ms) {
    case 5:
    case 10:
    case 20:
    case 40:
    case 60:
    case 80:
    case 100:
    case 120: return true;
    default: return false;
    }
}

void SetMp2Parameters(EncoderCodecSetup* s, int32_t rate, int32_t bitrate, int32_t channels)
{
    const bool mpeg1 = rate >= 32000;
    if (mpeg1)
        s->mp2RateCode = rate == 44100 ? 0 : (rate == 32000 ? 2 : 1);
    else
        s->mp2RateCode = rate == 22050 ? 3 : (rate == 16000 ? 5 : 4);
    s->mp2Stereo = channels == 2;
    // The same index gives the SDP its announced rate (mp2_bitrate.h).
    const int32_t index = Mp2BitrateIndex(rate, bitrate, channels);
    s->mp2BitrateIndex = index;
}

bool IsSet(const char* text)
{
    return text != nullptr && text[0] != '\0';
}

}  // namespace

void WriteAacConfigText(char* out, int32_t capacity, const uint8_t* asc, int32_t bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (out == nullptr || capacity <= 0)
        return;
    out[0] = '\0';
    if (asc == nullptr || bytes <= 0 || 2 * bytes + 1 > capacity)
        return;
    for (int32_t i = 0; i < bytes; ++i) {
        out[2 * i] = kHex[asc[i] >> 4];
        out[2 * i + 1] = kHex[asc[i] & 15];
    }
    out[2 * bytes] = '\0';
}

void Encoder::MakeSsrc()
{
    keyWord = 0;
    if (protocol == kProtocolOrva) {
        // The service knows the sender by its numeric user id: "1234@host" sends 1234.
        const char* user = config->user;
        const size_t length = user != nullptr ? strnlen(user, 64) : 0;
        if (length > 0 && length < 64) {
            uint32_t id = 0;  // a number beyond 32 bits keeps its low 32 bits
            for (size_t i = 0; i < length && user[i] >= '0' && user[i] <= '9'; ++i)
                id = id * 10u + static_cast<uint32_t>(user[i] - '0');
            PutBe32(ssrc, id);
            return;
        }
    } else if (IsSet(config->streamKey) && IsSet(config->password)) {
        keyWord = Crc32(config->password, strlen(config->password));
    }
    // 32 random bits (RFC 3550 section 8); a zero byte is drawn again.
    PutBe32(ssrc, prng.Next());
    for (uint8_t& b : ssrc) {
        while (b == 0)
            b = static_cast<uint8_t>(prng.Next());
    }
}

void Encoder::ResetRtpState()
{
    sequence = 0;
    timestamp = 0;
    clockSamples = 0;
    skipSamples = 0;
    skipRemainder = 0;
    aggregateFrames = 0;
    aggregateBytes = 0;
    aggregateSamples = 0;
    aggregatePayloadType = -1;
    payloadBytes = 0;
}

void Encoder::RecomputeRedundancy(int32_t ms)
{
    redundancyMsApplied = ms;
    int64_t depth = 0;
    if (ms > 0 && framesPerSecond > 0)
        depth = (static_cast<int64_t>(ms) * framesPerSecond + 500) / 1000;
    redundancyDepth =
        static_cast<int32_t>(depth < kMaxRedundancySlots ? depth : kMaxRedundancySlots);
    redundancyIndex = 0;
    // Every slot, so a stored packet of an earlier stream is never sent into this one.
    for (int32_t& length : redundancyLength)
        length = 0;
}

int Encoder::SetUpConverter()
{
    // The audio-rate frame the engine hands over: the input one network frame advances over,
    // rounded up, so a handed frame never yields more than kMaxFramesPerInput network frames.
    const int64_t in =
        (static_cast<int64_t>(frameSize) * inputRate + networkRate - 1) / networkRate;
    const int64_t slot = kMaxFrameSamples / channels;
    inputFrameSize = static_cast<int32_t>(in < slot ? in : slot);
    const int32_t coefficients = SrcCoefficientsNeeded(inputRate, networkRate);
    const int32_t samples =
        SrcInputSamplesFor(inputRate, networkRate, channels, frameSize, inputFrameSize);
    if (coefficients < 0 || samples < 0) {
        EngineTrace(
            kTraceError, "encoder: no converter from %d Hz to %d Hz", inputRate, networkRate);
        return kEncoderBadRate;
    }
    // Storage kept from an earlier set-up is reused when it is large enough.
    if (!src.reserved || src.coeffCapacity < coefficients || src.inputCapacity < samples) {
        if (SrcReserve(&src, coefficients, samples) != kSrcOk)
            return kEncoderNoMemory;
    }
    const int status = SrcInitReserved(&src, inputRate, networkRate, channels);
    if (status != kSrcOk) {
        EngineTrace(kTraceError, "encoder: converter set-up failed: %s", SrcStatusText(status));
        return kEncoderBadRate;
    }
    EngineTrace(kTraceDebug,
                "encoder: converting %d Hz to %d Hz, %d frames in per %d out",
                inputRate,
                networkRate,
                inputFrameSize,
                frameSize);
    return kEncoderOk;
}

int Encoder::Init(EngineConfig* cfg)
{
    if (cfg == nullptr)
        return kEncoderNoConfig;
    // An earlier codec closes; the stream key, when set, keys the scrambler.
    CloseCodec();
    inputFrameSize = 0;
    converterOn = false;
    if (IsSet(cfg->streamKey))
        scrambler.SetKey(reinterpret_cast<const uint8_t*>(cfg->streamKey),
                         strnlen(cfg->streamKey, 4096));
    // A fresh RTP state for the new configuration
    config = cfg;
    ResetRtpState();
    compMode = cfg->compMode == 1;
    // The stream's protocol and channels, and a new SSRC
    protocol = cfg->protocol;
    channels = cfg->channels;
    inputRate = cfg->inputRate;
    if (channels < 1 || channels > 8) {
        EngineTrace(kTraceError, "encoder: %d channels refused", channels);
        return kEncoderBadChannels;
    }
    MakeSsrc();

    // Per codec. A network rate left unset follows the audio rate, or 48000.
    int32_t rate = cfg->networkRate > 0 ? cfg->networkRate : cfg->inputRate;
    if (rate <= 0)
        rate = 48000;
    int32_t frame = cfg->frameSize;
    const int32_t codecId = cfg->codec;
    setup = EncoderCodecSetup{};
    setup.sip = IsSipProtocol(protocol);
    int32_t stampDivisor = 1;  // frames that reach the codec at 48 kHz and leave decimated
    switch (codecId) {
    case kCodecMp2:
        SetMp2Parameters(&setup, rate, cfg->bitrate, channels);
        frame = 1152;
        break;
    case kCodecAacHe:
    case kCodecAacHeV2:
    case kCodecAacLc:
        setup.aacProfile = codecId == kCodecAacLc ? 0 : (codecId == kCodecAacHe ? 2 : 3);
        setup.aacChannels = codecId == kCodecAacHeV2 ? 2 : channels;
        frame = codecId == kCodecAacLc ? 1024 : 2048;
        break;
    case kCodecAacLd:
        setup.aacProfile = 1;
        setup.aacChannels = channels;
        // Under SIP the SDP answer may already have fixed 480 or 512.
        if (setup.sip)
            frame = (frame == 480 || frame == 512) ? frame : 480;
        else
            frame = 512;
        setup.aacFrameLength = frame;
        break;
    case kCodecAacEld:
        setup.aacProfile = 4;
        setup.aacChannels = channels;
        frame = setup.sip ? 480 : 512;
        setup.aacFrameLength = frame;
        break;
    case kCodecAacEldV2:
        setup.aacProfile = 5;
        setup.aacChannels = channels;
        frame = 512;
        setup.aacFrameLength = frame;
        break;
    case kCodecG711A:
    case kCodecG711U:
        // The coders decimate from 48 kHz; another rate would be decimated twice.
        setup.g711Law = codecId == kCodecG711A ? 0 : 1;
        rate = 48000;
        frame = 960;
        stampDivisor = 6;
        break;
    case kCodecG722:
        rate = 48000;
        frame = 960;
        stampDivisor = 3;
        break;
    case kCodecUlccS:
        rate = 48000;
        frame = 960;
        stampDivisor = 5;
        break;
    case kCodecL16: {
        const bool rtp = IsRtpFamily(protocol);
        if (PartnerFamily(cfg->deviceType) == 1) {
            if (rtp) {
                rate = 44100;
                frame = 192 / channels;
            } else {
                frame = static_cast<int32_t>(rate / (static_cast<int64_t>(channels) * 250));
            }
        } else {
            if (rtp)
                rate = 44100;
            frame = 512 / channels;
        }
        break;
    }
    case kCodecUlcc: {
        setup.ulccStateChannels[0] = channels;
        setup.ulccBits = 16;
        const int32_t fpp = cfg->framesPerPacket;
        frame = fpp == 2 ? 192 : (fpp == 3 ? 96 : (fpp == 4 ? 64 : 512));
        break;
    }
    case kCodecUlcc24: {
        setup.ulccBits = 24;
        static constexpr int32_t kSix[5] = {2, 1, 2, 1, 0};
        static constexpr int32_t kEight[5] = {2, 1, 2, 2, 1};
        if (channels <= 2) {
            setup.ulccStateChannels[0] = channels;
            frame = 512;
        } else if (channels == 6 || channels == 8) {
            std::memcpy(setup.ulccStateChannels, channels == 6 ? kSix : kEight, sizeof(kSix));
            frame = 256;
        }
        // Other counts code nothing and keep the frame size.
        break;
    }
    case kCodecOpusLowDelay:
    case kCodecOpusVoice:
    case kCodecOpusAudio: {
        const int32_t mode = codecId - kCodecOpusLowDelay;
        setup.opusModeWord =
            (cfg->opusCbr != 0 ? 0x400 + mode : mode) | opusMode.load(std::memory_order_relaxed);
        const int32_t fallback = codecId == kCodecOpusAudio ? 960 : 480;
        // A ptime that is no Opus frame duration would make every encode fail.
        frame = IsOpusDurationMs(cfg->ptime)
                    ? static_cast<int32_t>(static_cast<int64_t>(rate) * cfg->ptime / 1000)
                    : fallback;
        break;
    }
    case kCodecL24: frame = 384 / channels; break;
    default:
        rate = 48000;
        frame = 1024;
        break;
    }

    // A frame beyond the largest one held is refused; a differing audio rate is converted.
    if (frame <= 0 || frame > kMaxFrameSamples / channels) {
        EngineTrace(kTraceError, "encoder: frame of %d x %d samples refused", frame, channels);
        return kEncoderFrameTooLarge;
    }
    cfg->networkRate = rate;
    cfg->frameSize = frame;
    networkRate = rate;
    frameSize = frame;
    frameTimestampSamples = frame / stampDivisor;
    inputFrameSize = frame;
    // An audio rate left unset (0) is taken to be the network rate; a negative one is refused.
    if (inputRate != 0 && inputRate != networkRate) {
        const int status = SetUpConverter();
        if (status != kEncoderOk) {
            inputFrameSize = 0;
            return status;
        }
        converterOn = true;
    }
    if (compMode)
        BuildCompatRecords(compRecord[0],
                           compRecord[1],
                           cfg->compCodec,
                           cfg->compBitrate,
                           codecId,
                           cfg->bitrate,
                           channels);

    // The frame rate and redundancy follow the frame; the codec opens.
    framesPerSecond = networkRate / frameSize;
    RecomputeRedundancy(redundancyMs.load(std::memory_order_relaxed));
    codec = codecId;
    ops = &EncoderCodecFor(codecId);
    if (ops->open != nullptr) {
        const int status = ops->open(this);
        if (status < 0) {
            EngineTrace(kTraceError, "encoder: codec %d did not open (%d)", codecId, status);
            codec = kCodecNone;
            return kEncoderCodecOpen;
        }
    }
    // The SDP's constantDuration: what one access unit lasts, which is not the frame when the
    // encoder added SBR.
    cfg->aacUnitFrames = aacEncoder.encoder != nullptr ? aacEncoder.frameLength : 0;
    // SIP AAC-ELD: the SDP offer carries the AudioSpecificConfig the encoder reported.
    if (setup.sip && (codecId == kCodecAacEld || codecId == kCodecAacEldV2) &&
        cfg->aacConfigText != nullptr)
        WriteAacConfigText(cfg->aacConfigText, 256, setup.aacAsc, setup.aacAscBytes);
    codecOpen = true;
    sendOff_.store(false);
    return kEncoderOk;
}
