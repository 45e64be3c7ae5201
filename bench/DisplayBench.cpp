// Cost of one paint of the band display and of one VU meter, at scale 1 and 2, against the
// 33 ms frame of the editor's animation tick.
#include "PluginProcessor.h"
#include "face/Widgets.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace
{
// paint is called directly, so child components aren't drawn. The image is allocated once, outside
// the timed loop. At scale 2 the 590 x 156 display fills 1180 x 312 pixels, four times as many.
void paintLoop (benchmark::State& state, juce::Component& component, std::function<void (juce::Graphics&)> paint)
{
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, (int) ((float) component.getWidth() * scale),
                       (int) ((float) component.getHeight() * scale), true);

    for (auto _ : state)
    {
        // Each pass starts from a transparent image; this clearing and the setup of the graphics
        // context are part of the measured time.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
    }
}

void bandDisplay (benchmark::State& state)
{
    // Declared before the display, so the parameter state it is built on outlives it.
    zr::ZR4Processor processor;
    processor.setCurrentProgram (5);
    zr::BandDisplay display (processor.apvts);
    display.setSize (590, 156);
    display.hoverEdge = 2; // the read-out is part of a typical frame while editing
    paintLoop (state, display, [&] (juce::Graphics& g) { display.paint (g); });
}

void vuMeter (benchmark::State& state)
{
    zr::VUMeter meter ("OUTPUT", "OUTPUT", true); // the cracked one draws the most
    meter.setSize (180, 110);
    meter.needle = 0.6f;
    paintLoop (state, meter, [&] (juce::Graphics& g) { meter.paint (g); });
}

// The function name and argument form the run's name, such as "bandDisplay/1", which main looks
// up. After a renaming, its rows would silently vanish.
BENCHMARK (bandDisplay)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (vuMeter)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// Keeps the console output and remembers each benchmark's time per paint in ms.
class Collector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> ms;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // Aggregates such as means are skipped. With repetitions, the last one overwrites those
        // before it. The time is in the benchmark's own unit, so the millisecond setting above
        // must stay.
        for (auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                ms[run.benchmark_name()] =
                    run.GetAdjustedCPUTime(); // CPU time: the cost, whatever else the machine runs
    }
};
} // namespace

int main (int argc, char** argv)
{
    // Has to exist before the benchmarks create components, and lasts until main returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks (&collector);
    benchmark::Shutdown();

    constexpr double frameMs = 1000.0 / 30.0;
    struct Row
    {
        const char* label;
        const char* key;
        // 0 means no target, and the table prints a dash.
        double targetMs;
    };
    const Row rows[] = {
        { "band display, scale 1", "bandDisplay/1", 1.0 },
        { "band display, scale 2", "bandDisplay/2", 0.0 },
        { "VU meter, scale 1", "vuMeter/1", 0.4 },
        { "VU meter, scale 2", "vuMeter/2", 0.0 },
    };

    std::printf ("\n%-24s %10s %12s %16s\n", "paint (CPU)", "ms", "% of frame", "x target");
    for (auto& r : rows)
    {
        const auto it = collector.ms.find (r.key);
        // A benchmark left out by a command-line filter has no entry, so its row is skipped.
        if (it == collector.ms.end())
            continue;
        // For example, 0.5 ms is 1.5 % of a 33.3 ms frame and 0.50 of a 1 ms target.
        std::printf ("%-24s %10.3f %11.2f%% ", r.label, it->second, 100.0 * it->second / frameMs);
        if (r.targetMs > 0.0)
            std::printf ("%10.2f (< 1 meets %.1f ms)\n", it->second / r.targetMs, r.targetMs);
        else
            std::printf ("%10s\n", "-");
    }

    // Gives 0 if either run is missing. Near 4, the cost follows the pixel count; near 1, it
    // hardly depends on it.
    auto ratio = [&] (const char* a, const char* b) {
        const auto ia = collector.ms.find (a), ib = collector.ms.find (b);
        return ia != collector.ms.end() && ib != collector.ms.end() ? ia->second / ib->second : 0.0;
    };
    std::printf ("scale 2 / scale 1: band display %.2f, meter %.2f\n", ratio ("bandDisplay/2", "bandDisplay/1"),
                 ratio ("vuMeter/2", "vuMeter/1"));
    // A missing run counts as 0, so a filtered run shows too small a total.
    std::printf ("one frame (display + two meters, scale 1): %.3f ms of %.1f ms\n",
                 (collector.ms.count ("bandDisplay/1") ? collector.ms["bandDisplay/1"] : 0.0)
                     + 2.0 * (collector.ms.count ("vuMeter/1") ? collector.ms["vuMeter/1"] : 0.0),
                 frameMs);
    return 0;
}
