#include "face/SharedBackground.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace zr
{
namespace
{
    // A resampled copy and the image it was made from: holding the copy holds the source, so the
    // source's address cannot be reused for another image while the copy is in the list.
    struct Resampled
    {
        juce::Image source;
        float pixelScale;
        bool withUnderlays;
        juce::Image copy;
    };

    // The picture and the copy last resampled from it, kept as long as the picture: the next
    // editor at that size paints without resampling.
    struct Held
    {
        juce::Image picture;
        std::shared_ptr<const Resampled> lastCopy;
        std::map<SharedBackground::KeptSlot, std::shared_ptr<const void>> kept;
    };

    // Weak references only: what no face or processor holds is freed at once.
    struct Cache
    {
        // Recursive: a copy's resampling draws the widgets' underlays, and a widget may keep
        // what it made for them with the picture from within.
        std::recursive_mutex lock;
        std::weak_ptr<Held> background;
        std::vector<std::weak_ptr<const Resampled>> copies;
    };

    std::shared_ptr<const Resampled> find (const Cache& c, const juce::Image& source, int width, int height,
                                           float pixelScale, bool withUnderlays)
    {
        for (const auto& entry : c.copies)
            if (auto r = entry.lock(); r != nullptr && r->source == source
                                       && juce::exactlyEqual (r->pixelScale, pixelScale) && r->copy.getWidth() == width
                                       && r->copy.getHeight() == height && r->withUnderlays == withUnderlays)
                return r;
        return nullptr;
    }

    Cache& cache()
    {
        static Cache c;
        return c;
    }
} // namespace

SharedBackground::Picture SharedBackground::obtain (const std::function<juce::Image()>& render)
{
    auto& c = cache();
    const std::scoped_lock held (c.lock);
    auto h = c.background.lock();
    if (h == nullptr)
    {
        h = std::make_shared<Held> (Held { render(), nullptr, {} });
        c.background = h;
    }
    return { h, &h->picture };
}

SharedBackground::Picture SharedBackground::resampled (const juce::Image& source, int width, int height,
                                                       float pixelScale, bool withUnderlays,
                                                       const std::function<juce::Image()>& resample)
{
    auto& c = cache();
    const std::scoped_lock held (c.lock);
    std::erase_if (c.copies, [] (const auto& entry) { return entry.expired(); });
    auto r = find (c, source, width, height, pixelScale, withUnderlays);
    if (r == nullptr)
    {
        r = std::make_shared<const Resampled> (Resampled { source, pixelScale, withUnderlays, resample() });
        c.copies.push_back (r);
    }
    if (const auto h = c.background.lock(); h != nullptr && h->picture == source)
        h->lastCopy = r;
    return { r, &r->copy };
}

void SharedBackground::keepWithPicture (KeptSlot slot, std::shared_ptr<const void> value)
{
    std::shared_ptr<const void> replaced; // freed after the lock is let go
    auto& c = cache();
    const std::scoped_lock held (c.lock);
    if (const auto h = c.background.lock(); h != nullptr)
        replaced = std::exchange (h->kept[slot], std::move (value));
}

bool SharedBackground::isHeld()
{
    auto& c = cache();
    const std::scoped_lock held (c.lock);
    return ! c.background.expired();
}

int SharedBackground::resampledCopiesHeld()
{
    auto& c = cache();
    const std::scoped_lock held (c.lock);
    return (int) std::count_if (c.copies.begin(), c.copies.end(), [] (const auto& entry) { return ! entry.expired(); });
}
} // namespace zr
