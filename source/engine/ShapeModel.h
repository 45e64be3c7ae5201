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
    constexpr ShapeModelInfo (ShapeModel m, const char* displayName, const char* legendRow, int extraStages) noexcept
        : model (m), name (displayName), legend (legendRow), highStages (extraStages)
    {
    }

    ShapeModel model;
    const char* name;   // the shape parameter's choice text
    const char* legend; // its row on the face's legend plate
    int highStages;     // the 2x stages High quality adds around its curve below 50 kHz
};

// The models in the enum's order. High's stages: Fuzz's near-square edges one more
// than the saturating curves, Fold one fewer (at 16x it aliases no less than at 8x).
inline constexpr ShapeModelInfo shapeModels[] {
    { ShapeModel::tube, "Tube", "TUBE", 2 },
    { ShapeModel::tape, "Tape", "TAPE", 2 },
    { ShapeModel::transistor, "Transistor", "TRANSISTOR", 2 },
    { ShapeModel::fuzz, "Fuzz", "FUZZ", 3 },
    { ShapeModel::fold, "Fold", "FOLD", 1 },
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
