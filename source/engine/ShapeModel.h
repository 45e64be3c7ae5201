#pragma once

#include <algorithm>
#include <cmath>

namespace zr
{
// The five transfer curves a band can drive, in the order of the "shape" parameter's
// choices ("Tube", "Tape", "Transistor", "Fuzz", "Fold").
enum class ShapeModel : int
{
    tube = 0,
    tape,
    transistor,
    fuzz,
    fold
};

inline constexpr int numShapeModels = 5;

// The model a raw "shape" value selects, truncated into range; a value that is no
// number reads as Tube, so a broken host value never reaches the curves' switch.
inline ShapeModel shapeModelOf (float raw) noexcept
{
    return std::isfinite (raw) ? static_cast<ShapeModel> ((int) std::clamp (raw, 0.0f, (float) (numShapeModels - 1)))
                               : ShapeModel::tube;
}
} // namespace zr
