// A side-information walker for Layer II frames, written from the bitstream syntax: it reads a
// frame's header, allocation, scfsi and scale factors and every code, and counts scale factors of
// index 63 and codes past their class. Shared by the encoder's unit and conformance tests.
#pragma once

#include <cstdint>
#include <vector>

#include "mp2enc.h"
#include "mp2enc_tables.h"

namespace {

struct BitReader {
    const uint8_t* p;
    int32_t bytes;
    int32_t pos = 0;  // [bits]
    uint32_t Get(int32_t n)
    {
        uint32_t v = 0;
        for (int32_t i = 0; i < n; ++i, ++pos)
            v = (v << 1) | ((p[pos >> 3] >> (7 - (pos & 7))) & 1u);
        return v;
    }
};

struct WalkResult {
    bool ok = true;
    int32_t index63 = 0;         // scale factors of index 63
    int32_t overflowing = 0;     // codes or grouped codewords past their class
    int32_t allocated = 0;       // (channel, subband) pairs with an allocation
    std::vector<int32_t> alloc;  // the allocation fields in bitstream order
};

WalkResult Walk(const std::vector<uint8_t>& frame, int32_t expectBytes)
{
    WalkResult r;
    BitReader br{frame.data(), static_cast<int32_t>(frame.size())};
    if (static_cast<int32_t>(frame.size()) != expectBytes || br.Get(12) != 0xFFF) {
        r.ok = false;
        return r;
    }
    const uint32_t id = br.Get(1);
    br.Get(3);  // layer, protection
    const int32_t bitrateIndex = static_cast<int32_t>(br.Get(4)) - 1;
    const int32_t sf = static_cast<int32_t>(br.Get(2));
    br.Get(2);
    const int32_t channels = br.Get(2) == 3 ? 1 : 2;
    br.Get(6);
    const int32_t rateCode = id != 0 ? sf : sf + 3;
    static constexpr int32_t kKbps1[14] = {
        32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static constexpr int32_t kKbps2[14] = {
        8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int32_t kbps = (id != 0 ? kKbps1 : kKbps2)[bitrateIndex];
    int32_t table = 0;
    int32_t sblimit = 0;
    Mp2ChooseTable(rateCode, kbps, channels, &table, &sblimit);
    const Mp2AllocTable& t = kMp2AllocTables[table];
    int32_t alloc[2][32] = {};
    int32_t scfsi[2][32] = {};
    for (int32_t sb = 0; sb < sblimit; ++sb)
        for (int32_t ch = 0; ch < channels; ++ch)
            r.alloc.push_back(alloc[ch][sb] = static_cast<int32_t>(br.Get(t.rows[sb]->bits)));
    for (int32_t sb = 0; sb < sblimit; ++sb)
        for (int32_t ch = 0; ch < channels; ++ch)
            if (alloc[ch][sb] != 0)
                scfsi[ch][sb] = static_cast<int32_t>(br.Get(2));
    for (int32_t sb = 0; sb < sblimit; ++sb) {
        for (int32_t ch = 0; ch < channels; ++ch) {
            if (alloc[ch][sb] == 0)
                continue;
            ++r.allocated;
            const int32_t n = scfsi[ch][sb] == 0 ? 3 : (scfsi[ch][sb] == 2 ? 1 : 2);
            for (int32_t i = 0; i < n; ++i)
                r.index63 += br.Get(6) == 63 ? 1 : 0;
        }
    }
    for (int32_t group = 0; group < 12; ++group) {
        for (int32_t sb = 0; sb < sblimit; ++sb) {
            for (int32_t ch = 0; ch < channels; ++ch) {
                if (alloc[ch][sb] == 0)
                    continue;
                const Mp2QuantClass& c = kMp2Classes[t.rows[sb]->classes[alloc[ch][sb] - 1]];
                if (c.grouped) {
                    if (br.Get(c.wordBits) >= static_cast<uint32_t>(c.steps * c.steps * c.steps))
                        ++r.overflowing;
                } else {
                    for (int32_t i = 0; i < 3; ++i)
                        if (br.Get(c.codeBits) >= static_cast<uint32_t>(c.steps))
                            ++r.overflowing;
                }
            }
        }
    }
    r.ok = br.pos <= expectBytes * 8;
    return r;
}

}  // namespace
