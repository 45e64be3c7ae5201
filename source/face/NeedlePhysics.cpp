#include "face/NeedlePhysics.h"

#include <algorithm>
#include <cmath>

namespace zr
{
float needleTarget (float level) noexcept
{
    const float g = ::exp10f ((20.0f * std::log10 (std::max (1.0e-6f, level)) + 18.0f) / 20.0f);
    return std::clamp ((g - 0.1f) / 1.3125399f, -0.04f, 1.08f);
}

void needleStep (float& needle, float& velocity, float level, float dt) noexcept
{
    const float target = needleTarget (level);
    const float h = 0.125f * dt;
    float p = needle;
    float v = velocity;

    for (int i = 0; i < 8; ++i)
    {
        v = v + ((target - p) * 144.0f + v * -16.8f) * h;
        p = p + v * h;
    }

    // The velocity survives the end stop, so a pinned needle still bounces back naturally.
    velocity = v;
    needle = std::clamp (p, -0.05f, 1.1f);
}
} // namespace zr
