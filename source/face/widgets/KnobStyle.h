#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace zr
{
// The four dial bodies a knob can have: the bar (the default), the big chrome one, the small
// edge dial and the numbered selector.
enum class KnobStyle
{
    bar,
    big,
    small,
    selector
};

// What each style sets apart from the others beyond its drawing.
struct KnobStyleTraits
{
    float sweepStart, sweepEnd; // radians, clockwise from twelve o'clock
    int dragPixels;             // pointer travel for the whole range
    float hubRadius;            // the non-turning hub picture's radius, in dial radii
};

// In the order of KnobStyle. Selectors sweep ten to two o'clock; every other knob half past
// seven to half past four.
inline constexpr std::array<KnobStyleTraits, 4> knobStyles { {
    { 3.9269910f, 8.6393805f, 280, 0.4f },  // bar
    { 3.9269910f, 8.6393805f, 280, 0.42f }, // big
    { 3.9269910f, 8.6393805f, 280, 0.37f }, // small
    { 5.2359877f, 7.3303833f, 110, 0.4f },  // selector
} };

constexpr const KnobStyleTraits& traitsOf (KnobStyle style) { return knobStyles[(size_t) style]; }

// The style is kept on the slider, where the look-and-feel that draws it finds it.
inline const juce::Identifier knobStyleProperty { "knobStyle" };

inline void setKnobStyle (juce::Slider& slider, KnobStyle style)
{
    slider.getProperties().set (knobStyleProperty, (int) style);
}

// A slider given no style (or a value no style has) is drawn as a bar.
inline KnobStyle knobStyleOf (const juce::Slider& slider)
{
    const int v = slider.getProperties().getWithDefault (knobStyleProperty, (int) KnobStyle::bar);
    return v >= 0 && v < (int) knobStyles.size() ? (KnobStyle) v : KnobStyle::bar;
}
} // namespace zr
