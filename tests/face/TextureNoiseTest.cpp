// The noise helpers the textures share, against their definitions.
#include "face/Palette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using namespace zr::tex;

//==============================================================================
// Reference values worked out from the definitions with 32-bit masking, in Python:
//
//   M = 0xFFFFFFFF
//   def hash_bits(seed, i, j):
//       x = (seed * 0x85EBCA77 + i * 0x165667B1 + j * 0x27D4EB2F) & M
//       x ^= x >> 13
//       x = (x * 0x4BF19F61) & M
//       return (x & 0xFFFFFF) ^ (x >> 16)          # hash01 = this / 16777215 (float)
//   def seed_of(text):
//       h = 0
//       for ch in text: h = (31 * h + ord(ch)) & M  # juce::String::hashCode over code points
//       return (h * 0x9E3779B1 + 17) & M
TEST (TextureNoise, HashMatchesItsDefinition)
{
    struct Case
    {
        uint32_t seed, i, j, bits;
    };
    const Case cases[] {
        { 0u, 0u, 0u, 0x000000u },
        { 3u, 0u, 0u, 0x63877Cu },
        { 5u, 17u, 42u, 0xD82181u },
        { 7u, 25u, 4u, 0x2C7B58u },
        { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xE5DECBu },
        { 123456789u, 1u, 2u, 0xFC66FFu },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hash01 (c.seed, c.i, c.j), (float) c.bits / 16777215.0f) << c.seed << " " << c.i << " " << c.j;

    // The float values as Python's float32 division gives them.
    EXPECT_FLOAT_EQ (hash01 (3u, 0u, 0u), 0.38878610730171204f);
    EXPECT_FLOAT_EQ (hash01 (5u, 17u, 42u), 0.8442612886428833f);
}

TEST (TextureNoise, SeedOfMatchesItsDefinition)
{
    struct Case
    {
        const char* utf8;
        uint32_t seed;
    };
    const Case cases[] {
        { "", 17u },
        { "A", 739632642u },
        { "\xd0\x97\xd0\xa0-4", 2348931425u }, // "ZR-4" in Cyrillic: code points, not bytes
        { "CLIP", 3295883873u },
        { "BAND 1", 2413318967u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (seedOf (juce::String (juce::CharPointer_UTF8 (c.utf8))), c.seed) << c.utf8;
}
} // namespace
