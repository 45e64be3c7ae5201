/*
 * Builds a parameter's host strings from its table entry: the row supplies the stem or title, the
 * entry's band the number. Band 0 marks a parameter outside the bands, and no number is added
 * then. The index is not range-checked, so callers must keep it from 0 to count - 1.
 */
#include "state/ParameterTable.h"

namespace zr::param
{
namespace
{
    juce::String text (std::string_view s) { return juce::String (s.data(), s.size()); }

    constexpr std::string_view groupStem (Group group) noexcept
    {
        switch (group)
        {
            case Group::xover: return "xover";
            case Group::band: return "band";
            case Group::master: return "master";
        }
        return {};
    }

    constexpr std::string_view groupTitle (Group group) noexcept
    {
        switch (group)
        {
            case Group::xover: return "Crossover";
            case Group::band: return "Band";
            case Group::master: return "Master";
        }
        return {};
    }

    juce::String numbered (std::string_view stem, int band)
    {
        return band > 0 ? text (stem) + juce::String (band) : text (stem);
    }
} // namespace

juce::String idOf (int index) { return numbered (rowOf (index).id, table[(size_t) index].band); }

juce::String nameOf (int index)
{
    const auto band = table[(size_t) index].band;
    return band > 0 ? groupNameOf (index) + " " + text (rowOf (index).name) : text (rowOf (index).name);
}

// Every parameter of one band yields the same string here, which createLayout compares to find
// where a group ends.
juce::String groupIdOf (int index) { return numbered (groupStem (rowOf (index).group), table[(size_t) index].band); }

juce::String groupNameOf (int index)
{
    const auto band = table[(size_t) index].band;
    const auto title = text (groupTitle (rowOf (index).group));
    return band > 0 ? title + " " + juce::String (band) : title;
}
} // namespace zr::param
