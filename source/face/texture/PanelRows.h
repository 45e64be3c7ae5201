#pragma once

#include "face/texture/BatteredPanel.h"
#include "face/texture/Noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A battered panel's rows as the workers make them: the noise layers tabulated per panel,
// each worker's lattice rows, and the row painter. Shared by batteredPanel and PanelSet.
namespace zr::tex::noise
{
// Columns are handled four at a time; tables run to the next multiple of four, the extra
// entries repeating the last column so every lane reads defined values.
inline int paddedWidth (int w) noexcept { return (w + 3) & ~3; }

// One value-noise layer sampled at ((ax x + bx) m + o, (ay y + by) m + q). Everything that
// depends on the column is tabulated once per panel.
struct Layer
{
    float ax, bx, ay, by, m, o, q;
    int iMin = 0, cells = 0;
    std::vector<int> cell; // lattice column per image column, relative to iMin
    std::vector<float> sx; // x fade weight per image column

    void tabulate (int w, float scale)
    {
        const auto padded = (size_t) paddedWidth (w);
        cell.resize (padded);
        sx.resize (padded);
        std::vector<int> i ((size_t) w);
        for (int X = 0; X < w; ++X)
        {
            const float x = (float) X / scale;
            const float cx = (ax * x + bx) * m + o;
            const float fl = std::floor (cx);
            i[(size_t) X] = (int) fl;
            sx[(size_t) X] = fade (cx - fl);
        }
        iMin = *std::min_element (i.begin(), i.end());
        const int iMax = *std::max_element (i.begin(), i.end());
        cells = iMax - iMin + 2;
        for (int X = 0; X < w; ++X)
            cell[(size_t) X] = i[(size_t) X] - iMin;
        for (size_t X = (size_t) w; X < padded; ++X)
        {
            cell[X] = cell[(size_t) w - 1];
            sx[X] = sx[(size_t) w - 1];
        }
    }
};

// A worker's state of one layer on the current row. The bilinear blend
//     a + (b - a) sx + (c - a) sy + (a - b - c + d) sx sy
// is kept per column as t = a + (b - a) sx, u = c - a and v = (a - b - c + d) sx, which hold
// for every row between the same two lattice rows; a row then takes (t + u sy) + v sy, the
// same operations in the same order.
struct LayerRow
{
    struct Cell
    {
        float a, ba, ca, abcd; // a, b - a, c - a, a - b - c + d
    };

    std::vector<float> top, bottom; // lattice values of rows j and j + 1
    std::vector<Cell> cell;         // per lattice cell
    static_assert (sizeof (Cell) == sizeof (F4));
    std::vector<float> tuv; // per four image columns: their t, then u, then v
    int j = 0;
    bool valid = false;
    F4 sy {}; // the row's y fade weight in every lane

    void allocate (int cells, int w)
    {
        for (auto* p : { &top, &bottom })
            p->resize ((size_t) cells);
        cell.resize ((size_t) cells - 1);
        tuv.resize (3 * (size_t) paddedWidth (w));
        valid = false;
    }

    void prepare (const Layer& l, uint32_t seedPart, float y)
    {
        const float cy = (l.ay * y + l.by) * l.m + l.q;
        const float fl = std::floor (cy);
        const int newJ = (int) fl;
        sy = simd::splat (fade (cy - fl));
        if (valid && newJ == j)
            return;

        if (valid && newJ == j + 1)
            std::swap (top, bottom);
        else
            fill (top, seedPart, (uint32_t) l.iMin, (uint32_t) newJ);
        fill (bottom, seedPart, (uint32_t) l.iMin, (uint32_t) newJ + 1u);
        j = newJ;
        valid = true;

        const size_t n = cell.size();
        for (size_t k = 0; k < n; ++k)
        {
            const float a = top[k], b = top[k + 1], c = bottom[k], d = bottom[k + 1];
            cell[k] = { a, b - a, c - a, a - b - c + d };
        }

        // Four columns at a time: their four cells side by side, turned into one register
        // per term.
        const size_t columns = tuv.size() / 3;
        const int* index = l.cell.data();
        for (size_t X = 0; X < columns; X += 4)
        {
            auto load = [this] (int k) { return simd::load (reinterpret_cast<const float*> (cell.data() + k)); };
            const F4 c0 = load (index[X]), c1 = load (index[X + 1]), c2 = load (index[X + 2]), c3 = load (index[X + 3]);
            const F4 lo01 = simd::pick<0, 4, 1, 5> (c0, c1), lo23 = simd::pick<0, 4, 1, 5> (c2, c3);
            const F4 hi01 = simd::pick<2, 6, 3, 7> (c0, c1), hi23 = simd::pick<2, 6, 3, 7> (c2, c3);
            const F4 s = simd::load (l.sx.data() + X);
            float* out = tuv.data() + 3 * X;
            simd::store (out, simd::lowHalves (lo01, lo23) + simd::highHalves (lo01, lo23) * s);
            simd::store (out + 4, simd::lowHalves (hi01, hi23));
            simd::store (out + 8, simd::highHalves (hi01, hi23) * s);
        }
    }

    static void fill (std::vector<float>& row, uint32_t seedPart, uint32_t i0, uint32_t jj)
    {
        float* out = row.data();
        const size_t n = row.size();
        const uint32_t first = seedPart + i0 * hashIMul + jj * hashJMul;
        size_t k = 0;
        for (U4 x = first + U4 { 0u, 1u, 2u, 3u } * hashIMul; k + 4 <= n; k += 4, x += 4u * hashIMul)
            simd::store (out + k, lattice (x));
        for (; k < n; ++k)
            out[k] = lattice (seedPart, i0 + (uint32_t) k, jj);
    }

    // The layer's value at columns X ... X + 3.
    inline F4 at (size_t X) const noexcept
    {
        const float* p = tuv.data() + 3 * X;
        return (simd::load (p) + simd::load (p + 4) * sy) + simd::load (p + 8) * sy;
    }
};

enum LayerIndex
{
    chip0 = 0, // 4 octaves
    tone0 = 4, // 3 octaves
    toneDetail = 7,
    rust0 = 8,   // 4 octaves
    grime0 = 12, // 3 octaves
    metalLayer = 15,
    rustTone0 = 16, // 2 octaves, only where rust shows
    layerCount = 18
};

struct PanelJob
{
    int width, height, w, h;
    float scale;
    PanelSpec spec;
    float baseR, baseG, baseB;
    uint32_t seedPart;
    float edge;
    std::vector<Layer> layers;
    std::vector<float> colEdge; // edge factor of the distance to the nearer vertical border, per column
    juce::Image::BitmapData* bitmap = nullptr;

    PanelJob (int wd, int ht, float sc, const PanelSpec& s, int wpx, int hpx)
        : width (wd),
          height (ht),
          w (wpx),
          h (hpx),
          scale (sc),
          spec (s),
          baseR ((float) s.base.getRed() / 255.0f),
          baseG ((float) s.base.getGreen() / 255.0f),
          baseB ((float) s.base.getBlue() / 255.0f),
          seedPart (s.seed * hashSeedMul),
          edge (s.edge)
    {
        const Octaves oct;
        layers.resize (layerCount);
        auto octaves = [&] (int first, int n, float ax, float bx, float ay, float by) {
            for (int k = 0; k < n; ++k)
                layers[(size_t) (first + k)] = Layer { ax, bx, ay, by, oct.m[k], oct.o[k], oct.q[k], 0, 0, {}, {} };
        };
        octaves (chip0, 4, 0.045f, 37.0f, 0.045f, 11.0f);
        octaves (tone0, 3, 0.012f, 0.0f, 0.012f, 0.0f);
        layers[toneDetail] = Layer { 0.28f, 100.0f, 0.28f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, {}, {} };
        octaves (rust0, 4, 0.06f, 200.0f, 0.06f, 50.0f);
        octaves (grime0, 3, 0.007f, 500.0f, 0.007f, 0.0f);
        layers[metalLayer] = Layer { 0.9f, 0.0f, 0.04f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, {}, {} };
        octaves (rustTone0, 2, 0.35f, 0.0f, 0.35f, 0.0f);
        for (auto& l : layers)
            l.tabulate (w, scale);

        colEdge.resize ((size_t) paddedWidth (w));
        for (int X = 0; X < w; ++X)
        {
            const float x = (float) X / scale;
            colEdge[(size_t) X] = edgeFactor (std::min (x, (float) width - x));
        }
        for (size_t X = (size_t) w; X < colEdge.size(); ++X)
            colEdge[X] = colEdge[(size_t) w - 1];
    }

    // 1 on the border, falling to 0 at `edge` inside it. A zone of no width leaves only
    // the border itself. It never rises with the distance, so the factor of the nearer of
    // two distances is the larger of their factors: a pixel's is the larger of its row's
    // and its column's.
    float edgeFactor (float dist) const noexcept
    {
        if (! (edge > 0.0f))
            return dist <= 0.0f ? 1.0f : 0.0f;
        const float d = dist / edge;
        const float e = d < 0.0f ? 1.0f : 1.0f - std::min (d, 1.0f);
        return e * e;
    }
};

// Scratch space of one worker. It stays with a panel from band to band, so a lattice row
// reached again in the next band is not worked out again.
struct RowScratch
{
    std::vector<LayerRow> rows = std::vector<LayerRow> ((size_t) layerCount);
    const PanelJob* job = nullptr;

    void bind (const PanelJob& j)
    {
        if (job == &j)
            return;
        job = &j;
        for (int k = 0; k < layerCount; ++k)
            rows[(size_t) k].allocate (j.layers[(size_t) k].cells, j.w);
    }
};

// Paints rows rowBegin ... rowEnd - 1 of the job's bitmap, with `s` bound to the job.
void renderRows (const PanelJob& job, RowScratch& s, int rowBegin, int rowEnd) noexcept;
} // namespace zr::tex::noise
