#pragma once

#include "engine/Quality.h"
#include "engine/ShapeModel.h"

#include <array>

namespace zr
{
// The cut edges disengage at the ends of their ranges: the low cut at or below 20.5 Hz,
// the high cut at or above 21.9 kHz. Their value texts read "Off" at the same points.
inline constexpr float lowCutOffAtOrBelowHz = 20.5f;
inline constexpr float highCutOffAtOrAboveHz = 21900.0f;

inline bool lowCutEngaged (float hz) noexcept { return hz > lowCutOffAtOrBelowHz; }
inline bool highCutEngaged (float hz) noexcept { return hz < highCutOffAtOrAboveHz; }

// The band edges of a fresh instance and of the "Init" program: low cut, crossovers, high cut.
inline constexpr std::array<float, 5> defaultEdgesHz { 25.0f, 136.0f, 742.0f, 4046.0f, 22000.0f };

// Everything the signal path needs from the parameters, read once per block: plain
// values in the units the face shows, so the engine never touches a parameter tree.
struct BandSettings
{
    float driveDb = 0.0f;
    float levelDb = 0.0f;
    ShapeModel model = ShapeModel::tube;
    float mixPercent = 100.0f;
    bool solo = false;
    bool mute = false;
};

struct EngineSettings
{
    // Low cut, the three crossovers in any order, high cut.
    std::array<float, 5> edgesHz = defaultEdgesHz;
    std::array<BandSettings, 4> bands {};
    float inputDb = 0.0f;
    float outputDb = 0.0f;
    float mixPercent = 100.0f;
    Quality quality = Quality::standard;
    bool delta = false; // delta listen: the output less the clean sum, what the plug-in changes
};

// The linear gains the engine's smoothers glide to: drive with the input gain folded
// in, level with mute and solo applied (muted wins over soloed), mixes as fractions, and
// the share of the clean sum taken off the output (1 with delta listen on).
struct GainTargets
{
    std::array<float, 4> drive {}, level {}, bandMix {};
    float output = 1.0f, mix = 1.0f, delta = 0.0f;
};

enum class MuteAndSolo
{
    applied,
    ignored // the levels as set, which the smoothers start from when prepared
};

GainTargets gainTargetsOf (const EngineSettings& settings, MuteAndSolo muteAndSolo) noexcept;
} // namespace zr
