// ULCC and ULCC-24 block coders. The encoder follows the codec's 32-bit arithmetic exactly
// (wrapping explicitly); the decoder runs in 64 bits (ulcc.h).
#include "ulcc.h"

#include <new>

#include "ulcc_internal.h"

namespace {

// Upper clamps of the step field Q: all ones of the 16-bit field; for 24 bits the values the
// format has always used (not all ones).
constexpr int32_t kMaxStep16 = 65535;
constexpr int32_t kMaxStep24Mono = 0x3FFFC00;   // 67,107,840 in a 26-bit field
constexpr int32_t kMaxStep24Stereo = 0xFFFF00;  // 16,776,960 in a 24-bit field

enum Layout { kMono16, kStereo16, kMono24, kStereo24, kNoLayout };

Layout LayoutOf(int32_t bytesPerBlock)
{
    switch (bytesPerBlock) {
    case 21: return kMono16;
    case 41: return kStereo16;
    case 23: return kMono24;
    case 45: return kStereo24;
    default: return kNoLayout;
    }
}

bool Is24(Layout l)
{
    return l == kMono24 || l == kStereo24;
}

int32_t BytesPerBlock(int32_t channels, int32_t bits)
{
    const bool stereo = channels == 2;
    if (bits == 24)
        return stereo ? 45 : 23;
    return stereo ? 41 : 21;
}

// One channel of one block: the analysis, emphasis switch, pre-emphasis, start value, step and
// quantiser of the codec. x holds the channel's 32 samples.
struct ChannelCode {
    int32_t start = 0;                    // S
    int32_t step = 0;                     // Q
    int32_t weight = 0;                   // w
    int32_t y[kUlccBlockFrames] = {};     // the pre-emphasised samples
    int32_t code[kUlccBlockFrames] = {};  // codes 1..31 (code[0] unused)
};

// The preparation of one channel: analysis, emphasis switch, pre-emphasis, start value (which
// takes the error accumulator; the quantiser continues from 0) and step.
void PrepareChannel(const int32_t* x,
                    int32_t maxStep,
                    int32_t error,
                    int32_t* previous,
                    int32_t* storedWeight,
                    ChannelCode* out)
{
    using namespace ulcc_detail;
    constexpr int32_t n = kUlccBlockFrames;
    int32_t a = 0;
    int32_t d = 0;
    Analyse(x, n, &a, &d);
    const int32_t factor = *storedWeight != 0 ? 1 : 10;
    const int32_t w = a >= Mul(factor, d) ? ulcc_detail::kEmphasisWeight : 0;
    *storedWeight = w;
    const int32_t m = Emphasise(x, n, w, previous, error, out->y);
    out->start = out->y[0];
    out->step = StepFor(m, w != 0 ? 5 : 4, 3, maxStep);
    out->weight = w;
}

// Quantises the two channels of a stereo block side by side: the two quantisers' serial chains
// are independent, so they run interleaved.
void QuantiseStereo(ChannelCode* l, ChannelCode* r, int32_t* errorL, int32_t* errorR)
{
    using ulcc_detail::QuantiseStep;
    ulcc_detail::QuantiserSteps sl(l->step + 1);
    ulcc_detail::QuantiserSteps sr(r->step + 1);
    int32_t el = 0, er = 0;
    int32_t rl = l->start, rr = r->start;
    for (int32_t k = 1; k < kUlccBlockFrames; ++k) {
        l->code[k] = QuantiseStep(sl, l->y[k], &el, &rl);
        r->code[k] = QuantiseStep(sr, r->y[k], &er, &rr);
    }
    *errorL = el;
    *errorR = er;
}

// Big-endian bit fields over a fixed block, a byte at a time (a 4-bit code at a nibble takes one
// step). The block starts zeroed for writing.
void PutBits(uint8_t* block, int32_t* bit, uint32_t value, int32_t width)
{
    int32_t at = *bit;
    *bit += width;
    while (width > 0) {
        const int32_t room = 8 - (at & 7);
        const int32_t take = room < width ? room : width;
        const uint32_t chunk = (value >> (width - take)) & ((1u << take) - 1u);
        block[at >> 3] = static_cast<uint8_t>(block[at >> 3] | (chunk << (room - take)));
        at += take;
        width -= take;
    }
}

uint32_t GetBits(const uint8_t* block, int32_t* bit, int32_t width)
{
    int32_t at = *bit;
    *bit += width;
    uint32_t v = 0;
    while (width > 0) {
        const int32_t room = 8 - (at & 7);
        const int32_t take = room < width ? room : width;
        v = (v << take) | ((uint32_t{block[at >> 3]} >> (room - take)) & ((1u << take) - 1u));
        at += take;
        width -= take;
    }
    return v;
}

// Two 4-bit codes in one byte, the earlier one high.
uint8_t Nibbles(int32_t high, int32_t low)
{
    return static_cast<uint8_t>(((static_cast<uint32_t>(high) & 15u) << 4) |
                                (static_cast<uint32_t>(low) & 15u));
}

// Writes one block. l and r are the channel codes (r unused for mono).
void WriteBlock(Layout layout, const ChannelCode& l, const ChannelCode& r, uint8_t* block)
{
    int32_t bytes = 0;
    switch (layout) {
    case kMono16: bytes = 21; break;
    case kStereo16: bytes = 41; break;
    case kMono24: bytes = 23; break;
    case kStereo24: bytes = 45; break;
    case kNoLayout: return;
    }
    uint8_t b[45] = {};
    int32_t bit = 0;
    const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    switch (layout) {
    case kMono16:
    case kMono24: {
        const bool wide = layout == kMono24;
        PutBits(b, &bit, u(l.start), wide ? 30 : 24);
        PutBits(b, &bit, u(l.step), wide ? 26 : 16);
        PutBits(b, &bit, u(l.weight), 4);
        PutBits(b, &bit, u(l.code[1]), 4);
        // Codes 2..31, two to a byte from here on.
        for (int32_t k = 2; k < kUlccBlockFrames; k += 2)
            b[bit / 8 + (k - 2) / 2] = Nibbles(l.code[k], l.code[k + 1]);
        break;
    }
    case kStereo16:
    case kStereo24: {
        const bool wide = layout == kStereo24;
        PutBits(b, &bit, u(l.start), wide ? 28 : 20);
        PutBits(b, &bit, u(r.start), wide ? 28 : 20);
        PutBits(b, &bit, u(l.step), wide ? 24 : 16);
        PutBits(b, &bit, u(r.step), wide ? 24 : 16);
        // The weight nibbles swap between the widths: left high for 24 bits, low for 16 bits.
        PutBits(b, &bit, u(wide ? l.weight : r.weight), 4);
        PutBits(b, &bit, u(wide ? r.weight : l.weight), 4);
        for (int32_t k = 1; k < kUlccBlockFrames; ++k)
            b[bit / 8 + k - 1] = Nibbles(l.code[k], r.code[k]);
        break;
    }
    case kNoLayout: break;
    }
    for (int32_t i = 0; i < bytes; ++i)
        block[i] = b[i];
}

// One channel's fields read back: the reconstructed values v[0..31] and the weight.
struct ChannelValues {
    int64_t v[kUlccBlockFrames] = {};
    int32_t weight = 0;
};

void Reconstruct(
    int32_t start, int32_t startBits, uint32_t step, const int32_t* codes, ChannelValues* out)
{
    const int64_t q = static_cast<int64_t>(step) + 1;
    out->v[0] = ulcc_detail::SignExtend(static_cast<uint32_t>(start), startBits);
    for (int32_t k = 1; k < kUlccBlockFrames; ++k)
        out->v[k] = out->v[k - 1] + codes[k] * q;
}

// Reads one block into its channels' values. Returns the channel count of the layout.
int32_t ReadBlock(Layout layout, const uint8_t* b, ChannelValues* l, ChannelValues* r)
{
    int32_t bit = 0;
    int32_t codesL[kUlccBlockFrames] = {};
    int32_t codesR[kUlccBlockFrames] = {};
    const auto code = [&] { return ulcc_detail::SignExtend(GetBits(b, &bit, 4), 4); };
    switch (layout) {
    case kMono16:
    case kMono24: {
        const bool wide = layout == kMono24;
        const int32_t startBits = wide ? 30 : 24;
        const uint32_t s = GetBits(b, &bit, startBits);
        const uint32_t q = GetBits(b, &bit, wide ? 26 : 16);
        l->weight = static_cast<int32_t>(GetBits(b, &bit, 4));
        codesL[1] = code();
        // Codes 2..31, two to a byte from here on.
        for (int32_t k = 2; k < kUlccBlockFrames; k += 2) {
            const uint32_t byte = b[bit / 8 + (k - 2) / 2];
            codesL[k] = ulcc_detail::SignExtend(byte >> 4, 4);
            codesL[k + 1] = ulcc_detail::SignExtend(byte & 15u, 4);
        }
        Reconstruct(static_cast<int32_t>(s), startBits, q, codesL, l);
        return 1;
    }
    case kStereo16:
    case kStereo24: {
        const bool wide = layout == kStereo24;
        const int32_t startBits = wide ? 28 : 20;
        const uint32_t sl = GetBits(b, &bit, startBits);
        const uint32_t sr = GetBits(b, &bit, startBits);
        const uint32_t ql = GetBits(b, &bit, wide ? 24 : 16);
        const uint32_t qr = GetBits(b, &bit, wide ? 24 : 16);
        const int32_t high = static_cast<int32_t>(GetBits(b, &bit, 4));
        const int32_t low = static_cast<int32_t>(GetBits(b, &bit, 4));
        // The nibbles swap between the two widths: left low for 16 bits, high for 24 bits.
        l->weight = wide ? high : low;
        r->weight = wide ? low : high;
        for (int32_t k = 1; k < kUlccBlockFrames; ++k) {
            const uint32_t byte = b[bit / 8 + k - 1];
            codesL[k] = ulcc_detail::SignExtend(byte >> 4, 4);
            codesR[k] = ulcc_detail::SignExtend(byte & 15u, 4);
        }
        Reconstruct(static_cast<int32_t>(sl), startBits, ql, codesL, l);
        Reconstruct(static_cast<int32_t>(sr), startBits, qr, codesR, r);
        return 2;
    }
    case kNoLayout: break;
    }
    return 0;
}

// De-emphasis and smoothing of a block's channels into output samples (interleaved), the
// channels side by side so that their serial chains overlap. 16-bit variant (Sample int16_t):
// a follows 16 x v, o settles at 4096 x the 16-bit sample and the output is o / 4096 rounded.
// 24-bit variant (Sample int32_t): a follows v, o settles at 16 x the 24-bit sample and is
// itself the output (full scale 2^27).
template <typename Sample, int32_t Channels>
void Smooth(const ChannelValues* c, UlccDecoderState* state, Sample* out)
{
    constexpr bool k16 = sizeof(Sample) == 2;
    int64_t a[Channels], o[Channels];
    for (int32_t ch = 0; ch < Channels; ++ch) {
        a[ch] = state->deemphasis[ch];
        o[ch] = state->smoothing[ch];
    }
    for (int32_t i = 0; i < kUlccBlockFrames; ++i)
        for (int32_t ch = 0; ch < Channels; ++ch) {
            const int64_t v = k16 ? 16 * c[ch].v[i] : c[ch].v[i];
            a[ch] += ulcc_detail::DivideByWeight(v - a[ch], c[ch].weight);
            o[ch] =
                ulcc_detail::ClampSmoothing(k16 ? o[ch] + (a[ch] - (o[ch] >> 8)) * 215
                                                : o[ch] + (((a[ch] - (o[ch] >> 4)) * 215) >> 4));
            out[i * Channels + ch] = static_cast<Sample>(k16 ? (o[ch] + 2048) >> 12 : o[ch]);
        }
    for (int32_t ch = 0; ch < Channels; ++ch) {
        state->deemphasis[ch] = a[ch];
        state->smoothing[ch] = o[ch];
    }
}

// Codes the blocks of count input samples, each read through sample(i) (0 past count).
template <typename Sample>
int32_t EncodeBlocks(Sample sample, int32_t count, uint8_t* out, UlccEncoderState* s, Layout layout)
{
    const int32_t ch = layout == kStereo16 || layout == kStereo24 ? 2 : 1;
    const int32_t perBlock = kUlccBlockFrames * ch;
    const int32_t blocks = count / perBlock + (count % perBlock != 0 ? 1 : 0);
    const int32_t maxStep =
        layout == kMono24 ? kMaxStep24Mono : (layout == kStereo24 ? kMaxStep24Stereo : kMaxStep16);
    int32_t x[2][kUlccBlockFrames];
    for (int32_t k = 0; k < blocks; ++k) {
        // The whole block is read before any byte of its output is written.
        const int32_t base = k * perBlock;
        if (base + perBlock <= count) {
            for (int32_t i = 0; i < kUlccBlockFrames; ++i)
                for (int32_t c = 0; c < ch; ++c)
                    x[c][i] = sample(base + i * ch + c);
        } else {
            for (int32_t i = 0; i < kUlccBlockFrames; ++i)
                for (int32_t c = 0; c < ch; ++c) {
                    const int32_t at = base + i * ch + c;
                    x[c][i] = at < count ? sample(at) : 0;
                }
        }
        ChannelCode codes[2];
        for (int32_t c = 0; c < ch; ++c)
            PrepareChannel(x[c], maxStep, s->error[c], &s->previous[c], &s->weight[c], &codes[c]);
        if (ch == 2) {
            QuantiseStereo(&codes[0], &codes[1], &s->error[0], &s->error[1]);
        } else {
            s->error[0] = 0;
            ulcc_detail::QuantiseRun(codes[0].y,
                                     kUlccBlockFrames,
                                     codes[0].start,
                                     codes[0].step + 1,
                                     -8,
                                     7,
                                     &s->error[0],
                                     codes[0].code);
        }
        WriteBlock(layout, codes[0], codes[1], out + static_cast<int64_t>(k) * s->bytesPerBlock);
    }
    return blocks * s->bytesPerBlock;
}

}  // namespace

// ---- shared with ULCC-s (ulcc_internal.h)

namespace ulcc_detail {

void Analyse(const int32_t* x, int32_t n, int32_t* a, int32_t* d)
{
    int32_t largest = 0;
    int32_t steepest = 0;
    for (int32_t i = 0; i < n - 1; ++i) {
        largest = Max(largest, Abs(x[i]));
        steepest = Max(steepest, Abs(Sub(x[i], x[i + 1])));
    }
    *a = largest;
    *d = steepest;
}

int32_t
Emphasise(const int32_t* x, int32_t n, int32_t w, int32_t* previous, int32_t error, int32_t* y)
{
    int32_t p = *previous;
    for (int32_t i = 0; i < n; ++i) {
        y[i] = Add(x[i], Mul(w, Sub(x[i], p)));
        p = x[i];
    }
    *previous = p;
    y[0] = Add(y[0], error);
    int32_t m = 0;
    for (int32_t i = 0; i < n - 1; ++i)
        m = Max(m, Abs(Sub(y[i + 1], y[i])));
    return m;
}

int32_t StepFor(int32_t m, int32_t secondShift, int32_t firstShift, int32_t maxStep)
{
    int32_t q = Add(m >> firstShift, m >> secondShift);
    // M is never negative for the inputs the coders take; the lower clamp keeps q >= 1 for any.
    return q < 0 ? 0 : (q > maxStep ? maxStep : q);
}

namespace {

// The quantiser for codes -reach .. reach - 1. The truncated quotient num / q, clamped to that
// range, is the count of multiples j q (j = 1 .. reach) that |num| reaches, with num's sign: the
// comparisons do not depend on each other, so the loop's serial chain stays short (a division
// per sample was the coder's slowest step).
template <int32_t Reach>
void QuantiseWithin(
    const int32_t* y, int32_t n, int32_t start, int32_t q, int32_t* error, int32_t* codes)
{
    const QuantiserSteps<Reach> steps(q);
    int32_t e = *error;
    int32_t r = start;
    for (int32_t k = 1; k < n; ++k)
        codes[k] = QuantiseStep(steps, y[k], &e, &r);
    *error = e;
}

}  // namespace

void QuantiseRun(const int32_t* y,
                 int32_t n,
                 int32_t start,
                 int32_t q,
                 int32_t lowest,
                 int32_t highest,
                 int32_t* error,
                 int32_t* codes)
{
    // The two code ranges of the family: -8 .. 7 and -16 .. 15.
    if (lowest == -16 && highest == 15)
        QuantiseWithin<16>(y, n, start, q, error, codes);
    else
        QuantiseWithin<8>(y, n, start, q, error, codes);
}

}  // namespace ulcc_detail

void UlccResetEncoder(UlccEncoderState* state, int32_t channels, int32_t bits)
{
    if (!state)
        return;
    *state = UlccEncoderState{};
    state->channels = channels == 2 ? 2 : 1;
    state->bytesPerBlock = BytesPerBlock(channels, bits);
}

void UlccResetDecoder(UlccDecoderState* state, int32_t channels, int32_t bits)
{
    if (!state)
        return;
    *state = UlccDecoderState{};
    state->channels = channels == 2 ? 2 : 1;
    state->bytesPerBlock = BytesPerBlock(channels, bits);
}

UlccEncoderState* UlccCreateEncoder(int32_t channels, int32_t bits)
{
    UlccEncoderState* s = new (std::nothrow) UlccEncoderState;
    UlccResetEncoder(s, channels, bits);
    return s;
}

void UlccFreeEncoder(UlccEncoderState* state)
{
    delete state;
}

UlccDecoderState* UlccCreateDecoder(int32_t channels, int32_t bits)
{
    UlccDecoderState* s = new (std::nothrow) UlccDecoderState;
    UlccResetDecoder(s, channels, bits);
    return s;
}

void UlccFreeDecoder(UlccDecoderState* state)
{
    delete state;
}

int32_t UlccEncode16(const int16_t* in, int32_t count, uint8_t* out, UlccEncoderState* state)
{
    if (!in || !out || !state || count <= 0 || state->samplesPerBlock != kUlccBlockFrames)
        return 0;
    const Layout layout = LayoutOf(state->bytesPerBlock);
    if (layout != kMono16 && layout != kStereo16)
        return 0;
    return EncodeBlocks(
        [in](int32_t i) { return static_cast<int32_t>(in[i]); }, count, out, state, layout);
}

int32_t UlccEncode24(const int32_t* in, int32_t count, uint8_t* out, UlccEncoderState* state)
{
    if (!in || !out || !state || count <= 0 || state->samplesPerBlock != kUlccBlockFrames)
        return 0;
    const Layout layout = LayoutOf(state->bytesPerBlock);
    if (!Is24(layout))
        return 0;
    return EncodeBlocks([in](int32_t i) { return in[i] >> 8; }, count, out, state, layout);
}

int32_t UlccDecode16(const uint8_t* data, int16_t* out, int32_t length, UlccDecoderState* state)
{
    if (!data || !out || !state || length <= 0 || state->samplesPerBlock != kUlccBlockFrames)
        return 0;
    const Layout layout = LayoutOf(state->bytesPerBlock);
    if (layout != kMono16 && layout != kStereo16)
        return 0;
    const int32_t blocks = length / state->bytesPerBlock;
    const int32_t ch = layout == kStereo16 ? 2 : 1;
    for (int32_t k = 0; k < blocks; ++k) {
        ChannelValues v[2];
        ReadBlock(layout, data + static_cast<int64_t>(k) * state->bytesPerBlock, &v[0], &v[1]);
        int16_t* block = out + static_cast<int64_t>(k) * kUlccBlockFrames * ch;
        if (ch == 2)
            Smooth<int16_t, 2>(v, state, block);
        else
            Smooth<int16_t, 1>(v, state, block);
    }
    return blocks * kUlccBlockFrames;
}

int32_t UlccDecode24(const uint8_t* data, int32_t* out, int32_t length, UlccDecoderState* state)
{
    if (!data || !out || !state || length <= 0 || state->samplesPerBlock != kUlccBlockFrames)
        return 0;
    const Layout layout = LayoutOf(state->bytesPerBlock);
    if (!Is24(layout))
        return 0;
    const int32_t blocks = length / state->bytesPerBlock;
    const int32_t ch = layout == kStereo24 ? 2 : 1;
    for (int32_t k = 0; k < blocks; ++k) {
        ChannelValues v[2];
        ReadBlock(layout, data + static_cast<int64_t>(k) * state->bytesPerBlock, &v[0], &v[1]);
        int32_t* block = out + static_cast<int64_t>(k) * kUlccBlockFrames * ch;
        if (ch == 2)
            Smooth<int32_t, 2>(v, state, block);
        else
            Smooth<int32_t, 1>(v, state, block);
    }
    return blocks * kUlccBlockFrames;
}
