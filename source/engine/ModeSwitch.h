#pragma once

#include "engine/Engine.h"
#include "engine/QualityFade.h"

namespace zr
{
// Runs the engine over a block in the quality mode `settings` asks for, through the fade:
// the block is cut where the engine changes mode, so it switches at a stretch's start,
// and each stretch takes the fade's gain; a switch waits in silence until the host was
// told the new mode's latency (`reportedLatency`). Audio thread: no allocation, no lock.
void processThroughModeSwitch (Engine& engine, QualityFade& fade, float* const* channels, int numChannels,
                               int numSamples, EngineSettings settings, int reportedLatency) noexcept;
} // namespace zr
