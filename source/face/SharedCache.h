#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zr
{
// What widgets make from their size, the device's pixel scale and their seeds alone (recorded
// fills, laid-out text) is the same in every face of the process, so faces share it: the cache
// keeps weak references only, and a value is freed with the last widget holding it. Message
// thread only; the lock keeps two faces from making one value twice.
template <typename Key, typename Value>
class SharedCache
{
public:
    // The value some widget holds for `key` now, or a new one from `make`.
    template <typename Make>
    std::shared_ptr<const Value> obtain (const Key& key, Make&& make)
    {
        const std::scoped_lock held (lock);
        std::erase_if (entries, [] (const auto& entry) { return entry.second.expired(); });
        for (const auto& [k, value] : entries)
            if (k == key)
                if (auto v = value.lock(); v != nullptr)
                    return v;
        auto v = std::make_shared<const Value> (make());
        entries.emplace_back (key, v);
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
    std::mutex lock;
    std::vector<std::pair<Key, std::weak_ptr<const Value>>> entries;
};
} // namespace zr
