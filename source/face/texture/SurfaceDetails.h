#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zr::tex
{
// Scratched metal grooves wandering across an area. Draws nothing for count < 1.
void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, unsigned int seed, float strength);

// Three rust runs hanging from a point.
void rustDrip (juce::Graphics& g, juce::Point<float> top, float length, float spread, unsigned int seed);

// A shallow hollow: a shaded upper-left wall and a lit lower-right one.
void dent (juce::Graphics& g, juce::Point<float> centre, float radius);

// A rust-spotted screw head with a slot or a cross, turned by angle (radians).
void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, unsigned int seed);

// A domed rivet head with its shadow; shaped for radius 3.2 and scaled with the radius.
void rivet (juce::Graphics& g, juce::Point<float> centre, float radius);

// The random choices behind the seeded painters, exposed so their draw order can be checked.
namespace detail
{
    struct Scratch
    {
        juce::Path path;
        int segments = 0;
        float width = 0.0f;
        float opacity = 0.0f;
    };

    // One scratch, taking 6 + segments draws from rng.
    Scratch nextScratch (juce::Random& rng, juce::Rectangle<float> area, float strength);

    struct Drip
    {
        float x = 0.0f;
        float length = 0.0f;
        float width = 0.0f;
    };

    // One rust run, taking 3 draws from rng.
    Drip nextDrip (juce::Random& rng, juce::Point<float> top, float length, float spread);

    struct ScrewSpot
    {
        juce::Point<float> centre;
        float diameter = 0.0f;
        float opacity = 0.0f;
    };

    struct ScrewHead
    {
        std::array<ScrewSpot, 10> spots;
        bool cross = false;
    };

    // A screw head's rust spots and slot choice, taking 41 draws from rng.
    ScrewHead nextScrewHead (juce::Random& rng, juce::Point<float> centre, float radius);
} // namespace detail
} // namespace zr::tex
