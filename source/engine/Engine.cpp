#include "engine/Engine.h"

#include "engine/FadeCurve.h"
#include "engine/FastShaper.h"

#include <algorithm>
#include <cmath>

namespace zr
{
void Engine::prepare (double sampleRate, int maxBlockSize, const EngineSettings& settings)
{
    // A host that prepares with no usable rate gets the unprepared pass-through, which
    // delays nothing.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
    {
        oversampler.reset();
        return;
    }

    // The oversampler keeps state for two channels whatever the current layout, so a
    // layout change that reaches process() before a new prepare cannot run past it.
    const auto hostBlock = juce::jmax (1, maxBlockSize);

    oversampler = std::make_unique<Oversampler4x>();
    oversampler->prepare (hostBlock);
    hostRate = sampleRate;
    oversampledRate = sampleRate * 4.0;
    curveKernels = &CurveKernels::best();
    preparedBlockSize = hostBlock;
    prepareHighQuality();

    coefficientsValid = false;
    quality = settings.quality;
    reset();
    startSmoothers (settings);

    dcCoeff = (float) (1.0 - 2.0 * juce::MathConstants<double>::pi * dcBlockerCornerHz / oversampledRate);
    updateFilters (settings);
}

int Engine::getLatencySamples() const noexcept { return getLatencySamples (quality); }

int Engine::getLatencySamples (Quality mode) const noexcept
{
    if (oversampler == nullptr)
        return 0;
    return mode == Quality::high ? high.latency : oversampler->getLatencyInSamples();
}

double Engine::ringSeconds() noexcept
{
    constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
    constexpr double decayTo90Db = 14.0; // x e^(1 - x) = 10^(-90 / 20)
    const auto lowCutDecay = twoPi * (double) lowCutOffAtOrBelowHz / std::sqrt (2.0);
    return decayTo90Db / lowCutDecay + 1.0 / (twoPi * dcBlockerCornerHz);
}

double Engine::getTailSeconds() const noexcept
{
    const auto latency = std::max (getLatencySamples (Quality::standard), getLatencySamples (Quality::high));
    return ringSeconds() + (oversampler != nullptr ? latency / hostRate : 0.0);
}

void Engine::prepareHighQuality()
{
    high.delay = CurveOversampler::bandDelay (hostRate);
    // Up, the band delay and the decimator's own, padded to whole host samples.
    const auto path = oversampler->upLatencyAtFourTimes() + high.delay + HighDecimator::delayAtFourTimes (hostRate);
    const auto extra = (3 - path % 4 + 4) % 4;
    high.latency = (path + extra - 3) / 4;
    high.decimator.prepare (hostRate, preparedBlockSize, extra);
    high.interpolator.prepare (hostRate, preparedBlockSize, oversampler->upLatencyAtFourTimes());
    const auto topFloats = (size_t) (chunkSize << CurveOversampler::maxStages) * 2 + 8;
    // A fresh path's filters hold their whole history after twice the band delay (the
    // round trip plus the span of its linear-phase filters).
    high.warmSamples = 2 * high.delay;
    high.fadeSamples = (int) std::ceil (rateFadeSeconds * oversampledRate);
    for (size_t k = 0; k < 4; ++k)
    {
        for (auto& curvePath : high.paths[k])
            curvePath.prepare (chunkSize, high.delay);
        high.bandDry[k].prepare (high.delay, chunkSize);
        high.bandDry[k].setDelay (high.delay);
    }
    high.sumDry.prepare (high.delay, chunkSize);
    high.sumDry.setDelay (high.delay);
    high.driven.assign ((size_t) chunkFloats, 0.0f);
    high.incoming.assign ((size_t) chunkFloats, 0.0f);
    high.scratchA.assign (topFloats, 0.0f);
    high.scratchB.assign (topFloats, 0.0f);
}

void Engine::resetHighQuality() noexcept
{
    // Each band's path is cleared when it next runs, with the model it runs then.
    high.live = {};
    high.sumDry.reset();
    high.decimator.reset();
}

// 20 ms ramps counted in oversampled samples; every smoother starts at its value, so
// only the mute/solo levels applied by the first block fade in.
void Engine::startSmoothers (const EngineSettings& settings)
{
    const auto rampSteps = (int) std::floor (0.02 * oversampledRate);
    const auto start = gainTargetsOf (settings, MuteAndSolo::ignored);
    for (size_t k = 0; k < 4; ++k)
    {
        driveSmooth[k].reset (rampSteps);
        driveSmooth[k].setCurrentAndTargetValue (start.drive[k]);
        levelSmooth[k].reset (rampSteps);
        levelSmooth[k].setCurrentAndTargetValue (start.level[k]);
        bandMixSmooth[k].reset (rampSteps);
        bandMixSmooth[k].setCurrentAndTargetValue (start.bandMix[k]);
    }
    outputSmooth.reset (rampSteps);
    outputSmooth.setCurrentAndTargetValue (start.output);
    mixSmooth.reset (rampSteps);
    mixSmooth.setCurrentAndTargetValue (start.mix);
    deltaSmooth.reset (rampSteps);
    deltaSmooth.setCurrentAndTargetValue (start.delta);
}

void Engine::reset() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();

    network.reset();
    highCutSumFilter.reset();

    dcX1 = {};
    dcY1 = {};
    high.interpolator.reset();
    resetHighQuality();
}

void Engine::switchQuality (Quality mode) noexcept
{
    // What both modes run (the oversampler, the band network, the high cut of the sum, the
    // DC blocker and the smoothers) carries on, so the low bands need not ring in again;
    // only the new mode's own paths, delays and way down start cleared, filled while the
    // fade holds silence.
    quality = mode;
    if (mode == Quality::high)
        resetHighQuality();
    else
        oversampler->resetDown();
}

void Engine::updateFilters (const EngineSettings& settings) noexcept
{
    const auto limit = (float) oversampledRate * 0.49f;
    const auto cutoff = [limit] (float hz) { return juce::jmin (hz, limit); };
    const auto& edges = settings.edgesHz;

    // Crossovers may be set in any order; the split always runs low to high.
    std::array<float, 3> c { cutoff (edges[1]), cutoff (edges[2]), cutoff (edges[3]) };
    std::sort (c.begin(), c.end());

    lowCutOn = lowCutEngaged (edges[0]);
    highCutOn = highCutEngaged (edges[4]);

    // The cut-offs are kept whether or not the cuts are engaged.
    const std::array<float, 5> cutoffs { c[0], c[1], c[2], cutoff (edges[0]), cutoff (edges[4]) };
    for (size_t e = 0; e < cutoffs.size(); ++e)
    {
        if (coefficientsValid && juce::exactlyEqual (cutoffs[e], coefficientCutoffs[e]))
            continue;
        edgeCoefficients[e] = lr4::uniform (cutoffs[e], oversampledRate);
        coefficientCutoffs[e] = cutoffs[e];
    }
    coefficientsValid = true;

    // What each band drives hard decides its curve rate in High: band 4 runs to the top
    // unless the high cut bounds it.
    for (size_t k = 0; k < 3; ++k)
        high.reachHz[k] = curve_rate::reachHz (c[k]);
    high.reachHz[3] = highCutOn ? curve_rate::reachHz (cutoffs[4]) : CurveOversampler::fullReach;

    network.setEdges ({ edgeCoefficients[0], edgeCoefficients[1], edgeCoefficients[2], edgeCoefficients[3],
                        edgeCoefficients[4], lowCutOn, highCutOn });
}

void Engine::setTargets (const EngineSettings& settings) noexcept
{
    const auto targets = gainTargetsOf (settings, MuteAndSolo::applied);
    for (size_t k = 0; k < 4; ++k)
    {
        driveSmooth[k].setTargetValue (targets.drive[k]);
        levelSmooth[k].setTargetValue (targets.level[k]);
        bandMixSmooth[k].setTargetValue (targets.bandMix[k]);
        bandModel[k] = settings.bands[k].model;
    }
    outputSmooth.setTargetValue (targets.output);
    mixSmooth.setTargetValue (targets.mix);
    deltaSmooth.setTargetValue (targets.delta);
}

void Engine::process (float* const* channels, int numChannels, int numSamples, const EngineSettings& settings) noexcept
{
    if (oversampler == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    if (settings.quality != quality)
        switchQuality (settings.quality);

    updateFilters (settings);
    setTargets (settings);
    high.rateCheckDue = true;

    // The oversampler's buffers hold preparedBlockSize host samples; a longer block
    // from a host that broke its promise is taken in passes of that size.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        float* const pass[2] { channels[0] + start, numChannels > 1 ? channels[1] + start : nullptr };
        processOversampled (pass, juce::jmin (numChannels, 2), length);
    }
}

// The oversampled block runs in chunks, each stage by stage: the crossover network
// sample by sample with both channels in the lanes of one register, then every band's
// shaper over the whole chunk four values at a time, then the high cut, DC blocker and
// master mix. Each lane takes the same single-precision steps as one channel of the
// sample-by-sample form; only the transfer curves are evaluated differently.
void Engine::processOversampled (float* const* host, int numChannels, int numSamples) noexcept
{
    oversampler->processUp (host, numChannels, numSamples);
    const auto numUp = numSamples * Oversampler4x::factor;
    float* const channels[2] { oversampler->upsampled (0), numChannels > 1 ? oversampler->upsampled (1) : nullptr };
    // Both ways up keep their state in either mode, so a switch meets neither cold;
    // High's, deeper and as long, replaces the oversampler's output.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (quality == Quality::high)
            high.interpolator.process (ch, host[ch], channels[ch], numSamples);
        else
            high.interpolator.follow (ch, host[ch], numSamples);
    }

    for (int start = 0; start < numUp; start += chunkSize)
    {
        const auto length = juce::jmin (chunkSize, numUp - start);
        if (numChannels > 1)
            processChunk<2> (channels, start, length);
        else
            processChunk<1> (channels, start, length);
    }

    if (quality == Quality::high)
        for (int ch = 0; ch < numChannels; ++ch)
            high.decimator.process (ch, channels[ch], host[ch], numSamples);
    else
        oversampler->processDown (host, numChannels, numSamples);
}

namespace
{
    // One smoother's values for the chunk, one per channel of each frame: the same
    // getNextValue steps the sample-by-sample form takes, or the settled value, which
    // stays in the buffer until the smoother moves again.
    template <int Channels, size_t Size>
    void fillRamp (juce::SmoothedValue<float>& smoother, std::array<float, Size>& out, int length,
                   std::optional<float>& held) noexcept
    {
        if (! smoother.isSmoothing())
        {
            const auto value = smoother.getTargetValue();
            if (! held.has_value() || ! juce::exactlyEqual (*held, value))
            {
                out.fill (value);
                held = value;
            }
            return;
        }

        held.reset();
        for (int i = 0; i < length; ++i)
        {
            const auto v = smoother.getNextValue();
            for (int c = 0; c < Channels; ++c)
                out[(size_t) (i * Channels + c)] = v;
        }
        // Rounding up to whole registers reads a few values past the chunk: keep them 0.
        std::fill (out.begin() + length * Channels, out.begin() + length * Channels + 4, 0.0f);
    }
} // namespace

template <int Channels>
void Engine::processChunk (float* const* channels, int start, int length) noexcept
{
    // A band whose level has settled at 0 is silent for the whole chunk: no shaper work.
    std::array<bool, 4> bandActive {};
    for (size_t k = 0; k < 4; ++k)
        bandActive[k] = levelSmooth[k].isSmoothing() || levelSmooth[k].getTargetValue() > 0.0f;

    fillGainRamps<Channels> (length);
    splitIntoBands<Channels> (channels, start, length);
    if (quality == Quality::high)
    {
        shapeBandsHigh<Channels> (length, bandActive);
        high.rateCheckDue = false;
        high.sumDry.process<Channels> (chunk.dry.data(), length);
    }
    else
    {
        shapeBands (length * Channels, bandActive);
    }
    finishChunk<Channels> (channels, start, length);
}

template <int Channels>
void Engine::fillGainRamps (int length) noexcept
{
    auto* held = chunk.held.data();
    for (size_t k = 0; k < 4; ++k)
    {
        fillRamp<Channels> (driveSmooth[k], chunk.drive[k], length, *held++);
        fillRamp<Channels> (levelSmooth[k], chunk.level[k], length, *held++);
        fillRamp<Channels> (bandMixSmooth[k], chunk.bandMix[k], length, *held++);
    }
    fillRamp<Channels> (outputSmooth, chunk.output, length, *held++);
    fillRamp<Channels> (mixSmooth, chunk.mix, length, *held++);
    fillRamp<Channels> (deltaSmooth, chunk.delta, length, *held++);
}

template <int Channels>
void Engine::splitIntoBands (float* const* channels, int start, int length) noexcept
{
    using namespace simd;
    // A cut that is off leaves its band as the split gave it: the band goes straight
    // where the shapers read it.
    auto* band1BeforeCut = lowCutOn ? chunk.band1BeforeLowCut.data() : chunk.band[0].data();
    auto* band4BeforeCut = highCutOn ? chunk.band4BeforeHighCut.data() : chunk.band[3].data();
    network.process<Channels> (channels[0] + start, Channels > 1 ? channels[1] + start : nullptr, length,
                               { band1BeforeCut, chunk.band[0].data(), chunk.band[1].data(), chunk.band[2].data(),
                                 band4BeforeCut, chunk.band[3].data() });

    // Rounding up to whole registers reads a few values past the chunk: keep them 0.
    const auto frames = length * Channels;
    for (auto* values : { chunk.band[0].data(), chunk.band[1].data(), chunk.band[2].data(), chunk.band[3].data(),
                          band1BeforeCut, band4BeforeCut })
        std::fill (values + frames, values + frames + 4, 0.0f);

    // The clean sum of the bands before the cuts, in the order the sample-by-sample
    // form adds them.
    for (int i = 0; i < frames; i += 4)
    {
        const F4 d = load (band1BeforeCut + i) + load (chunk.band[1].data() + i) + load (chunk.band[2].data() + i)
                     + load (band4BeforeCut + i);
        store (chunk.dry.data() + i, d);
    }
}

SimdPath Engine::getSimdPath() const noexcept { return curveKernels->path; }

void Engine::shapeBands (int count, const std::array<bool, 4>& bandActive) noexcept
{
    std::fill (chunk.shaped.begin(), chunk.shaped.begin() + count + 4, 0.0f);

    // Band by band in order, so the sum is formed in the same order as sample by sample.
    for (size_t k = 0; k < 4; ++k)
    {
        if (! bandActive[k])
            continue;
        const auto* band = chunk.band[k].data();
        const auto* drive = chunk.drive[k].data();
        const auto* level = chunk.level[k].data();
        const auto* bandMix = chunk.bandMix[k].data();
        curveKernels->standard[(size_t) bandModel[k]](band, drive, level, bandMix, chunk.shaped.data(), count);
    }
}

template <int Channels>
void Engine::shapeBandsHigh (int length, const std::array<bool, 4>& bandActive) noexcept
{
    // The paths keep frames of one layout; another layout starts them cleared.
    if (high.channels != Channels)
    {
        resetHighQuality();
        high.channels = Channels;
    }

    std::fill (chunk.shaped.begin(), chunk.shaped.begin() + length * Channels + 4, 0.0f);
    for (size_t k = 0; k < 4; ++k)
    {
        if (! bandActive[k])
        {
            high.live[k] = false;
            continue;
        }
        choosePathHigh (k);
        shapeBandHigh<Channels> (k, length);
    }
}

// A band that starts or changes model starts its path cleared at its rate (the model
// switch fades around that). A band whose edge moves its rate keeps the path it runs and
// starts the other at the new rate beside it, to fade to once that one is warm. The rate
// is looked at as each block starts; a move during a fade waits for a block after it.
void Engine::choosePathHigh (size_t k) noexcept
{
    const auto stages = CurveOversampler::stagesFor (bandModel[k], hostRate, high.reachHz[k]);
    auto& running = high.paths[k][(size_t) high.running[k]];
    if (! high.live[k] || high.pathModel[k] != bandModel[k])
    {
        running.setStages (stages);
        high.bandDry[k].reset();
        high.pathModel[k] = bandModel[k];
        high.live[k] = true;
        high.switchAt[k] = -1;
    }
    else if (high.rateCheckDue && high.switchAt[k] < 0 && stages != running.stageCount())
    {
        high.paths[k][(size_t) (1 - high.running[k])].setStages (stages);
        high.switchAt[k] = 0;
    }
}

// One band in High quality: the driven band through its curve path, the band itself
// delayed as much, then mixed and added to the shaped sum as in Standard.
template <int Channels>
void Engine::shapeBandHigh (size_t k, int length) noexcept
{
    using namespace simd;
    const auto count = length * Channels;
    float* band = chunk.band[k].data();
    float* y = high.driven.data();
    const float* drive = chunk.drive[k].data();
    for (int i = 0; i < count; i += 4)
        store (y + i, load (drive + i) * load (band + i));

    auto* a = high.scratchA.data();
    auto* b = high.scratchB.data();
    const auto curve = curveKernels->high[(size_t) bandModel[k]];
    if (high.switchAt[k] >= 0)
    {
        std::copy (y, y + count + 4, high.incoming.data());
        high.paths[k][(size_t) (1 - high.running[k])].process<Channels> (curve, high.incoming.data(), length, a, b);
    }
    high.paths[k][(size_t) high.running[k]].process<Channels> (curve, y, length, a, b);
    if (high.switchAt[k] >= 0)
        fadeInIncoming<Channels> (k, length);
    high.bandDry[k].process<Channels> (band, length);

    const float* level = chunk.level[k].data();
    const float* bandMix = chunk.bandMix[k].data();
    float* shaped = chunk.shaped.data();
    for (int i = 0; i < count; i += 4)
    {
        const F4 s = load (band + i);
        const F4 gl = load (level + i);
        const F4 contribution = gl * (s + (load (y + i) - s) * load (bandMix + i));
        store (shaped + i, load (shaped + i) + select (gl > 0.0f, contribution, splat (0.0f)));
    }
}

// The running path's output moves to the incoming one's, silent while that one warms
// up, then along a raised cosine; once it is through, the incoming path runs alone.
template <int Channels>
void Engine::fadeInIncoming (size_t k, int length) noexcept
{
    float* y = high.driven.data();
    const float* in = high.incoming.data();
    const auto start = high.switchAt[k] - high.warmSamples;
    for (int i = 0; i < length; ++i)
    {
        const auto position = start + i;
        if (position < 0)
            continue;
        const auto g = position >= high.fadeSamples ? 1.0f : fadeGain (position, high.fadeSamples);
        for (int c = 0; c < Channels; ++c)
        {
            const auto at = (size_t) (i * Channels + c);
            y[at] += (in[at] - y[at]) * g;
        }
    }
    high.switchAt[k] += length;
    if (high.switchAt[k] >= high.warmSamples + high.fadeSamples)
    {
        high.running[k] = 1 - high.running[k];
        high.switchAt[k] = -1;
    }
}

template <int Channels>
void Engine::finishChunk (float* const* channels, int start, int length) noexcept
{
    using namespace simd;
    const auto& cHigh = edgeCoefficients[4];
    auto highCutSum = highCutSumFilter;
    const bool highOn = highCutOn;
    const F4 dcPole = splat (dcCoeff);
    F4 dcIn { dcX1[0], dcX1[1], 0.0f, 0.0f };
    F4 dcOut { dcY1[0], dcY1[1], 0.0f, 0.0f };

    float* out0 = channels[0] + start;
    float* out1 = Channels > 1 ? channels[1] + start : nullptr;
    // Delta listen settled off takes nothing away, so the output is the same to the bit.
    const auto& deltaHeld = chunk.held.back();
    const bool listening = ! (deltaHeld.has_value() && juce::exactlyEqual (*deltaHeld, 0.0f));

    for (int i = 0; i < length; ++i)
    {
        const auto frame = i * Channels;
        F4 w = loadFrame<Channels> (chunk.shaped.data() + frame);
        if (highOn)
            w = highCutSum.lowpass (cHigh, w);

        const F4 v = (w - dcIn) + dcPole * dcOut;
        dcIn = w;
        dcOut = v;

        const F4 d = loadFrame<Channels> (chunk.dry.data() + frame);
        F4 out = d
                 + (v * loadFrame<Channels> (chunk.output.data() + frame) - d)
                       * loadFrame<Channels> (chunk.mix.data() + frame);
        if (listening)
            out = out - loadFrame<Channels> (chunk.delta.data() + frame) * d;
        out0[i] = out[0];
        if constexpr (Channels > 1)
            out1[i] = out[1];
    }

    highCutSumFilter = highCutSum;
    dcX1 = { dcIn[0], dcIn[1] };
    dcY1 = { dcOut[0], dcOut[1] };
}
} // namespace zr
