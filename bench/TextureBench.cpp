// Panel texture generation: the five surfaces of the face background, on one worker
// and on the default worker count, against a plain per-pixel transcription.
#include "reference/ReferencePanel.h"
#include "face/Texture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using zr::tex::PanelSpec;

// Aggregate filled by position in faceSurfaces(), so the member order must match the initialiser
// rows there.
struct Surface
{
    const char* name;
    // Size before scaling; the pixel size is this times scale, rounded, so 1092 x 732 at 2.0 gives
    // 2184 x 1464.
    int width, height;
    float scale;
    PanelSpec spec;
};

const std::vector<Surface>& faceSurfaces()
{
    // Built once, on the first call, and shared by reference afterwards. The order matters: the
    // main panel benchmarks and the summary pick their surface as index 1.
    static const std::vector<Surface> s {
        { "backdrop", 1120, 760, 1.0f, { juce::Colour (0xFF3D3F3A), 0.7f, 0.75f, 12.0f, 0.8f, 3u } },
        { "main panel", 1092, 732, 2.0f, { zr::ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5u } },
        { "lower plate", 1072, 348, 2.0f, { zr::ui::paintDark, 0.45f, 0.18f, 20.0f, 0.6f, 9u } },
        { "name plate", 392, 72, 2.0f, { juce::Colour (0xFFA29F94), 0.15f, 0.32f, 10.0f, 0.6f, 21u } },
        { "legend plate", 212, 112, 2.0f, { juce::Colour (0xFFA29F94), 0.15f, 0.32f, 10.0f, 0.6f, 33u } },
    };
    return s;
}

double facePixels()
{
    // Summed in double, and the cast on the first factor makes each product a double too. The five
    // surfaces come to 5,748,672 pixels, of which the main panel is 3,197,376.
    double n = 0.0;
    for (const auto& s : faceSurfaces())
        n += (double) juce::roundToInt ((float) s.width * s.scale) * juce::roundToInt ((float) s.height * s.scale);
    return n;
}

// hardware_concurrency() may return 0 when the core count is unknown, and that 0 is passed on as
// it is.
int defaultWorkers() { return zr::tex::panelWorkerCount (std::thread::hardware_concurrency()); }

//==============================================================================
// The generator as a plain loop over pixels, every noise value looked up from scratch.
namespace plain = zr::tex::reference;

void generateFace (int workers)
{
    // Surfaces are made one after another, so the worker count only applies within a surface and
    // each image is released before the next starts.
    for (const auto& s : faceSurfaces())
    {
        auto img = zr::tex::batteredPanel (s.width, s.height, s.scale, s.spec, workers);
        // Keeps the optimiser from dropping an image nobody reads.
        benchmark::DoNotOptimize (img);
    }
}

void BM_FaceTextures (benchmark::State& state)
{
    // Argument 0 stands for the default worker count; any other value is the count itself. It is
    // resolved before the timed loop.
    const int workers = state.range (0) == 0 ? defaultWorkers() : (int) state.range (0);
    for (auto _ : state)
        generateFace (workers);
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) facePixels());
    state.counters["workers"] = workers;
    // Total megapixels over all iterations; kIsRate divides them by the elapsed time.
    state.counters["Mpx/s"] = benchmark::Counter (facePixels() * 1.0e-6 * (double) state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
// Wall-clock time, because CPU time of the calling thread would miss work done on other threads.
BENCHMARK (BM_FaceTextures)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_MainPanelPlain (benchmark::State& state)
{
    const auto& s = faceSurfaces()[1];
    for (auto _ : state)
    {
        auto img = plain::panel (s.width, s.height, s.scale, s.spec);
        benchmark::DoNotOptimize (img);
    }
    // The main panel's scaled size written out; it must change along with that row in
    // faceSurfaces().
    state.counters["Mpx/s"] = benchmark::Counter (2184.0 * 1464.0 * 1.0e-6 * (double) state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
// A fixed two iterations, instead of letting the library repeat the loop until its minimum time is
// reached.
BENCHMARK (BM_MainPanelPlain)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);

void BM_MainPanelOneWorker (benchmark::State& state)
{
    const auto& s = faceSurfaces()[1];
    for (auto _ : state)
    {
        // One worker, so the comparison with the plain loop shows the generator's own gain and not
        // that of threading.
        auto img = zr::tex::batteredPanel (s.width, s.height, s.scale, s.spec, 1);
        benchmark::DoNotOptimize (img);
    }
    state.counters["Mpx/s"] = benchmark::Counter (2184.0 * 1464.0 * 1.0e-6 * (double) state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK (BM_MainPanelOneWorker)->Unit (benchmark::kMillisecond)->UseRealTime();

//==============================================================================
template <typename Fn>
double bestSeconds (int runs, Fn&& fn)
{
    // Larger than any real run, so the first one replaces it; with runs at 0 it would be returned
    // unchanged.
    double best = 1.0e9;
    for (int r = 0; r < runs; ++r)
    {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        // The minimum is kept because interference from other processes only ever adds time.
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void printSummary()
{
    const double mpx = facePixels() * 1.0e-6;
    const int workers = defaultWorkers();
    const double one = bestSeconds (5, [] { generateFace (1); });
    const double many = bestSeconds (5, [&] { generateFace (workers); });
    const auto& main = faceSurfaces()[1];
    const double mainPx = 2184.0 * 1464.0 * 1.0e-6;
    // Timed once, unlike the best of 5 for the generator below, so this figure is the noisier of
    // the two.
    const double plainMain = bestSeconds (1, [&] {
        benchmark::DoNotOptimize (plain::panel (main.width, main.height, main.scale, main.spec));
    });
    const double fastMain = bestSeconds (5, [&] {
        benchmark::DoNotOptimize (zr::tex::batteredPanel (main.width, main.height, main.scale, main.spec, 1));
    });

    std::printf ("\nFace background textures: five surfaces, %.2f Mpx (best of 5)\n", mpx);
    // With 5.75 Mpx, a best time of 0.5 s prints as 500.0 ms, 11.5 Mpx/s and 87.0 ms/Mpx.
    std::printf ("  1 worker   : %7.1f ms  %6.1f Mpx/s  %6.1f ms/Mpx\n", one * 1e3, mpx / one, one * 1e3 / mpx);
    std::printf ("  %d workers  : %7.1f ms  %6.1f Mpx/s  %6.1f ms/Mpx  (%.2fx of 1 worker)\n", workers, many * 1e3,
                 mpx / many, many * 1e3 / mpx, one / many);
    std::printf (
        "Main panel 2184x1464, one worker: plain per-pixel %.1f ms (%.1f Mpx/s), generator %.1f ms (%.1f Mpx/s), %.1fx\n",
        plainMain * 1e3, mainPx / plainMain, fastMain * 1e3, mainPx / fastMain, plainMain / fastMain);
}
} // namespace

int main (int argc, char** argv)
{
    // Removes the library's own flags from argv, so whatever is left counts as unrecognised and
    // ends the run with 1.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Does its own timing after the registered benchmarks, so it runs in full even when a filter
    // selects only some of them.
    printSummary();
    return 0;
}
