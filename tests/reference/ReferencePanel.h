/*
 * Paints a weathered panel in layers, each blended over the last: tinted base, bare metal where
 * wear is high, rust, then grime as a darkening. Every pixel is computed independently from the
 * seed, its position and the spec, so equal arguments give equal images. The layers share one edge
 * factor and one grain value, and the metal mask also feeds the rust mask, which fixes their
 * order.
 */
#pragma once

// A straightforward transcription of the panel algorithm, one pixel at a time and
// every noise value computed from scratch: the yardstick the optimised generator is
// held to, pixel for pixel, by the tests, and timed against by the benchmark.

#include "face/Texture.h"

#include <algorithm>
#include <cmath>

namespace zr::tex::reference
{
// Blends hashed values at the four surrounding lattice corners with eased weights. On a lattice
// point it returns that corner's value, and at a cell's centre the mean of all four.
inline float valueNoise (uint32_t seed, float x, float y)
{
    // floor, not a cast, keeps negative coordinates continuous: -0.25 gives cell -1 and fraction
    // 0.75. fbm reaches negative y through its offset q.
    const float fx0 = std::floor (x), fy0 = std::floor (y);
    const int i = (int) fx0, j = (int) fy0;
    const float fx = x - fx0, fy = y - fy0;
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = hash01 (seed, (uint32_t) i, (uint32_t) j);
    const float b = hash01 (seed, (uint32_t) (i + 1), (uint32_t) j);
    const float c = hash01 (seed, (uint32_t) i, (uint32_t) (j + 1));
    const float d = hash01 (seed, (uint32_t) (i + 1), (uint32_t) (j + 1));
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// Sums n octaves, each at half the weight of the one before, and divides by the total weight: for
// n = 3, 0.875. n must be at least 1, or this is 0 / 0.
inline float fbm (uint32_t seed, float px, float py, int n)
{
    float m = 1.0f, o = 0.0f, q = 0.0f, weight = 0.5f, sum = 0.0f, total = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        sum += weight * valueNoise (seed, px * m + o, py * m + q);
        total += weight;
        weight *= 0.5f;
        // The uneven factor and the shifting offsets keep the octaves' lattices from lining up.
        m *= 2.03f;
        o += 17.3f;
        q -= 9.1f;
    }
    return sum / total;
}

// e0 and e1 must differ. A value a quarter of the way between them gives 0.15625.
inline float smoothstep (float e0, float e1, float v)
{
    const float t = std::clamp ((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Falls from 1 at the border to 0 at edge units inside, squared to hug the rim: 2.5 units in with
// edge 10 gives 0.75 * 0.75 = 0.5625. With no positive edge, only points on or beyond the border
// count.
inline float edgeFactor (float x, float y, int width, int height, float edge)
{
    const float dist = std::min ({ x, y, (float) width - x, (float) height - y });
    if (! (edge > 0.0f))
        return dist <= 0.0f ? 1.0f : 0.0f;
    const float d = dist / edge;
    const float e = d < 0.0f ? 1.0f : 1.0f - std::min (d, 1.0f);
    return e * e;
}

// Counts pixels with any metal or rust weight, however faint. One pixel can count in both, and
// panel adds to the counts without resetting them.
struct Stats
{
    int metal = 0, rust = 0;
};

inline juce::Image panel (int width, int height, float scale, const PanelSpec& spec, Stats* stats = nullptr)
{
    const int w = juce::roundToInt ((float) width * scale), h = juce::roundToInt ((float) height * scale);
    juce::Image img (juce::Image::ARGB, w, h, true);
    const uint32_t seed = spec.seed;
    const float br = spec.base.getRed() / 255.0f, bg = spec.base.getGreen() / 255.0f, bb = spec.base.getBlue() / 255.0f;

    for (int Y = 0; Y < h; ++Y)
        for (int X = 0; X < w; ++X)
        {
            // Noise is sampled in unscaled panel units, so the patterns keep their place at any
            // scale. The grain hashes device pixels and does not.
            const float x = (float) X / scale, y = (float) Y / scale;
            const float grain = hash01 (seed, (uint32_t) X, (uint32_t) Y);
            const float E = edgeFactor (x, y, width, height, spec.edge);

            // The offsets read another region of the same seed's noise. Full wear at the border
            // adds 0.6 + 0.11 = 0.71.
            const float wv = fbm (seed, 0.045f * x + 37.0f, 0.045f * y + 11.0f, 4) + 0.6f * spec.wear * E
                             + 0.22f * (spec.wear - 0.5f);
            // m1 completes at 0.70, just where m2 begins, so shade dips to 0.7 there and recovers
            // by 0.735: a dark rim around the bare metal.
            const float m1 = smoothstep (0.62f, 0.70f, wv), m2 = smoothstep (0.70f, 0.735f, wv);
            const float shade = 1.0f - 0.3f * m1 * (1.0f - m2);

            const float tone = 0.84f + 0.26f * fbm (seed, 0.012f * x, 0.012f * y, 3)
                               + 0.07f * (valueNoise (seed, 0.28f * x + 100.0f, 0.28f * y) - 0.5f)
                               + 0.06f * (grain - 0.5f);
            float R = shade * tone * br, G = shade * tone * bg, B = shade * tone * bb;

            if (m2 > 0.0f)
            {
                // Noise runs fast in x and slowly in y, which draws vertical streaks.
                const float metal = 0.44f + 0.16f * valueNoise (seed, 0.9f * x, 0.04f * y) + 0.08f * (grain - 0.5f);
                R = R + (0.97f * metal - R) * m2;
                G = G + (0.98f * metal - G) * m2;
                B = B + (metal - B) * m2;
                if (stats != nullptr)
                    ++stats->metal;
            }

            // Exposed metal raises the rust value by up to 0.2, so rust favours worn spots.
            const float q = fbm (seed, 0.06f * x + 200.0f, 0.06f * y + 50.0f, 4) + 0.5f * spec.rust * E + 0.2f * m2
                            + 0.25f * (spec.rust - 0.5f);
            const float k = smoothstep (0.66f, 0.84f, q);
            if (k > 0.0f)
            {
                const float t = fbm (seed, 0.35f * x, 0.35f * y, 2);
                const float bright = 0.75f + 0.45f * grain;
                // Even full rust leaves 8 percent of the colour beneath.
                const float f = 0.92f * k;
                R = R + (bright * (0.34f + 0.32f * t) - R) * f;
                G = G + (bright * (0.14f + 0.16f * t) - G) * f;
                B = B + (bright * (0.05f + 0.06f * t) - B) * f;
                if (stats != nullptr)
                    ++stats->rust;
            }

            const float g = smoothstep (0.5f, 0.95f, fbm (seed, 0.007f * x + 500.0f, 0.007f * y, 3));
            // Full grime at the border with g = 1 leaves 1 - 0.55 * 0.8 = 0.56.
            const float dark = 1.0f - 0.55f * spec.grime * (0.45f * E + 0.35f * g);
            // Clamped because tone can exceed 1. The lower green and blue factors warm the colour
            // even with no grime.
            R = std::clamp (R * dark, 0.0f, 1.0f);
            G = std::clamp (G * dark * 0.98f, 0.0f, 1.0f);
            B = std::clamp (B * dark * 0.94f, 0.0f, 1.0f);
            img.setPixelAt (X, Y, juce::Colour::fromFloatRGBA (R, G, B, 1.0f));
        }
    return img;
}
} // namespace zr::tex::reference
