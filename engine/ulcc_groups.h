// How ULCC-24 carries 6 and 8 channels: a fixed concatenation of stereo and mono streams, each
// with its own coder state. The payload holds the streams in wire order (channels 1-2, 3, 4, 5-6
// and 7-8), each stream's blocks one after the other; the state slots keep the order in which
// the encoder sets them up ({2, 1, 2, 1} for 6 channels, {2, 1, 2, 2, 1} for 8). Encoder and
// receiver use the same table.
#pragma once

#include <cstdint>

struct UlccGroup {
    int32_t firstChannel;  // 0-based
    int32_t channels;      // 1 or 2
    int32_t slot;          // the coder state
};

constexpr int32_t kMaxUlccGroups = 5;

// The groups of a channel count in wire order: their number (0 when the codec cannot carry
// that count), *groups pointing at a static table.
inline int32_t UlccGroupsFor(int32_t channels, const UlccGroup** groups)
{
    static constexpr UlccGroup kOne[] = {{0, 1, 0}};
    static constexpr UlccGroup kTwo[] = {{0, 2, 0}};
    static constexpr UlccGroup kSix[] = {{0, 2, 0}, {2, 1, 1}, {3, 1, 3}, {4, 2, 2}};
    static constexpr UlccGroup kEight[] = {{0, 2, 0}, {2, 1, 1}, {3, 1, 4}, {4, 2, 2}, {6, 2, 3}};
    switch (channels) {
    case 1: *groups = kOne; return 1;
    case 2: *groups = kTwo; return 1;
    case 6: *groups = kSix; return 4;
    case 8: *groups = kEight; return 5;
    default: *groups = nullptr; return 0;
    }
}
