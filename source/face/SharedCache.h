#pragma once

#include "face/SharedBackground.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zr
{
// What widgets make from their size, the device's pixel scale and their seeds alone (recorded
// fills, laid-out text, sprites) is the same in every face of the process, so faces share it:
// the cache keeps weak references only, and a value is freed with the last widget holding it,
// unless the face background keeps it. The background keeps one value per slot, the one made
// or found last, so the next editor of any instance finds it made; `Slot` is what of the key
// tells one widget from another (its name, say, but not its size or scale). Message thread
// only; the lock keeps two faces from making one value twice.
template <typename Key, typename Value, typename Slot>
class SharedCache
{
public:
    // The value some widget holds for `key` now, or a new one from `make`; either way kept with
    // the background picture in `slot`'s place.
    template <typename Make>
    std::shared_ptr<const Value> obtain (const Key& key, const Slot& slot, Make&& make)
    {
        std::shared_ptr<const Value> v;
        size_t slotIndex = 0;
        {
            const std::scoped_lock held (lock);
            v = find (key);
            if (v == nullptr)
            {
                v = std::make_shared<const Value> (make());
                entries.emplace_back (key, v);
            }
            slotIndex = indexOf (slot);
        }
        SharedBackground::keepWithPicture ({ this, slotIndex }, v);
        return v;
    }

    // How many values some widget holds now.
    int held()
    {
        const std::scoped_lock hold (lock);
        return (int) std::count_if (entries.begin(), entries.end(),
                                    [] (const auto& entry) { return ! entry.second.expired(); });
    }

private:
    std::shared_ptr<const Value> find (const Key& key)
    {
        std::erase_if (entries, [] (const auto& entry) { return entry.second.expired(); });
        for (const auto& [k, value] : entries)
            if (k == key)
                if (auto v = value.lock(); v != nullptr)
                    return v;
        return nullptr;
    }

    size_t indexOf (const Slot& slot)
    {
        const auto at = std::find (slots.begin(), slots.end(), slot);
        if (at != slots.end())
            return (size_t) (at - slots.begin());
        slots.push_back (slot);
        return slots.size() - 1;
    }

    std::mutex lock;
    std::vector<std::pair<Key, std::weak_ptr<const Value>>> entries;
    std::vector<Slot> slots; // every slot seen: a few per kind of widget
};

// The slot of a cache whose values the background keeps one of, whatever the key.
struct OneSlot
{
    bool operator== (const OneSlot&) const = default;
};
} // namespace zr
