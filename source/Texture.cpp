/*
 * Paints worn metal from seeded noise: whole panels computed pixel by pixel, small details drawn
 * as vector shapes, and captions with their print eaten away. For a panel, PanelJob tabulates what
 * depends on the column, each worker's RowScratch carries what depends on the row, and
 * renderRows() combines them into pixels. batteredPanel() splits one panel among threads and joins
 * them before returning, while PanelSet queues bands of several panels that helpers and the thread
 * calling get() take in turn. Details and captions draw straight into the caller's graphics
 * context, and equal seeds and arguments give equal random choices.
 */
#include "Texture.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace zr::tex
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

juce::Random seededRandom (unsigned int seed)
{
    // A fresh generator per call means that a detail repainted with the same seed repeats the same
    // draws instead of flickering.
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
constexpr uint32_t hashSeedMul = 0x85EBCA77u;
constexpr uint32_t hashIMul = 0x165667B1u;
constexpr uint32_t hashJMul = 0x27D4EB2Fu;

// hash01 with the seed's product already taken (identical bits).
inline float lattice (uint32_t seedPart, uint32_t i, uint32_t j) noexcept
{
    // Unsigned arithmetic wraps by definition, so negative lattice coordinates cast to uint32_t
    // are valid input. The final XOR touches just the low 24 bits, which a float holds exactly, so
    // the result runs from 0 to 1 with both ends possible.
    uint32_t x = seedPart + i * hashIMul + j * hashJMul;
    x ^= x >> 13;
    x *= 0x4BF19F61u;
    return (float) ((x & 0xFFFFFFu) ^ (x >> 16)) / 16777215.0f;
}

inline float smoothstep (float e0, float e1, float v) noexcept
{
    // Needs e0 and e1 to differ. With edges 0.62 and 0.70, a value of 0.66 gives t = 0.5 and a
    // result of 0.5.
    const float t = std::clamp ((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The slope is zero at 0 and at 1, so neighbouring lattice cells join without a visible crease.
inline float fade (float f) noexcept { return f * f * (3.0f - 2.0f * f); }

inline juce::uint8 toByte (float v) noexcept
{
    return v <= 0.0f ? 0 : (v >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (v * 255.0f));
}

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
            // The multipliers run 1, 2.03, 4.12, 8.37. A factor that is not whole, together with
            // the shifting offsets, keeps the lattice points of the octaves from lining up.
            m[k] = m[k - 1] * 2.03f;
            o[k] = o[k - 1] + 17.3f;
            q[k] = q[k - 1] - 9.1f;
        }
    }
};

// One value-noise layer sampled at ((ax x + bx) m + o, (ay y + by) m + q). Everything that
// depends on the column is tabulated once per panel, everything that depends on the row once
// per row, and the lattice values of a row once per lattice row.
struct Layer
{
    float ax, bx, ay, by, m, o, q;
    int iMin = 0, cells = 0;
    std::vector<int> cell;   // lattice column per image column, relative to iMin
    std::vector<float> sx;   // x fade weight per image column

    void tabulate (int w, float scale)
    {
        // Needs w of at least 1, since the minimum and maximum below are read from the column
        // list, and a positive scale.
        cell.resize ((size_t) w);
        sx.resize ((size_t) w);
        std::vector<int> i ((size_t) w);
        for (int X = 0; X < w; ++X)
        {
            // Noise is sampled in panel units, not pixels, so a panel drawn at twice the scale
            // shows the same chips and stains, only finer.
            const float x = (float) X / scale;
            const float cx = (ax * x + bx) * m + o;
            const float fl = std::floor (cx);
            i[(size_t) X] = (int) fl;
            sx[(size_t) X] = fade (cx - fl);
        }
        iMin = *std::min_element (i.begin(), i.end());
        const int iMax = *std::max_element (i.begin(), i.end());
        // Counts lattice values, including the right-hand neighbour of the last column. Columns
        // spanning lattice 37 to 41 need the values 37 to 42, so cells is 6.
        cells = iMax - iMin + 2;
        for (int X = 0; X < w; ++X)
            cell[(size_t) X] = i[(size_t) X] - iMin;
    }
};

// A worker's per-row state of one layer: the two lattice rows around the current row,
// and per lattice cell the terms of the bilinear blend that do not depend on the column.
struct LayerRow
{
    struct Cell
    {
        float a, ba, cay, abcd; // a, b - a, (c - a) * sy, a - b - c + d
    };

    std::vector<float> top, bottom, ca;
    std::vector<Cell> cell;
    int j = 0;
    bool valid = false;
    float sy = 0.0f;

    void allocate (int cells)
    {
        top.resize ((size_t) cells);
        bottom.resize ((size_t) cells);
        // A row of n lattice values encloses n - 1 cells. tabulate() yields at least 2 values, so
        // this never falls below one cell.
        ca.resize ((size_t) cells - 1);
        cell.resize ((size_t) cells - 1);
    }

    void prepare (const Layer& l, uint32_t seedPart, float y)
    {
        // Has to run for a row before at() is called on it. The cached lattice rows are recognised
        // by their row number alone, so one LayerRow must stay with one layer and one seed for its
        // whole life.
        const float cy = (l.ay * y + l.by) * l.m + l.q;
        const float fl = std::floor (cy);
        const int newJ = (int) fl;
        sy = fade (cy - fl);
        const size_t n = cell.size();

        if (! valid || newJ != j)
        {
            // Stepping down one lattice row, say from 11 to 12, turns the old bottom row into the
            // new top, and just row 13 is hashed. A first call or a jump fills both rows.
            if (valid && newJ == j + 1)
                std::swap (top, bottom);
            else
                fill (top, seedPart, (uint32_t) l.iMin, (uint32_t) newJ);
            // The row number may be negative, because the octave offsets q are. Adding 1 after the
            // cast wraps correctly: -1 becomes the largest uint32_t, and its successor is 0.
            fill (bottom, seedPart, (uint32_t) l.iMin, (uint32_t) newJ + 1u);
            j = newJ;
            valid = true;

            for (size_t k = 0; k < n; ++k)
            {
                const float a = top[k], b = top[k + 1], c = bottom[k], d = bottom[k + 1];
                cell[k].a = a;
                cell[k].ba = b - a;
                cell[k].abcd = a - b - c + d;
                ca[k] = c - a;
            }
        }
        // sy changes with each image row even when the lattice row does not, so this term is
        // refreshed outside the test above.
        for (size_t k = 0; k < n; ++k)
            cell[k].cay = ca[k] * sy;
    }

    static void fill (std::vector<float>& row, uint32_t seedPart, uint32_t i0, uint32_t jj)
    {
        float* out = row.data();
        const size_t n = row.size();
        for (size_t k = 0; k < n; ++k)
            out[k] = lattice (seedPart, i0 + (uint32_t) k, jj);
    }

    // a + (b - a) sx + (c - a) sy + (a - b - c + d) sx sy, in that order.
    inline float at (const Layer& l, int X) const noexcept
    {
        // prepare() must have been called for the current row with this same layer, as the cell
        // list is sized from it.
        const auto& c = cell[(size_t) l.cell[(size_t) X]];
        const float s = l.sx[(size_t) X];
        return c.a + c.ba * s + c.cay + c.abcd * s * sy;
    }
};

enum LayerIndex
{
    // The octaves of one noise take consecutive slots, and fbmRow() finds them by counting up from
    // the first: the third rust octave is rust0 + 2, slot 10. Changing an octave count means
    // moving the slots after it and matching the counts in PanelJob and renderRows().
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
    // width and height are in panel units, w and h in pixels. Workers share one job without a
    // lock: they read its tables and write separate rows through the bitmap, which has to be set
    // before rendering starts and outlive it.
    int width, height, w, h;
    float scale;
    PanelSpec spec;
    float baseR, baseG, baseB;
    uint32_t seedPart;
    float edge;
    std::vector<Layer> layers;
    std::vector<float> colDist; // distance to the nearer vertical border, per column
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
            // All layers hash with the same seed, so their differing scales and offsets are what
            // make them look unrelated.
            for (int k = 0; k < n; ++k)
                layers[(size_t) (first + k)] = Layer { ax, bx, ay, by, oct.m[k], oct.o[k], oct.q[k], 0, 0, {}, {} };
        };
        // A frequency of 0.045 makes the coarsest chip cell about 22 units wide. The tone at 0.012
        // and the grime at 0.007 vary far more slowly and read as broad patches.
        octaves (chip0, 4, 0.045f, 37.0f, 0.045f, 11.0f);
        octaves (tone0, 3, 0.012f, 0.0f, 0.012f, 0.0f);
        layers[toneDetail] = Layer { 0.28f, 100.0f, 0.28f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, {}, {} };
        octaves (rust0, 4, 0.06f, 200.0f, 0.06f, 50.0f);
        octaves (grime0, 3, 0.007f, 500.0f, 0.007f, 0.0f);
        // The two axes differ greatly: a cell is about 1.1 units wide but 25 tall, which stretches
        // the noise into vertical streaks on bare metal.
        layers[metalLayer] = Layer { 0.9f, 0.0f, 0.04f, 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, {}, {} };
        octaves (rustTone0, 2, 0.35f, 0.0f, 0.35f, 0.0f);
        // Must follow the filling of all the layers, and precede any RowScratch, which takes its
        // sizes from the cell counts found here.
        for (auto& l : layers)
            l.tabulate (w, scale);

        colDist.resize ((size_t) w);
        for (int X = 0; X < w; ++X)
        {
            const float x = (float) X / scale;
            // On a panel 100 wide at scale 2, column 0 gets 0 and column 199, at 99.5, gets 0.5.
            colDist[(size_t) X] = std::min (x, (float) width - x);
        }
    }

    // 1 on the border, falling to 0 at `edge` inside it. A zone of no width leaves only
    // the border itself.
    inline float edgeFactor (float dist) const noexcept
    {
        if (! (edge > 0.0f))
            return dist <= 0.0f ? 1.0f : 0.0f;
        // Squaring keeps the wear close to the border: with an edge of 10, a pixel 5 units in gets
        // 0.5 squared, 0.25.
        const float d = dist / edge;
        const float e = d < 0.0f ? 1.0f : 1.0f - std::min (d, 1.0f);
        return e * e;
    }
};

// Scratch space of one worker, allocated before any thread starts.
struct RowScratch
{
    std::vector<LayerRow> rows;
    std::vector<float> chip, tone, detail, rust, grime, grain;

    explicit RowScratch (const PanelJob& job)
    {
        // All the memory a row needs is taken here, because renderRows() is noexcept and an
        // allocation failing inside it would end the process.
        rows.resize (layerCount);
        for (int k = 0; k < layerCount; ++k)
            rows[(size_t) k].allocate (job.layers[(size_t) k].cells);
        for (auto* v : { &chip, &tone, &detail, &rust, &grime, &grain })
            v->resize ((size_t) job.w);
    }
};

// Weighted octave sum of layers [first, first + n) over a row, divided by the weights' sum.
void fbmRow (const PanelJob& job, RowScratch& s, int first, int n, float y, float* out)
{
    const int w = job.w;
    std::fill (out, out + w, 0.0f);
    float weight = 0.5f, total = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        const auto& layer = job.layers[(size_t) (first + k)];
        auto& row = s.rows[(size_t) (first + k)];
        // Each octave keeps its own lattice rows, since the finer ones cross lattice lines more
        // often.
        row.prepare (layer, job.seedPart, y);
        for (int X = 0; X < w; ++X)
            out[X] += weight * row.at (layer, X);
        total += weight;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.5, 0.25 and 0.125, so dividing by 0.875 brings the sum back to the 0
    // to 1 range that the thresholds in renderRows() are set for.
    for (int X = 0; X < w; ++X)
        out[X] /= total;
}

// Builds each pixel in a fixed order: paint, bare metal where it is chipped, rust over both, then
// grime. Later layers depend on earlier ones, as rust reads the chip mask. It writes rows rowBegin
// up to but not including rowEnd, so threads given separate ranges need no lock, and going
// downwards lets the lattice rows be reused.
void renderRows (const PanelJob& job, RowScratch& s, int rowBegin, int rowEnd) noexcept
{
    const auto& spec = job.spec;
    const int w = job.w;
    // With wear 1 these are 0.6 and 0.11. Chip noise of 0.5 then reaches 1.21 on the border, bare
    // metal, but 0.61 well inside, still below the 0.62 where chipping begins. Wear 0 drops the
    // border term and lowers the noise by 0.11.
    const float chipWearEdge = 0.6f * spec.wear, chipWear = 0.22f * (spec.wear - 0.5f);
    // The bias is centred on 0.5: rust above that spreads the patches over the whole panel, rust
    // below it shrinks them.
    const float rustEdge = 0.5f * spec.rust, rustBias = 0.25f * (spec.rust - 0.5f);
    const float grimeAmount = 0.55f * spec.grime;
    const bool anyGrime = spec.grime < 0.0f || spec.grime > 0.0f; // with none the dark factor is exactly 1

    auto& metalRow = s.rows[metalLayer];
    auto& rustTone0Row = s.rows[rustTone0];
    auto& rustTone1Row = s.rows[rustTone0 + 1];
    const auto& metal = job.layers[metalLayer];
    const auto& rt0 = job.layers[rustTone0];
    const auto& rt1 = job.layers[rustTone0 + 1];

    for (int Y = rowBegin; Y < rowEnd; ++Y)
    {
        const float y = (float) Y / job.scale;
        const float rowDist = std::min (y, (float) job.height - y);

        fbmRow (job, s, chip0, 4, y, s.chip.data());
        fbmRow (job, s, tone0, 3, y, s.tone.data());
        fbmRow (job, s, rust0, 4, y, s.rust.data());
        if (anyGrime)
            fbmRow (job, s, grime0, 3, y, s.grime.data());
        {
            auto& row = s.rows[toneDetail];
            row.prepare (job.layers[toneDetail], job.seedPart, y);
            for (int X = 0; X < w; ++X)
                s.detail[(size_t) X] = row.at (job.layers[toneDetail], X);
        }
        {
            // This is lattice() for column X and row Y with the row's share taken once. It uses
            // pixel coordinates, so the grain stays one pixel fine at any scale.
            const uint32_t rowPart = job.seedPart + (uint32_t) Y * hashJMul;
            float* grain = s.grain.data();
            for (int X = 0; X < w; ++X)
            {
                uint32_t x = rowPart + (uint32_t) X * hashIMul;
                x ^= x >> 13;
                x *= 0x4BF19F61u;
                grain[X] = (float) ((x & 0xFFFFFFu) ^ (x >> 16)) / 16777215.0f;
            }
        }

        // The metal and rust-tone rows are prepared at the first pixel that needs them, as many
        // rows may need neither. Skipping rows is harmless, because prepare() refills both lattice
        // rows after a jump.
        bool metalReady = false, rustToneReady = false;
        // The cast holds because the images are created as ARGB. Another pixel format would have a
        // different layout in memory.
        auto* line = reinterpret_cast<juce::PixelARGB*> (job.bitmap->getLinePointer (Y));

        for (int X = 0; X < w; ++X)
        {
            const auto i = (size_t) X;
            const float grain = s.grain[i];
            const float E = job.edgeFactor (std::min (job.colDist[i], rowDist));

            const float wv = s.chip[i] + chipWearEdge * E + chipWear;
            // Chipping has two stages. At 0.70 the first mask is 1 and the second still 0, so
            // shade falls to 0.7 and draws a dark rim. By 0.735 the second mask is 1, the shading
            // is gone and metal shows.
            const float m1 = smoothstep (0.62f, 0.70f, wv);
            const float m2 = smoothstep (0.70f, 0.735f, wv);
            const float shade = 1.0f - 0.3f * m1 * (1.0f - m2);

            // The factor ranges from about 0.78 to 1.17, so a light base colour can pass 1 here.
            // The clamp at the end of the loop deals with that.
            const float tone = 0.84f + 0.26f * s.tone[i] + 0.07f * (s.detail[i] - 0.5f) + 0.06f * (grain - 0.5f);
            float r = shade * tone * job.baseR;
            float g = shade * tone * job.baseG;
            float b = shade * tone * job.baseB;

            if (m2 > 0.0f)
            {
                if (! metalReady)
                {
                    metalRow.prepare (metal, job.seedPart, y);
                    metalReady = true;
                }
                // Grey between 0.40 and 0.64, with red and green scaled slightly below blue for a
                // cold cast. It is mixed in by m2, so chip edges blend over a narrow band.
                const float mv = 0.44f + 0.16f * metalRow.at (metal, X) + 0.08f * (grain - 0.5f);
                r = r + (0.97f * mv - r) * m2;
                g = g + (0.98f * mv - g) * m2;
                b = b + (mv - b) * m2;
            }

            // Exposed metal rusts more readily. At rust 0.5 and away from the border, painted
            // areas need noise above 0.66, but fully bare metal only above 0.46.
            const float qv = s.rust[i] + rustEdge * E + 0.2f * m2 + rustBias;
            const float k = smoothstep (0.66f, 0.84f, qv);
            if (k > 0.0f)
            {
                if (! rustToneReady)
                {
                    rustTone0Row.prepare (rt0, job.seedPart, y);
                    rustTone1Row.prepare (rt1, job.seedPart, y);
                    rustToneReady = true;
                }
                float t = 0.0f;
                t += 0.5f * rustTone0Row.at (rt0, X);
                t += 0.25f * rustTone1Row.at (rt1, X);
                // The same weighting as a two-octave fbmRow(), done per pixel because just the
                // rusty pixels need it.
                t /= 0.75f;
                const float bright = 0.75f + 0.45f * grain;
                // Even full rust leaves 8 percent of what lies beneath, so paint and metal still
                // show faintly through.
                const float f = 0.92f * k;
                r = r + (bright * (0.34f + 0.32f * t) - r) * f;
                g = g + (bright * (0.14f + 0.16f * t) - g) * f;
                b = b + (bright * (0.05f + 0.06f * t) - b) * f;
            }

            float dark = 1.0f;
            if (anyGrime)
            {
                const float gv = smoothstep (0.5f, 0.95f, s.grime[i]);
                // At grime 1, a border pixel with the densest stain keeps 1 - 0.55 * 0.8, or 56
                // percent, of its brightness.
                dark = 1.0f - grimeAmount * (0.45f * E + 0.35f * gv);
            }

            const float R = std::clamp (r * dark, 0.0f, 1.0f);
            // The reduced green and blue give the whole panel a slight warm tint, whether or not
            // it has grime.
            const float G = std::clamp (g * dark * 0.98f, 0.0f, 1.0f);
            const float B = std::clamp (b * dark * 0.94f, 0.0f, 1.0f);
            // The image starts with undefined contents, so each pixel has to be written. At alpha
            // 255, premultiplied and plain colours are the same, so no scaling is needed.
            line[X].setARGB (255, toByte (R), toByte (G), toByte (B));
        }
    }
}
} // namespace

int panelWorkerCount (unsigned int hardwareThreads) noexcept
{
    // The standard library reports 0 when it can't tell the thread count, and that is treated as
    // one worker. A machine with 16 threads gets 8.
    return hardwareThreads < 2 ? 1 : (int) std::min (hardwareThreads, 8u);
}

juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec)
{
    return batteredPanel (width, height, scale, spec, panelWorkerCount (std::thread::hardware_concurrency()));
}

juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int workers)
{
    // The way a thread is started is passed in, so a caller of the detail version can supply
    // another starter, including one that throws.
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

    // The order of these members matters: the bitmap is built from the image and, being declared
    // later, is released before it.
    juce::Image image;
    std::unique_ptr<juce::Image::BitmapData> bitmap;
    PanelJob job;
    // Bands not yet finished, including those being rendered. get() hands the picture out when
    // this reaches 0.
    std::atomic<int> bandsLeft { 0 };
};

PanelSet::PanelSet (const std::vector<Request>& requests)
{
    // Bands of a few dozen rows: small enough to share out, large enough to keep each band's
    // lattice rows worth computing.
    constexpr int bandPixels = 1 << 16;
    for (size_t k = 0; k < requests.size(); ++k)
    {
        const auto& r = requests[k];
        // A scale that is not a number fails this comparison too, and so yields an empty panel.
        const bool paints = r.scale > 0.0f && r.width >= 1 && r.height >= 1;
        const int w = paints ? juce::roundToInt ((float) r.width * r.scale) : 0;
        const int h = paints ? juce::roundToInt ((float) r.height * r.scale) : 0;
        if (w < 1 || h < 1)
        {
            // The empty slot keeps panel indices equal to request indices, and get() answers it
            // with a null image.
            panels.push_back (nullptr);
            continue;
        }
        auto& panel = *panels.emplace_back (std::make_unique<Panel> (r, w, h));
        // A panel 1000 pixels wide gets bands of 65 rows, so 500 rows make 8 bands, the last with
        // 45. Anything wider than 65536 pixels falls back to single rows.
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
    // Helpers use this object until the queue is empty and have no stop signal, so destruction
    // with helpers running waits for the remaining bands, even of panels nobody asked for.
    for (auto& t : helperThreads)
        if (t.joinable())
            t.join();
}

void PanelSet::start (int helpers)
{
    for (int k = 0; k < helpers; ++k)
    {
        // Failing to start a thread costs speed, not correctness: the bands are not assigned to
        // particular helpers, so fewer of them simply take more each.
        try
        {
            helperThreads.emplace_back ([this] {
                while (renderNextBand())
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

bool PanelSet::renderNextBand()
{
    // The atomic increment hands each index to exactly one thread, so no band is painted twice.
    // The counter may run past the end, which just tells later callers that nothing is left.
    const auto i = nextBand.fetch_add (1);
    if (i >= bands.size())
        return false;

    const auto& band = bands[i];
    auto& panel = *panels[band.panel];
    // Made afresh for each band, because bands may belong to different panels whose layers differ
    // in size and seed.
    RowScratch scratch (panel.job);
    renderRows (panel.job, scratch, band.begin, band.end);

    // fetch_sub returns the value before the subtraction, so 1 means that this thread finished the
    // panel's last band, whichever band that was.
    if (panel.bandsLeft.fetch_sub (1) == 1)
    {
        // The count changes outside the lock, so the lock is taken before notifying. Otherwise a
        // thread in get() could test the count, miss this signal and then sleep for good. All
        // waiters are woken since one condition serves every panel.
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
    // Instead of idling, the caller works through the queue, which may mean painting bands of
    // other panels first. This also completes the panel when start() was never called or no helper
    // could be started.
    while (panel.bandsLeft.load() > 0 && renderNextBand())
    {
    }
    {
        std::unique_lock<std::mutex> lock (doneLock);
        // By now this panel's bands have all been taken, but another thread may still be painting
        // one.
        done.wait (lock, [&panel] { return panel.bandsLeft.load() == 0; });
    }
    // Ends write access before the picture is handed out. The job's pointer to it dangles from
    // here on, which does no harm as no band of this panel is left. A repeated call finds nothing
    // to release and returns the same image.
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
    // Rounding can leave nothing even with valid input: width 1 at scale 0.3 comes to 0 pixels.
    if (w < 1 || h < 1)
        return {};

    juce::Image image (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    PanelJob job (width, height, scale, spec, w, h);
    job.bitmap = &bitmap;

    const int n = std::clamp (workers, 1, 8);
    std::vector<RowScratch> scratch;
    scratch.reserve ((size_t) n);
    // All the scratch spaces exist before the first thread starts, so the pointers given to the
    // threads stay valid.
    for (int k = 0; k < n; ++k)
        scratch.emplace_back (job);

    std::vector<std::thread> threads;
    // Reserved up front so that storing a started thread never has to grow the vector. A failure
    // there would destroy a running thread and end the process.
    threads.reserve ((size_t) n);
    for (int k = 0; k < n; ++k)
    {
        // Each band begins where the previous one ends: 10 rows over 3 workers split into 0-3, 3-6
        // and 6-10. The 64-bit product avoids overflow, and with more workers than rows some bands
        // are simply empty.
        const int begin = (int) ((juce::int64) k * h / n);
        const int end = (int) ((juce::int64) (k + 1) * h / n);
        // Refers to the job and scratch of this call, which is valid because all threads are
        // joined before it returns.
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
    // The order of the draws is part of the look: adding, removing or swapping one changes this
    // scratch and all that follow from the same generator.
    const float x0 = area.getX() + rng.nextFloat() * area.getWidth();
    const float y0 = area.getY() + rng.nextFloat() * area.getHeight();
    float heading = twoPi * rng.nextFloat();
    const float u = rng.nextFloat();
    // Squaring u favours short scratches: u = 0.5 gives 41 units, while the longest approach 146.
    const float length = 6.0f + 140.0f * u * u;
    // Segments are about 6 units long, so 41 units make 6 of about 6.8. The minimum of 2 leaves
    // even the shortest scratch room to bend.
    s.segments = std::max (2, (int) (length / 6.0f));
    const float step = length / (float) s.segments;

    juce::Point<float> p (x0, y0);
    s.path.startNewSubPath (p);
    for (int k = 0; k < s.segments; ++k)
    {
        // Each turn is at most 0.125 radians and adds to the previous ones, so the line wanders
        // gently instead of zigzagging.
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
    // Drips start within half the spread on either side of the top point, and run for 40 to 100
    // percent of the requested length.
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
        // An even draw of the distance, rather than of the area, crowds the rust spots towards the
        // middle of the head.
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

    // One generator serves all the scratches, so raising count keeps the earlier ones and adds new
    // ones after them.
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
        // Skipped after its numbers were drawn, so the sequence for the remaining drips is not
        // disturbed.
        if (! (d.length > 0.0f)) // a run of no length has no outline (and no gradient axis)
            continue;

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x8C6A2E10), d.x, top.y, juce::Colour (0x006A2E10), d.x,
                                                 top.y + d.length, false));
        juce::Path p;
        // Two mirrored curves run from the full width at the top to a point at the bottom, while
        // the gradient fades the same brown to nothing along the way.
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
    // Dark towards the upper left and light towards the lower right makes the disc read as a
    // hollow lit from the upper left. rivet() puts its light the other way round and looks raised.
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
    // Painted from back to front: shadow, rust halo, head, rust spots, rim, slot. The halo reaches
    // 2.2 radii and must come before the head, or it would tint it.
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
    // The slot is centred on the origin so that it turns about its own middle before being moved
    // to the screw. The same shape turned a further quarter makes the cross.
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
    // A rivet of radius 6.4 has k = 2, and its shadow falls at (1, 2) instead of (0.5, 1).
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
    // The same blend as LayerRow, computed for a single point with nothing cached. It suits
    // captions, where just the printed pixels need noise.
    const float fx0 = std::floor (x), fy0 = std::floor (y);
    const auto i = (uint32_t) (int) fx0, j = (uint32_t) (int) fy0;
    const float sx = fade (x - fx0), sy = fade (y - fy0);
    const float a = lattice (seedPart, i, j), b = lattice (seedPart, i + 1u, j);
    const float c = lattice (seedPart, i, j + 1u), d = lattice (seedPart, i + 1u, j + 1u);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

float fbm (uint32_t seedPart, float px, float py, int octaves) noexcept
{
    // octaves must be 1 to 4: the table holds four entries, and with none the final division would
    // be by zero.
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
    // The remainder fits easily in 64 bits, so the casts are well defined: -5.7 truncates to -5
    // and wraps to 4294967291.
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

    // The mask has three pixels per unit of area, and the scaling transform and the divisions by 3
    // below rely on that same factor.
    const int wm = std::max (1, juce::roundToInt (area.getWidth() * 3.0f));
    const int hm = std::max (1, juce::roundToInt (area.getHeight() * 3.0f));

    juce::Image mask (juce::Image::ARGB, wm, hm, true);
    {
        // The graphics context lives in its own scope so that drawing is finished before the
        // pixels are read back.
        juce::Graphics mg (mask);
        mg.addTransform (juce::AffineTransform::scale (3.0f));
        mg.setFont (font);
        mg.setColour (colour);
        mg.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, area.getWidth(), area.getHeight()), justification, false);
    }

    // The caption's own seed, salted by where it sits, so equal words wear differently.
    const uint32_t noiseSeed = seedOf (text) ^ placeSalt (13.0f * area.getX() + 7.0f * area.getY());
    const uint32_t seedPart = noiseSeed * hashSeedMul;
    // At wear 1 the threshold is 0.94, which pits roughly 6 percent of the spots. At wear 0 it is
    // 1, which the hash can't exceed, so there are no pits.
    const float pitThreshold = 1.0f - 0.06f * wear;

    juce::Image::BitmapData bd (mask, juce::Image::BitmapData::readWrite);
    for (int R = 0; R < hm; ++R)
        for (int C = 0; C < wm; ++C)
        {
            const auto pixel = bd.getPixelColour (C, R);
            const auto alpha = pixel.getAlpha();
            if (alpha == 0) // only the print wears
                continue;

            // Dividing by 3 returns to units of area, so the size of the blotches does not depend
            // on the mask's resolution.
            const float n = fbm (seedPart, (float) C / 3.0f * 0.18f, (float) R / 3.0f * 0.18f, 3);
            const float v = std::clamp ((n - 0.58f) / 0.2f, 0.0f, 1.0f);
            const float blotch = v * v * (3.0f - 2.0f * v);
            // Halving the coordinates gives a 2 by 2 block one shared value, so pits are small
            // squares rather than single pixels.
            const bool pit = pitThreshold < lattice (seedPart, (uint32_t) (C / 2), (uint32_t) (R / 2));
            // At wear 1, a blotch of 0.5 leaves 0.3 of the print, and a pit removes it entirely.
            // The clamp is needed because both together go below 0.
            const float k = std::clamp (1.0f - 1.4f * wear * blotch - (pit ? 1.0f : 0.0f), 0.0f, 1.0f);
            const float grain = lattice (seedPart, (uint32_t) C, (uint32_t) R);
            // With alpha 200 and k = 0.3, the result lies between 51 and 60 depending on the
            // grain.
            const int a = std::min (255, juce::roundToInt ((float) alpha * (0.85f + 0.15f * grain) * k));
            bd.setPixelColour (C, R, pixel.withAlpha ((juce::uint8) std::max (0, a)));
        }
    return mask;
}
} // namespace detail

void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow)
{
    // Checked here as well as in wornMask(), so that an empty caption or area draws no shadow
    // either.
    if (text.isEmpty() || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f))
        return;

    if (shadow)
    {
        // Drawn first so that it lies beneath the print. It is plain text without wear, so the
        // shadow stays whole where the print has flaked away.
        g.setFont (font);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x6B));
        g.drawText (text, area.translated (0.45f, 0.75f), justification, false);
    }

    // Composited at the opacity of g's current colour (the shadow's, after a shadow).
    g.drawImage (detail::wornMask (text, area, font, colour, justification, wear), area);
}
} // namespace zr::tex
