// Editor costs: opening the first editor of a processor (which renders the face background),
// opening a later one (which reuses it), and one animation frame at scales 1 and 1.5.
#include "PluginEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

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
        benchmark::DoNotOptimize (processor.backgroundCache.getWidth());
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

// An editor at a scale, with the window areas a tick repaints every time: the two meters
// and the band display (the lamps and the nixie do not change here).
struct FrameRig
{
    explicit FrameRig (float scale)
    {
        editor.setSize (juce::roundToInt (1120.0f * scale), juce::roundToInt (760.0f * scale));
        auto& face = editor.face;
        for (juce::Component* c : { (juce::Component*) &face.inputMeter, (juce::Component*) &face.outputMeter,
                                    (juce::Component*) &face.bandDisplay })
            dirty.add (editor.getLocalArea (c, c->getLocalBounds()).expanded (1));
        window = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    }

    zr::ZR4Processor processor;
    zr::ZR4Editor editor { processor };
    juce::RectangleList<int> dirty;
    juce::Image window;
};

// One tick, then what a host's window would repaint after it, each area with the face beneath.
void frame (benchmark::State& state)
{
    FrameRig rig ((float) state.range (0) / 100.0f);
    int n = 0;
    for (auto _ : state)
    {
        // Levels that keep the needles swinging.
        rig.processor.inputLevel = (n / 10) % 2 == 0 ? 0.05f : 0.3f;
        rig.processor.outputLevel = (n / 7) % 2 == 0 ? 0.1f : 0.02f;
        ++n;

        rig.editor.face.tick (0.033f);
        juce::Graphics g (rig.window);
        g.reduceClipRegion (rig.dirty);
        rig.editor.paintEntireComponent (g, false);
    }
    benchmark::DoNotOptimize (rig.window.getPixelAt (10, 10));
}

// The face's own share of a frame: only its background image, over the same regions.
void frameBackground (benchmark::State& state)
{
    FrameRig rig ((float) state.range (0) / 100.0f);
    auto& face = rig.editor.face;
    for (auto _ : state)
    {
        face.tick (0.033f);
        juce::Graphics g (rig.window);
        g.reduceClipRegion (rig.dirty);
        g.addTransform (face.getTransform());
        face.paint (g);
    }
    benchmark::DoNotOptimize (rig.window.getPixelAt (10, 10));
}

BENCHMARK (firstOpen)->Name ("editor/first_open")->UseManualTime()->Iterations (6)->Unit (benchmark::kMillisecond);
BENCHMARK (laterOpen)->Name ("editor/later_open")->UseManualTime()->Iterations (40)->Unit (benchmark::kMillisecond);
BENCHMARK (frame)->Name ("editor/frame")->Arg (100)->Arg (150)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (frameBackground)->Name ("editor/frame_background")->Arg (100)->Arg (150)->MinTime (1.0)->Unit (benchmark::kMillisecond);

// Keeps every run's time so the summary can set them side by side.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                ms[run.benchmark_name()] = run.GetAdjustedRealTime(); // in the benchmark's unit, ms
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> ms;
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
        { "editor/first_open/", "first editor opens", 350.0 },
        { "editor/later_open/", "later editor opens", 50.0 },
        { "editor/frame/100/", "frame at scale 1  ", 3.0 },
        { "editor/frame/150/", "frame at scale 1.5", 6.0 },
        { "editor/frame_background/100/", "  its background, 1  ", 3.0 },
        { "editor/frame_background/150/", "  its background, 1.5", 6.0 },
    };
    // Run names carry their options after the prefix.
    auto find = [&] (const char* prefix) {
        for (auto it = reporter.ms.begin(); it != reporter.ms.end(); ++it)
            if (it->first.rfind (prefix, 0) == 0)
                return it;
        return reporter.ms.end();
    };
    std::printf ("\n%-22s %10s %10s %10s\n", "", "ms", "target", "of target");
    for (const auto& r : rows)
        if (const auto it = find (r.name); it != reporter.ms.end())
            std::printf ("%-22s %10.2f %10.1f %9.0f%%\n", r.what, it->second, r.targetMs, 100.0 * it->second / r.targetMs);

    const auto first = find (rows[0].name), later = find (rows[1].name);
    if (first != reporter.ms.end() && later != reporter.ms.end() && later->second > 0.0)
        std::printf ("first open / later open: %.1fx\n", first->second / later->second);
    const auto f1 = find (rows[2].name), f15 = find (rows[3].name);
    if (f1 != reporter.ms.end() && f15 != reporter.ms.end() && f1->second > 0.0)
        std::printf ("frame 1.5 / frame 1: %.2fx\n", f15->second / f1->second);

    benchmark::Shutdown();
    return 0;
}
