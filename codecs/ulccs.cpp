// ULCC-s: the decimator by 5 and the 96-sample block coder with 5-bit codes (ulcc.h).
#include <new>

#include "ulcc.h"
#include "ulcc_internal.h"

// c[n] = trunc((0.5 + 0.5 cos(2 pi n / 27)) x 32767 x sin(2 pi n f) / (pi n)), c[0] = trunc(2 f
// 32767), f = 0.1f; n = -13 .. 13. The codec tests compute it again.
const int32_t kUlccsDecimatorQ15[kUlccsDecimatorTaps] = {
    2,    24,   45,   0,    -170, -442, -667, -599, 0,    1223, 2919, 4696, 6048, 6553,
    6048, 4696, 2919, 1223, 0,    -599, -667, -442, -170, 0,    45,   24,   2};

namespace {

constexpr int32_t kMaxStepS = 4095;  // 12-bit step field
constexpr int32_t kSmoothingS = 255;
constexpr float kFactorEmphasised = 0.75f;  // previous block emphasised (stored weight not 0)
constexpr float kFactorPlain = 1.25f;

struct BlockCode {
    int32_t start = 0;
    int32_t step = 0;
    int32_t weight = 0;
    int32_t code[kUlccsBlockSamples] = {};
};

void CodeBlock(const int32_t* x, UlccEncoderState* s, BlockCode* out)
{
    using namespace ulcc_detail;
    constexpr int32_t n = kUlccsBlockSamples;
    int32_t a = 0;
    int32_t d = 0;
    Analyse(x, n, &a, &d);
    // F x D in single precision, compared with A.
    const float factor = s->weight[0] != 0 ? kFactorEmphasised : kFactorPlain;
    const float fd = factor * static_cast<float>(d);
    const int32_t w = fd <= static_cast<float>(a) ? ulcc_detail::kEmphasisWeight : 0;
    s->weight[0] = w;
    // Pre-emphasis, start value and M as in the 32-sample coder.
    int32_t y[n];
    const int32_t m = Emphasise(x, n, w, &s->previous[0], s->error[0], y);
    const int32_t start = y[0];
    int32_t e = 0;
    const int32_t q = StepFor(m, w != 0 ? 6 : 5, 4, kMaxStepS);
    out->start = start;
    out->step = q;
    out->weight = w;
    QuantiseRun(y, n, start, q + 1, -16, 15, &e, out->code);
    s->error[0] = e;
}

void WriteBlock(const BlockCode& c, uint8_t* out)
{
    uint8_t b[kUlccsBlockBytes] = {};
    const uint32_t s = static_cast<uint32_t>(c.start) & 0xFFFFFu;
    const uint32_t q = static_cast<uint32_t>(c.step) & 0xFFFu;
    b[0] = static_cast<uint8_t>(s >> 12);
    b[1] = static_cast<uint8_t>(s >> 4);
    b[2] = static_cast<uint8_t>(((s & 0xFu) << 4) | (q >> 8));
    b[3] = static_cast<uint8_t>(q);
    b[4] = static_cast<uint8_t>((static_cast<uint32_t>(c.weight) << 5) |
                                (static_cast<uint32_t>(c.code[1]) & 0x1Fu));
    // Codes 2..95: a little-endian stream of 5-bit fields from byte 5, least significant bit
    // first; the last two bits of byte 63 stay 0.
    int32_t bit = 0;
    for (int32_t k = 2; k < kUlccsBlockSamples; ++k) {
        const uint32_t v = static_cast<uint32_t>(c.code[k]) & 0x1Fu;
        for (int32_t i = 0; i < 5; ++i, ++bit)
            if ((v >> i) & 1u)
                b[5 + (bit >> 3)] = static_cast<uint8_t>(b[5 + (bit >> 3)] | (1u << (bit & 7)));
    }
    for (int32_t i = 0; i < kUlccsBlockBytes; ++i)
        out[i] = b[i];
}

// Codes the blocks of count 16-bit samples read through sample(i) (0 past count).
template <typename Sample>
int32_t CodeBlocks(Sample sample, int32_t count, uint8_t* out, UlccEncoderState* s)
{
    const int32_t blocks = count / kUlccsBlockSamples + (count % kUlccsBlockSamples != 0 ? 1 : 0);
    int32_t x[kUlccsBlockSamples];
    for (int32_t k = 0; k < blocks; ++k) {
        for (int32_t i = 0; i < kUlccsBlockSamples; ++i) {
            const int32_t at = k * kUlccsBlockSamples + i;
            x[i] = at < count ? sample(at) : 0;
        }
        BlockCode c;
        CodeBlock(x, s, &c);
        WriteBlock(c, out + static_cast<int64_t>(k) * kUlccsBlockBytes);
    }
    return blocks * kUlccsBlockBytes;
}

bool IsUlccsCoder(const UlccEncoderState* s)
{
    return s->samplesPerBlock == kUlccsBlockSamples && s->bytesPerBlock == kUlccsBlockBytes;
}

}  // namespace

void UlccsResetEncoder(UlccsEncoderState* state)
{
    if (!state)
        return;
    state->coder = UlccEncoderState{};
    state->coder.samplesPerBlock = kUlccsBlockSamples;
    state->coder.bytesPerBlock = kUlccsBlockBytes;
    DecimatorReset(&state->decimator, kUlccsDecimatorQ15, kUlccsDecimatorTaps);
}

UlccsEncoderState* UlccsCreateEncoder()
{
    UlccsEncoderState* s = new (std::nothrow) UlccsEncoderState;
    UlccsResetEncoder(s);
    return s;
}

void UlccsFreeEncoder(UlccsEncoderState* state)
{
    delete state;
}

void UlccsResetDecoder(UlccDecoderState* state)
{
    if (!state)
        return;
    *state = UlccDecoderState{};
    state->samplesPerBlock = kUlccsBlockSamples;
    state->bytesPerBlock = kUlccsBlockBytes;
}

UlccDecoderState* UlccsCreateDecoder()
{
    UlccDecoderState* s = new (std::nothrow) UlccDecoderState;
    UlccsResetDecoder(s);
    return s;
}

int32_t UlccsEncodeBlocks(const int16_t* in, int32_t count, uint8_t* out, UlccEncoderState* coder)
{
    if (!in || !out || !coder || count <= 0 || !IsUlccsCoder(coder))
        return 0;
    return CodeBlocks([in](int32_t i) { return static_cast<int32_t>(in[i]); }, count, out, coder);
}

int32_t UlccsEncode(const int32_t* in, int32_t count, uint8_t* out, UlccsEncoderState* state)
{
    if (!in || !out || !state || !IsUlccsCoder(&state->coder) || count < kUlccsDecimation)
        return 0;
    const int32_t decimated = count / kUlccsDecimation;
    // Block by block: the 480 inputs of a block are decimated into a local array before the
    // block's 64 bytes are written over the start of their own input.
    const int32_t blocks =
        decimated / kUlccsBlockSamples + (decimated % kUlccsBlockSamples != 0 ? 1 : 0);
    int16_t x[kUlccsBlockSamples];
    for (int32_t k = 0; k < blocks; ++k) {
        const int32_t first = k * kUlccsBlockSamples;
        const int32_t n =
            decimated - first < kUlccsBlockSamples ? decimated - first : kUlccsBlockSamples;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t g = DecimatorPush(
                &state->decimator, in + static_cast<int64_t>(first + i) * kUlccsDecimation, 5);
            // G / 32768 rounded, (2 G + 32768) >> 16, in 64 bits and saturated to 16 bits: 2 G
            // passes 32 bits once |G| does 2^30, and a plain narrowing would wrap.
            const int64_t v = (2 * static_cast<int64_t>(g) + 32768) >> 16;
            x[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
        }
        CodeBlocks([&x](int32_t i) { return static_cast<int32_t>(x[i]); },
                   n,
                   out + static_cast<int64_t>(k) * kUlccsBlockBytes,
                   &state->coder);
    }
    return blocks * kUlccsBlockBytes;
}

int32_t UlccsDecode(const uint8_t* data, int16_t* out, int32_t length, UlccDecoderState* state)
{
    if (!data || !out || !state || length <= 0 || state->samplesPerBlock != kUlccsBlockSamples ||
        state->bytesPerBlock != kUlccsBlockBytes)
        return 0;
    const int32_t blocks = length / kUlccsBlockBytes;
    for (int32_t k = 0; k < blocks; ++k) {
        const uint8_t* b = data + static_cast<int64_t>(k) * kUlccsBlockBytes;
        const uint32_t s = (uint32_t{b[0]} << 12) | (uint32_t{b[1]} << 4) | (uint32_t{b[2]} >> 4);
        const int64_t q = static_cast<int64_t>(((b[2] & 0xFu) << 8) | b[3]) + 1;
        const int32_t w = b[4] >> 5;
        int64_t v = ulcc_detail::SignExtend(s, 20);
        int64_t& a = state->deemphasis[0];
        int64_t& o = state->smoothing[0];
        int16_t* block = out + static_cast<int64_t>(k) * kUlccsBlockSamples;
        int32_t bit = 0;
        for (int32_t i = 0; i < kUlccsBlockSamples; ++i) {
            if (i == 1) {
                v += ulcc_detail::SignExtend(b[4] & 0x1Fu, 5) * q;
            } else if (i > 1) {
                uint32_t c = 0;
                for (int32_t j = 0; j < 5; ++j, ++bit)
                    c |= ((b[5 + (bit >> 3)] >> (bit & 7)) & 1u) << j;
                v += ulcc_detail::SignExtend(c, 5) * q;
            }
            a += ulcc_detail::DivideByWeight(16 * v - a, w);
            o = ulcc_detail::ClampSmoothing(o + (a - (o >> 8)) * kSmoothingS);
            block[i] = static_cast<int16_t>((o + 2048) >> 12);
        }
    }
    return blocks * kUlccsBlockSamples;
}
