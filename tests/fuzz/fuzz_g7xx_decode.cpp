// Input framing: byte 0 picks the coder (low two bits: 0 A-law, 1 u-law, 2 and 3 G.722), byte 1
// splits the rest into two calls (a payload may come in two packets); the remaining bytes are
// the payload. Every byte value is a valid code, so the promise checked is about bounds and
// format: each call writes exactly as many samples as the decoder returns (count or 2 x count,
// into buffers sized exactly so that ASan sees any write past them), every sample is a 16-bit
// value widened by 16 bits, and the same bytes decoded in one call give the same samples.
// The payload is also fed to the encoders as 32-bit samples (any value, INT32_MIN included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "g711.h"
#include "g722.h"

namespace {

int32_t DecodeAny(int coder, const uint8_t* data, int32_t count, int32_t* out, G722Decoder* d)
{
    if (coder < 2)
        return G711Decode(out, count, data, coder);
    return G722Decode(out, count, data, d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int coder = data[0] & 3;
    const int32_t perByte = coder < 2 ? 1 : 2;
    const uint8_t* payload = data + 2;
    const auto count = static_cast<int32_t>(size - 2);
    const int32_t first = count == 0 ? 0 : data[1] % (count + 1);

    G722Decoder split, whole;
    G722ResetDecoder(&split);
    G722ResetDecoder(&whole);
    std::vector<int32_t> a(static_cast<size_t>(first * perByte));
    std::vector<int32_t> b(static_cast<size_t>((count - first) * perByte));
    std::vector<int32_t> all(static_cast<size_t>(count * perByte));
    if (DecodeAny(coder, payload, first, a.data(), &split) != first * perByte)
        abort();
    if (DecodeAny(coder, payload + first, count - first, b.data(), &split) !=
        (count - first) * perByte)
        abort();
    if (DecodeAny(coder, payload, count, all.data(), &whole) != count * perByte)
        abort();
    a.insert(a.end(), b.begin(), b.end());
    if (a != all)
        abort();
    for (int32_t v : all) {
        if (v % 65536 != 0)
            abort();
    }
    // Counts below one never write.
    int32_t guard = 0x5A5A5A5A;
    if (DecodeAny(coder, payload, -count, &guard, &whole) != 0 || guard != 0x5A5A5A5A)
        abort();

    // The payload as engine samples through the encoders.
    const size_t frames = static_cast<size_t>(count) / 4;
    std::vector<int32_t> samples(frames);
    if (frames > 0)
        std::memcpy(samples.data(), payload, frames * 4);
    std::vector<uint8_t> bytes(frames / 6);
    DecimatorState g711;
    G711ResetEncoder(&g711);
    G722Encoder g722;
    G722ResetEncoder(&g722);
    const auto n = static_cast<int32_t>(frames);
    if (G711Encode(coder & 1, samples.data(), n, bytes.data(), &g711) != n / 6)
        abort();
    if (G722Encode(samples.data(), n, bytes.data(), &g722) != n / 6)
        abort();
    return 0;
}
