// Panel texture generation: the five surfaces of the face background, on one worker
// and on the default worker count, against a plain per-pixel transcription.
#include "Texture.h"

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

struct Surface
{
    const char* name;
    int width, height;
    float scale;
    PanelSpec spec;
};

const std::vector<Surface>& faceSurfaces()
{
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
    double n = 0.0;
    for (const auto& s : faceSurfaces())
        n += (double) juce::roundToInt ((float) s.width * s.scale) * juce::roundToInt ((float) s.height * s.scale);
    return n;
}

int defaultWorkers() { return zr::tex::panelWorkerCount (std::thread::hardware_concurrency()); }

//==============================================================================
// The generator as a plain loop over pixels, every noise value looked up from scratch.
namespace plain
{
using zr::tex::hash01;

float valueNoise (uint32_t seed, float x, float y)
{
    const float fx0 = std::floor (x), fy0 = std::floor (y);
    const int i = (int) fx0, j = (int) fy0;
    const float fx = x - fx0, fy = y - fy0;
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = hash01 (seed, (uint32_t) i, (uint32_t) j), b = hash01 (seed, (uint32_t) (i + 1), (uint32_t) j);
    const float c = hash01 (seed, (uint32_t) i, (uint32_t) (j + 1)), d = hash01 (seed, (uint32_t) (i + 1), (uint32_t) (j + 1));
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

float fbm (uint32_t seed, float px, float py, int n)
{
    float m = 1.0f, o = 0.0f, q = 0.0f, w = 0.5f, sum = 0.0f, total = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        sum += w * valueNoise (seed, px * m + o, py * m + q);
        total += w;
        w *= 0.5f;
        m *= 2.03f;
        o += 17.3f;
        q -= 9.1f;
    }
    return sum / total;
}

float smoothstep (float e0, float e1, float v)
{
    const float t = std::clamp ((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

juce::Image panel (int width, int height, float scale, const PanelSpec& spec)
{
    const int w = juce::roundToInt ((float) width * scale), h = juce::roundToInt ((float) height * scale);
    juce::Image img (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData bd (img, juce::Image::BitmapData::writeOnly);
    const uint32_t seed = spec.seed;
    const float br = spec.base.getRed() / 255.0f, bg = spec.base.getGreen() / 255.0f, bb = spec.base.getBlue() / 255.0f;
    for (int Y = 0; Y < h; ++Y)
        for (int X = 0; X < w; ++X)
        {
            const float x = (float) X / scale, y = (float) Y / scale;
            const float grain = hash01 (seed, (uint32_t) X, (uint32_t) Y);
            const float d = std::min ({ x, y, (float) width - x, (float) height - y }) / spec.edge;
            const float e = d < 0.0f ? 1.0f : 1.0f - std::min (d, 1.0f);
            const float E = e * e;
            const float wv = fbm (seed, 0.045f * x + 37.0f, 0.045f * y + 11.0f, 4) + 0.6f * spec.wear * E
                             + 0.22f * (spec.wear - 0.5f);
            const float m1 = smoothstep (0.62f, 0.70f, wv), m2 = smoothstep (0.70f, 0.735f, wv);
            const float shade = 1.0f - 0.3f * m1 * (1.0f - m2);
            const float tone = 0.84f + 0.26f * fbm (seed, 0.012f * x, 0.012f * y, 3)
                               + 0.07f * (valueNoise (seed, 0.28f * x + 100.0f, 0.28f * y) - 0.5f) + 0.06f * (grain - 0.5f);
            float R = shade * tone * br, G = shade * tone * bg, B = shade * tone * bb;
            if (m2 > 0.0f)
            {
                const float metal = 0.44f + 0.16f * valueNoise (seed, 0.9f * x, 0.04f * y) + 0.08f * (grain - 0.5f);
                R += (0.97f * metal - R) * m2;
                G += (0.98f * metal - G) * m2;
                B += (metal - B) * m2;
            }
            const float q = fbm (seed, 0.06f * x + 200.0f, 0.06f * y + 50.0f, 4) + 0.5f * spec.rust * E + 0.2f * m2
                            + 0.25f * (spec.rust - 0.5f);
            const float k = smoothstep (0.66f, 0.84f, q);
            if (k > 0.0f)
            {
                const float t = fbm (seed, 0.35f * x, 0.35f * y, 2);
                const float bright = 0.75f + 0.45f * grain, f = 0.92f * k;
                R += (bright * (0.34f + 0.32f * t) - R) * f;
                G += (bright * (0.14f + 0.16f * t) - G) * f;
                B += (bright * (0.05f + 0.06f * t) - B) * f;
            }
            const float g = smoothstep (0.5f, 0.95f, fbm (seed, 0.007f * x + 500.0f, 0.007f * y, 3));
            const float dark = 1.0f - 0.55f * spec.grime * (0.45f * E + 0.35f * g);
            bd.setPixelColour (X, Y, juce::Colour::fromFloatRGBA (std::clamp (R * dark, 0.0f, 1.0f),
                                                                  std::clamp (G * dark * 0.98f, 0.0f, 1.0f),
                                                                  std::clamp (B * dark * 0.94f, 0.0f, 1.0f), 1.0f));
        }
    return img;
}
} // namespace plain

void generateFace (int workers)
{
    for (const auto& s : faceSurfaces())
    {
        auto img = zr::tex::batteredPanel (s.width, s.height, s.scale, s.spec, workers);
        benchmark::DoNotOptimize (img);
    }
}

void BM_FaceTextures (benchmark::State& state)
{
    const int workers = state.range (0) == 0 ? defaultWorkers() : (int) state.range (0);
    for (auto _ : state)
        generateFace (workers);
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) facePixels());
    state.counters["workers"] = workers;
    state.counters["Mpx/s"] = benchmark::Counter (facePixels() * 1.0e-6 * (double) state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK (BM_FaceTextures)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_MainPanelPlain (benchmark::State& state)
{
    const auto& s = faceSurfaces()[1];
    for (auto _ : state)
    {
        auto img = plain::panel (s.width, s.height, s.scale, s.spec);
        benchmark::DoNotOptimize (img);
    }
    state.counters["Mpx/s"] = benchmark::Counter (2184.0 * 1464.0 * 1.0e-6 * (double) state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK (BM_MainPanelPlain)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);

void BM_MainPanelOneWorker (benchmark::State& state)
{
    const auto& s = faceSurfaces()[1];
    for (auto _ : state)
    {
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
    double best = 1.0e9;
    for (int r = 0; r < runs; ++r)
    {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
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
    const double plainMain = bestSeconds (1, [&] { benchmark::DoNotOptimize (plain::panel (main.width, main.height, main.scale, main.spec)); });
    const double fastMain = bestSeconds (5, [&] { benchmark::DoNotOptimize (zr::tex::batteredPanel (main.width, main.height, main.scale, main.spec, 1)); });

    std::printf ("\nFace background textures: five surfaces, %.2f Mpx (best of 5)\n", mpx);
    std::printf ("  1 worker   : %7.1f ms  %6.1f Mpx/s  %6.1f ms/Mpx\n", one * 1e3, mpx / one, one * 1e3 / mpx);
    std::printf ("  %d workers  : %7.1f ms  %6.1f Mpx/s  %6.1f ms/Mpx  (%.2fx of 1 worker)\n", workers, many * 1e3,
                 mpx / many, many * 1e3 / mpx, one / many);
    std::printf ("Main panel 2184x1464, one worker: plain per-pixel %.1f ms (%.1f Mpx/s), generator %.1f ms (%.1f Mpx/s), %.1fx\n",
                 plainMain * 1e3, mainPx / plainMain, fastMain * 1e3, mainPx / fastMain, plainMain / fastMain);
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
