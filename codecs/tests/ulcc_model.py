#!/usr/bin/env python3
"""A model of the ULCC block coders and ULCC-s, written from the codec's description and kept
apart from the C++ code: it prints ulcc_golden.h, the golden blocks and decoded samples that
ulcc_test.cpp compares the coders with.

    python3 codecs/tests/ulcc_model.py | clang-format --assume-filename=ulcc_golden.h \
        > codecs/tests/ulcc_golden.h

Encoders: 32-bit two's-complement arithmetic that wraps, arithmetic shifts, divisions that
truncate toward zero. Decoders: exact integers (no 32-bit wrap), the smoothing output clamped.
"""
import math
import struct
import sys


def wrap(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


CLAMP = 134213632


def clamp(o):
    return max(-CLAMP, min(CLAMP, o))


# ---- encoder, one channel of one block


def code_channel(x, st, c, n, factor, quant_shifts, maxq, lo, hi, float_switch):
    a = 0
    d = 0
    for i in range(n - 1):
        a = max(a, abs(x[i]))
        d = max(d, abs(wrap(x[i] - x[i + 1])))
    if float_switch:
        f = f32(0.75) if st["w"][c] != 0 else f32(1.25)
        w = 7 if f32(f * float(d)) <= float(a) else 0
    else:
        f = 1 if st["w"][c] != 0 else 10
        w = 7 if a >= wrap(f * d) else 0
    st["w"][c] = w
    y = []
    p = st["p"][c]
    for i in range(n):
        y.append(wrap(x[i] + wrap(w * wrap(x[i] - p))))
        p = x[i]
    st["p"][c] = p
    e = st["e"][c]
    s = wrap(y[0] + e)
    y[0] = s
    e = 0
    m = 0
    for i in range(n - 1):
        m = max(m, abs(wrap(y[i + 1] - y[i])))
    first, second = quant_shifts[1] if w != 0 else quant_shifts[0]
    q = wrap((m >> first) + (m >> second))
    q = min(q, maxq)
    qq = q + 1
    h = qq >> 1
    r = s
    codes = [0]
    for k in range(1, n):
        num = wrap(wrap(wrap(e + (e >> 1)) + wrap(y[k] - r)) + h)
        cc = max(lo, min(hi, tdiv(num, qq)))
        r = wrap(r + wrap(cc * qq))
        e = wrap(e + wrap(y[k] - r))
        codes.append(cc)
    st["e"][c] = e
    return s, q, w, codes


class Bits:
    def __init__(self):
        self.v = 0
        self.n = 0

    def put(self, value, width):
        self.v = (self.v << width) | (value & ((1 << width) - 1))
        self.n += width

    def bytes(self):
        assert self.n % 8 == 0
        return list(self.v.to_bytes(self.n // 8, "big"))


LAYOUTS = {  # name: (channels, start bits, step bits, max step, bytes)
    "mono16": (1, 24, 16, 65535, 21),
    "stereo16": (2, 20, 16, 65535, 41),
    "mono24": (1, 30, 26, 0x3FFFC00, 23),
    "stereo24": (2, 28, 24, 0xFFFF00, 45),
}


def encode(layout, samples):
    ch, sbits, qbits, maxq, nbytes = LAYOUTS[layout]
    st = {"e": [0, 0], "p": [0, 0], "w": [1, 1]}
    wide = layout.endswith("24")
    out = []
    per = 32 * ch
    for b in range(len(samples) // per):
        blk = samples[b * per:(b + 1) * per]
        res = []
        for c in range(ch):
            x = [(blk[i * ch + c] >> 8) if wide else blk[i * ch + c] for i in range(32)]
            res.append(code_channel(x, st, c, 32, None, ((3, 4), (3, 5)), maxq, -8, 7, False))
        bits = Bits()
        if ch == 1:
            s, q, w, codes = res[0]
            bits.put(s, sbits)
            bits.put(q, qbits)
            bits.put(w, 4)
            for k in range(1, 32):
                bits.put(codes[k], 4)
        else:
            (sl, ql, wl, cl), (sr, qr, wr, cr) = res
            bits.put(sl, sbits)
            bits.put(sr, sbits)
            bits.put(ql, qbits)
            bits.put(qr, qbits)
            if wide:
                bits.put(wl, 4)
                bits.put(wr, 4)
            else:
                bits.put(wr, 4)
                bits.put(wl, 4)
            for k in range(1, 32):
                bits.put(cl[k], 4)
                bits.put(cr[k], 4)
        blkbytes = bits.bytes()
        assert len(blkbytes) == nbytes
        out += blkbytes
    return out


def sext(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v & (1 << (bits - 1)) else v


def decode(layout, data):
    ch, sbits, qbits, maxq, nbytes = LAYOUTS[layout]
    wide = layout.endswith("24")
    a = [0, 0]
    o = [0, 0]
    out = []
    for b in range(len(data) // nbytes):
        blk = data[b * nbytes:(b + 1) * nbytes]
        v = int.from_bytes(bytes(blk), "big")
        pos = nbytes * 8

        def take(width):
            nonlocal pos
            pos -= width
            return (v >> pos) & ((1 << width) - 1)

        if ch == 1:
            s = [sext(take(sbits), sbits)]
            q = [take(qbits)]
            w = [take(4)]
            codes = [[sext(take(4), 4) for _ in range(31)]]
        else:
            s = [sext(take(sbits), sbits), sext(take(sbits), sbits)]
            q = [take(qbits), take(qbits)]
            hi_n, lo_n = take(4), take(4)
            w = [hi_n, lo_n] if wide else [lo_n, hi_n]
            codes = [[], []]
            for _ in range(31):
                codes[0].append(sext(take(4), 4))
                codes[1].append(sext(take(4), 4))
        frames = [[0] * ch for _ in range(32)]
        for c in range(ch):
            vals = [s[c]]
            for k in range(31):
                vals.append(vals[-1] + codes[c][k] * (q[c] + 1))
            for i, vv in enumerate(vals):
                if wide:
                    a[c] = a[c] + tdiv(vv - a[c], w[c] + 1)
                    o[c] = clamp(o[c] + ((a[c] - (o[c] >> 4)) * 215 >> 4))
                    frames[i][c] = o[c]
                else:
                    a[c] = a[c] + tdiv(16 * vv - a[c], w[c] + 1)
                    o[c] = clamp(o[c] + (a[c] - (o[c] >> 8)) * 215)
                    frames[i][c] = (o[c] + 2048) >> 12
        for fr in frames:
            out += fr
    return out


# ---- ULCC-s


def coefficients():
    f = f32(0.1)
    c = []
    for n in range(-13, 14):
        if n == 0:
            c.append(int(2 * f * 32767))
        else:
            c.append(int((0.5 + 0.5 * math.cos(2 * math.pi * n / 27)) * 32767 *
                         math.sin(2 * math.pi * n * f) / (math.pi * n)))
    return c


def round16(sample):
    return min(32767, (sample + 32768) >> 16)


def ulccs_encode(samples):
    c = coefficients()
    ring = [0] * 27
    idx = 0
    dec = []
    for i in range(len(samples) // 5):
        for j in range(5):
            ring[idx] = round16(samples[5 * i + j])
            idx = (idx + 1) % 27
        g = 0
        for k in range(27):
            g += c[k] * ring[(idx + k) % 27]
        dec.append(max(-32768, min(32767, (2 * g + 32768) >> 16)))
    st = {"e": [0], "p": [0], "w": [1]}
    out = []
    for b in range(len(dec) // 96):
        x = dec[b * 96:(b + 1) * 96]
        s, q, w, codes = code_channel(x, st, 0, 96, None, ((4, 5), (4, 6)), 4095, -16, 15, True)
        blk = [0] * 64
        s &= 0xFFFFF
        blk[0] = s >> 12
        blk[1] = (s >> 4) & 0xFF
        blk[2] = ((s & 15) << 4) | (q >> 8)
        blk[3] = q & 0xFF
        blk[4] = (w << 5) | (codes[1] & 31)
        stream = 0
        for k in range(2, 96):
            stream |= (codes[k] & 31) << (5 * (k - 2))
        for i in range(59):
            blk[5 + i] = (stream >> (8 * i)) & 0xFF
        out += blk
    return out


def ulccs_decode(data):
    a = 0
    o = 0
    out = []
    for b in range(len(data) // 64):
        blk = data[b * 64:(b + 1) * 64]
        s = sext((blk[0] << 12) | (blk[1] << 4) | (blk[2] >> 4), 20)
        q = ((blk[2] & 15) << 8) | blk[3]
        w = blk[4] >> 5
        stream = int.from_bytes(bytes(blk[5:]), "little")
        codes = [0, sext(blk[4] & 31, 5)] + [sext(stream >> (5 * k), 5) for k in range(94)]
        v = s
        for i in range(96):
            if i > 0:
                v += codes[i] * (q + 1)
            a = a + tdiv(16 * v - a, w + 1)
            o = clamp(o + (a - (o >> 8)) * 255)
            out.append((o + 2048) >> 12)
    return out


# ---- the signals (ulcc_test.cpp builds the same ones)


def signal(kind, frames, channels, wide):
    """Interleaved input samples: 16-bit values, or engine samples (full scale 2^31) when wide."""
    full = (1 << 31) - 1 if wide else 32767
    low = -(1 << 31) if wide else -32768
    out = []
    for i in range(frames):
        for c in range(channels):
            if kind == "silence":
                v = 0
            elif kind == "ramp":
                # Left rises, right falls, at different slopes.
                step = (1 << 20) if wide else 37
                v = i * step * (3 if c == 0 else -2)
                v = max(low, min(full, v))
            else:  # "step": full scale, from low to high in the middle of the second block
                v = low if i < 48 else full
                if c == 1:
                    v = full if i < 48 else low
            out.append(v)
    return out


def ulccs_signal(kind, samples):
    if kind == "silence":
        return [0] * samples
    if kind == "ramp":
        return [max(-(1 << 31), min((1 << 31) - 1, (i - samples // 2) * (1 << 21)))
                for i in range(samples)]
    return [-(1 << 31) if i < 720 else (1 << 31) - 1 for i in range(samples)]


def emit(name, values, ctype):
    sys.stdout.write("const %s %s[] = {" % (ctype, name))
    for i, v in enumerate(values):
        if i % 12 == 0:
            sys.stdout.write("\n    ")
        sys.stdout.write("%d, " % v)
    sys.stdout.write("\n};\n")


def main():
    print("// Written by ulcc_model.py; do not edit. Three blocks of each signal (ulcc_test.cpp).")
    print("#pragma once\n#include <cstdint>\nnamespace ulcc_golden {")
    for layout in LAYOUTS:
        ch = LAYOUTS[layout][0]
        wide = layout.endswith("24")
        for kind in ("silence", "ramp", "step"):
            x = signal(kind, 96, ch, wide)
            coded = encode(layout, x)
            emit("k_%s_%s_bytes" % (layout, kind), coded, "uint8_t")
            emit("k_%s_%s_decoded" % (layout, kind), decode(layout, coded), "int32_t")
    for kind in ("silence", "ramp", "step"):
        coded = ulccs_encode(ulccs_signal(kind, 1440))
        emit("k_ulccs_%s_bytes" % kind, coded, "uint8_t")
        emit("k_ulccs_%s_decoded" % kind, ulccs_decode(coded), "int32_t")
    print("}  // namespace ulcc_golden")


if __name__ == "__main__":
    main()
