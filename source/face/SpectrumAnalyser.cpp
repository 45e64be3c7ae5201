/*
 * Turns the latest window of fed samples into decibel levels that jump up at once and sink
 * gradually. Each update rebuilds the buffers if the rate or window size changed, slides new
 * samples into the history, transforms it unless it is silent, then moves the levels. The count of
 * bins above the floor, shared by update and clear, lets both return early when nothing can move.
 */
#include "face/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace zr
{
void SpectrumAnalyser::resize (int size, double sampleRate)
{
    windowSize = size;
    rate = sampleRate;
    hzPerBin = sampleRate / (double) size;
    // The transform takes its size as a power of two: 2048 samples give order 11.
    fft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 ((double) size)));

    // Periodic Hann window.
    window.resize ((size_t) size);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));

    history.assign ((size_t) size, 0.0f);
    // The frequency-only transform works in place and needs twice the window's length.
    work.assign ((size_t) size * 2, 0.0f);
    reading.assign ((size_t) size / 2 + 1, floorDb);
    level.assign ((size_t) size / 2 + 1, floorDb);
    readTo = 0;
    // Matches the zeroed history: a full window of silence.
    silentFor = size;
    binsAboveFloor = 0;
}

bool SpectrumAnalyser::takeNewSamples (const SpectrumFeed& feed)
{
    const auto end = feed.written();
    if (end < readTo)
        readTo = 0; // the feed was prepared again
    // Limited to one window before narrowing to int, so a long backlog cannot overflow; older
    // samples are skipped.
    const auto fresh = (int) std::min<uint64_t> (end - readTo, (uint64_t) windowSize);
    if (fresh == 0)
        return false;

    // The history keeps its newest samples at the end.
    std::move (history.begin() + fresh, history.end(), history.begin());
    auto* dest = history.data() + (windowSize - fresh);
    if (! feed.copy (end, dest, fresh))
    {
        // The history has already shifted, so zeros replace the unread stretch, and moving readTo
        // on keeps it from being retried.
        std::fill (dest, dest + fresh, 0.0f);
        readTo = end;
        return false;
    }
    readTo = end;

    // Where the last sound lies in what came in.
    int lastSound = -1;
    for (int i = fresh; --i >= 0;)
        if (! juce::exactlyEqual (dest[i], 0.0f))
        {
            lastSound = i;
            break;
        }
    // With 512 fresh samples and the last sound at index 500, 11 silent ones follow.
    silentFor = lastSound >= 0 ? fresh - 1 - lastSound : silentFor + fresh;
    return true;
}

void SpectrumAnalyser::analyse()
{
    for (int i = 0; i < windowSize; ++i)
        work[(size_t) i] = history[(size_t) i] * window[(size_t) i];
    std::fill (work.begin() + windowSize, work.end(), 0.0f);
    fft->performFrequencyOnlyForwardTransform (work.data(), true);

    // A full-scale sine on a bin reads 0 dB: the Hann window's sum is half the window, and
    // half the sine's power lies in the mirrored bin.
    const auto scale = 4.0f / (float) windowSize;
    for (size_t k = 0; k < reading.size(); ++k)
        reading[k] = juce::jlimit (floorDb, 0.0f, 20.0f * std::log10 (std::max (work[k] * scale, 1.0e-9f)));
}

bool SpectrumAnalyser::update (const SpectrumFeed& feed, double sampleRate, float dt)
{
    const auto size = SpectrumFeed::windowFor (sampleRate);
    if (size == 0 || feed.capacity() < size)
        return clear();
    if (size != windowSize || ! juce::exactlyEqual (sampleRate, rate))
        resize (size, sampleRate);

    // The samples must be taken first, since that updates silentFor.
    const bool sound = takeNewSamples (feed) && silentFor < windowSize;
    if (! sound && binsAboveFloor == 0)
        return false;
    if (sound)
        analyse();

    // At dt 0.05 a bin falls 1 dB; a negative dt counts as zero, so it cannot raise levels.
    const auto fall = fallDbPerSecond * std::max (dt, 0.0f);
    bool changed = false;
    binsAboveFloor = 0;
    for (size_t k = 0; k < level.size(); ++k)
    {
        const auto target = sound ? reading[k] : floorDb;
        const auto next = std::max (target, std::max (level[k] - fall, floorDb));
        changed = changed || ! juce::exactlyEqual (next, level[k]);
        level[k] = next;
        binsAboveFloor += next > floorDb ? 1 : 0;
    }
    return changed;
}

bool SpectrumAnalyser::clear()
{
    if (binsAboveFloor == 0)
        return false;
    std::fill (level.begin(), level.end(), floorDb);
    binsAboveFloor = 0;
    return true;
}
} // namespace zr
