#pragma once

#include <cmath>
#include <functional>

// The five transfer curves written out in double precision, independently of the
// single-precision code under test: index = shape model.
namespace shaper_curves
{
using Curve = std::function<double (double)>;

inline double tubeBias() { return std::tanh (0.35); }
inline double tubeNorm() { return 1.0 / (1.0 - tubeBias() * tubeBias()); }

inline const Curve curves[] {
    [] (double x) { return (std::tanh (x + 0.35) - tubeBias()) * tubeNorm(); },
    [] (double x) { return x / std::sqrt (x * x + 1.0); },
    [] (double x) { return x / std::pow (std::pow (x, 6.0) + 1.0, 1.0 / 6.0); },
    [] (double x) { return x >= 0.0 ? 0.85 * std::tanh (3.0 * x) : -0.55 * std::tanh (-3.0 * x / 0.65); },
    [] (double x) { return std::sin (1.4 * x); },
};

inline const char* const names[] { "Tube", "Tape", "Transistor", "Fuzz", "Fold" };
} // namespace shaper_curves
