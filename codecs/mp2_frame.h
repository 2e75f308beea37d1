// What the Layer II encoder and decoder share.
#pragma once

#include <cstdint>

constexpr int32_t kMp2FrameSamples = 1152;  // [samples per channel] in every Layer II frame
