// processBlock cost: stereo audio in 512-sample blocks at 44.1 and 48 kHz, for the
// Init program and a heavy one, against mono and against all bands muted. Prints
// each case as a real-time factor, then the ratios between cases of the same run.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
constexpr int blockSize = 512;
constexpr int heavyProgram = 13; // "Chord Krunch Hi": Fold everywhere, high cut engaged, hot drives

enum Variant { initProgram, heavy, heavyMono, allMuted };
const char* const variantNames[] { "init", "heavy", "heavy_mono", "all_muted" };

void process (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto variant = (Variant) state.range (1);
    const int channels = variant == heavyMono ? 1 : 2;

    zr::ZR4Processor processor;
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor.setBusesLayout (mono);
    }
    if (variant == heavy || variant == heavyMono)
        processor.setCurrentProgram (heavyProgram);
    if (variant == allMuted)
        for (int k = 1; k <= 4; ++k)
            if (auto* p = processor.apvts.getParameter (zr::id::band ("mute", k)))
                p->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (rate, blockSize);

    // A second of noise, cycled block by block so the shapers see real signal.
    juce::Random random (1);
    juce::AudioBuffer<float> source (channels, (int) rate);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    // Fade-ins after preparation are not what is being measured.
    for (int i = 0; i < 100; ++i)
        processor.processBlock (block, midi);

    for (auto _ : state)
    {
        if (position + blockSize > source.getNumSamples())
            position = 0;
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);
        position += blockSize;
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto audioSeconds = (double) state.iterations() * blockSize / rate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (std::string (variantNames[variant]) + ", " + std::to_string (channels) + " ch");
}

// Keeps each case's CPU time per audio second for the ratio table.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::pair<int, int>, double> cpuPerAudioSecond; // (rate, variant) -> seconds

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // "rate:44100/variant:1"
            const auto& args = run.run_name.args;
            const auto slash = args.find ('/');
            const auto value = [] (const std::string& part) { return std::stoi (part.substr (part.find (':') + 1)); };
            const auto rate = value (args.substr (0, slash));
            const auto variant = value (args.substr (slash + 1));
            const auto perBlock = run.cpu_accumulated_time / (double) run.iterations;
            cpuPerAudioSecond[{ rate, variant }] = perBlock * rate / blockSize;
        }
    }
};
} // namespace

BENCHMARK (process)
    ->ArgNames ({ "rate", "variant" })
    ->ArgsProduct ({ { 44100, 48000 }, { initProgram, heavy, heavyMono, allMuted } })
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\nReal-time factor (seconds of audio per CPU second, 512-sample blocks):\n");
    std::printf ("%-8s %10s %10s %12s %10s   %s %s %s\n", "rate", "init", "heavy", "heavy mono", "all muted",
                 "heavy/init", "stereo/mono", "audible/muted");
    for (const int rate : { 44100, 48000 })
    {
        auto& t = reporter.cpuPerAudioSecond;
        if (! t.count ({ rate, initProgram }) || ! t.count ({ rate, heavy }) || ! t.count ({ rate, heavyMono })
            || ! t.count ({ rate, allMuted }))
            continue;
        const auto init = t[{ rate, initProgram }], h = t[{ rate, heavy }], mono = t[{ rate, heavyMono }],
                   muted = t[{ rate, allMuted }];
        std::printf ("%-8d %9.1fx %9.1fx %11.1fx %9.1fx   %9.2f  %10.2f  %12.2f\n", rate, 1.0 / init, 1.0 / h,
                     1.0 / mono, 1.0 / muted, h / init, h / mono, init / muted);
    }
    benchmark::Shutdown();
    return 0;
}
