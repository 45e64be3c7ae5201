#pragma once

#include "engine/ShapeModel.h"

#include <juce_core/juce_core.h>

#include <array>

// Parameter identifiers shared by the engine, the programs, the state and the face.
namespace zr::id
{
inline const juce::String lowCut { "lowCut" };
inline const juce::String xover1 { "xover1" };
inline const juce::String xover2 { "xover2" };
inline const juce::String xover3 { "xover3" };
inline const juce::String highCut { "highCut" };
inline const juce::String input { "input" };
inline const juce::String output { "output" };
inline const juce::String mix { "mix" };
inline const juce::String quality { "quality" };
inline const juce::String bypass { "bypass" };
inline const juce::String delta { "delta" };

// The five band edges in frequency order.
inline const std::array<juce::String, 5> edges { lowCut, xover1, xover2, xover3, highCut };

// Per-band identifiers are a stem followed by the band number 1-4: "drive3", "bmix1".
inline juce::String band (const char* stem, int bandNumber) { return juce::String (stem) + juce::String (bandNumber); }
} // namespace zr::id

namespace zr
{
constexpr int numBands = 4;

// Shaper model names in index order (from shapeModels); the index is every band's shape value.
inline const juce::StringArray shapeNames = [] {
    juce::StringArray names;
    for (const auto& row : shapeModels)
        names.add (row.name);
    return names;
}();

// Quality mode names in index order; the index is the quality parameter's value.
inline const juce::StringArray qualityNames { "Standard", "High" };
} // namespace zr
