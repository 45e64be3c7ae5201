/*
 * Paints several panels together by cutting them into bands of rows, which threads claim from one
 * shared counter. The constructor lists the bands before any thread runs, start() adds helpers,
 * and get() paints on the calling thread too. Each panel counts its unfinished bands, and the
 * thread that finishes the last one wakes the waiters.
 */
#include "face/texture/PanelSet.h"
#include "face/texture/PanelRows.h"

#include <algorithm>

namespace zr::tex
{
using namespace noise;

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
            // An empty slot keeps panel indices equal to request indices; get() answers it with a
            // null image.
            panels.push_back (nullptr);
            continue;
        }
        auto& panel = *panels.emplace_back (std::make_unique<Panel> (r, w, h));
        // At w = 1000 this is 65 rows, so h = 200 gives 0-65, 65-130, 130-195 and 195-200. Above
        // 65536 columns the quotient is 0, and the loop below would never advance.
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
    // Helpers leave only when no band is unclaimed, so this also waits for unrequested panels.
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
        // Without the lock, the notification could fall between a waiter's check of bandsLeft and
        // its sleep, and be lost.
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
    // Bands come in request order, so this may paint earlier panels first. Once none is unclaimed,
    // other threads hold this panel's remaining bands.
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
} // namespace zr::tex
