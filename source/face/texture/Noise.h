#pragma once

#include "engine/Vec4.h"

#include <cstdint>

// The seeded value noise behind the panels and the worn lettering: lattice hashes and the
// octave steps, shared so both land on the same bits.
namespace zr::tex::noise
{
using simd::F4;
using simd::I4;
using simd::U4;

constexpr uint32_t hashSeedMul = 0x85EBCA77u;
constexpr uint32_t hashIMul = 0x165667B1u;
constexpr uint32_t hashJMul = 0x27D4EB2Fu;

// hash01 with the seed's product already taken (identical bits).
inline float lattice (uint32_t seedPart, uint32_t i, uint32_t j) noexcept
{
    uint32_t x = seedPart + i * hashIMul + j * hashJMul;
    x ^= x >> 13;
    x *= 0x4BF19F61u;
    return (float) ((x & 0xFFFFFFu) ^ (x >> 16)) / 16777215.0f;
}

// The same for four lattice points whose sums seedPart + i * hashIMul + j * hashJMul are given.
inline F4 lattice (U4 x) noexcept
{
    x ^= x >> 13;
    x *= 0x4BF19F61u;
    return simd::toFloat ((I4) ((x & 0xFFFFFFu) ^ (x >> 16))) / 16777215.0f; // below 2^24: exact
}

inline float fade (float f) noexcept { return f * f * (3.0f - 2.0f * f); }

// Octave frequency multipliers and offsets: running single-precision products and sums.
struct Octaves
{
    float m[4], o[4], q[4];

    Octaves()
    {
        m[0] = 1.0f;
        o[0] = q[0] = 0.0f;
        for (int k = 1; k < 4; ++k)
        {
            m[k] = m[k - 1] * 2.03f;
            o[k] = o[k - 1] + 17.3f;
            q[k] = q[k - 1] - 9.1f;
        }
    }
};
} // namespace zr::tex::noise
