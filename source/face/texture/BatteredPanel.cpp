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

        // The panel's settings in every lane, the same for each pixel.
        struct PixelConstants
        {
            F4 chipWearEdge, chipWear, rustEdge, rustBias, grimeAmount, baseR, baseG, baseB;
            bool anyGrime; // with none the dark factor is exactly 1

            explicit PixelConstants (const PanelJob& job) noexcept
                : chipWearEdge (simd::splat (0.6f * job.spec.wear)),
                  chipWear (simd::splat (0.22f * (job.spec.wear - 0.5f))),
                  rustEdge (simd::splat (0.5f * job.spec.rust)),
                  rustBias (simd::splat (0.25f * (job.spec.rust - 0.5f))),
                  grimeAmount (simd::splat (0.55f * job.spec.grime)),
                  baseR (simd::splat (job.baseR)),
                  baseG (simd::splat (job.baseG)),
                  baseB (simd::splat (job.baseB)),
                  anyGrime (job.spec.grime < 0.0f || job.spec.grime > 0.0f)
            {
            }
        };

        // One row being painted. The metal and rust tone layers show only in places, so their
        // lattice rows are made when a pixel of the row first needs them.
        struct RowContext
        {
            const PanelJob& job;
            RowScratch& s;
            const LayerRow* rows;
            float y;
            F4 rowEdge;
            bool metalReady = false, rustToneReady = false;
        };

        // Four pixels' colour channels.
        struct Rgb4
        {
            F4 r, g, b;
        };

        // The layers every pixel of a row reads, moved to the row at y.
        inline void prepareRowLayers (const PanelJob& job, RowScratch& s, float y, bool anyGrime) noexcept
        {
            for (int k = chip0; k < grime0; ++k)
                s.rows[(size_t) k].prepare (job.layers[(size_t) k], job.seedPart, y);
            if (anyGrime)
                for (int k = grime0; k < grime0 + 3; ++k)
                    s.rows[(size_t) k].prepare (job.layers[(size_t) k], job.seedPart, y);
        }

        // The chipped paint: its shading, and m2, how far it is gone to bare metal.
        struct Chipping
        {
            F4 shade, m2;
        };

        inline Chipping chipping (const RowContext& row, const PixelConstants& c, size_t i, F4 E) noexcept
        {
            const F4 wv = fbm<4> (row.rows + chip0, i) + c.chipWearEdge * E + c.chipWear;
            const F4 m1 = smoothstep (0.62f, 0.70f, wv);
            const F4 m2 = smoothstep (0.70f, 0.735f, wv);
            return { 1.0f - 0.3f * m1 * (1.0f - m2), m2 };
        }

        // The enamel's colour, toned by the large-scale noise and the grain, under its shading.
        inline Rgb4 enamel (const RowContext& row, const PixelConstants& c, size_t i, F4 grain, F4 shade) noexcept
        {
            const LayerRow* rows = row.rows;
            const F4 tone = 0.84f + 0.26f * fbm<3> (rows + tone0, i) + 0.07f * (rows[toneDetail].at (i) - 0.5f)
                            + 0.06f * (grain - 0.5f);
            return { shade * tone * c.baseR, shade * tone * c.baseG, shade * tone * c.baseB };
        }

        // Bare metal blended in where the paint has chipped through.
        inline void showBareMetal (RowContext& row, size_t i, F4 grain, F4 m2, Rgb4& p) noexcept
        {
            const I4 bare = m2 > 0.0f;
            if (! simd::any (bare))
                return;
            if (! row.metalReady)
            {
                row.s.rows[metalLayer].prepare (row.job.layers[metalLayer], row.job.seedPart, row.y);
                row.metalReady = true;
            }
            const F4 mv = 0.44f + 0.16f * row.rows[metalLayer].at (i) + 0.08f * (grain - 0.5f);
            p.r = simd::select (bare, p.r + (0.97f * mv - p.r) * m2, p.r);
            p.g = simd::select (bare, p.g + (0.98f * mv - p.g) * m2, p.g);
            p.b = simd::select (bare, p.b + (mv - p.b) * m2, p.b);
        }

        // Rust grown over paint and metal, most towards the border and on bare metal.
        inline void growRust (RowContext& row, const PixelConstants& c, size_t i, F4 grain, F4 E, F4 m2,
                              Rgb4& p) noexcept
        {
            const LayerRow* rows = row.rows;
            const F4 qv = fbm<4> (rows + rust0, i) + c.rustEdge * E + 0.2f * m2 + c.rustBias;
            const F4 k = smoothstep (0.66f, 0.84f, qv);
            const I4 rusty = k > 0.0f;
            if (! simd::any (rusty))
                return;
            if (! row.rustToneReady)
            {
                row.s.rows[rustTone0].prepare (row.job.layers[rustTone0], row.job.seedPart, row.y);
                row.s.rows[rustTone0 + 1].prepare (row.job.layers[rustTone0 + 1], row.job.seedPart, row.y);
                row.rustToneReady = true;
            }
            F4 t = simd::splat (0.0f);
            t += 0.5f * rows[rustTone0].at (i);
            t += 0.25f * rows[rustTone0 + 1].at (i);
            t /= 0.75f;
            const F4 bright = 0.75f + 0.45f * grain;
            const F4 f = 0.92f * k;
            p.r = simd::select (rusty, p.r + (bright * (0.34f + 0.32f * t) - p.r) * f, p.r);
            p.g = simd::select (rusty, p.g + (bright * (0.14f + 0.16f * t) - p.g) * f, p.g);
            p.b = simd::select (rusty, p.b + (bright * (0.05f + 0.06f * t) - p.b) * f, p.b);
        }

        // The grime's darkening factor: towards the border and in blotches.
        inline F4 grimeDarkening (const RowContext& row, const PixelConstants& c, size_t i, F4 E) noexcept
        {
            if (! c.anyGrime)
                return simd::splat (1.0f);
            const F4 gv = smoothstep (0.5f, 0.95f, fbm<3> (row.rows + grime0, i));
            return 1.0f - c.grimeAmount * (0.45f * E + 0.35f * gv);
        }

        // Writes the first n of four pixels, darkened and tinted, as opaque bytes.
        inline void storePixels (juce::PixelARGB* line, int X, int n, const Rgb4& p, F4 dark) noexcept
        {
            const F4 zero = simd::splat (0.0f), one = simd::splat (1.0f);
            const I4 R = toBytes (simd::clamp (p.r * dark, zero, one));
            const I4 G = toBytes (simd::clamp (p.g * dark * 0.98f, zero, one));
            const I4 B = toBytes (simd::clamp (p.b * dark * 0.94f, zero, one));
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

        // Row Y, four columns at a time.
        inline void renderRow (const PanelJob& job, RowScratch& s, const PixelConstants& c, int Y) noexcept
        {
            const float y = (float) Y / job.scale;
            RowContext row { job, s, s.rows.data(), y,
                             simd::splat (job.edgeFactor (std::min (y, (float) job.height - y))) };
            prepareRowLayers (job, s, y, c.anyGrime);
            auto* line = reinterpret_cast<juce::PixelARGB*> (job.bitmap->getLinePointer (Y));

            // Grain hash sums of columns X ... X + 3, stepped four columns at a time.
            U4 grainSum = (job.seedPart + (uint32_t) Y * hashJMul) + U4 { 0u, 1u, 2u, 3u } * hashIMul;

            const int w = job.w; // a copy: the pixel stores could alias the job's, which would be read every step
            for (int X = 0; X < w; X += 4, grainSum += 4u * hashIMul)
            {
                const auto i = (size_t) X;
                const F4 grain = lattice (grainSum);
                const F4 E = simd::max (simd::load (job.colEdge.data() + i), row.rowEdge);

                const Chipping chip = chipping (row, c, i, E);
                Rgb4 p = enamel (row, c, i, grain, chip.shade);
                showBareMetal (row, i, grain, chip.m2, p);
                growRust (row, c, i, grain, E, chip.m2, p);
                storePixels (line, X, std::min (4, w - X), p, grimeDarkening (row, c, i, E));
            }
        }
    } // namespace

    // Four pixels at a time; the operations of every lane are those of one pixel of the plain
    // algorithm, in its order, so each lane lands on the same bits. The steps are inline, so a
    // pixel's values stay in registers from one to the next.
    void renderRows (const PanelJob& job, RowScratch& s, int rowBegin, int rowEnd) noexcept
    {
        const PixelConstants c (job);
        for (int Y = rowBegin; Y < rowEnd; ++Y)
            renderRow (job, s, c, Y);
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
