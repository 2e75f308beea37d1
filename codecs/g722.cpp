// G.722 coder: transmit and receive QMF, lower-band 6-bit and higher-band 2-bit ADPCM with the
// two-pole, six-zero adaptive predictor, in the 16-bit fixed-point arithmetic of ITU-T G.722
// (sums saturate at 16 bits, products are shifted right arithmetically), so that our codes and
// decoded samples agree with every other implementation of the Recommendation.
#include "g722.h"

#include <new>

extern const int32_t kG722Qmf[24];
extern const int32_t kG722Q6[30];
extern const int32_t kG722IlNeg[31];
extern const int32_t kG722IlPos[31];
extern const int32_t kG722Qm6[64];
extern const int32_t kG722Qm4[16];
extern const int32_t kG722Rl42[16];
extern const int32_t kG722Wl[8];
extern const int32_t kG722IhNeg[3];
extern const int32_t kG722IhPos[3];
extern const int32_t kG722Qm2[4];
extern const int32_t kG722Rh2[4];
extern const int32_t kG722Wh[3];
extern const int32_t kG722Ilb[32];

namespace {

int32_t Sat16(int32_t v)
{
    return v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
}

int32_t Limit(int32_t v, int32_t lo, int32_t hi)
{
    return v > hi ? hi : (v < lo ? lo : v);
}

// Magnitude as the Recommendation forms it: ones' complement for negative values.
int32_t Magnitude(int32_t v)
{
    return v >= 0 ? v : -(v + 1);
}

// Sign comparisons treat 0 as positive.
bool SameSign(int32_t x, int32_t y)
{
    return (x < 0) == (y < 0);
}

// Scale factor from the log scale factor nb; shiftBase is 8 for the lower band and 10 for the
// higher band, which puts their reset values (nb = 0) at 32 and 8.
int32_t ScaleFactor(int32_t nb, int32_t shiftBase)
{
    const int32_t mantissa = kG722Ilb[(nb >> 6) & 31];
    const int32_t shift = shiftBase - (nb >> 11);
    const int32_t wd = shift >= 0 ? mantissa >> shift : mantissa << -shift;
    return wd << 2;
}

// Log scale-factor update: leak (1 - 2^-7) plus the code's increment, limited to [0, limit].
int32_t LogScale(int32_t nb, int32_t increment, int32_t limit)
{
    return Limit(((nb * 32512) >> 15) + increment, 0, limit);
}

// Everything after the quantised difference d of one band: reconstruction, pole and zero
// coefficient adaptation, delay, and the next prediction (band.s, band.sz).
void Adapt(G722Band* band, int32_t d)
{
    const int32_t r = Sat16(band->s + d);   // reconstructed signal
    const int32_t p = Sat16(band->sz + d);  // partially reconstructed signal

    // Second pole: a2 (1 - 2^-7) + 2^-7 sgn(p) sgn(p2) - 2^-7 f(a1) sgn(p) sgn(p1), where
    // f(a1) = 4 a1 saturated at 16 bits, i.e. limited to +-2.
    int32_t wd1 = Sat16(band->a1 * 4);
    int32_t wd2 = Sat16(SameSign(p, band->p1) ? -wd1 : wd1) >> 7;
    const int32_t wd3 = SameSign(p, band->p2) ? 128 : -128;
    const int32_t a2 = Limit(wd2 + wd3 + ((band->a2 * 32512) >> 15), -12288, 12288);

    // First pole: a1 (1 - 2^-8) + 3 x 2^-8 sgn(p) sgn(p1), limited to +-(15/16 - a2).
    wd1 = SameSign(p, band->p1) ? 192 : -192;
    wd2 = (band->a1 * 32640) >> 15;
    const int32_t bound = Sat16(15360 - a2);
    const int32_t a1 = Limit(Sat16(wd1 + wd2), -bound, bound);

    // Zeros: b (1 - 2^-8) + 2^-7 sgn(d) sgn(d_i), with no step when d is 0.
    const int32_t step = d == 0 ? 0 : 128;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t w = SameSign(d, band->d[i]) ? step : -step;
        band->b[i] = Sat16(w + ((band->b[i] * 32640) >> 15));
    }

    // Delays.
    for (int32_t i = 5; i > 0; --i)
        band->d[i] = band->d[i - 1];
    band->d[0] = d;
    band->a1 = a1;
    band->a2 = a2;
    band->p2 = band->p1;
    band->p1 = p;
    band->r2 = band->r1;
    band->r1 = r;

    // Prediction from the poles (on r) and the zeros (on d).
    const int32_t sp = Sat16(((band->a1 * Sat16(band->r1 + band->r1)) >> 15) +
                             ((band->a2 * Sat16(band->r2 + band->r2)) >> 15));
    int32_t sz = 0;
    for (int32_t i = 0; i < 6; ++i)
        sz = Sat16(sz + ((band->b[i] * Sat16(band->d[i] + band->d[i])) >> 15));
    band->sz = sz;
    band->s = Sat16(sp + sz);
}

int32_t EncodeLow(G722Band* band, int32_t xl)
{
    const int32_t el = Sat16(xl - band->s);
    const int32_t wd = Magnitude(el);
    int32_t mil = 1;
    while (mil < 30 && wd >= ((kG722Q6[mil] * band->det) >> 12))
        ++mil;
    const int32_t il = el < 0 ? kG722IlNeg[mil] : kG722IlPos[mil];
    const int32_t ril = il >> 2;
    const int32_t dlt = (band->det * kG722Qm4[ril]) >> 15;
    band->nb = LogScale(band->nb, kG722Wl[kG722Rl42[ril]], 18432);
    band->det = ScaleFactor(band->nb, 8);
    Adapt(band, dlt);
    return il;
}

int32_t EncodeHigh(G722Band* band, int32_t xh)
{
    const int32_t eh = Sat16(xh - band->s);
    const int32_t mih = Magnitude(eh) >= ((564 * band->det) >> 12) ? 2 : 1;
    const int32_t ih = eh < 0 ? kG722IhNeg[mih] : kG722IhPos[mih];
    const int32_t dh = (band->det * kG722Qm2[ih]) >> 15;
    band->nb = LogScale(band->nb, kG722Wh[kG722Rh2[ih]], 22528);
    band->det = ScaleFactor(band->nb, 10);
    Adapt(band, dh);
    return ih;
}

// Returns the limited reconstructed lower-band signal.
int32_t DecodeLow(G722Band* band, int32_t il)
{
    const int32_t dl = (band->det * kG722Qm6[il]) >> 15;
    const int32_t rl = Limit(Sat16(band->s + dl), -16384, 16383);
    const int32_t ril = il >> 2;
    const int32_t dlt = (band->det * kG722Qm4[ril]) >> 15;
    band->nb = LogScale(band->nb, kG722Wl[kG722Rl42[ril]], 18432);
    band->det = ScaleFactor(band->nb, 8);
    Adapt(band, dlt);
    return rl;
}

int32_t DecodeHigh(G722Band* band, int32_t ih)
{
    const int32_t dh = (band->det * kG722Qm2[ih]) >> 15;
    const int32_t rh = Limit(Sat16(band->s + dh), -16384, 16383);
    band->nb = LogScale(band->nb, kG722Wh[kG722Rh2[ih]], 22528);
    band->det = ScaleFactor(band->nb, 10);
    Adapt(band, dh);
    return rh;
}

// One byte from one pair of 16 kHz samples.
uint8_t EncodePair(G722CoderState* state, int32_t earlier, int32_t later)
{
    // Transmit QMF: qmf[i] holds x(j - i), j the later sample. Even taps on even delays give
    // xA, odd on odd give xB; with 16-bit input the >> 14 leaves the bands in the 15-bit range.
    int32_t* x = state->qmf;
    for (int32_t i = 23; i >= 2; --i)
        x[i] = x[i - 2];
    x[1] = earlier;
    x[0] = later;
    int32_t sumA = 0;
    int32_t sumB = 0;
    for (int32_t i = 0; i < 24; i += 2) {
        sumA += kG722Qmf[i] * x[i];
        sumB += kG722Qmf[i + 1] * x[i + 1];
    }
    // The bands are held to the 15-bit range that the decoder reconstructs. Only input near full
    // scale whose lower band overshoots (a full-scale square wave) reaches the limit; coders
    // that do not limit choose other codes there, which every decoder still plays.
    const int32_t xl = Limit((sumA + sumB) >> 14, -16384, 16383);
    const int32_t xh = Limit((sumA - sumB) >> 14, -16383, 16383);
    const int32_t il = EncodeLow(&state->low, xl);
    const int32_t ih = EncodeHigh(&state->high, xh);
    return static_cast<uint8_t>((ih << 6) | il);
}

// Two 16 kHz samples from one byte, the earlier first.
void DecodeByte(G722CoderState* state, uint8_t code, int16_t* out)
{
    const int32_t rl = DecodeLow(&state->low, code & 0x3F);
    const int32_t rh = DecodeHigh(&state->high, code >> 6);
    // Receive QMF: qmf[0..11] the differences rl - rh, qmf[12..23] the sums, newest first. The
    // >> 11 returns the 15-bit bands to 16-bit PCM.
    int32_t* xd = state->qmf;
    int32_t* xs = state->qmf + 12;
    for (int32_t i = 11; i > 0; --i) {
        xd[i] = xd[i - 1];
        xs[i] = xs[i - 1];
    }
    xd[0] = rl - rh;
    xs[0] = rl + rh;
    int32_t out1 = 0;
    int32_t out2 = 0;
    for (int32_t i = 0; i < 12; ++i) {
        out1 += kG722Qmf[2 * i] * xd[i];
        out2 += kG722Qmf[2 * i + 1] * xs[i];
    }
    out[0] = static_cast<int16_t>(Sat16(out1 >> 11));
    out[1] = static_cast<int16_t>(Sat16(out2 >> 11));
}

}  // namespace

void G722ResetCoder(G722CoderState* state)
{
    if (!state)
        return;
    *state = G722CoderState{};
    state->low.det = 32;
    state->high.det = 8;
}

int32_t G722EncodePcm(G722CoderState* state, const int16_t* pcm, int32_t samples, uint8_t* out)
{
    if (!state || !pcm || !out || samples < 2)
        return 0;
    const int32_t bytes = samples / 2;
    for (int32_t i = 0; i < bytes; ++i)
        out[i] = EncodePair(state, pcm[2 * i], pcm[2 * i + 1]);
    return bytes;
}

int32_t G722DecodePcm(G722CoderState* state, const uint8_t* data, int32_t bytes, int16_t* pcm)
{
    if (!state || !data || !pcm || bytes < 1)
        return 0;
    for (int32_t i = 0; i < bytes; ++i)
        DecodeByte(state, data[i], pcm + 2 * i);
    return 2 * bytes;
}

G722Encoder* G722CreateEncoder()
{
    G722Encoder* encoder = new (std::nothrow) G722Encoder;
    G722ResetEncoder(encoder);
    return encoder;
}

void G722ResetEncoder(G722Encoder* encoder)
{
    if (!encoder)
        return;
    DecimatorReset(&encoder->decimator, kG722DecimatorQ15, kG722DecimatorTaps);
    G722ResetCoder(&encoder->coder);
}

void G722FreeEncoder(G722Encoder* encoder)
{
    delete encoder;
}

G722Decoder* G722CreateDecoder()
{
    G722Decoder* decoder = new (std::nothrow) G722Decoder;
    G722ResetDecoder(decoder);
    return decoder;
}

void G722ResetDecoder(G722Decoder* decoder)
{
    if (decoder)
        G722ResetCoder(&decoder->coder);
}

void G722FreeDecoder(G722Decoder* decoder)
{
    delete decoder;
}

namespace {

// One 16 kHz sample from three 48 kHz ones. The Q15 sum of a full-scale input can reach 1.75 x
// full scale (sum of |coefficients| 57,239), so it saturates at 16 bits.
int32_t DecimateOne(DecimatorState* decimator, const int32_t* in)
{
    return Sat16(DecimatorPush(decimator, in, kG722Decimation) >> 15);
}

}  // namespace

int32_t G722Decimate(DecimatorState* decimator, const int32_t* in, int32_t frames, int16_t* out)
{
    if (!decimator || !in || !out || frames < kG722Decimation)
        return 0;
    const int32_t count = frames / kG722Decimation;
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(DecimateOne(decimator, in + kG722Decimation * i));
    return count;
}

int32_t G722Encode(const int32_t* in, int32_t frames, uint8_t* out, G722Encoder* encoder)
{
    if (!in || !out || !encoder || frames < 2 * kG722Decimation)
        return 0;
    const int32_t bytes = frames / (2 * kG722Decimation);
    for (int32_t i = 0; i < bytes; ++i) {
        // Byte i lies in sample word i / 4, long read, so out may share in's buffer.
        const int32_t* group = in + 2 * kG722Decimation * i;
        const int32_t earlier = DecimateOne(&encoder->decimator, group);
        const int32_t later = DecimateOne(&encoder->decimator, group + kG722Decimation);
        out[i] = EncodePair(&encoder->coder, earlier, later);
    }
    return bytes;
}

int32_t G722Decode(int32_t* out, int32_t bytes, const uint8_t* data, G722Decoder* decoder)
{
    if (!out || !data || !decoder || bytes < 1)
        return 0;
    for (int32_t i = 0; i < bytes; ++i) {
        int16_t pair[2];
        DecodeByte(&decoder->coder, data[i], pair);
        out[2 * i] = pair[0] * 65536;
        out[2 * i + 1] = pair[1] * 65536;
    }
    return 2 * bytes;
}
