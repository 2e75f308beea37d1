// A small per-owner pseudo-random generator (xoshiro128**), seeded once. Used for SSRCs, salts
// and dither; never the process-wide rand(), whose state is shared and locked.
#pragma once

#include <cstdint>
#include <random>

class Prng {
public:
    Prng() { Seed(FreshSeed()); }
    explicit Prng(uint64_t seed) { Seed(seed); }

    static uint64_t FreshSeed()
    {
        std::random_device rd;
        return (static_cast<uint64_t>(rd()) << 32) ^ rd();
    }

    void Seed(uint64_t seed)
    {
        // splitmix64 spreads any seed, 0 included, over the four state words.
        for (uint32_t& w : s_) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            w = static_cast<uint32_t>(z ^ (z >> 31));
        }
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0)
            s_[0] = 1;
    }

    uint32_t Next()
    {
        const uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
        const uint32_t t = s_[1] << 9;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 11);
        return result;
    }

private:
    static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t s_[4];
};
