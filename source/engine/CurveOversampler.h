#pragma once

#include "engine/CurveKernels.h"
#include "engine/CurveRate.h"
#include "engine/FrameDelay.h"
#include "engine/HalfBandStage.h"
#include "engine/ShapeModel.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zr
{
// The extra oversampling around one band's curve in High quality: the band, already
// at four times the host rate and driven, goes up through 2x half-band stages, through
// its curve, and down again. A model gets only the stages its curve needs for its
// folded harmonics to stay inaudible (its row in shapeModels says at what rate, and
// curve_rate how much less a band whose content stays low needs). Every path is padded
// to the same delay, a whole number of host samples, so a model or rate change moves
// nothing in time.
class CurveOversampler
{
public:
    static constexpr int maxStages = 4;

    static constexpr double fullReach = std::numeric_limits<double>::infinity();

    // The extra 2x stages a model needs in a band reaching reachHz (see curve_rate): the
    // fewest that bring four times the host rate to its curve rate or above (up to
    // maxStages). The harder the curve's corners, the higher that rate; each doubling of
    // the host rate covers one stage. A host rate a hair below a common one gets no
    // stage more.
    static int stagesFor (ShapeModel model, double hostRate, double reachHz = fullReach) noexcept
    {
        const auto wanted = curve_rate::curveHz (model, reachHz);
        int stages = 0;
        while (stages < maxStages && 4.0 * hostRate * (double) (1 << stages) < wanted * 0.999)
            ++stages;
        return stages;
    }

    // The delay of a path through that many stages in samples at four times the host
    // rate: the stages' round trips, rounded up to a whole sample there by a pad at the
    // curve's rate.
    static int pathDelay (int stages) noexcept
    {
        const auto topSamples = 1 << stages;
        return (roundTripAtTop (stages) + topSamples - 1) / topSamples;
    }

    // The delay every band runs at (samples at four times the host rate): the longest
    // path at this rate, rounded up to whole host samples.
    static int bandDelay (double hostRate) noexcept
    {
        int longest = 0;
        for (int m = 0; m < numShapeModels; ++m)
            longest = std::max (longest, pathDelay (stagesFor (static_cast<ShapeModel> (m), hostRate)));
        return (longest + 3) / 4 * 4;
    }

    // Allocates for up to maxFrames frames per call. Not for the audio thread.
    void prepare (int maxFrames, int delay)
    {
        for (int s = 0; s < maxStages; ++s)
            stages[(size_t) s].prepare (pairsOfStage[(size_t) s], maxFrames << s);
        topPad.prepare ((1 << maxStages) - 1, maxFrames << maxStages);
        bandPad.prepare (delay, maxFrames);
        totalDelay = delay;
    }

    // Selects a path of that many stages (with all its state cleared).
    void setStages (int count) noexcept
    {
        numStages = std::clamp (count, 0, maxStages);
        const auto topSamples = 1 << numStages;
        topPad.setDelay (pathDelay (numStages) * topSamples - roundTripAtTop (numStages));
        bandPad.setDelay (totalDelay - pathDelay (numStages));
        reset();
    }

    int stageCount() const noexcept { return numStages; }

    void reset() noexcept
    {
        for (auto& stage : stages)
            stage.reset();
        topPad.reset();
        bandPad.reset();
    }

    // The curve of the driven band in place, delayed by the band delay. The scratch
    // buffers hold frames << maxStages frames each.
    template <int Channels>
    void process (CurveKernels::HighCurve curve, float* values, int frames, float* scratchA, float* scratchB) noexcept
    {
        float* top = values;
        float* spare = scratchA;
        for (int s = 0; s < numStages; ++s)
        {
            stages[(size_t) s].up<Channels> (top, frames << s, spare);
            top = spare;
            spare = top == scratchA ? scratchB : scratchA;
        }

        const auto topFrames = frames << numStages;
        curve (top, topFrames * Channels);
        topPad.process<Channels> (top, topFrames);

        for (int s = numStages - 1; s >= 0; --s)
        {
            float* lower = s == 0 ? values : (top == scratchA ? scratchB : scratchA);
            stages[(size_t) s].down<Channels> (top, frames << s, lower);
            top = lower;
        }
        bandPad.process<Channels> (values, frames);
    }

private:
    static constexpr std::array<int, maxStages> pairsOfStage { 5, 3, 2, 2 };

    // The stages' round trips in samples at the curve's rate.
    static int roundTripAtTop (int stages) noexcept
    {
        int samples = 0;
        for (int s = 0; s < stages; ++s)
            samples += (2 * pairsOfStage[(size_t) s] - 1) << (stages - s);
        return samples;
    }

    std::array<HalfBandStage, maxStages> stages;
    FrameDelay topPad, bandPad;
    int numStages = 0;
    int totalDelay = 0;
};

static_assert (
    [] {
        for (const auto& row : shapeModels)
            if (! (row.highCurveHz > 0.0) || row.highCurveHz > 44100.0 * 4.0 * (1 << CurveOversampler::maxStages))
                return false;
        return true;
    }(),
    "a model's High curve rate is reachable from 44.1 kHz within CurveOversampler::maxStages");
} // namespace zr
