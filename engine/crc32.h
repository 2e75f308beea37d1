// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320, initial and final XOR 0xFFFFFFFF).
// Crc32("123456789") = 0xCBF43926.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* data, size_t length);
// Continues a running CRC; start with crc = 0.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
