#pragma once
// A small seeded random source for the simulated line (splitmix64): the same seed gives the
// same numbers on every platform and compiler, which the standard distributions do not promise.

#include <cstdint>

class CSimRandom {
public:
    explicit CSimRandom(uint64_t nSeed = 0) : m_nState(nSeed) {}

    void Seed(uint64_t nSeed) { m_nState = nSeed; }

    uint64_t Next()
    {
        uint64_t z = (m_nState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number from 0 to nBound - 1 (0 when nBound is 0).
    uint64_t Below(uint64_t nBound) { return nBound == 0 ? 0 : Next() % nBound; }

private:
    uint64_t m_nState;
};
