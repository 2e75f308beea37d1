// AAC glue: fdk-aac encoder set-up and encoding, decoder set-up and decoding.
// Threads and allocation: see aac_glue.h.
#include "aac_glue.h"

#include <cstring>
#include <fdk-aac/aacdecoder_lib.h>
#include <fdk-aac/aacenc_lib.h>

namespace {

// Decoder calls one AacDecodeFrame may make. A payload is at most 2047 bytes and an AAC frame
// at least a few bytes, so a normal call needs far fewer; the bound only ends a call in which
// the decoder keeps reporting concealed errors without taking or giving anything.
constexpr int32_t kMaxDecodeCalls = 256;

bool ChannelMode(int32_t channels, CHANNEL_MODE* mode)
{
    switch (channels) {
    case 1: *mode = MODE_1; return true;
    case 2: *mode = MODE_2; return true;
    case 3: *mode = MODE_1_2; return true;
    case 4: *mode = MODE_1_2_1; return true;
    case 5: *mode = MODE_1_2_2; return true;
    case 6: *mode = MODE_1_2_2_1; return true;
    default: return false;
    }
}

bool Profile(int32_t profile, AUDIO_OBJECT_TYPE* aot, TRANSPORT_TYPE* transport)
{
    switch (profile) {
    case 0:
        *aot = AOT_MP2_AAC_LC;
        *transport = TT_MP4_ADTS;
        return true;
    case 1:
        *aot = AOT_ER_AAC_LD;
        *transport = TT_MP4_LOAS;
        return true;
    case 2:
        *aot = AOT_SBR;
        *transport = TT_MP4_ADTS;
        return true;
    case 3:
        *aot = AOT_PS;
        *transport = TT_MP4_ADTS;
        return true;
    case 4:
    case 5:
        *aot = AOT_ER_AAC_ELD;
        *transport = TT_MP4_LOAS;
        return true;
    default: return false;
    }
}

int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const CStreamInfo* InfoOf(const AacDecoderState* state)
{
    return static_cast<const CStreamInfo*>(state->streamInfo);
}

}  // namespace

// ---- encoder

int AacOpenEncoder(AacEncoderState* state,
                   int32_t rateHz,
                   int32_t profile,
                   int32_t channels,
                   int32_t bitrate,
                   int32_t frameLength,
                   bool raw)
{
    if (state == nullptr)
        return 1;
    CHANNEL_MODE mode = MODE_INVALID;
    AUDIO_OBJECT_TYPE aot = AOT_NONE;
    TRANSPORT_TYPE transport = TT_UNKNOWN;
    if (!ChannelMode(channels, &mode) || !Profile(profile, &aot, &transport))
        return 1;
    if (profile == 5)
        mode = MODE_212;  // ELD with MPEG surround: a mono core and stereo parameters
    if (raw)
        transport = TT_MP4_RAW;
    AacCloseEncoder(state);
    if (aacEncOpen(&state->encoder, 0, static_cast<UINT>(channels)) != AACENC_OK) {
        state->encoder = nullptr;
        return 1;
    }
    HANDLE_AACENCODER h = state->encoder;
    if (aacEncoder_SetParam(h, AACENC_AOT, aot) != AACENC_OK ||
        aacEncoder_SetParam(h, AACENC_SAMPLERATE, static_cast<UINT>(rateHz)) != AACENC_OK ||
        (frameLength != 0 &&
         aacEncoder_SetParam(h, AACENC_GRANULE_LENGTH, static_cast<UINT>(frameLength)) !=
             AACENC_OK) ||
        aacEncoder_SetParam(h, AACENC_CHANNELMODE, mode) != AACENC_OK ||
        aacEncoder_SetParam(h, AACENC_CHANNELORDER, 1) != AACENC_OK ||
        aacEncoder_SetParam(h, AACENC_BITRATE, static_cast<UINT>(bitrate)) != AACENC_OK ||
        aacEncoder_SetParam(h, AACENC_TRANSMUX, transport) != AACENC_OK ||
        aacEncoder_SetParam(h, AACENC_AFTERBURNER, 0) != AACENC_OK)
        return 1;
    // A call without buffers applies the parameters.
    if (aacEncEncode(h, nullptr, nullptr, nullptr, nullptr) != AACENC_OK)
        return 1;
    AACENC_InfoStruct info;
    if (aacEncInfo(h, &info) != AACENC_OK)
        return 1;
    state->frameLength = static_cast<int32_t>(info.frameLength);
    state->inputChannels = static_cast<int32_t>(info.inputChannels);
    state->delayFrames = static_cast<int32_t>(info.nDelay);
    const UINT bytes =
        info.confSize < sizeof(state->config) ? info.confSize : sizeof(state->config);
    std::memcpy(state->config, info.confBuf, bytes);
    state->configBytes = static_cast<int32_t>(bytes);
    return 0;
}

int32_t AacGetConfig(AacEncoderState* state, const uint8_t** out)
{
    if (state == nullptr || state->encoder == nullptr || out == nullptr)
        return 0;
    AACENC_InfoStruct info;
    if (aacEncInfo(state->encoder, &info) != AACENC_OK)
        return 0;
    const UINT bytes =
        info.confSize < sizeof(state->config) ? info.confSize : sizeof(state->config);
    std::memcpy(state->config, info.confBuf, bytes);
    state->configBytes = static_cast<int32_t>(bytes);
    *out = state->config;
    return state->configBytes;
}

int32_t AacEncodeFrame(
    AacEncoderState* state, const int16_t* pcm, int32_t samples, uint8_t* out, int32_t capacity)
{
    if (state == nullptr || state->encoder == nullptr || pcm == nullptr || out == nullptr ||
        samples <= 0 || capacity <= 0)
        return 0;
    void* inBuffers[] = {const_cast<int16_t*>(pcm)};
    INT inIds[] = {IN_AUDIO_DATA};
    INT inSizes[] = {samples * 2};
    INT inElementSizes[] = {2};
    void* outBuffers[] = {out};
    INT outIds[] = {OUT_BITSTREAM_DATA};
    INT outSizes[] = {samples < capacity ? samples : capacity};
    INT outElementSizes[] = {1};
    AACENC_BufDesc in = {1, inBuffers, inIds, inSizes, inElementSizes};
    AACENC_BufDesc outDesc = {1, outBuffers, outIds, outSizes, outElementSizes};
    AACENC_InArgs inArgs = {};
    inArgs.numInSamples = samples;
    AACENC_OutArgs outArgs = {};
    const AACENC_ERROR result = aacEncEncode(state->encoder, &in, &outDesc, &inArgs, &outArgs);
    if (result != AACENC_OK && result != AACENC_ENCODE_EOF)
        return 0;
    return outArgs.numOutBytes;
}

void AacCloseEncoder(AacEncoderState* state)
{
    if (state == nullptr)
        return;
    if (state->encoder != nullptr)
        aacEncClose(&state->encoder);
    state->encoder = nullptr;
    state->frameLength = 0;
    state->inputChannels = 0;
    state->configBytes = 0;
}

// ---- decoder

int32_t AacConfigFromText(const char* text, uint8_t* out, int32_t capacity)
{
    if (text == nullptr || out == nullptr)
        return 0;
    int32_t bytes = 0;
    for (const char* c = text; *c != '\0' && bytes < capacity; c += 2) {
        const int32_t high = HexDigit(c[0]);
        if (high < 0)
            return -1;
        if (c[1] == '\0') {
            out[bytes++] = static_cast<uint8_t>(high);  // a lone last digit is a byte of its own
            break;
        }
        const int32_t low = HexDigit(c[1]);
        if (low < 0)
            return -1;
        out[bytes++] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

int AacOpenDecoder(AacDecoderState* state, int32_t transport, const char* configText)
{
    if (state == nullptr)
        return 1;
    TRANSPORT_TYPE type = TT_UNKNOWN;
    switch (transport) {
    case 0: type = TT_MP4_ADTS; break;
    case 1: type = TT_MP4_LOAS; break;
    case 2: type = TT_MP4_RAW; break;
    default: return transport;
    }
    AacCloseDecoder(state);
    // The text comes from the peer's SDP: it is read before anything opens, so no decoder is
    // ever configured from bytes that were not in it.
    uint8_t config[32];
    int32_t configBytes = 0;
    if (type == TT_MP4_RAW && configText != nullptr) {
        configBytes = AacConfigFromText(configText, config, sizeof(config));
        if (configBytes < 0)
            return 1;
    }
    HANDLE_AACDECODER h = aacDecoder_Open(type, 1);
    if (h == nullptr)
        return 1;
    state->decoder = h;
    state->streamInfo = aacDecoder_GetStreamInfo(h);
    state->lastError = 0;
    if (type == TT_MP4_RAW && configText != nullptr) {
        UCHAR* buffers[] = {config};
        const UINT sizes[] = {static_cast<UINT>(configBytes)};
        if (configBytes == 0 || aacDecoder_ConfigRaw(h, buffers, sizes) != AAC_DEC_OK) {
            AacCloseDecoder(state);
            return 1;
        }
    }
    return state->decoder != nullptr ? 0 : 1;
}

int32_t AacDecodeFrame(AacDecoderState* state,
                       int32_t* out,
                       int32_t capacity,
                       const uint8_t* data,
                       int32_t length,
                       int32_t mode,
                       int32_t* samples)
{
    if (samples != nullptr)
        *samples = 0;
    if (state == nullptr || state->decoder == nullptr || out == nullptr || data == nullptr ||
        length <= 0 || capacity <= 0)
        return 0;
    HANDLE_AACDECODER h = state->decoder;
    const CStreamInfo* info = InfoOf(state);
    const UINT flags = mode == 1 ? AACDEC_CLRHIST : (mode == 2 ? AACDEC_CONCEAL : 0);
    int32_t written = 0;  // [samples] appended to out
    int32_t frames = 0;   // [frames per channel]
    int32_t calls = 0;
    int32_t result = 0;
    bool starved = false;  // the decoder ran out of bits before its first frame
    UINT left = static_cast<UINT>(length);
    while (left > 0 && calls < kMaxDecodeCalls) {
        UCHAR* buffers[] = {const_cast<UCHAR*>(data + (length - static_cast<int32_t>(left)))};
        const UINT sizes[] = {left};
        const UINT before = left;
        if (aacDecoder_Fill(h, buffers, sizes, &left) != AAC_DEC_OK) {
            result = -1;
            break;
        }
        const bool took = left != before;
        bool gave = false;
        // Fill may take several frames at once (a packet of aggregated ADTS frames): decode
        // until the decoder runs out of bits, or frames would pile up inside it.
        bool stop = false;
        while (calls < kMaxDecodeCalls) {
            ++calls;
            const int32_t roomLeft = capacity - written;
            const int32_t room = roomLeft < kAacFrameRoom ? roomLeft : kAacFrameRoom;
            if (room <= 0) {
                result = -3;  // a further frame would not fit
                stop = true;
                break;
            }
            // The frame is written as 16-bit samples at the start of its own 32-bit slots and
            // widened in place below; room 16-bit samples never take more than room slots.
            auto* pcm = reinterpret_cast<INT_PCM*>(out + written);
            const AAC_DECODER_ERROR e = aacDecoder_DecodeFrame(h, pcm, room, flags);
            if (e == AAC_DEC_NOT_ENOUGH_BITS) {
                if (frames == 0) {
                    state->lastError = e;
                    starved = true;
                }
                break;
            }
            if (e != AAC_DEC_OK) {
                state->lastError = e;
                if (e < aac_dec_decode_error_start) {
                    result = -3;
                    stop = true;
                    break;
                }
                // Errors from 0x4000 up are concealed: the frame holds the substitute.
            }
            const int32_t n = info != nullptr ? info->frameSize * info->numChannels : 0;
            if (info == nullptr || info->sampleRate == 0 || n <= 0 || n > room) {
                if (mode == 2)
                    break;
                continue;
            }
            // Widen from the last sample backwards: sample i's 32-bit slot covers 16-bit slots
            // 2i and 2i + 1, which hold only samples already widened.
            const auto* bytes = reinterpret_cast<const uint8_t*>(pcm);
            for (int32_t i = n - 1; i >= 0; --i) {
                int16_t s;
                std::memcpy(&s, bytes + 2 * i, sizeof(s));
                out[written + i] = static_cast<int32_t>(static_cast<uint32_t>(s) << 16);
            }
            written += n;
            frames += info->frameSize;
            gave = true;
            if (mode == 2)
                break;  // concealment makes one frame and reads no input
        }
        if (stop || (!took && !gave))
            break;
    }
    if (samples != nullptr)
        *samples = written;
    if (result < 0)
        return result;
    if (frames == 0 && starved)
        return -2;
    return frames;
}

int32_t AacPrimeDecoder(AacDecoderState* state, const uint8_t* data, int32_t length)
{
    if (state == nullptr || state->decoder == nullptr)
        return 0;
    int32_t scratch[kAacFrameRoom];
    const int32_t lastError = state->lastError;
    const int32_t result = AacDecodeFrame(state, scratch, kAacFrameRoom, data, length, 0, nullptr);
    // Forget the bits taken and the audio made, as if the packet had not been seen.
    aacDecoder_SetParam(state->decoder, AAC_TPDEC_CLEAR_BUFFER, 1);
    const CStreamInfo* info = InfoOf(state);
    if (info != nullptr && info->sampleRate > 0) {
        INT_PCM silent[kAacFrameRoom];
        aacDecoder_DecodeFrame(
            state->decoder, silent, kAacFrameRoom, AACDEC_CLRHIST | AACDEC_FLUSH);
    }
    state->lastError = lastError;
    return result;
}

int32_t AacGetStreamInfo(const AacDecoderState* state,
                         int32_t* channels,
                         int32_t* rateHz,
                         int32_t* objectType,
                         int32_t* flags,
                         int32_t* bitrate,
                         int32_t* frameSize)
{
    if (state == nullptr || state->decoder == nullptr || state->streamInfo == nullptr)
        return 0;
    const CStreamInfo* info = InfoOf(state);
    if (channels != nullptr)
        *channels = info->numChannels;
    if (rateHz != nullptr)
        *rateHz = info->sampleRate;
    if (objectType != nullptr)
        *objectType = info->aot;
    if (bitrate != nullptr)
        *bitrate = static_cast<int32_t>(info->bitRate);
    if (frameSize != nullptr)
        *frameSize = info->frameSize;
    if (flags != nullptr) {
        // fdk's own flags are never passed on: its SBR bit has the value of our PS flag.
        if ((info->flags & AC_MPS_PRESENT) != 0)
            *flags = kAacFlagMps;
        else if ((info->flags & AC_PS_PRESENT) != 0)
            *flags = kAacFlagPs;
        else
            *flags = 0;
    }
    return state->lastError;
}

void AacCloseDecoder(AacDecoderState* state)
{
    if (state == nullptr)
        return;
    if (state->decoder != nullptr)
        aacDecoder_Close(state->decoder);
    state->decoder = nullptr;
    state->streamInfo = nullptr;
}
