#include "face/Texture.h"
#include "engine/Vec4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

namespace zr::tex
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

juce::Random seededRandom (unsigned int seed)
{
    return juce::Random ((juce::int64) (juce::uint64) seed); // zero-extended
}

void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace

//==============================================================================
// Battered panel

namespace
{
using simd::F4;
using simd::I4;
using simd::U4;

constexpr uint32_t hashSeedMul = 0x85EBCA77u;
constexpr uint32_t hashIMul = 0x165667B1u;
constexpr uint32_t hashJMul = 0x27D4EB2Fu;

// hash01 with the seed's product already taken (identical bits).
inline float lattice (uint32_t seedPart, uint32_t i, uint32_t j) noexcept
{
    uint32_t x = seedPart + i * hashIMul + j * hashJMul;
    x ^= x >> 13;
    x *= 0x4BF19F61u;
    return (float) ((x & 0xFFFFFFu) ^ (x >> 16)) / 16777215.0f;
}

// The same for four lattice points whose sums seedPart + i * hashIMul + j * hashJMul are given.
inline F4 lattice (U4 x) noexcept
{
    x ^= x >> 13;
    x *= 0x4BF19F61u;
    return simd::toFloat ((I4) ((x & 0xFFFFFFu) ^ (x >> 16))) / 16777215.0f; // below 2^24: exact
}

inline float fade (float f) noexcept { return f * f * (3.0f - 2.0f * f); }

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

// Octave frequency multipliers and offsets: running single-precision products and sums.
struct Octaves
{
    float m[4], o[4], q[4];

    Octaves()
    {
        m[0] = 1.0f;
        o[0] = q[0] = 0.0f;
        for (int k = 1; k < 4; ++k)
        {
            m[k] = m[k - 1] * 2.03f;
            o[k] = o[k - 1] + 17.3f;
            q[k] = q[k - 1] - 9.1f;
        }
    }
};

// Columns are handled four at a time; tables run to the next multiple of four, the extra
// entries repeating the last column so every lane reads defined values.
inline int paddedWidth (int w) noexcept { return (w + 3) & ~3; }

// One value-noise layer sampled at ((ax x + bx) m + o, (ay y + by) m + q). Everything that
// depends on the column is tabulated once per panel.
struct Layer
{
    float ax, bx, ay, by, m, o, q;
    int iMin = 0, cells = 0;
    std::vector<int> cell;   // lattice column per image column, relative to iMin
    std::vector<float> sx;   // x fade weight per image column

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
    std::vector<float> tuv;         // per four image columns: their t, then u, then v
    int j = 0;
    bool valid = false;
    F4 sy {};                       // the row's y fade weight in every lane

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
    chip0 = 0,    // 4 octaves
    tone0 = 4,    // 3 octaves
    toneDetail = 7,
    rust0 = 8,    // 4 octaves
    grime0 = 12,  // 3 octaves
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
        : width (wd), height (ht), w (wpx), h (hpx), scale (sc), spec (s),
          baseR ((float) s.base.getRed() / 255.0f), baseG ((float) s.base.getGreen() / 255.0f),
          baseB ((float) s.base.getBlue() / 255.0f), seedPart (s.seed * hashSeedMul), edge (s.edge)
    {
        const Octaves oct;
        layers.resize (layerCount);
        auto octaves = [&] (int first, int n, float ax, float bx, float ay, float by)
        {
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

// Four pixels at a time; the operations of every lane are those of one pixel of the plain
// algorithm, in its order, so each lane lands on the same bits.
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
} // namespace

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

//==============================================================================
// Panels made together

struct PanelSet::Panel
{
    Panel (const Request& r, int w, int h)
        : image (juce::Image::ARGB, w, h, false),
          bitmap (std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::writeOnly)),
          job (r.width, r.height, r.scale, r.spec, w, h)
    {
        job.bitmap = bitmap.get();
    }

    juce::Image image;
    std::unique_ptr<juce::Image::BitmapData> bitmap;
    PanelJob job;
    std::atomic<int> bandsLeft { 0 };
};

struct PanelSet::Worker
{
    RowScratch scratch;
};

PanelSet::PanelSet (const std::vector<Request>& requests)
{
    // Bands of a few dozen rows: small enough to share out, large enough to keep each band's
    // lattice rows worth computing.
    constexpr int bandPixels = 1 << 16;
    for (size_t k = 0; k < requests.size(); ++k)
    {
        const auto& r = requests[k];
        const bool paints = r.scale > 0.0f && r.width >= 1 && r.height >= 1;
        const int w = paints ? juce::roundToInt ((float) r.width * r.scale) : 0;
        const int h = paints ? juce::roundToInt ((float) r.height * r.scale) : 0;
        if (w < 1 || h < 1)
        {
            panels.push_back (nullptr);
            continue;
        }
        auto& panel = *panels.emplace_back (std::make_unique<Panel> (r, w, h));
        const int rows = std::max (1, bandPixels / w);
        for (int begin = 0; begin < h; begin += rows)
        {
            bands.push_back ({ k, begin, std::min (h, begin + rows) });
            ++panel.bandsLeft;
        }
    }
}

PanelSet::~PanelSet()
{
    for (auto& t : helperThreads)
        if (t.joinable())
            t.join();
}

void PanelSet::start (int helpers)
{
    for (int k = 0; k < helpers; ++k)
    {
        try
        {
            helperThreads.emplace_back ([this] {
                Worker worker;
                while (renderNextBand (worker))
                {
                }
            });
        }
        catch (const std::exception&)
        {
            break; // the asking thread renders what no helper takes
        }
    }
}

bool PanelSet::renderNextBand (Worker& worker)
{
    const auto i = nextBand.fetch_add (1);
    if (i >= bands.size())
        return false;

    const auto& band = bands[i];
    auto& panel = *panels[band.panel];
    worker.scratch.bind (panel.job);
    renderRows (panel.job, worker.scratch, band.begin, band.end);

    if (panel.bandsLeft.fetch_sub (1) == 1)
    {
        const std::lock_guard<std::mutex> lock (doneLock);
        done.notify_all();
    }
    return true;
}

juce::Image PanelSet::get (size_t index)
{
    if (index >= panels.size() || panels[index] == nullptr)
        return {};

    auto& panel = *panels[index];
    Worker worker;
    while (panel.bandsLeft.load() > 0 && renderNextBand (worker))
    {
    }
    {
        std::unique_lock<std::mutex> lock (doneLock);
        done.wait (lock, [&panel] { return panel.bandsLeft.load() == 0; });
    }
    panel.bitmap.reset();
    return panel.image;
}

namespace detail
{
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

//==============================================================================
// Surface details

namespace detail
{
Scratch nextScratch (juce::Random& rng, juce::Rectangle<float> area, float strength)
{
    Scratch s;
    const float x0 = area.getX() + rng.nextFloat() * area.getWidth();
    const float y0 = area.getY() + rng.nextFloat() * area.getHeight();
    float heading = twoPi * rng.nextFloat();
    const float u = rng.nextFloat();
    const float length = 6.0f + 140.0f * u * u;
    s.segments = std::max (2, (int) (length / 6.0f));
    const float step = length / (float) s.segments;

    juce::Point<float> p (x0, y0);
    s.path.startNewSubPath (p);
    for (int k = 0; k < s.segments; ++k)
    {
        heading += 0.25f * (rng.nextFloat() - 0.5f);
        p += juce::Point<float> (std::cos (heading), std::sin (heading)) * step;
        s.path.lineTo (p);
    }

    s.width = 0.3f + 0.9f * rng.nextFloat();
    s.opacity = (0.18f + 0.45f * rng.nextFloat()) * strength;
    return s;
}

Drip nextDrip (juce::Random& rng, juce::Point<float> top, float length, float spread)
{
    Drip d;
    d.x = top.x + (rng.nextFloat() - 0.5f) * spread;
    d.length = (0.4f + 0.6f * rng.nextFloat()) * length;
    d.width = 1.0f + 0.35f * rng.nextFloat() * spread;
    return d;
}

ScrewHead nextScrewHead (juce::Random& rng, juce::Point<float> centre, float radius)
{
    ScrewHead head;
    for (auto& spot : head.spots)
    {
        const float theta = twoPi * rng.nextFloat();
        const float dist = 0.85f * radius * rng.nextFloat();
        spot.opacity = 0.35f + 0.4f * rng.nextFloat();
        spot.diameter = (0.15f + 0.3f * rng.nextFloat()) * radius;
        spot.centre = centre + juce::Point<float> (std::cos (theta), std::sin (theta)) * dist;
    }
    head.cross = rng.nextFloat() < 0.5f;
    return head;
}
} // namespace detail

void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, unsigned int seed, float strength)
{
    if (count < 1)
        return;

    auto rng = seededRandom (seed);
    const juce::Colour metal (0xFFC9C6BD);
    for (int i = 0; i < count; ++i)
    {
        const auto s = detail::nextScratch (rng, area, strength);

        // The groove's shadow, then the bright scratched metal.
        g.setColour (juce::Colours::black.withAlpha (0.6f * s.opacity));
        g.strokePath (s.path, juce::PathStrokeType (s.width), juce::AffineTransform::translation (0.4f, 0.6f));
        g.setColour (metal.withAlpha (s.opacity));
        g.strokePath (s.path, juce::PathStrokeType (0.8f * s.width));
    }
}

void rustDrip (juce::Graphics& g, juce::Point<float> top, float length, float spread, unsigned int seed)
{
    auto rng = seededRandom (seed);
    for (int i = 0; i < 3; ++i)
    {
        const auto d = detail::nextDrip (rng, top, length, spread);
        if (! (d.length > 0.0f)) // a run of no length has no outline (and no gradient axis)
            continue;

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x8C6A2E10), d.x, top.y, juce::Colour (0x006A2E10), d.x,
                                                 top.y + d.length, false));
        juce::Path p;
        p.startNewSubPath (d.x - 0.5f * d.width, top.y);
        p.quadraticTo (d.x - 0.3f * d.width, top.y + 0.6f * d.length, d.x, top.y + d.length);
        p.quadraticTo (d.x + 0.3f * d.width, top.y + 0.6f * d.length, d.x + 0.5f * d.width, top.y);
        p.closeSubPath();
        g.fillPath (p);
    }
}

void dent (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    if (! (radius > 0.0f))
        return;

    const float r = radius;
    const float cx = centre.x, cy = centre.y;
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x38), cx - 0.3f * r,
                                             cy - 0.3f * r, juce::Colours::transparentBlack, cx + 0.6f * r, cy + 0.6f * r,
                                             true));
    fillDisc (g, centre, r);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x1A), cx + 0.35f * r,
                                             cy + 0.35f * r, juce::Colours::transparentWhite, cx + r, cy + r, true));
    fillDisc (g, centre, r);
}

void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, unsigned int seed)
{
    auto rng = seededRandom (seed);
    const float r = radius;
    const float cx = centre.x, cy = centre.y;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    fillDisc (g, { cx + 0.8f, cy + 1.5f }, 1.15f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x8C7A3412), cx, cy, juce::Colour (0x007A3412),
                                             cx + 2.2f * r, cy, true));
    fillDisc (g, centre, 2.2f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF8D8478), cx - 0.6f * r, cy - 0.7f * r,
                                             juce::Colour (0xFF3A332C), cx + 0.7f * r, cy + 0.8f * r, true));
    fillDisc (g, centre, r);

    const auto head = detail::nextScrewHead (rng, centre, r);
    const juce::Colour rustColour (0xFF8A3C14);
    for (const auto& spot : head.spots)
    {
        g.setColour (rustColour.withAlpha (spot.opacity));
        fillDisc (g, spot.centre, 0.5f * spot.diameter);
    }

    g.setColour (juce::Colour (0xFF1F1B17));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.7f);

    juce::Path slot;
    slot.addRectangle (-0.85f * r, -0.13f * r, 1.7f * r, 0.26f * r);
    g.setColour (juce::Colour (0xFF17130F));
    g.fillPath (slot, juce::AffineTransform::rotation (angle).translated (cx, cy));
    if (head.cross)
        g.fillPath (slot, juce::AffineTransform::rotation (angle + juce::MathConstants<float>::halfPi)
                              .translated (cx, cy));
}

void rivet (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // Offsets are designed for radius 3.2 and grow with the head; k is exactly 1 there.
    const float k = radius / 3.2f;
    const float cx = centre.x, cy = centre.y;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    fillDisc (g, { cx + 0.5f * k, cy + 1.0f * k }, radius);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFB4B0A6), cx - 1.28f * k, cy - 1.6f * k,
                                             juce::Colour (0xFF4F4A43), cx + 3.2f * k, cy + 3.2f * k, true));
    fillDisc (g, centre, radius);
}

//==============================================================================
// Worn text

namespace
{
float valueNoise (uint32_t seedPart, float x, float y) noexcept
{
    const float fx0 = std::floor (x), fy0 = std::floor (y);
    const auto i = (uint32_t) (int) fx0, j = (uint32_t) (int) fy0;
    const float sx = fade (x - fx0), sy = fade (y - fy0);
    const float a = lattice (seedPart, i, j), b = lattice (seedPart, i + 1u, j);
    const float c = lattice (seedPart, i, j + 1u), d = lattice (seedPart, i + 1u, j + 1u);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

float fbm (uint32_t seedPart, float px, float py, int octaves) noexcept
{
    const Octaves oct;
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int k = 0; k < octaves; ++k)
    {
        sum += weight * valueNoise (seedPart, px * oct.m[k] + oct.o[k], py * oct.m[k] + oct.q[k]);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

// The place salt as a wrapped 32-bit integer: truncated toward zero, and well defined
// even for coordinates beyond the int range.
uint32_t placeSalt (float v) noexcept
{
    if (! std::isfinite (v))
        return 0;
    const double t = std::fmod (std::trunc ((double) v), 4294967296.0);
    return (uint32_t) (juce::int64) t;
}
} // namespace

namespace detail
{
juce::Image wornMask (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour,
                      juce::Justification justification, float wear)
{
    if (text.isEmpty() || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f))
        return {};

    const int wm = std::max (1, juce::roundToInt (area.getWidth() * 3.0f));
    const int hm = std::max (1, juce::roundToInt (area.getHeight() * 3.0f));

    juce::Image mask (juce::Image::ARGB, wm, hm, true);
    {
        juce::Graphics mg (mask);
        mg.addTransform (juce::AffineTransform::scale (3.0f));
        mg.setFont (font);
        mg.setColour (colour);
        mg.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, area.getWidth(), area.getHeight()), justification, false);
    }

    // The caption's own seed, salted by where it sits, so equal words wear differently.
    const uint32_t noiseSeed = seedOf (text) ^ placeSalt (13.0f * area.getX() + 7.0f * area.getY());
    const uint32_t seedPart = noiseSeed * hashSeedMul;
    const float pitThreshold = 1.0f - 0.06f * wear;

    juce::Image::BitmapData bd (mask, juce::Image::BitmapData::readWrite);
    for (int R = 0; R < hm; ++R)
        for (int C = 0; C < wm; ++C)
        {
            const auto pixel = bd.getPixelColour (C, R);
            const auto alpha = pixel.getAlpha();
            if (alpha == 0) // only the print wears
                continue;

            const float n = fbm (seedPart, (float) C / 3.0f * 0.18f, (float) R / 3.0f * 0.18f, 3);
            const float v = std::clamp ((n - 0.58f) / 0.2f, 0.0f, 1.0f);
            const float blotch = v * v * (3.0f - 2.0f * v);
            const bool pit = pitThreshold < lattice (seedPart, (uint32_t) (C / 2), (uint32_t) (R / 2));
            const float k = std::clamp (1.0f - 1.4f * wear * blotch - (pit ? 1.0f : 0.0f), 0.0f, 1.0f);
            const float grain = lattice (seedPart, (uint32_t) C, (uint32_t) R);
            const int a = std::min (255, juce::roundToInt ((float) alpha * (0.85f + 0.15f * grain) * k));
            bd.setPixelColour (C, R, pixel.withAlpha ((juce::uint8) std::max (0, a)));
        }
    return mask;
}
} // namespace detail

void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow)
{
    if (text.isEmpty() || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f))
        return;

    if (shadow)
    {
        g.setFont (font);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x6B));
        g.drawText (text, area.translated (0.45f, 0.75f), justification, false);
    }

    // Composited at the opacity of g's current colour (the shadow's, after a shadow).
    g.drawImage (detail::wornMask (text, area, font, colour, justification, wear), area);
}
} // namespace zr::tex
