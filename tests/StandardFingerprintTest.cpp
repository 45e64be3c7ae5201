// Standard quality's sound pinned by stored samples of its renders (every program,
// stereo and mono, 44.1 and 96 kHz, a different signal in each channel): a faster
// evaluation of the curves may move a sample by at most 1e-5, never more.
// ZR4_PRINT_FINGERPRINT=1 prints the table anew (only for a deliberate change of sound).
#include "PluginProcessor.h"
#include "reference/StandardFingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Each Render names one case, and renders() fixes the order of the cases, which is also the row
// order of the stored table. The test walks that list, has fingerprintOf play a repeatable signal
// through a new processor, and compares the kept samples with the row of the same index. Print
// mode takes the same walk but writes rows instead of comparing.
struct Render
{
    int program, channels;
    double rate;
};

// The samples kept of one render: every 80th of its last 0.09 s.
std::vector<float> fingerprintOf (const Render& r)
{
    zr::ZR4Processor processor;
    if (r.channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (processor.setBusesLayout (mono));
    }
    processor.setCurrentProgram (r.program);
    auto* quality = processor.apvts.getParameter ("quality");
    // Set after the program, so a program that touches this parameter cannot undo it.
    quality->setValueNotifyingHost (quality->convertTo0to1 (0.0f));
    processor.prepareToPlay (r.rate, 512);

    const auto length = (int) (0.1 * r.rate);
    juce::AudioBuffer<float> audio (r.channels, length);
    // The seed ignores the rate, and channel 0 draws one number per sample; a change to either the
    // seed or the draws invalidates the stored rows.
    juce::Random random (r.program + 31 * r.channels);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / r.rate;
        const auto pi2 = 2.0 * juce::MathConstants<double>::pi;
        // The phase grows with t squared, so the tone sweeps at 150 + 16000 t Hz: from 150 Hz to
        // 1750 Hz at 0.1 s.
        audio.setSample (0, i,
                         (float) (0.3 * (2.0 * random.nextDouble() - 1.0)
                                  + 0.6 * std::sin (pi2 * (150.0 + 8000.0 * t) * t)));
        if (r.channels > 1)
            audio.setSample (1, i, (float) (0.5 * std::sin (pi2 * 220.0 * t) + 0.25 * std::sin (pi2 * 5300.0 * t)));
    }
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += 512)
    {
        // The block points into audio's own memory, so the output replaces the input in place. At
        // 44.1 kHz the last of the 4410 samples form a block of 314.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), r.channels, start,
                                        std::min (512, length - start));
        processor.processBlock (block, midi);
    }

    std::vector<float> kept;
    // Channel by channel, newest sample first. The rate ratio is truncated, so 96 kHz gives 2 and
    // a stride of 160.
    for (int ch = 0; ch < r.channels; ++ch)
        for (int k = 0; k < zr::test::fingerprintSamplesPerChannel; ++k)
            kept.push_back (audio.getSample (ch, length - 1 - k * 80 * (int) (r.rate / 44100.0)));
    return kept;
}

std::vector<Render> renders()
{
    // Rate varies fastest, then channels: program 1, mono, 96 kHz is row 4 + 2 + 1 = 7.
    std::vector<Render> all;
    for (int program = 0; program < zr::numFactoryPresets; ++program)
        for (const int channels : { 2, 1 })
            for (const double rate : { 44100.0, 96000.0 })
                all.push_back ({ program, channels, rate });
    return all;
}
} // namespace

TEST (StandardFingerprint, EveryProgramStaysWithin1e5OfItsStoredRender)
{
    const bool print = std::getenv ("ZR4_PRINT_FINGERPRINT") != nullptr;
    const auto all = renders();
    // Equal sizes keep the row index below in range; printing reads no stored row and may run with
    // a different count.
    ASSERT_TRUE (print || all.size() == std::size (zr::test::standardFingerprint));
    float largest = 0.0f;
    double energy = 0.0;
    for (size_t r = 0; r < all.size(); ++r)
    {
        const auto kept = fingerprintOf (all[r]);
        if (print)
        {
            std::printf ("    {");
            // Hexadecimal floats read back to the exact bits.
            for (const auto v : kept)
                std::printf (" %a,", (double) v);
            std::printf (" },\n");
            continue;
        }
        const auto& stored = zr::test::standardFingerprint[r];
        for (size_t i = 0; i < kept.size(); ++i)
        {
            const auto difference = std::abs (kept[i] - stored.samples[i]);
            largest = std::max (largest, difference);
            energy += (double) stored.samples[i] * stored.samples[i];
            // A NaN fails here, although std::max leaves largest unchanged by it.
            EXPECT_LE (difference, 1.0e-5f) << "program " << all[r].program << ", " << all[r].channels << " ch, "
                                            << all[r].rate << " Hz, sample " << i;
        }
    }
    if (! print)
    {
        EXPECT_GT (energy, 1.0); // the stored renders are sound, not silence
        std::printf ("    largest difference from the stored renders: %.3g\n", (double) largest);
    }
}
