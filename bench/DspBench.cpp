// The engine's cost in 512-sample blocks at 44.1 and 48 kHz, for the Init program and
// a heavy one, stereo and mono, and with all bands muted; side by side with the
// straightforward reference engine the plug-in's is held to (tests/reference/ReferenceEngine.h)
// and with the bare round trip of the engine's oversampler, the floor any engine at 4x
// pays (beside it the framework's oversampler, which the engine's replaces). Prints
// each case as a real-time factor, then the table of ratios from the same run (the
// fastest of the repetitions, when --benchmark_repetitions is given). Last, the curves'
// SSE2 and AVX2 sets side by side (--simd runs that table alone).
#include "engine/CurveKernels.h"
#include "engine/Engine.h"
#include "reference/ReferenceEngine.h"
#include "state/FactoryPresets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr int heavyProgram = 13; // "Chord Krunch Hi": Fold everywhere, high cut engaged, hot drives

enum Variant
{
    initProgram,
    heavy,
    initMono,
    heavyMono,
    allMuted,
    highInit,
    highFuzz,
    highFold,
    highTube,
    highTape,
    highTransistor,
    numVariants
};
const char* const variantNames[] { "Init",          "heavy",         "Init",          "heavy",
                                   "all muted",     "High Init",     "High Fuzz +24", "High Fold +24",
                                   "High Tube +24", "High Tape +24", "High Trans +24" };

// The model every band runs at +24 dB in the High cases that name one.
bool allOneModel (Variant v) { return v >= highFuzz; }
zr::ShapeModel modelOf (Variant v)
{
    return v == highFuzz         ? zr::ShapeModel::fuzz
           : v == highFold       ? zr::ShapeModel::fold
           : v == highTape       ? zr::ShapeModel::tape
           : v == highTransistor ? zr::ShapeModel::transistor
                                 : zr::ShapeModel::tube;
}
int channelsOf (Variant v) { return v == initMono || v == heavyMono ? 1 : 2; }

enum Implementation
{
    engine,
    reference,
    oversamplerOnly,
    frameworkOversampler
};
const char* const implementationNames[] { "engine", "reference", "floor", "framework oversampler" };

// A second of noise, cycled block by block so the shapers see real signal.
juce::AudioBuffer<float> noiseSecond (int channels, double rate)
{
    juce::Random random (1);
    juce::AudioBuffer<float> source (channels, (int) rate);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return source;
}

template <typename ProcessBlock>
void timeBlocks (benchmark::State& state, int channels, double rate, ProcessBlock&& processBlock)
{
    const auto source = noiseSecond (channels, rate);
    juce::AudioBuffer<float> block (channels, blockSize);
    int position = 0;

    // Fade-ins after preparation are not what is being measured.
    for (int i = 0; i < 100; ++i)
        processBlock (block);

    for (auto _ : state)
    {
        if (position + blockSize > source.getNumSamples())
            position = 0;
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);
        position += blockSize;
        processBlock (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto audioSeconds = (double) state.iterations() * blockSize / rate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void process (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto variant = (Variant) state.range (1);
    const auto implementation = (Implementation) state.range (2);
    const int channels = channelsOf (variant);
    state.SetLabel (std::string (implementationNames[implementation]) + ", " + variantNames[variant] + ", "
                    + std::to_string (channels) + " ch");

    auto settings = zr::engineSettingsOf (
        zr::factoryPresets[variant == heavy || variant == heavyMono ? heavyProgram : 0]);
    if (variant == allMuted)
        for (auto& band : settings.bands)
            band.mute = true;
    if (variant >= highInit)
        settings.quality = zr::Quality::high;
    if (allOneModel (variant))
        for (auto& band : settings.bands)
        {
            band.model = modelOf (variant);
            band.driveDb = 24.0f;
        }

    if (implementation == engine)
    {
        // As the processor runs it: denormals flushed around each block.
        zr::Engine fast;
        fast.prepare (rate, blockSize, settings);
        timeBlocks (state, channels, rate, [&] (juce::AudioBuffer<float>& b) {
            const juce::ScopedNoDenormals noDenormals;
            fast.process (b.getArrayOfWritePointers(), channels, b.getNumSamples(), settings);
        });
    }
    else if (implementation == reference)
    {
        zr::test::ReferenceEngine slow;
        slow.prepare (rate, blockSize, settings);
        timeBlocks (state, channels, rate, [&] (juce::AudioBuffer<float>& b) { slow.process (b, channels, settings); });
    }
    else if (implementation == oversamplerOnly)
    {
        // The engine's oversampler, up and straight back down.
        zr::Oversampler4x oversampler;
        oversampler.prepare (blockSize);
        timeBlocks (state, channels, rate, [&] (juce::AudioBuffer<float>& b) {
            oversampler.processUp (b.getArrayOfWritePointers(), channels, blockSize);
            oversampler.processDown (b.getArrayOfWritePointers(), channels, blockSize);
        });
    }
    else
    {
        // The framework's oversampler the engine's reproduces, and the reference uses.
        juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                    true, true);
        oversampler.initProcessing (blockSize);
        timeBlocks (state, channels, rate, [&] (juce::AudioBuffer<float>& b) {
            juce::dsp::AudioBlock<float> audio (b.getArrayOfWritePointers(), (size_t) channels, (size_t) blockSize);
            oversampler.processSamplesUp (audio);
            oversampler.processSamplesDown (audio);
        });
    }
}

// Keeps each case's CPU time per audio second (the least over repetitions).
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::tuple<int, int, int>, double> cpuPerAudioSecond; // (rate, variant, implementation)

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // "rate:44100/variant:1/impl:0"
            int values[3] {};
            auto args = run.run_name.args;
            for (auto& v : values)
            {
                const auto colon = args.find (':');
                const auto slash = args.find ('/');
                v = std::stoi (
                    args.substr (colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1));
                args = slash == std::string::npos ? std::string() : args.substr (slash + 1);
            }
            const auto perBlock = run.cpu_accumulated_time / (double) run.iterations;
            const auto key = std::make_tuple (values[0], values[1], values[2]);
            const auto cost = perBlock * values[0] / blockSize;
            if (! cpuPerAudioSecond.count (key) || cost < cpuPerAudioSecond[key])
                cpuPerAudioSecond[key] = cost;
        }
    }
};
// CPU seconds of this thread.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The engine on each curve set, 48 kHz stereo in 512-sample blocks: a second of audio
// per case and set in each round, the cases and sets interleaved, medians printed.
void compareCurveSets()
{
    constexpr double rate = 48000.0;
    constexpr int rounds = 15;
    const Variant cases[] { highInit, highFuzz, highFold, highTube, highTape, highTransistor, initProgram };
    const zr::SimdPath paths[] { zr::SimdPath::sse2, zr::SimdPath::avx2 };
    const bool haveAvx2 = zr::CurveKernels::of (zr::SimdPath::avx2) != nullptr;

    struct Run
    {
        zr::EngineSettings settings;
        zr::Engine engine;
        std::vector<double> ms;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const auto v : cases)
        for (const auto path : paths)
        {
            auto run = std::make_unique<Run>();
            run->settings = zr::engineSettingsOf (zr::factoryPresets[0]);
            if (v != initProgram)
                run->settings.quality = zr::Quality::high;
            if (allOneModel (v))
                for (auto& band : run->settings.bands)
                {
                    band.model = modelOf (v);
                    band.driveDb = 24.0f;
                }
            setenv ("ZR4_SIMD", zr::CurveKernels::nameOf (path), 1);
            run->engine.prepare (rate, blockSize, run->settings);
            runs.push_back (std::move (run));
        }
    unsetenv ("ZR4_SIMD");

    const auto source = noiseSecond (2, rate);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int round = 0; round <= rounds; ++round)
        for (auto& run : runs)
        {
            const juce::ScopedNoDenormals noDenormals;
            const auto begin = threadSeconds();
            for (int start = 0; start + blockSize <= source.getNumSamples(); start += blockSize)
            {
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, source, ch, start, blockSize);
                run->engine.process (block.getArrayOfWritePointers(), 2, blockSize, run->settings);
            }
            const auto blocks = source.getNumSamples() / blockSize;
            if (round > 0) // the first round warms up
                run->ms.push_back (1000.0 * (threadSeconds() - begin) * rate / (blocks * blockSize));
        }

    const auto median = [] (std::vector<double> v) {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf ("\nCurve sets, 48 kHz stereo, 512-sample blocks, ms of CPU per second of audio, median of %d "
                 "interleaved rounds%s:\n",
                 rounds, haveAvx2 ? "" : " (no AVX2 with FMA here: both columns run SSE2)");
    std::printf ("%-16s %9s %9s %10s\n", "case", "sse2", "avx2", "avx2/sse2");
    for (size_t c = 0; c < std::size (cases); ++c)
    {
        const auto base = median (runs[2 * c]->ms), wide = median (runs[2 * c + 1]->ms);
        const auto name = cases[c] == initProgram ? "Standard Init" : variantNames[cases[c]];
        std::printf ("%-16s %9.2f %9.2f %9.2fx\n", name, base, wide, wide / base);
    }
}
} // namespace

BENCHMARK (process)
    ->ArgNames ({ "rate", "variant", "impl" })
    ->ArgsProduct ({ { 44100, 48000 }, { initProgram, heavy, initMono, heavyMono, allMuted }, { engine, reference } })
    ->Unit (benchmark::kMicrosecond);

// High quality, the engine alone (the reference's High path is too slow to time).
BENCHMARK (process)
    ->ArgNames ({ "rate", "variant", "impl" })
    ->ArgsProduct ({ { 48000 }, { highInit, highFuzz, highFold, highTube, highTape, highTransistor }, { engine } })
    ->Unit (benchmark::kMicrosecond);

// The floor: the engine's oversampler alone, stereo (variant Init) and mono (variant
// Init mono); beside it the framework's, which the engine's must beat to be used.
BENCHMARK (process)
    ->ArgNames ({ "rate", "variant", "impl" })
    ->ArgsProduct ({ { 44100, 48000 }, { initProgram, initMono }, { oversamplerOnly, frameworkOversampler } })
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    if (argc > 1 && std::strcmp (argv[argc - 1], "--simd") == 0)
    {
        compareCurveSets();
        return 0;
    }
    benchmark::Initialize (&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    auto& t = reporter.cpuPerAudioSecond;
    std::printf ("\nReal-time factor (seconds of audio per CPU second, 512-sample blocks) and ratios, one run:\n");
    std::printf ("%-7s %-16s %9s %10s %16s %9s %14s %14s %10s\n", "rate", "case", "engine", "reference",
                 "engine/reference", "floor", "engine/floor", "framework os", "floor/fw");
    for (const int rate : { 44100, 48000 })
        for (int v = 0; v < numVariants; ++v)
        {
            const auto channels = channelsOf ((Variant) v);
            const auto floorVariant = channels == 1 ? (int) initMono : (int) initProgram;
            const auto floorKey = std::make_tuple (rate, floorVariant, (int) oversamplerOnly);
            const auto frameworkKey = std::make_tuple (rate, floorVariant, (int) frameworkOversampler);
            const auto fast = std::make_tuple (rate, v, (int) engine),
                       slow = std::make_tuple (rate, v, (int) reference);
            if (! t.count (fast) || ! t.count (slow) || ! t.count (floorKey) || ! t.count (frameworkKey))
                continue;
            const auto name = std::string (variantNames[v]) + (channels == 1 ? ", mono" : ", stereo");
            std::printf ("%-7d %-16s %8.1fx %9.1fx %15.2fx %8.1fx %13.2fx %13.1fx %9.2fx\n", rate, name.c_str(),
                         1.0 / t[fast], 1.0 / t[slow], t[slow] / t[fast], 1.0 / t[floorKey], t[fast] / t[floorKey],
                         1.0 / t[frameworkKey], t[frameworkKey] / t[floorKey]);
        }
    std::printf ("\nHigh quality, stereo, ms of CPU per second of audio:\n");
    for (int v = highInit; v < numVariants; ++v)
        if (const auto key = std::make_tuple (48000, v, (int) engine); t.count (key))
            std::printf ("%-7d %-16s %8.2f\n", 48000, variantNames[v], 1000.0 * t[key]);
    compareCurveSets();
    benchmark::Shutdown();
    return 0;
}
