// Layer II encoder: set-up, the frame loop, the analysis filterbank, scale factors, bit
// allocation, quantisation and the bitstream writer. The psychoacoustic model is mp2enc_model.cpp.
// Threads: one encoder object per stream (mp2enc.h). Allocates only in Mp2OpenEncoder.
#include "mp2enc.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "mp2enc_internal.h"
#include "mp2enc_tables.h"

struct Mp2Work {
    int32_t history[2][512];                  // analysis input, newest first
    int32_t line[2][kMp2FrameSamples + 480];  // a frame's input and the history, newest first
    int32_t sample[2][3][12][32];             // subband samples, 2^23 = 1.0
    int32_t scf[2][3][32];                    // scale-factor index per part
    int32_t scfMax[2][32];                    // smallest index of the three; 64 above sblimit
    int32_t scfsi[2][32];                     // scale-factor selection information
    int32_t alloc[2][32];                     // allocation value
    int32_t smr[2][32];                       // signal-to-mask ratio [dB / 100]
    int32_t mnr[2][32];                       // mask-to-noise ratio [dB / 100]
    uint8_t state[2][32];                     // 0 not yet allocated, 1 allocated, 2 closed
    uint8_t buffer[kMp2MaxFrameBytes + 4];    // one frame and the next header
    int32_t fill;                             // bytes in buffer
    uint64_t bits;                            // bits not yet a whole byte, in the low accBits
    int32_t accBits;
    Mp2Model model;
};

const char* Mp2StatusText(int status)
{
    switch (status) {
    case kMp2Ok: return "ok";
    case kMp2BadRate: return "the Layer II rate code is outside 0 to 5";
    case kMp2BadBitrate: return "the Layer II bitrate index is outside 0 to 13";
    case kMp2ForbiddenPair: return "Layer II has no such bitrate for this channel mode";
    case kMp2NoMemory: return "out of memory for the Layer II encoder";
    case kMp2NotOpen: return "the Layer II encoder is not open";
    default: return "unknown Layer II status";
    }
}

namespace {

constexpr int32_t kRates[6] = {44100, 48000, 32000, 22050, 24000, 16000};
constexpr int32_t kKbps1[14] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int32_t kKbps2[14] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// ---- bitstream writer: MSB first; a whole frame leaves once the next header is in.

void PutByte(Mp2Encoder* e, uint8_t byte)
{
    Mp2Work* w = e->work;
    w->buffer[w->fill++] = byte;
    if (w->fill == e->frameBytes + 4) {
        if (e->output != nullptr)
            e->output(e->context, w->buffer, e->frameBytes);
        std::memmove(w->buffer, w->buffer + e->frameBytes, 4);
        w->fill = 4;
    }
}

void PutBits(Mp2Encoder* e, uint32_t value, int32_t n)  // n in 0..24
{
    Mp2Work* w = e->work;
    w->bits = (w->bits << n) | (value & ((1u << n) - 1u));
    w->accBits += n;
    while (w->accBits >= 8) {
        w->accBits -= 8;
        PutByte(e, static_cast<uint8_t>(w->bits >> w->accBits));
    }
    w->bits &= (uint64_t{1} << w->accBits) - 1;
}

// ---- analysis filterbank: 32 new samples of one channel into 32 subband samples.

// The matrixing after the fold is a 32-point DCT-III: s[k] = sum of z[j] cos(j (2k + 1) pi / 64).
// Split into even and odd j, the even half is the same transform at half the size and the odd
// half a product with the mirror k -> n - 1 - k (even sums repeat, odd sums change sign), so the
// sums take 342 products instead of 1024. The products are those of the full table and the sums
// are exact, so the result is the direct matrixing's to the bit.
template <int32_t N> void MatrixSums(const int64_t* z, int64_t* s)
{
    constexpr int32_t kStep = 32 / N;  // z[kStep m] is term m of this size
    if constexpr (N == 1) {
        s[0] = int64_t{kMp2Matrix[0][16]} * z[0];
    } else {
        int64_t even[N / 2];
        MatrixSums<N / 2>(z, even);
        for (int32_t k = 0; k < N / 2; ++k) {
            const int32_t* m = kMp2Matrix[k] + 16 + kStep;
            int64_t odd = 0;
            for (int32_t j = 0; j < N / 2; ++j)
                odd += m[2 * kStep * j] * z[kStep * (2 * j + 1)];
            s[k] = even[k] + odd;
            s[N - 1 - k] = even[k] - odd;
        }
    }
}

// x: the 512 most recent samples, newest first.
void Analyse(const int32_t* x, int32_t* out)
{
    // Window and fold: C x 2^21 times samples x 2^15 gives 2^36; kept as 2^23.
    int64_t sum64[64];
    for (int32_t i = 0; i < 64; ++i)
        sum64[i] = static_cast<int64_t>(kMp2AnalysisWindow[i]) * x[i];
    for (int32_t j = 1; j < 8; ++j)
        for (int32_t i = 0; i < 64; ++i)
            sum64[i] += static_cast<int64_t>(kMp2AnalysisWindow[i + 64 * j]) * x[i + 64 * j];
    int32_t y[64];
    for (int32_t i = 0; i < 64; ++i)
        y[i] = static_cast<int32_t>((sum64[i] + (int64_t{1} << 12)) >> 13);
    // Matrixing. cos((2k + 1)(i - 16) pi / 64) is even about i = 16 and odd about i = 48 (zero
    // there), so 32 folded terms give the same sums as the 64 products.
    int64_t z[32];
    z[0] = y[16];
    for (int32_t j = 1; j <= 16; ++j)
        z[j] = static_cast<int64_t>(y[16 + j]) + y[16 - j];
    for (int32_t j = 17; j < 32; ++j)
        z[j] = static_cast<int64_t>(y[16 + j]) - y[80 - j];
    int64_t sum[32];
    MatrixSums<32>(z, sum);
    for (int32_t k = 0; k < 32; ++k)
        out[k] = static_cast<int32_t>((sum[k] + (int64_t{1} << 29)) >> 30);
}

int32_t GroupBits(int32_t quantClass)
{
    const Mp2QuantClass& c = kMp2Classes[quantClass];
    return c.grouped ? c.wordBits : 3 * c.codeBits;
}

int32_t ScaleFactorsSent(int32_t scfsi)
{
    static constexpr int32_t kSent[4] = {3, 2, 1, 2};
    return kSent[scfsi];
}

void Allocate(Mp2Encoder* e, int32_t* bitsLeft)
{
    Mp2Work* w = e->work;
    const Mp2AllocTable& table = kMp2AllocTables[e->table];
    const int32_t nch = e->channels;
    int32_t fixed = 32;
    for (int32_t sb = 0; sb < e->sblimit; ++sb)
        fixed += table.rows[sb]->bits * nch;
    const int32_t budget = e->availableBits - fixed;
    // The mask-to-noise ratios of every channel and subband in one row, channel 0 first, kClosed
    // for the closed ones and the unused entries. The search is for the first smallest entry: a
    // tournament over the row keeps it at the root, node n holding the winner of nodes 2n and
    // 2n + 1 (the left one on a tie), so a change costs one path instead of a scan.
    constexpr int32_t kClosed = INT32_MAX;
    constexpr int32_t kLeaves = 64;
    int32_t key[kLeaves];
    int32_t tree[2 * kLeaves];
    for (int32_t i = 0; i < kLeaves; ++i)
        key[i] = kClosed;
    for (int32_t ch = 0; ch < nch; ++ch) {
        for (int32_t sb = 0; sb < e->sblimit; ++sb) {
            w->alloc[ch][sb] = 0;
            w->state[ch][sb] = 0;
            w->mnr[ch][sb] = -w->smr[ch][sb];
            key[ch * e->sblimit + sb] = w->mnr[ch][sb];
        }
    }
    const auto winner = [&](int32_t node) {
        const int32_t l = tree[2 * node];
        const int32_t r = tree[2 * node + 1];
        return key[r] < key[l] ? r : l;
    };
    for (int32_t i = 0; i < kLeaves; ++i)
        tree[kLeaves + i] = i;
    for (int32_t node = kLeaves - 1; node >= 1; --node)
        tree[node] = winner(node);
    const auto update = [&](int32_t i, int32_t value) {
        key[i] = value;
        for (int32_t node = (kLeaves + i) >> 1; node >= 1; node >>= 1)
            tree[node] = winner(node);
    };
    int32_t spent = 0;
    for (;;) {
        const int32_t i = tree[1];
        if (key[i] == kClosed)
            break;
        const int32_t bestCh = i / e->sblimit;
        const int32_t bestSb = i - bestCh * e->sblimit;
        const Mp2AllocRow& row = *table.rows[bestSb];
        const int32_t a = w->alloc[bestCh][bestSb];
        const int32_t next = row.classes[a];
        int32_t cost = 12 * GroupBits(next);
        if (a > 0)
            cost -= 12 * GroupBits(row.classes[a - 1]);
        else
            cost += 6 * ScaleFactorsSent(w->scfsi[bestCh][bestSb]) + 2;
        if (spent + cost > budget) {
            w->state[bestCh][bestSb] = 2;
            update(i, kClosed);
            continue;
        }
        spent += cost;
        w->alloc[bestCh][bestSb] = a + 1;
        w->state[bestCh][bestSb] = 1;
        w->mnr[bestCh][bestSb] = kMp2ClassSnr[next + 1] - w->smr[bestCh][bestSb];
        if (a + 1 == (1 << row.bits) - 1) {
            w->state[bestCh][bestSb] = 2;
            update(i, kClosed);
        } else {
            update(i, w->mnr[bestCh][bestSb]);
        }
    }
    *bitsLeft = budget - spent;
}

void WriteFrame(Mp2Encoder* e, int32_t bitsLeft)
{
    Mp2Work* w = e->work;
    const Mp2AllocTable& table = kMp2AllocTables[e->table];
    const int32_t nch = e->channels;
    // Header.
    PutBits(e, 0xFFF, 12);
    PutBits(e, e->rateCode < 3 ? 1 : 0, 1);  // ID: 1 MPEG-1, 0 the half rates
    PutBits(e, 2, 2);                        // layer II
    PutBits(e, 1, 1);                        // no CRC
    PutBits(e, static_cast<uint32_t>(e->bitrateIndex + 1), 4);
    PutBits(e, static_cast<uint32_t>(e->rateCode % 3), 2);
    PutBits(e, 0, 2);                 // padding, private
    PutBits(e, nch == 2 ? 0 : 3, 2);  // stereo or single channel
    PutBits(e, 0, 6);                 // mode extension, copyright, original, emphasis
    for (int32_t sb = 0; sb < e->sblimit; ++sb)
        for (int32_t ch = 0; ch < nch; ++ch)
            PutBits(e, static_cast<uint32_t>(w->alloc[ch][sb]), table.rows[sb]->bits);
    for (int32_t sb = 0; sb < e->sblimit; ++sb)
        for (int32_t ch = 0; ch < nch; ++ch)
            if (w->alloc[ch][sb] != 0)
                PutBits(e, static_cast<uint32_t>(w->scfsi[ch][sb]), 2);
    for (int32_t sb = 0; sb < e->sblimit; ++sb) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            if (w->alloc[ch][sb] == 0)
                continue;
            const int32_t i0 = w->scf[ch][0][sb];
            const int32_t i1 = w->scf[ch][1][sb];
            const int32_t i2 = w->scf[ch][2][sb];
            switch (w->scfsi[ch][sb]) {
            case 0:
                PutBits(e, static_cast<uint32_t>(i0), 6);
                PutBits(e, static_cast<uint32_t>(i1), 6);
                PutBits(e, static_cast<uint32_t>(i2), 6);
                break;
            case 2: PutBits(e, static_cast<uint32_t>(i0), 6); break;
            default:
                PutBits(e, static_cast<uint32_t>(i0), 6);
                PutBits(e, static_cast<uint32_t>(i2), 6);
                break;
            }
        }
    }
    for (int32_t group = 0; group < 12; ++group) {
        const int32_t part = group / 4;
        const int32_t g = (group % 4) * 3;
        for (int32_t sb = 0; sb < e->sblimit; ++sb) {
            for (int32_t ch = 0; ch < nch; ++ch) {
                const int32_t a = w->alloc[ch][sb];
                if (a == 0)
                    continue;
                const int32_t qc = table.rows[sb]->classes[a - 1];
                const Mp2QuantClass& c = kMp2Classes[qc];
                const int32_t sf = w->scf[ch][part][sb];
                int32_t code[3];
                for (int32_t i = 0; i < 3; ++i)
                    code[i] = Mp2Quantise(w->sample[ch][part][g + i][sb], sf, qc);
                if (c.grouped) {
                    PutBits(
                        e,
                        static_cast<uint32_t>(code[0] + c.steps * (code[1] + c.steps * code[2])),
                        c.wordBits);
                } else {
                    for (int32_t i = 0; i < 3; ++i)
                        PutBits(e, static_cast<uint32_t>(code[i]), c.codeBits);
                }
            }
        }
    }
    while (bitsLeft > 0) {
        const int32_t n = bitsLeft < 24 ? bitsLeft : 24;
        PutBits(e, 0, n);
        bitsLeft -= n;
    }
}

}  // namespace

void Mp2ChooseTable(
    int32_t rateCode, int32_t bitrateKbps, int32_t channels, int32_t* table, int32_t* sblimit)
{
    int32_t t = 4;
    if (rateCode < 3) {
        const int32_t b = bitrateKbps / (channels > 0 ? channels : 1);
        if (rateCode == 1)
            t = b >= 56 ? 0 : 2;
        else if (b >= 56 && b <= 80)
            t = 0;
        else if (b >= 96)
            t = 1;
        else
            t = (rateCode == 2 || b > 48) ? 3 : 2;
    }
    *table = t;
    *sblimit = kMp2AllocTables[t].sblimit;
}

int32_t Mp2ScaleFactorIndex(int32_t m)
{
    int32_t i = 0;
    while (i < 63 && kMp2ScaleFactor[i + 1] >= m)
        ++i;
    return i;
}

int32_t Mp2Quantise(int32_t x, int32_t sf, int32_t quantClass)
{
    const Mp2QuantClass& c = kMp2Classes[quantClass];
    // X in Q15: the sample over its scale factor. With the index rule |X| <= 2^15.
    const int64_t xq = static_cast<int64_t>(x) * 32768 / kMp2ScaleFactor[sf];
    const int64_t q = c.bQ15 + ((xq * c.aQ15 + 16384) >> 15);
    // The code is the top codeBits of the 16-bit Q with its top bit inverted, that is of
    // Q + 2^15. At X = 2^15 that is one past the top code: every class clamps it.
    int64_t code = (q + 32768) >> (16 - c.codeBits);
    if (code > c.steps - 1)
        code = c.steps - 1;
    if (code < 0)
        code = 0;
    return static_cast<int32_t>(code);
}

int32_t Mp2SelectScaleFactors(int32_t* index3)
{
    // Patterns by the classes of the two differences; rows d1, columns d2.
    static constexpr int16_t kPattern[5][5] = {
        {123, 122, 122, 133, 123},
        {113, 111, 111, 444, 113},
        {111, 111, 111, 333, 113},
        {222, 222, 222, 333, 123},
        {123, 122, 122, 133, 123},
    };
    auto classOf = [](int32_t d) {
        if (d <= -3)
            return 0;
        if (d < 0)
            return 1;
        if (d == 0)
            return 2;
        if (d < 3)
            return 3;
        return 4;
    };
    const int32_t a = index3[0];
    const int32_t b = index3[1];
    const int32_t c = index3[2];
    switch (kPattern[classOf(a - b)][classOf(b - c)]) {
    case 122: index3[2] = b; return 3;
    case 133: index3[1] = c; return 3;
    case 113: index3[1] = a; return 1;
    case 111: index3[1] = index3[2] = a; return 2;
    case 222: index3[0] = index3[2] = b; return 2;
    case 333: index3[0] = index3[1] = c; return 2;
    case 444: {
        const int32_t m = a < c ? a : c;
        index3[0] = index3[1] = index3[2] = m;
        return 2;
    }
    default: return 0;  // 123
    }
}

int Mp2OpenEncoder(Mp2Encoder* e,
                   Mp2OutputFn output,
                   void* context,
                   int32_t rateCode,
                   int32_t bitrateIndex,
                   int32_t stereo)
{
    Mp2CloseEncoder(e);
    if (rateCode < 0 || rateCode > 5)
        return kMp2BadRate;
    if (bitrateIndex < 0 || bitrateIndex > 13)
        return kMp2BadBitrate;
    const int32_t channels = stereo != 0 ? 2 : 1;
    const bool mpeg1 = rateCode < 3;
    if (mpeg1 && channels == 1 && bitrateIndex > 9)
        return kMp2ForbiddenPair;
    if (mpeg1 && channels == 2 &&
        (bitrateIndex == 0 || bitrateIndex == 1 || bitrateIndex == 2 || bitrateIndex == 4))
        return kMp2ForbiddenPair;
    Mp2Work* w = new (std::nothrow) Mp2Work;
    if (w == nullptr)
        return kMp2NoMemory;
    std::memset(w, 0, sizeof(*w));
    e->work = w;
    e->output = output;
    e->context = context;
    e->rateCode = rateCode;
    e->bitrateIndex = bitrateIndex;
    e->channels = channels;
    e->rateHz = kRates[rateCode];
    e->bitrateKbps = (mpeg1 ? kKbps1 : kKbps2)[bitrateIndex];
    e->frameBytes = e->bitrateKbps * 2880 / (e->rateHz / 50);
    // bitrate x 1152 / rate, rounded down to whole bytes: the frame's bytes, since no frame is
    // padded.
    e->availableBits = e->frameBytes * 8;
    std::memset(e->input, 0, sizeof(e->input));
    Mp2ChooseTable(rateCode, e->bitrateKbps, channels, &e->table, &e->sblimit);
    Mp2ModelInit(&w->model, rateCode);
    return kMp2Ok;
}

int32_t Mp2EncodeFrame(Mp2Encoder* e)
{
    Mp2Work* w = e->work;
    if (w == nullptr)
        return kMp2NotOpen;
    const int32_t nch = e->channels;
    const int32_t sblimit = e->sblimit;
    for (int32_t ch = 0; ch < nch; ++ch) {
        // The frame's samples newest first, then the history: granule g's 512 samples start at
        // its newest one, 1120 - 32 g.
        int32_t* line = w->line[ch];
        for (int32_t i = 0; i < kMp2FrameSamples; ++i)
            line[i] = e->input[ch][kMp2FrameSamples - 1 - i];
        std::memcpy(line + kMp2FrameSamples, w->history[ch], 480 * sizeof(int32_t));
        for (int32_t part = 0; part < 3; ++part)
            for (int32_t g = 0; g < 12; ++g)
                Analyse(line + 1120 - 32 * (part * 12 + g), w->sample[ch][part][g]);
        std::memcpy(w->history[ch], line, 512 * sizeof(int32_t));
    }

    for (int32_t ch = 0; ch < nch; ++ch) {
        for (int32_t sb = 0; sb < 32; ++sb) {
            if (sb >= sblimit) {
                w->scfMax[ch][sb] = 64;
                continue;
            }
            int32_t smallest = 63;
            for (int32_t part = 0; part < 3; ++part) {
                int32_t m = 0;
                for (int32_t g = 0; g < 12; ++g) {
                    const int32_t v = w->sample[ch][part][g][sb];
                    const int32_t a = v < 0 ? -v : v;
                    if (a > m)
                        m = a;
                }
                const int32_t index = Mp2ScaleFactorIndex(m);
                w->scf[ch][part][sb] = index;
                if (index < smallest)
                    smallest = index;
            }
            w->scfMax[ch][sb] = smallest;
        }
    }

    const int32_t perChannelKbps = e->bitrateKbps / nch;
    for (int32_t ch = 0; ch < nch; ++ch)
        Mp2ModelRun(
            &w->model, ch, e->input[ch], w->scfMax[ch], perChannelKbps, sblimit, w->smr[ch]);

    // Index 63 stays inside the model: strict decoders refuse it, so 62 is the smallest sent.
    for (int32_t ch = 0; ch < nch; ++ch) {
        for (int32_t sb = 0; sb < sblimit; ++sb) {
            for (int32_t part = 0; part < 3; ++part)
                if (w->scf[ch][part][sb] > 62)
                    w->scf[ch][part][sb] = 62;
            int32_t three[3] = {w->scf[ch][0][sb], w->scf[ch][1][sb], w->scf[ch][2][sb]};
            w->scfsi[ch][sb] = Mp2SelectScaleFactors(three);
            for (int32_t part = 0; part < 3; ++part)
                w->scf[ch][part][sb] = three[part];
        }
    }

    int32_t bitsLeft = 0;
    Allocate(e, &bitsLeft);
    WriteFrame(e, bitsLeft);
    return e->availableBits;
}

void Mp2CloseEncoder(Mp2Encoder* e)
{
    Mp2Work* w = e->work;
    if (w == nullptr)
        return;
    // Frames end on a byte, so the 7 padding bits of a stream end complete no byte: the frame
    // held goes out as it is.
    if (w->fill > 0 && e->output != nullptr)
        e->output(e->context, w->buffer, w->fill);
    delete w;
    e->work = nullptr;
    e->channels = 0;
}
