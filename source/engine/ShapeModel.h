#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace zr
{
// The transfer curves a band can drive, in the order of the "shape" parameter's
// choices. A new model goes last: hosts record a choice by its normalised value, and
// the models before it keep their indices (see docs/adding.md).
enum class ShapeModel : int
{
    tube = 0,
    tape,
    transistor,
    fuzz,
    fold
};

// What the rest of the plug-in knows of a model, one row each. Every field is a
// constructor argument, so a row cannot leave one out.
struct ShapeModelInfo
{
    constexpr ShapeModelInfo (ShapeModel m, const char* displayName, const char* legendRow, double curveHz) noexcept
        : model (m), name (displayName), legend (legendRow), highCurveHz (curveHz)
    {
    }

    ShapeModel model;
    const char* name;   // the shape parameter's choice text
    const char* legend; // its row on the face's legend plate
    double highCurveHz; // the least rate High quality runs its curve at (see CurveOversampler::stagesFor)
};

// The models in the enum's order. High's curve rates, the lowest at which a +24 dB
// drive of a 15 kHz sine folds no line above -60 dB of the output back into the
// audible band (measured in steps of an octave): 32 times 44.1 kHz for the saturating
// curves, twice that for Fuzz's near-square edges; Fold's sine has a bounded spectrum,
// 16 times is enough, and more does not help it.
inline constexpr ShapeModelInfo shapeModels[] {
    { ShapeModel::tube, "Tube", "TUBE", 1411200.0 },
    { ShapeModel::tape, "Tape", "TAPE", 1411200.0 },
    { ShapeModel::transistor, "Transistor", "TRANSISTOR", 1411200.0 },
    { ShapeModel::fuzz, "Fuzz", "FUZZ", 2822400.0 },
    { ShapeModel::fold, "Fold", "FOLD", 705600.0 },
};

inline constexpr int numShapeModels = (int) std::size (shapeModels);

namespace detail
{
    // The enum's enumerators, counted by a switch without default: an enumerator
    // missing here fails the build (-Werror=switch), one listed here without its row
    // above fails the assertion below.
    constexpr int countShapeEnumerators() noexcept
    {
        int count = 0;
        for (int i = 0; i < 256; ++i)
        {
            switch (static_cast<ShapeModel> (i))
            {
                case ShapeModel::tube:
                case ShapeModel::tape:
                case ShapeModel::transistor:
                case ShapeModel::fuzz:
                case ShapeModel::fold: ++count; break;
            }
        }
        return count;
    }

    constexpr bool rowsFollowTheEnum() noexcept
    {
        for (int i = 0; i < numShapeModels; ++i)
        {
            const auto& row = shapeModels[i];
            if (row.model != static_cast<ShapeModel> (i) || row.name == nullptr || row.legend == nullptr
                || std::string_view (row.name).empty() || std::string_view (row.legend).empty())
                return false;
        }
        return true;
    }
} // namespace detail

static_assert (detail::countShapeEnumerators() == numShapeModels, "every ShapeModel needs its row in shapeModels");
static_assert (detail::rowsFollowTheEnum(), "shapeModels lists the models in the enum's order, each named");

inline constexpr const ShapeModelInfo& infoOf (ShapeModel model) noexcept { return shapeModels[(int) model]; }

// The model a raw "shape" value selects, truncated into range; a value that is no
// number reads as Tube, so a broken host value never reaches the curves' switch.
inline ShapeModel shapeModelOf (float raw) noexcept
{
    return std::isfinite (raw) ? static_cast<ShapeModel> ((int) std::clamp (raw, 0.0f, (float) (numShapeModels - 1)))
                               : ShapeModel::tube;
}
} // namespace zr
