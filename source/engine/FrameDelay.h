#pragma once

#include <algorithm>
#include <vector>

namespace zr
{
// A delay of whole frames (one or two interleaved channels), taken in place block by
// block: the history, then the block, in one linear buffer.
class FrameDelay
{
public:
    static constexpr int maxChannels = 2;

    // Allocates for delays up to maxDelay frames and blocks up to maxFrames frames.
    // Not for the audio thread.
    void prepare (int maxDelay, int maxFrames)
    {
        capacity = std::max (0, maxDelay);
        buffer.assign ((size_t) ((capacity + maxFrames) * maxChannels + 8), 0.0f);
        delay = std::min (delay, capacity);
    }

    // Takes effect from the next block, with the history cleared.
    void setDelay (int frames) noexcept
    {
        delay = std::clamp (frames, 0, capacity);
        reset();
    }

    void reset() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    template <int Channels>
    void process (float* values, int frames) noexcept
    {
        if (delay == 0)
            return;
        const auto held = delay * Channels;
        const auto count = frames * Channels;
        std::copy (values, values + count, buffer.begin() + held);
        std::copy (buffer.begin(), buffer.begin() + count, values);
        std::copy (buffer.begin() + count, buffer.begin() + count + held, buffer.begin());
    }

private:
    std::vector<float> buffer;
    int capacity = 0;
    int delay = 0;
};
} // namespace zr
