#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <thread>

namespace zr::tex
{
// What a generated panel looks like.
struct PanelSpec
{
    juce::Colour base;  // enamel colour; alpha ignored
    float wear = 0.0f;  // paint chipped off, everywhere and towards the border
    float rust = 0.0f;  // rust grown, everywhere and towards the border
    float edge = 0.0f;  // width of the border zone (logical pixels)
    float grime = 0.0f; // darkening near the border and in blotches
    uint32_t seed = 0;  // noise pattern
};

// An opaque ARGB image of roundToInt(width * scale) x roundToInt(height * scale)
// pixels showing a chipped, rusted and grimy enamelled panel. Rows are spread over
// worker threads; the result never depends on how many.
juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec);

// The same with an explicit worker count (clamped to 1 ... 8).
juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int workers);

// How many workers batteredPanel uses on a machine reporting this many hardware threads.
int panelWorkerCount (unsigned int hardwareThreads) noexcept;

namespace detail
{
    // Starts one panel worker; may throw std::system_error like std::thread does.
    using ThreadStarter = std::function<std::thread (std::function<void()>)>;

    // batteredPanel with the thread start replaceable, so a failing start can be exercised.
    juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int workers,
                               const ThreadStarter& startThread);
} // namespace detail
} // namespace zr::tex
