// Linear PCM payloads (L16, L24): network byte order, channels interleaved.
// Engine samples are int32 with full scale at 2^31.
#pragma once

#include <cstdint>

// L16: each sample rounded to 16 bits, (sample + 32768) >> 16, saturated at 32767 so that a
// full-scale positive peak never wraps to negative full scale. Writes 2 x count bytes.
void PackL16(const int32_t* samples, int32_t count, uint8_t* out);
// L24: the upper 24 bits of each sample. Writes 3 x count bytes.
void PackL24(const int32_t* samples, int32_t count, uint8_t* out);
// Decoders: bytes / 2 (or / 3) whole samples, widened to the engine format. A trailing partial
// sample is ignored. Returns the samples written.
int32_t UnpackL16(const uint8_t* in, int32_t bytes, int32_t* samples);
int32_t UnpackL24(const uint8_t* in, int32_t bytes, int32_t* samples);
