/*
 * Looks each table parameter up once by its identifier, then serves reads by index through the
 * kept pointers. Both read and savable fall back to the recorded value when the raw one is NaN or
 * infinite.
 */
#include "state/ParameterValues.h"

#include <cmath>

namespace zr
{
ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& apvts)
{
    for (int i = 0; i < numParameters; ++i)
    {
        auto* param = apvts.getParameter (param::idOf (i));
        jassert (param != nullptr && param->getParameterIndex() == i); // the layout is the table's
        auto& value = values[(size_t) i];
        value.raw = apvts.getRawParameterValue (param->getParameterID());
        // getDefaultValue is normalised, while raw values are in the parameter's own units, so the
        // default is converted first.
        value.lastFinite.store (param->convertFrom0to1 (param->getDefaultValue()));
    }
}

float ParameterValues::read (int index) noexcept
{
    auto& value = values[(size_t) index];
    const auto now = value.raw->load();
    if (! std::isfinite (now))
        return value.lastFinite.load (std::memory_order_relaxed);
    value.lastFinite.store (now, std::memory_order_relaxed);
    return now;
}

float ParameterValues::savable (int index) const noexcept
{
    const auto& value = values[(size_t) index];
    const auto now = value.raw->load();
    return std::isfinite (now) ? now : value.lastFinite.load (std::memory_order_relaxed);
}
} // namespace zr
