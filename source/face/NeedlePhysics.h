#pragma once

namespace zr
{
// Needle target on the meter scale for a linear RMS level: the level raised by 18 dB,
// so -18 dBFS sits on the 0 mark; limited just past both ends of the scale.
float needleTarget (float level) noexcept;

// One tick of the meter's needle: a damped spring (12 rad/s, damping ratio 0.7)
// towards the level's target, eight semi-implicit Euler sub-steps over dt seconds.
void needleStep (float& needle, float& velocity, float level, float dt) noexcept;
} // namespace zr
