// Editor costs: opening the first editor of a processor (which renders the face background),
// opening a later one (which reuses it), and animation frames at scales 1 and 1.5: an idle
// tick (nothing moves) and a busy frame, each with the window repainting what the tick asked
// for; the busy frame once more with the band display's spectrum running on noise.
#include "face/PluginEditor.h"
#include "support/PixelTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

void firstOpen (benchmark::State& state)
{
    for (auto _ : state)
    {
        zr::ZR4Processor processor;
        const auto start = Clock::now();
        auto editor = std::make_unique<zr::ZR4Editor> (processor);
        state.SetIterationTime (secondsSince (start));
        benchmark::DoNotOptimize (processor.backgroundCache->getWidth());
    }
}

void laterOpen (benchmark::State& state)
{
    zr::ZR4Processor processor;
    std::make_unique<zr::ZR4Editor> (processor).reset();
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto editor = std::make_unique<zr::ZR4Editor> (processor);
        state.SetIterationTime (secondsSince (start));
        benchmark::DoNotOptimize (editor.get());
    }
}

// An editor shown at a scale in a window that repaints only what the editor asks for, as a
// host's window does.
struct FrameRig
{
    explicit FrameRig (float scale)
        : host ((editor.setSize (juce::roundToInt (1120.0f * scale), juce::roundToInt (760.0f * scale)), editor))
    {
    }

    // One tick and the repaint it asks for; returns the number of window pixels repainted.
    double frame()
    {
        const auto areas = host.repaintAfter ([this] { editor.face.tick (0.033f); });
        double pixels = 0.0;
        for (const auto& r : areas)
            pixels += (double) r.getWidth() * (double) r.getHeight();
        return pixels;
    }

    zr::ZR4Processor processor;
    zr::ZR4Editor editor { processor };
    pixeltest::HostWindow host;
};

// Nothing moves: no audio, no pointer. The needles settle first.
void idleFrame (benchmark::State& state)
{
    FrameRig rig ((float) state.range (0) / 100.0f);
    for (int i = 0; i < 200; ++i)
        rig.frame();
    double pixels = 0.0;
    for (auto _ : state)
        pixels += rig.frame();
    state.counters["px"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}

// One frame of the busy face, the n-th of its swing.
double busyTick (FrameRig& rig, int n)
{
    rig.processor.inputLevel = (n / 10) % 2 == 0 ? 0.05f : 0.3f;
    rig.processor.outputLevel = (n / 7) % 2 == 0 ? 0.1f : 0.02f;
    rig.editor.face.widgets().bandDisplay.hoverEdge = 2 + n % 2;
    return rig.frame();
}

// Both needles swinging and the pointer moving between two edges of the band display, so it
// repaints with a lit edge and its read-out on every frame.
void busyFrame (benchmark::State& state)
{
    FrameRig rig ((float) state.range (0) / 100.0f);
    int n = 0;
    double pixels = 0.0;
    for (auto _ : state)
    {
        pixels += busyTick (rig, n++);
    }
    state.counters["px"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}

// The busy frame with a tick's worth of noise and tones reaching the spectrum before each
// tick, so its trace moves across the whole plot on every frame. The samples go straight
// into the feed, as the audio thread's copy would put them: the signal path's own cost is
// not the editor's.
void busyFrameWithSpectrum (benchmark::State& state)
{
    FrameRig rig ((float) state.range (0) / 100.0f);
    rig.processor.setRateAndBufferSizeDetails (48000.0, 512);
    rig.processor.prepareToPlay (48000.0, 512);

    juce::Random random (7);
    std::vector<float> signal (48000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.2f * (random.nextFloat() - 0.5f) + 0.3f * std::sin (0.07f * (float) i)
                    + 0.1f * std::sin (1.3f * (float) i);
    constexpr int perTick = 1584; // 33 ms at 48 kHz
    size_t at = 0;

    int n = 0;
    double pixels = 0.0;
    for (auto _ : state)
    {
        const float* const channels[] { signal.data() + at };
        rig.processor.spectrumFeed.push (channels, 1, perTick, (n / 15) % 2 == 0 ? 1.0f : 0.3f);
        at = at + 2 * perTick < signal.size() ? at + perTick : 0;
        pixels += busyTick (rig, n++);
    }
    state.counters["px"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}

BENCHMARK (firstOpen)->Name ("editor/first_open")->UseManualTime()->Iterations (6)->Unit (benchmark::kMillisecond);
BENCHMARK (laterOpen)->Name ("editor/later_open")->UseManualTime()->Iterations (40)->Unit (benchmark::kMillisecond);
BENCHMARK (idleFrame)->Name ("editor/idle_tick")->Arg (100)->Arg (150)->MinTime (1.0)->Unit (benchmark::kMillisecond);
BENCHMARK (busyFrame)->Name ("editor/busy_frame")->Arg (100)->Arg (150)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (busyFrameWithSpectrum)
    ->Name ("editor/busy_frame_spectrum")
    ->Arg (100)
    ->Arg (150)
    ->MinTime (2.0)
    ->Unit (benchmark::kMillisecond);

// Keeps every run's time so the summary can set them side by side.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
            {
                ms[run.benchmark_name()] = run.GetAdjustedRealTime(); // in the benchmark's unit, ms
                cpuMs[run.benchmark_name()] = run.GetAdjustedCPUTime();
                if (const auto it = run.counters.find ("px"); it != run.counters.end())
                    pixels[run.benchmark_name()] = it->second.value;
            }
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> ms;
    std::map<std::string, double> cpuMs;  // this thread's CPU time: what a busy machine distorts least
    std::map<std::string, double> pixels; // window pixels repainted per frame
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    struct Row
    {
        const char* name;
        const char* what;
        double targetMs;
    };
    const Row rows[] {
        { "editor/first_open/", "first editor opens", 200.0 },
        { "editor/later_open/", "later editor opens", 50.0 },
        { "editor/idle_tick/100/", "idle tick, scale 1", 0.1 },
        { "editor/idle_tick/150/", "idle tick, scale 1.5", 0.1 },
        { "editor/busy_frame/100/", "busy frame, scale 1", 2.5 },
        { "editor/busy_frame/150/", "busy frame, scale 1.5", 6.0 },
        { "editor/busy_frame_spectrum/100/", "+ spectrum, scale 1", 2.5 },
        { "editor/busy_frame_spectrum/150/", "+ spectrum, scale 1.5", 6.0 },
    };
    // Run names carry their options after the prefix.
    auto find = [&] (const char* prefix) {
        for (auto it = reporter.ms.begin(); it != reporter.ms.end(); ++it)
            if (it->first.rfind (prefix, 0) == 0)
                return it;
        return reporter.ms.end();
    };
    std::printf ("\n%-22s %10s %10s %10s %10s %14s\n", "", "ms", "CPU ms", "target", "of target", "px repainted");
    for (const auto& r : rows)
        if (const auto it = find (r.name); it != reporter.ms.end())
        {
            std::printf ("%-22s %10.4f %10.4f %10.1f %9.0f%%", r.what, it->second, reporter.cpuMs[it->first],
                         r.targetMs, 100.0 * it->second / r.targetMs);
            if (const auto px = reporter.pixels.find (it->first); px != reporter.pixels.end())
                std::printf (" %14.0f", px->second);
            std::printf ("\n");
        }

    const auto first = find (rows[0].name), later = find (rows[1].name);
    if (first != reporter.ms.end() && later != reporter.ms.end() && later->second > 0.0)
        std::printf ("first open / later open: %.1fx\n", first->second / later->second);
    const auto f1 = find (rows[4].name), f15 = find (rows[5].name);
    if (f1 != reporter.ms.end() && f15 != reporter.ms.end() && f1->second > 0.0)
        std::printf ("busy frame 1.5 / busy frame 1: %.2fx\n", f15->second / f1->second);

    const auto s1 = find (rows[6].name), s15 = find (rows[7].name);
    if (f1 != reporter.ms.end() && s1 != reporter.ms.end() && f15 != reporter.ms.end() && s15 != reporter.ms.end())
        std::printf ("CPU with spectrum / without: %.2fx at scale 1, %.2fx at scale 1.5\n",
                     reporter.cpuMs[s1->first] / reporter.cpuMs[f1->first],
                     reporter.cpuMs[s15->first] / reporter.cpuMs[f15->first]);

    benchmark::Shutdown();
    return 0;
}
