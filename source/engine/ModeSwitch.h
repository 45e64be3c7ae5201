#pragma once

#include "engine/BypassBlend.h"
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

// The same, blended with the input delayed by the reported latency as the bypass asks:
// steady and processing, the engine takes the whole block untouched; otherwise the block
// goes in pieces the blend can keep, and the engine runs on underneath while bypassed, so
// nothing stale is heard when it returns. Audio thread: no allocation, no lock.
void processThroughBypass (Engine& engine, QualityFade& fade, BypassBlend& blend, float* const* channels,
                           int numChannels, int numSamples, const EngineSettings& settings, bool bypassed,
                           int reportedLatency) noexcept;
} // namespace zr
