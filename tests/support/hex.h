// Hex text to bytes and back, for golden-byte tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Spaces are skipped; an odd digit count or a non-hex character gives an empty vector.
std::vector<uint8_t> FromHex(const std::string& hex);
std::string ToHex(const uint8_t* data, size_t length);
