#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace zr
{
// The face background is the same picture in every instance (drawn from fixed seeds), so the
// process keeps one: every processor that has opened an editor holds it, and it is freed when
// the last of them is destroyed. Faces showing it at one device size share one resampled copy;
// the copy made last stays with the picture, so the next editor at that size need not resample,
// and any other is freed with the last face showing it. The process keeps only weak references,
// never a picture of its own. Message thread only: the calls take a lock, and the render runs under it so that
// two editors opening at once still make one picture.
class SharedBackground
{
public:
    using Picture = std::shared_ptr<const juce::Image>;

    // The picture some processor holds now, or, when none does, a new one from `render`.
    static Picture obtain (const std::function<juce::Image()>& render);

    // `source` resampled to `width` x `height` device pixels at `pixelScale` pixels per unit by
    // `resample`, or the copy another face already holds of it. A copy keeps its source alive.
    // `withUnderlays` tells copies that carry the widgets' underlays from those that do not.
    static Picture resampled (const juce::Image& source, int width, int height, float pixelScale, bool withUnderlays,
                              const std::function<juce::Image()>& resample);

    // One value the picture keeps: a SharedCache and one of its slots.
    struct KeptSlot
    {
        const void* cache;
        size_t index;
        // Ordered for the map of kept values (a defaulted <=> trips clang's null-pointer warning).
        bool operator<(const KeptSlot& other) const noexcept
        {
            return std::less<const void*>() (cache, other.cache) || (cache == other.cache && index < other.index);
        }
    };

    // Keeps `value` for as long as some processor holds the picture, in place of whatever was
    // kept under `slot` before: what a face made once then outlives its editor, so the next
    // editor of any instance finds it made. Kept nowhere when no processor holds the picture.
    // SharedCache calls it for every value it hands out.
    static void keepWithPicture (KeptSlot slot, std::shared_ptr<const void> value);

    // Whether any processor holds the background now, and how many resampled copies are held.
    static bool isHeld();
    static int resampledCopiesHeld();
};
} // namespace zr
