#include "face/texture/BatteredPanel.h"
#include "face/texture/PanelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

namespace zr::tex
{
namespace noise
{
    namespace
    {
        // smoothstep (e0, e1, v) lane by lane: clamp ((v - e0) / (e1 - e0), 0, 1), then t t (3 - 2 t).
        // At or below e0 the quotient is at most +0, so t and the result are +0 there: four lanes
        // all that low skip the division.
        inline F4 smoothstep (float e0, float e1, F4 v) noexcept
        {
            if (simd::all (v <= e0))
                return F4 {};
            const F4 t = simd::clamp ((v - e0) / (e1 - e0), simd::splat (0.0f), simd::splat (1.0f));
            return t * t * (3.0f - 2.0f * t);
        }

        // A colour channel already clamped to 0 ... 1 as a byte: the nearest of v * 255, ties to even
        // as juce::roundToInt rounds, which gives 0 at 0 and 255 at 1 with no test. (Checked for
        // every float in 0 ... 1; a NaN lane has a zero low byte either way.)
        inline I4 toBytes (F4 v) noexcept { return simd::roundToInt (v * 255.0f); }

        // Weighted octave sum of the layers' values at columns X ... X + 3, divided by the weights' sum.
        template <int N>
        inline F4 fbm (const LayerRow* rows, size_t X) noexcept
        {
            F4 sum = simd::splat (0.0f);
            float weight = 0.5f, total = 0.0f;
            for (int k = 0; k < N; ++k)
            {
                sum += weight * rows[k].at (X);
                total += weight;
                weight *= 0.5f;
            }
            return sum / total;
        }
    } // namespace

    // Four pixels at a time; the operations of every lane are those of one pixel of the plain
    // algorithm, in its order, so each lane lands on the same bits.
    // Kept as one function: it is the panels' hot loop, whose values stay in registers from
    // one step of a pixel to the next.
    void renderRows (const PanelJob& job, RowScratch& s, int rowBegin, int rowEnd) noexcept
    {
        const auto& spec = job.spec;
        const int w = job.w;
        const F4 chipWearEdge = simd::splat (0.6f * spec.wear), chipWear = simd::splat (0.22f * (spec.wear - 0.5f));
        const F4 rustEdge = simd::splat (0.5f * spec.rust), rustBias = simd::splat (0.25f * (spec.rust - 0.5f));
        const F4 grimeAmount = simd::splat (0.55f * spec.grime);
        const F4 baseR = simd::splat (job.baseR), baseG = simd::splat (job.baseG), baseB = simd::splat (job.baseB);
        const bool anyGrime = spec.grime < 0.0f || spec.grime > 0.0f; // with none the dark factor is exactly 1
        const LayerRow* rows = s.rows.data();

        for (int Y = rowBegin; Y < rowEnd; ++Y)
        {
            const float y = (float) Y / job.scale;
            const F4 rowEdge = simd::splat (job.edgeFactor (std::min (y, (float) job.height - y)));

            for (int k = chip0; k < grime0; ++k)
                s.rows[(size_t) k].prepare (job.layers[(size_t) k], job.seedPart, y);
            if (anyGrime)
                for (int k = grime0; k < grime0 + 3; ++k)
                    s.rows[(size_t) k].prepare (job.layers[(size_t) k], job.seedPart, y);

            bool metalReady = false, rustToneReady = false;
            auto* line = reinterpret_cast<juce::PixelARGB*> (job.bitmap->getLinePointer (Y));

            // Grain hash sums of columns X ... X + 3, stepped four columns at a time.
            U4 grainSum = (job.seedPart + (uint32_t) Y * hashJMul) + U4 { 0u, 1u, 2u, 3u } * hashIMul;

            for (int X = 0; X < w; X += 4, grainSum += 4u * hashIMul)
            {
                const auto i = (size_t) X;
                const F4 grain = lattice (grainSum);
                const F4 E = simd::max (simd::load (job.colEdge.data() + i), rowEdge);

                const F4 wv = fbm<4> (rows + chip0, i) + chipWearEdge * E + chipWear;
                const F4 m1 = smoothstep (0.62f, 0.70f, wv);
                const F4 m2 = smoothstep (0.70f, 0.735f, wv);
                const F4 shade = 1.0f - 0.3f * m1 * (1.0f - m2);

                const F4 tone = 0.84f + 0.26f * fbm<3> (rows + tone0, i) + 0.07f * (rows[toneDetail].at (i) - 0.5f)
                                + 0.06f * (grain - 0.5f);
                F4 r = shade * tone * baseR;
                F4 g = shade * tone * baseG;
                F4 b = shade * tone * baseB;

                const I4 bare = m2 > 0.0f;
                if (simd::any (bare))
                {
                    if (! metalReady)
                    {
                        s.rows[metalLayer].prepare (job.layers[metalLayer], job.seedPart, y);
                        metalReady = true;
                    }
                    const F4 mv = 0.44f + 0.16f * rows[metalLayer].at (i) + 0.08f * (grain - 0.5f);
                    r = simd::select (bare, r + (0.97f * mv - r) * m2, r);
                    g = simd::select (bare, g + (0.98f * mv - g) * m2, g);
                    b = simd::select (bare, b + (mv - b) * m2, b);
                }

                const F4 qv = fbm<4> (rows + rust0, i) + rustEdge * E + 0.2f * m2 + rustBias;
                const F4 k = smoothstep (0.66f, 0.84f, qv);
                const I4 rusty = k > 0.0f;
                if (simd::any (rusty))
                {
                    if (! rustToneReady)
                    {
                        s.rows[rustTone0].prepare (job.layers[rustTone0], job.seedPart, y);
                        s.rows[rustTone0 + 1].prepare (job.layers[rustTone0 + 1], job.seedPart, y);
                        rustToneReady = true;
                    }
                    F4 t = simd::splat (0.0f);
                    t += 0.5f * rows[rustTone0].at (i);
                    t += 0.25f * rows[rustTone0 + 1].at (i);
                    t /= 0.75f;
                    const F4 bright = 0.75f + 0.45f * grain;
                    const F4 f = 0.92f * k;
                    r = simd::select (rusty, r + (bright * (0.34f + 0.32f * t) - r) * f, r);
                    g = simd::select (rusty, g + (bright * (0.14f + 0.16f * t) - g) * f, g);
                    b = simd::select (rusty, b + (bright * (0.05f + 0.06f * t) - b) * f, b);
                }

                F4 dark = simd::splat (1.0f);
                if (anyGrime)
                {
                    const F4 gv = smoothstep (0.5f, 0.95f, fbm<3> (rows + grime0, i));
                    dark = 1.0f - grimeAmount * (0.45f * E + 0.35f * gv);
                }

                const F4 zero = simd::splat (0.0f), one = simd::splat (1.0f);
                const I4 R = toBytes (simd::clamp (r * dark, zero, one));
                const I4 G = toBytes (simd::clamp (g * dark * 0.98f, zero, one));
                const I4 B = toBytes (simd::clamp (b * dark * 0.94f, zero, one));

                const int n = std::min (4, w - X);
#if JUCE_ANDROID
                for (int lane = 0; lane < n; ++lane)
                    line[X + lane].setARGB (255, (juce::uint8) R[lane], (juce::uint8) G[lane], (juce::uint8) B[lane]);
#else
                // PixelARGB holds (a << 24) | (r << 16) | (g << 8) | b in native order here.
                const U4 argb = ((U4) R << 16) | ((U4) G << 8) | (U4) B | 0xFF000000u;
                if (n == 4)
                    std::memcpy (static_cast<void*> (line + X), &argb, sizeof argb);
                else
                    std::memcpy (static_cast<void*> (line + X), &argb, (size_t) n * sizeof (juce::PixelARGB));
#endif
            }
        }
    }
} // namespace noise

int panelWorkerCount (unsigned int hardwareThreads) noexcept
{
    return hardwareThreads < 2 ? 1 : (int) std::min (hardwareThreads, 8u);
}

juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec)
{
    return batteredPanel (width, height, scale, spec, panelWorkerCount (std::thread::hardware_concurrency()));
}

juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int workers)
{
    return detail::batteredPanel (width, height, scale, spec, workers,
                                  [] (std::function<void()> f) { return std::thread (std::move (f)); });
}

namespace detail
{
    using namespace noise;

    juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int workers,
                               const ThreadStarter& startThread)
    {
        if (! (scale > 0.0f) || width < 1 || height < 1) // nothing to paint: no image rather than an invalid one
            return {};
        const int w = juce::roundToInt ((float) width * scale);
        const int h = juce::roundToInt ((float) height * scale);
        if (w < 1 || h < 1)
            return {};

        juce::Image image (juce::Image::ARGB, w, h, false);
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        PanelJob job (width, height, scale, spec, w, h);
        job.bitmap = &bitmap;

        const int n = std::clamp (workers, 1, 8);
        std::vector<RowScratch> scratch ((size_t) n);
        for (auto& s : scratch)
            s.bind (job);

        std::vector<std::thread> threads;
        threads.reserve ((size_t) n);
        for (int k = 0; k < n; ++k)
        {
            const int begin = (int) ((juce::int64) k * h / n);
            const int end = (int) ((juce::int64) (k + 1) * h / n);
            auto work = [&job, s = &scratch[(size_t) k], begin, end] { renderRows (job, *s, begin, end); };
            try
            {
                threads.push_back (startThread (work));
            }
            catch (const std::exception&)
            {
                // No thread for this band: paint it here rather than leave it blank.
                work();
            }
        }
        for (auto& t : threads)
            if (t.joinable())
                t.join();

        return image;
    }
} // namespace detail
} // namespace zr::tex
