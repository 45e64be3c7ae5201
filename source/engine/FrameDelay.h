#pragma once

#include <algorithm>
#include <vector>

namespace zr
{
// A delay of whole frames (one or two interleaved channels), taken in place block by
// block through a ring of the last frames: each value is swapped once with the one it
// replaces, so a block costs one pass however long the delay.
class FrameDelay
{
public:
    static constexpr int maxChannels = 2;

    // Allocates for delays up to maxDelay frames. Not for the audio thread.
    void prepare (int maxDelay, int /*maxFrames*/)
    {
        capacity = std::max (0, maxDelay);
        ring.assign ((size_t) (capacity * maxChannels), 0.0f);
        delay = std::min (delay, capacity);
        reset();
    }

    // Takes effect from the next block, with the history cleared.
    void setDelay (int frames) noexcept
    {
        delay = std::clamp (frames, 0, capacity);
        reset();
    }

    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), 0.0f);
        position = 0;
    }

    // The ring holds frames of one layout; a block of another starts it cleared.
    template <int Channels>
    void process (float* values, int frames) noexcept
    {
        if (delay == 0)
            return;
        if (Channels != layout)
        {
            reset();
            layout = Channels;
        }
        const auto size = delay * Channels;
        auto* oldest = ring.data();
        for (auto count = frames * Channels; count > 0;)
        {
            const auto run = std::min (count, size - position);
            std::swap_ranges (values, values + run, oldest + position);
            values += run;
            count -= run;
            position = position + run == size ? 0 : position + run;
        }
    }

private:
    std::vector<float> ring;
    int capacity = 0;
    int delay = 0;
    int position = 0; // where the oldest value of the ring sits
    int layout = 1;
};
} // namespace zr
