#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr
{
// A widget whose paint begins with drawing that never changes on the face: it depends only on
// the widget's size, place and seeds and on the device's pixel scale, never on a value, the
// pointer or the focus. The face draws that part once into its background copy for the device
// size (shared by every face of that size) and tells the widget, whose paint then leaves it
// out and draws only what lies over it. A widget on its own draws all of it.
class Underlay
{
public:
    virtual ~Underlay() = default;

    // The part that never changes, in the widget's own coordinates, as its paint draws it first.
    virtual void paintUnderlay (juce::Graphics& g) = 0;

    // Set by the face while its background carries the underlay.
    virtual void setUnderlayOnBackground (bool onBackground) { underlayOnBackground = onBackground; }
    bool isUnderlayOnBackground() const noexcept { return underlayOnBackground; }

protected:
    bool underlayOnBackground = false;
};
} // namespace zr
