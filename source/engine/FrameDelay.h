#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

namespace zr
{
// A delay of whole frames (one or two interleaved channels), taken in place block by
// block: the block moves up by the delay within itself, the history fills the gap, and
// the block's last frames become the history (each value moved once, the history's
// few twice).
class FrameDelay
{
public:
    static constexpr int maxChannels = 2;

    // Allocates for delays up to maxDelay frames, blocks of any length (maxFrames, the
    // longest a caller gives, needs no room of its own). Not for the audio thread.
    void prepare (int maxDelay, [[maybe_unused]] int maxFrames)
    {
        capacity = std::max (0, maxDelay);
        history.assign ((size_t) (capacity * maxChannels), 0.0f);
        leaving.assign (history.size(), 0.0f);
        delay = std::min (delay, capacity);
    }

    // Takes effect from the next block, with the history cleared.
    void setDelay (int frames) noexcept
    {
        delay = std::clamp (frames, 0, capacity);
        reset();
    }

    void reset() noexcept { std::fill (history.begin(), history.end(), 0.0f); }

    template <int Channels>
    void process (float* values, int frames) noexcept
    {
        if (delay == 0)
            return;
        const auto held = (size_t) (delay * Channels);
        const auto count = (size_t) (frames * Channels);
        float* const past = history.data();
        if (count >= held)
        {
            // The block's last frames leave it; the rest moves up; the history comes in.
            std::copy (values + (count - held), values + count, leaving.data());
            std::memmove (values + held, values, (count - held) * sizeof (float));
            std::copy (past, past + held, values);
            std::copy (leaving.data(), leaving.data() + held, past);
        }
        else
        {
            // A block shorter than the delay: it comes out of the history's front, the
            // history moves down, and the block joins its end.
            std::copy (values, values + count, leaving.data());
            std::copy (past, past + count, values);
            std::memmove (past, past + count, (held - count) * sizeof (float));
            std::copy (leaving.data(), leaving.data() + count, past + (held - count));
        }
    }

private:
    std::vector<float> history; // the last delay frames, oldest first
    std::vector<float> leaving; // room for the frames that leave a block (at most the delay's)
    int capacity = 0;
    int delay = 0;
};
} // namespace zr
