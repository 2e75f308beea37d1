// Pieces the writer and the reader share: handle kinds, last results, little-endian access.
#pragma once

#include <atomic>
#include <cstdint>

#include "ziparchive.h"

constexpr int32_t kZipHandleReader = 1;
constexpr int32_t kZipHandleWriter = 2;

// Process-wide last results. Relaxed: each word stands alone and publishes no other data.
extern std::atomic<uint32_t> g_zipLastWriter;
extern std::atomic<uint32_t> g_zipLastReader;

// General purpose flag bit 0: the entry is encrypted.
constexpr uint16_t kZipFlagEncrypted = 0x0001;

// "UT" extra field: Info-ZIP extended timestamp.
constexpr uint16_t kZipExtraUT = 0x5455;

inline void ZipPut16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ZipPut32(uint8_t* p, uint32_t v)
{
    ZipPut16(p, v & 0xFFFF);
    ZipPut16(p + 2, v >> 16);
}
inline uint32_t ZipGet16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}
inline uint32_t ZipGet32(const uint8_t* p)
{
    return ZipGet16(p) | ZipGet16(p + 2) << 16;
}
