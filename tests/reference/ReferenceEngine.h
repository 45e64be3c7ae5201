#pragma once

// The straightforward engine the plug-in's own is held to: one channel and one
// oversampled sample at a time through the framework's Linkwitz-Riley filters, the
// smoothers and the library's transfer curves. It takes the engine's own settings
// record, so the two can run side by side on the same settings. The gain targets
// come from the engine's mapping (gainTargetsOf): the engine tests pin that mapping
// against literal values through the processor. Prepared with High quality, each
// band's curve runs through ReferenceHighPath in double precision, and the band's
// clean part and the clean sum are delayed as much; the ways up and down are then
// those of ReferenceHighDecimator.h instead of the framework's. The quality stays as
// prepared.

#include "engine/EngineSettings.h"
#include "engine/Shaper.h"
#include "reference/ReferenceHighDecimator.h"
#include "reference/ReferenceHighPath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace zr::test
{
class ReferenceEngine
{
public:
    ReferenceEngine()
    {
        // The split filters yield low and high outputs together. The all-pass filters give the
        // lower bands the phase shift the upper bands pick up in later splits, so the four bands
        // sum without notches at the crossovers.
        xoverSplit1.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        xoverSplit2.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        xoverSplit3.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        band1Allpass2.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        band1Allpass3.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        band2Allpass3.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        lowCutFilter.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
        highCutBandFilter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        highCutSumFilter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    }

    void prepare (double sampleRate, int samplesPerBlock, const EngineSettings& settings)
    {
        const auto numCh = 2;
        const auto hostBlock = juce::jmax (1, samplesPerBlock);

        oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            (size_t) numCh, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
        oversampler->initProcessing ((size_t) hostBlock);
        oversampledRate = sampleRate * 4.0;
        latency = juce::roundToInt (oversampler->getLatencyInSamples());
        quality = settings.quality;
        highDelay = ReferenceHighPath::bandDelay (sampleRate);
        highWarm = 2 * highDelay;
        highFade = (int) std::ceil (0.005 * oversampledRate);
        hostRate = sampleRate;
        if (quality == Quality::high)
        {
            // Up, the band delay and the lowpass's own, then as many samples at four times
            // the rate left out as bring it to whole host samples.
            const auto path = upDelay() + highDelay + ReferenceHighDecimator::ownDelay (sampleRate);
            int skip = 0;
            while ((path + skip - 3) % 4 != 0)
                ++skip;
            latency = (path + skip - 3) / 4;
            for (auto& d : decimators)
                d.prepare (sampleRate, skip);
            for (auto& i : interpolators)
                i.prepare (sampleRate, upDelay());
            updateReach (settings);
            for (size_t k = 0; k < 4; ++k)
                startHighBand (k, settings.bands[k].model);
            for (auto& line : sumDry)
                line.assign ((size_t) highDelay, 0.0);
        }

        const juce::dsp::ProcessSpec spec { oversampledRate, (juce::uint32) hostBlock * 4, (juce::uint32) numCh };
        for (auto* f : { &xoverSplit1, &xoverSplit2, &xoverSplit3, &band1Allpass2, &band1Allpass3, &band2Allpass3,
                         &lowCutFilter, &highCutBandFilter, &highCutSumFilter })
            f->prepare (spec);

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

        dcCoeff = (float) (1.0 - 62.83185307179586 / oversampledRate); // 10 Hz: 2 pi 10
        dcX1 = {};
        dcY1 = {};
        preparedBlockSize = hostBlock;
        updateFilters (settings);
    }

    int latencySamples() const { return latency; }

    // processBlock for `channels` (1 or 2) processed channels of the buffer.
    void process (juce::AudioBuffer<float>& buffer, int channels, const EngineSettings& settings)
    {
        juce::ScopedNoDenormals noDenormals;
        const auto nch = juce::jmin (channels, 2, buffer.getNumChannels());
        const auto numSamples = buffer.getNumSamples();
        if (numSamples == 0 || nch <= 0 || oversampler == nullptr)
            return;

        inputLevel = 0.4f * blockRms (buffer, nch, numSamples) + 0.6f * inputLevel;
        updateFilters (settings);
        rateCheckDue = true;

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

        for (int start = 0; start < numSamples; start += preparedBlockSize)
        {
            const auto length = juce::jmin (preparedBlockSize, numSamples - start);
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) nch, (size_t) start,
                                                (size_t) length);
            processOversampled (block, nch);
        }

        for (int ch = 0; ch < nch; ++ch)
            if (buffer.getMagnitude (ch, 0, numSamples) >= 0.999f)
                clipped = true;

        outputLevel = 0.4f * blockRms (buffer, nch, numSamples) + 0.6f * outputLevel;
    }

    float inputLevel = 0.0f, outputLevel = 0.0f;
    bool clipped = false;

private:
    using LRFilter = juce::dsp::LinkwitzRileyFilter<float>;

    static float blockRms (const juce::AudioBuffer<float>& buffer, int nch, int numSamples)
    {
        // Summed in double so that long buffers do not lose small squares. The result is one RMS
        // over all processed channels together.
        double sum = 0.0;
        for (int ch = 0; ch < nch; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                sum += (double) data[i] * (double) data[i];
        }
        return (float) std::sqrt (sum / (double) juce::jmax (1, nch * numSamples));
    }

    // How high each band drives its curve hard, from its upper edge (sorted crossovers,
    // then the high cut when engaged), each limited as the filters' cut-offs are.
    void updateReach (const EngineSettings& settings)
    {
        const auto limit = (float) oversampledRate * 0.49f;
        const auto& edges = settings.edgesHz;
        std::array<float, 3> c { juce::jmin (edges[1], limit), juce::jmin (edges[2], limit),
                                 juce::jmin (edges[3], limit) };
        std::sort (c.begin(), c.end());
        for (size_t k = 0; k < 3; ++k)
            reach[k] = ReferenceHighPath::reachOf (c[k]);
        reach[3] = highCutEngaged (edges[4]) ? ReferenceHighPath::reachOf (juce::jmin (edges[4], limit)) : 1.0e30;
        if (! ratesFollowEdges)
            reach.fill (1.0e30);
    }

    void updateFilters (const EngineSettings& settings)
    {
        const auto limit = (float) oversampledRate * 0.49f;
        const auto cutoff = [limit] (float hz) { return juce::jmin (hz, limit); };
        const auto& edges = settings.edgesHz;

        std::array<float, 3> c { cutoff (edges[1]), cutoff (edges[2]), cutoff (edges[3]) };
        std::sort (c.begin(), c.end());

        xoverSplit1.setCutoffFrequency (c[0]);
        xoverSplit2.setCutoffFrequency (c[1]);
        band1Allpass2.setCutoffFrequency (c[1]);
        xoverSplit3.setCutoffFrequency (c[2]);
        band1Allpass3.setCutoffFrequency (c[2]);
        band2Allpass3.setCutoffFrequency (c[2]);

        const auto lowCut = edges[0];
        const auto highCut = edges[4];
        lowCutOn = lowCutEngaged (lowCut);
        highCutOn = highCutEngaged (highCut);

        updateReach (settings);

        lowCutFilter.setCutoffFrequency (juce::jmin (lowCut, limit));
        highCutBandFilter.setCutoffFrequency (juce::jmin (highCut, limit));
        highCutSumFilter.setCutoffFrequency (juce::jmin (highCut, limit));
    }

    void processOversampled (juce::dsp::AudioBlock<float>& block, int numChannels) noexcept
    {
        auto up = oversampler->processSamplesUp (block);
        const auto numUp = up.getNumSamples();

        std::array<float*, 2> samples { up.getChannelPointer (0),
                                        numChannels > 1 ? up.getChannelPointer (1) : nullptr };
        if (quality == Quality::high)
            for (int c = 0; c < numChannels; ++c)
                for (size_t i = 0; i < block.getNumSamples(); ++i)
                {
                    double four[4];
                    interpolators[(size_t) c].process ((double) block.getSample (c, (int) i), four);
                    for (size_t j = 0; j < 4; ++j)
                        samples[(size_t) c][4 * i + j] = (float) four[j];
                }
        std::array<float, 4> gd {}, gl {}, gm {}, b {};

        if (quality == Quality::high && rateCheckDue)
            for (size_t k = 0; k < 4; ++k)
                startRateChange (k);
        rateCheckDue = false;

        for (size_t i = 0; i < numUp; ++i)
        {
            if (quality == Quality::high)
                for (size_t k = 0; k < 4; ++k)
                    if (changeAt[k] >= 0 && ++changeAt[k] > highWarm + highFade)
                    {
                        highPaths[k] = incomingPaths[k];
                        changeAt[k] = -1;
                    }
            for (size_t k = 0; k < 4; ++k)
            {
                gd[k] = driveSmooth[k].getNextValue();
                gl[k] = levelSmooth[k].getNextValue();
                gm[k] = bandMixSmooth[k].getNextValue();
            }
            const auto go = outputSmooth.getNextValue();
            const auto gx = mixSmooth.getNextValue();
            const auto gc = deltaSmooth.getNextValue();

            for (int c = 0; c < numChannels; ++c)
            {
                auto& x = samples[(size_t) c][i];
                float low1 = 0.0f, high1 = 0.0f, low2 = 0.0f, high2 = 0.0f;
                xoverSplit1.processSample (c, x, low1, high1);
                xoverSplit2.processSample (c, high1, low2, high2);
                xoverSplit3.processSample (c, high2, b[2], b[3]);
                b[0] = band1Allpass3.processSample (c, band1Allpass2.processSample (c, low1));
                b[1] = band2Allpass3.processSample (c, low2);

                const auto d = b[0] + b[1] + b[2] + b[3];

                if (lowCutOn)
                    b[0] = lowCutFilter.processSample (c, b[0]);
                if (highCutOn)
                    b[3] = highCutBandFilter.processSample (c, b[3]);

                auto w = 0.0f;
                for (size_t k = 0; k < 4; ++k)
                {
                    if (quality == Quality::high)
                    {
                        w += (float) highContribution (k, c, b[k], gd[k], gl[k], gm[k]);
                        continue;
                    }
                    if (! (gl[k] > 0.0f))
                        continue;
                    const auto s = b[k];
                    const auto y = curve (bandModel[k], gd[k] * s);
                    w += gl[k] * (s + (y - s) * gm[k]);
                }
                const auto dry = quality == Quality::high ? (float) delayed (sumDry[(size_t) c], d) : d;

                if (highCutOn)
                    w = highCutSumFilter.processSample (c, w);

                const auto v = (w - dcX1[(size_t) c]) + dcCoeff * dcY1[(size_t) c];
                dcX1[(size_t) c] = w;
                dcY1[(size_t) c] = v;

                x = dry + (v * go - dry) * gx;
                if (gc > 0.0f)
                    x -= gc * dry; // delta listen: only what the shaping changed
            }
        }

        if (quality == Quality::high)
        {
            for (int c = 0; c < numChannels; ++c)
                for (size_t i = 0; i < block.getNumSamples(); ++i)
                {
                    const double four[] { samples[(size_t) c][4 * i], samples[(size_t) c][4 * i + 1],
                                          samples[(size_t) c][4 * i + 2], samples[(size_t) c][4 * i + 3] };
                    block.setSample (c, (int) i, (float) decimators[(size_t) c].process (four));
                }
        }
        else
            oversampler->processSamplesDown (block);
    }

    // The framework's up-sampling delay in samples at four times the rate: where the
    // peak of an impulse's response lands.
    static int upDelay()
    {
        juce::dsp::Oversampling<float> probe (1, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true,
                                              true);
        probe.initProcessing (256);
        juce::AudioBuffer<float> impulse (1, 256);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (impulse);
        auto up = probe.processSamplesUp (block);
        int peak = 0;
        for (int i = 0; i < (int) up.getNumSamples(); ++i)
            if (std::abs (up.getSample (0, i)) > std::abs (up.getSample (0, peak)))
                peak = i;
        return peak;
    }

    // A band's High path (both channels) and its clean part's delay, cleared, for a model.
    void startHighBand (size_t k, ShapeModel model)
    {
        for (auto& path : highPaths[k])
            path.prepare (model, hostRate, reach[k]);
        for (auto& line : bandDry[k])
            line.assign ((size_t) highDelay, 0.0);
        highModel[k] = model;
        changeAt[k] = -1;
    }

    // As a block starts, a band whose edges now ask for another number of stages (and
    // that is not already changing) starts a cleared path of that many beside the one
    // it runs: unheard for twice the band delay, then faded to along a raised cosine
    // over 5 ms, after which it runs alone.
    void startRateChange (size_t k)
    {
        if (changeAt[k] >= 0 || bandModel[k] != highModel[k]
            || ReferenceHighPath::stagesFor (bandModel[k], hostRate, reach[k]) == highPaths[k][0].stageCount())
            return;
        for (auto& path : incomingPaths[k])
            path.prepare (bandModel[k], hostRate, reach[k]);
        changeAt[k] = 0;
        ++rateChanges;
    }

    // One band's share of the shaped sum in High: the driven band through its path, the
    // band delayed as much, mixed as in Standard; a model change starts the path cleared.
    double highContribution (size_t k, int c, float band, float drive, float level, float bandMix)
    {
        if (bandModel[k] != highModel[k])
            startHighBand (k, bandModel[k]);
        const auto driven = (double) drive * (double) band;
        auto y = highPaths[k][(size_t) c].process (driven);
        if (changeAt[k] >= 0)
        {
            const auto incoming = incomingPaths[k][(size_t) c].process (driven);
            const auto into = changeAt[k] - 1 - highWarm;
            if (into >= 0)
            {
                const auto g = into >= highFade ? 1.0 : 0.5 - 0.5 * std::cos (std::numbers::pi * into / highFade);
                y += (incoming - y) * g;
            }
        }
        const auto s = delayed (bandDry[k][(size_t) c], (double) band);
        if (! (level > 0.0f))
            return 0.0;
        return (double) level * (s + (y - s) * (double) bandMix);
    }

    static double delayed (std::vector<double>& line, double x)
    {
        if (line.empty())
            return x;
        const auto out = line.back();
        std::copy_backward (line.begin(), line.end() - 1, line.end());
        line.front() = x;
        return out;
    }

public:
    // The transfer curves: the float library's by default.
    float (*curve) (ShapeModel model, float x) = &Shaper::process;
    // false: every band's curve at its model's full rate whatever its edges (set before
    // prepare), the path an edge's move would have left alone.
    bool ratesFollowEdges = true;
    int rateChanges = 0; // how many times a band has started to change rate

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    double oversampledRate = 176400.0;
    int latency = 0;

    LRFilter xoverSplit1, xoverSplit2, xoverSplit3;
    LRFilter band1Allpass2, band1Allpass3, band2Allpass3;
    LRFilter lowCutFilter, highCutBandFilter, highCutSumFilter;
    bool lowCutOn = true;
    bool highCutOn = false;

    std::array<juce::SmoothedValue<float>, 4> driveSmooth, levelSmooth, bandMixSmooth;
    juce::SmoothedValue<float> outputSmooth, mixSmooth, deltaSmooth;

    std::array<float, 2> dcX1 {}, dcY1 {};
    float dcCoeff = 0.9995f;

    std::array<ShapeModel, 4> bandModel {};
    // Zero would stall the chunk loop. process returns before reaching it until prepare has set at
    // least 1.
    int preparedBlockSize = 0;

    Quality quality = Quality::standard;
    double hostRate = 44100.0;
    int highDelay = 0;
    std::array<std::array<ReferenceHighPath, 2>, 4> highPaths, incomingPaths;
    std::array<double, 4> reach {};
    std::array<int, 4> changeAt { -1, -1, -1, -1 }; // samples at 4x into a change of rate
    bool rateCheckDue = true;
    int highWarm = 0, highFade = 0;
    std::array<std::array<std::vector<double>, 2>, 4> bandDry;
    std::array<ShapeModel, 4> highModel {};
    std::array<std::vector<double>, 2> sumDry;
    std::array<ReferenceHighDecimator, 2> decimators;
    std::array<ReferenceHighInterpolator, 2> interpolators;
};
} // namespace zr::test
