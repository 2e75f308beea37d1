// Psychoacoustic model 1 of the Layer II encoder, in integers: levels in hundredths of a dB,
// critical-band rates in hundredths of a Bark. Runs on the encoding thread; allocates nothing.
#include <cstring>
#include <utility>

#include "mp2enc_internal.h"
#include "mp2enc_tables.h"

namespace {

// The level sum of two levels by the level-addition table (see Mp2AddLevels).
inline int32_t AddLevels(int32_t a, int32_t b)
{
    const int32_t hi = a > b ? a : b;
    const int32_t lo = a > b ? b : a;
    const int32_t d = (hi - lo) / 10;
    if (d > 990)
        return hi;
    return hi + kMp2LevelAdd[d];
}

// Hundredths of a table value, truncated towards zero (the small bias keeps 0.29 at 29).
int32_t Hundredths(double v)
{
    return static_cast<int32_t>(v * 100.0 + (v >= 0 ? 1e-6 : -1e-6));
}

// 512-point complex transform in place; twiddles from the 1024-point table at every 2nd entry.
void Transform512(int32_t* re, int32_t* im)
{
    constexpr int32_t n = 512;
    for (int32_t i = 1, j = 0; i < n; ++i) {
        int32_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // The first stage's twiddle is 1.
    for (int32_t a = 0; a < n; a += 2) {
        const int32_t tr = re[a + 1];
        const int32_t ti = im[a + 1];
        re[a + 1] = re[a] - tr;
        im[a + 1] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
    }
    for (int32_t len = 4; len <= n; len <<= 1) {
        const int32_t half = len >> 1;
        const int32_t step = 1024 / len;
        for (int32_t start = 0; start < n; start += len) {
            for (int32_t k = 0; k < half; ++k) {
                const int64_t wr = kMp2TwiddleCos[k * step];
                const int64_t wi = kMp2TwiddleSin[k * step];
                const int32_t a = start + k;
                const int32_t b = a + half;
                const int32_t tr = static_cast<int32_t>((re[b] * wr - im[b] * wi) >> 30);
                const int32_t ti = static_cast<int32_t>((re[b] * wi + im[b] * wr) >> 30);
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

int32_t Level(uint64_t power)
{
    const int32_t l = Mp2Log2Level(power);
    return l == kMp2NoSignal ? l : l + kMp2LevelOffset;
}

// The spectrum: history, window, transform, line and subband levels.
void Spectrum(Mp2Model* m, int32_t ch, const int16_t* samples)
{
    int16_t* h = m->history[ch];
    int32_t off = m->offset[ch];
    for (int32_t i = 0, j = off; i < kMp2FrameSamples; ++i, j = j + 1 == 1408 ? 0 : j + 1)
        h[j] = samples[i];
    // The 1024 real samples as 512 complex ones (even samples real, odd imaginary): half the
    // transform, then the two halves' spectra are separated and joined.
    for (int32_t i = 0, j = (off + 1216) % 1408; i < 1024; ++i, j = j + 1 == 1408 ? 0 : j + 1) {
        const int32_t v = (static_cast<int32_t>(h[j]) * kMp2HannWindow[i]) >> kMp2WindowShift;
        if (i & 1)
            m->im[i >> 1] = v;
        else
            m->re[i >> 1] = v;
    }
    m->offset[ch] = (off + kMp2FrameSamples) % 1408;
    Transform512(m->re, m->im);
    for (int32_t k = 0; k < 512; ++k) {
        // Z[k] = (a, b), Z[512 - k] = (c, d): twice the spectrum of the even samples is
        // (a + c, b - d), of the odd ones (b + d, c - a); X = even + exp(-2 pi i k / 1024) odd.
        const int32_t mk = (512 - k) & 511;
        const int64_t a = m->re[k];
        const int64_t b = m->im[k];
        const int64_t c = m->re[mk];
        const int64_t d = m->im[mk];
        const int64_t wr = kMp2TwiddleCos[k];
        const int64_t wi = kMp2TwiddleSin[k];
        const int64_t xr = (a + c) + (((b + d) * wr - (c - a) * wi) >> 30);  // 2 Re X[k]
        const int64_t xi = (b - d) + (((b + d) * wi + (c - a) * wr) >> 30);  // 2 Im X[k]
        if (k == 0) {
            const int64_t h0 = xr >> 6;
            m->power[0] = static_cast<uint64_t>(h0 * h0);
        } else {
            // The Hartley pair H[k] = Re - Im and H[1024 - k] = Re + Im.
            const int64_t hk = (xr - xi) >> 6;
            const int64_t hm = (xr + xi) >> 6;
            m->power[k] = static_cast<uint64_t>(hk * hk + hm * hm) >> 1;
        }
    }
    for (int32_t k = 0; k < 512; ++k) {
        m->level[k] = Level(m->power[k]);
        m->type[k] = 0;
        m->atLevel[k] = kMp2NoSignal;
    }
    for (int32_t sb = 0; sb < 32; ++sb) {
        uint64_t sum = 1;
        for (int32_t j = 0; j < 16; ++j)
            sum += m->power[sb * 16 + j];
        m->subbandLevel[sb] = Level(sum);
    }
}

int32_t TonalRange(int32_t k)
{
    if (k < 63)
        return 2;
    if (k < 127)
        return 3;
    if (k < 255)
        return 6;
    return 12;
}

// Tonal components.
void FindTonal(Mp2Model* m)
{
    int32_t* x = m->level;
    for (int32_t k = 2; k < 500; ++k) {
        if (!(x[k] > x[k - 1] && x[k] >= x[k + 1]))
            continue;
        const int32_t range = TonalRange(k);
        bool tonal = true;
        if (k > 2) {
            for (int32_t j = 2; j <= range && tonal; ++j)
                tonal = x[k] - x[k + j] >= 700 && x[k] - x[k - j] >= 700;
        }
        if (!tonal)
            continue;
        m->atLevel[k] = AddLevels(AddLevels(x[k - 1], x[k]), x[k + 1]);
        m->type[k] = 20;
        x[k - 1] = kMp2NoSignal;
        x[k + 1] = kMp2NoSignal;
        for (int32_t j = 2; j <= range; ++j) {
            if (k - j >= 0)
                x[k - j] = kMp2NoSignal;
            x[k + j] = kMp2NoSignal;
        }
    }
}

// One non-tonal component per critical band, at the band's power centre.
void FindNonTonal(Mp2Model* m)
{
    for (int32_t b = 0; b + 1 < m->bands; ++b) {
        const int32_t s = m->bandStart[b];
        const int32_t next = m->bandStart[b + 1];
        const int32_t w = next - s;
        int32_t sum = kMp2NoSignal;
        uint64_t weighted = 0;
        for (int32_t j = s; j < next; ++j) {
            if (m->type[j] == 20 || m->level[j] == kMp2NoSignal)
                continue;
            sum = AddLevels(sum, m->level[j]);
            weighted += static_cast<uint64_t>(j - s) * m->power[j] / static_cast<uint64_t>(w);
            m->level[j] = kMp2NoSignal;
        }
        if (sum == kMp2NoSignal)
            continue;  // no component: it would fall below every threshold in quiet
        int32_t d = (sum - Level(weighted)) / 10;
        if (d < 0)
            d = 0;
        if (d > 99)
            d = 99;
        int32_t at = s + ((w * static_cast<int32_t>(kMp2Ratio[d])) >> 15);
        if (m->type[at] == 20)
            at = m->type[at + 1] == 20 ? at + 1 : at - 1;
        if (m->type[at] == 20)
            continue;
        m->type[at] = 10;
        m->atLevel[at] = sum;
    }
}

// One component's masking threshold at a table row dz hundredths of a Bark away.
int32_t Masking(int32_t x, int32_t z, int32_t dz, bool tonal)
{
    const int32_t av = tonal ? -((z * 9011) >> 15) - 603 : -((z * 5734) >> 15) - 203;
    int32_t vf;
    if (dz < -100)
        vf = 17 * dz - ((x * 13107) >> 15) + 1100;
    else if (dz < 0)
        vf = (((x * 13107) >> 15) + 600) * dz / 100;
    else if (dz < 100)
        vf = -17 * dz;
    else
        vf = -((dz - 100) * (1700 - ((x * 4915) >> 15))) / 100 - 1700;
    return x + vf + av;
}

}  // namespace

int32_t Mp2Log2Level(uint64_t power)
{
    if (power <= 1)
        return kMp2NoSignal;
    const int32_t e = 63 - __builtin_clzll(power);
    const uint64_t frac = e >= 16 ? (power >> (e - 16)) - 65536 : (power << (16 - e)) - 65536;
    return 301 * e + static_cast<int32_t>((301 * frac) >> 16);
}

int32_t Mp2AddLevels(int32_t a, int32_t b)
{
    return AddLevels(a, b);
}

void Mp2ModelInit(Mp2Model* m, int32_t rateCode)
{
    std::memset(m->history, 0, sizeof(m->history));
    m->offset[0] = m->offset[1] = 256;
    const Mp2BandTable& t = kMp2BandTables[rateCode];
    m->rows = t.count;
    m->line[0] = 0;
    m->bark[0] = 0;
    m->quiet[0] = 0;
    for (int32_t i = 0; i < t.count; ++i) {
        m->line[i + 1] = t.rows[i].line;
        m->bark[i + 1] = Hundredths(t.rows[i].bark);
        m->quiet[i + 1] = Hundredths(t.rows[i].thresholdDb);
    }
    std::memset(m->lineRow, 0, sizeof(m->lineRow));
    for (int32_t i = 1; i <= m->rows; ++i)
        for (int32_t j = m->line[i - 1]; j <= m->line[i]; ++j)
            m->lineRow[j] = static_cast<int16_t>(i);
    // Lines above the table belong to its last row.
    for (int32_t j = m->line[m->rows] + 1; j < 512; ++j)
        m->lineRow[j] = static_cast<int16_t>(m->rows);
    m->bandStart = kMp2BandBounds[rateCode].start;
    m->bands = kMp2BandBounds[rateCode].count;
}

int32_t Mp2ModelPeakTonal(Mp2Model* m, int32_t channel, const int16_t* samples)
{
    Spectrum(m, channel, samples);
    FindTonal(m);
    int32_t peak = kMp2NoSignal;
    for (int32_t k = 0; k < 512; ++k)
        if (m->type[k] == 20 && m->atLevel[k] > peak)
            peak = m->atLevel[k];
    return peak;
}

void Mp2ModelRun(Mp2Model* m,
                 int32_t channel,
                 const int16_t* samples,
                 const int32_t* scfMax,
                 int32_t perChannelKbps,
                 int32_t sblimit,
                 int32_t* smr)
{
    Spectrum(m, channel, samples);
    FindTonal(m);
    FindNonTonal(m);

    // At 96 kbit/s per channel and more the threshold in quiet counts 12 dB lower.
    const int32_t lower = perChannelKbps >= 96 ? 1200 : 0;
    for (int32_t i = 0; i <= m->rows; ++i)
        m->quietUsed[i] = m->quiet[i] - lower;

    // Decimation: components below the threshold in quiet go, and of two within half a Bark
    // the weaker.
    int32_t n = 0;
    for (int32_t k = 0; k < 512; ++k) {
        if (m->type[k] == 0)
            continue;
        if (m->atLevel[k] < m->quietUsed[m->lineRow[k]])
            continue;
        const int32_t z = m->bark[m->lineRow[k]];
        if (n > 0 && z - m->bark[m->lineRow[m->compLine[n - 1]]] <= 49) {
            if (m->atLevel[k] > m->compLevel[n - 1]) {
                m->compLine[n - 1] = k;  // the earlier one goes
                m->compLevel[n - 1] = m->atLevel[k];
                m->compType[n - 1] = m->type[k];
            }
            continue;  // of two equal ones the later goes
        }
        m->compLine[n] = k;
        m->compLevel[n] = m->atLevel[k];
        m->compType[n] = m->type[k];
        ++n;
    }

    // The global threshold of each table row. Rows and components both rise in Bark, so the
    // components 8 Bark or more below a row stay below every later row.
    int32_t first = 0;
    for (int32_t i = 1; i <= m->rows; ++i) {
        int32_t g = m->quietUsed[i];
        const int32_t zi = m->bark[i];
        while (first < n && zi - m->bark[m->lineRow[m->compLine[first]]] >= 800)
            ++first;
        for (int32_t c = first; c < n; ++c) {
            const int32_t zc = m->bark[m->lineRow[m->compLine[c]]];
            const int32_t dz = zi - zc;
            if (dz < -300)
                break;
            g = AddLevels(g, Masking(m->compLevel[c], zc, dz, m->compType[c] == 20));
        }
        m->global[i] = g;
    }

    // The minimum threshold of each subband, then the signal-to-mask ratio.
    int32_t minimum[32];
    for (int32_t sb = 0; sb < 32; ++sb)
        minimum[sb] = 0x7FFFFFFF;
    for (int32_t i = 1; i <= m->rows; ++i) {
        const int32_t sb = m->line[i] >> 4;
        if (sb < 32 && m->global[i] < minimum[sb])
            minimum[sb] = m->global[i];
    }
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        int32_t t = minimum[sb];
        if (t == 0x7FFFFFFF) {
            t = m->quietUsed[m->rows];
            for (int32_t i = 1; i <= m->rows; ++i) {
                if ((m->line[i] >> 4) > sb) {
                    t = m->global[i];
                    break;
                }
            }
        }
        const int32_t scfLevel = scfMax[sb] < 64 ? kMp2ScaleFactorLevel[scfMax[sb]] : kMp2NoSignal;
        const int32_t signal = scfLevel > m->subbandLevel[sb] ? scfLevel : m->subbandLevel[sb];
        smr[sb] = signal - t;
    }
}
