#pragma once

#include "engine/EngineSettings.h"
#include "state/ParameterTable.h"

#include <array>

namespace zr
{
// One read-only factory program. Selecting it writes every parameter but the quality
// mode, which is the user's choice of CPU against cleanliness, and the bypass and delta
// listen, which are the user's to switch; none is part of a sound: the
// record gives edges, drives, levels, gains and one shaper model for every band;
// the program change itself clears solo and mute and sets both mixes to 100 %.
struct FactoryPreset
{
    const char* name;
    float drive[4];             // dB, bands 1-4
    std::array<float, 5> edges; // Hz, in the order of zr::id::edges
    float level[4];             // dB, bands 1-4
    float input;                // dB
    float output;               // dB
    ShapeModel shape;           // all bands
};

constexpr int numFactoryPresets = 17;

extern const std::array<FactoryPreset, numFactoryPresets> factoryPresets;

// One parameter a program change writes, and the plain value it writes.
struct ParameterWrite
{
    int index;
    float value;
};

// Every parameter a program change writes, in the order it writes them: the edges, each
// band's drive, level, solo, mute, shape and mix, the master gains and mix, then any
// other parameter of the sound in host order. Those the record does not give go to their
// defaults; the user's settings around the sound (param::isSound) are not written.
std::array<ParameterWrite, param::soundCount> parameterWritesOf (const FactoryPreset& program) noexcept;

// What the engine plays for a program as it is selected: solo and mute off, both
// mixes at 100 %.
EngineSettings engineSettingsOf (const FactoryPreset& program) noexcept;
} // namespace zr
