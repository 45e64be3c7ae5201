#pragma once

#include <cmath>

namespace zr
{
// The gain of a fade `position` samples of `length` up from silence: a raised cosine. Its
// steepest slope, pi / 2 per fade, keeps the step it adds to any sample below a few
// thousandths of that sample.
inline float fadeGain (int position, int length) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    const auto x = (double) position / (double) length;
    return (float) (0.5 - 0.5 * std::cos (pi * x));
}
} // namespace zr
