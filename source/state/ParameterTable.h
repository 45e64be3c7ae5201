#pragma once

#include "engine/EngineSettings.h" // the band edges' defaults
#include "engine/ShapeModel.h"
#include "state/ParamIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string_view>

// Every host parameter in one table: what a host, the state and the tool know of it.
// The layout, the parameter count and every index into the parameters follow from it;
// what a parameter does (the engine) and where it sits (the face) are decided there.
namespace zr::param
{
enum class Group
{
    xover,
    band, // a row here stands for one parameter per band, its groups "band1".."band4"
    master
};

enum class Mapping
{
    logarithmic, // min * (max / min) ^ normalised
    linear,      // on steps of `step`
    choice,      // the names' indices, 0 to max
    toggle       // off (0) or on (1)
};

// How a value reads in a host and on the face.
enum class ValueText
{
    hz,         // "136 Hz", "4.05 kHz"
    lowCutHz,   // "Off" where the low cut disengages, else hz
    highCutHz,  // "Off" where the high cut disengages, else hz
    decibels,   // "+6.0 dB"
    percent,    // "56 %"
    shapeNames, // zr::shapeNames
    qualityNames,
    offOn
};

struct Row
{
    std::string_view id;   // a band row's stem: "drive" is "drive1".."drive4"
    std::string_view name; // a band row's follows its band: "Band 3 Drive"
    Group group;
    Mapping mapping;
    float min, max, step; // step 0: continuous
    float defaultValue;
    std::string_view unit;
    ValueText text;
    bool automatable;
    int versionHint; // raised for a parameter added after the first release
    // Part of a sound: a program writes it and each of the A and B settings holds its own.
    // The user's settings around the sound (the quality mode, the bypass, delta listen) are not.
    bool sound;
};

// In host order. A new parameter goes last (a row elsewhere moves the host index, and the
// LV2 port, of every parameter after it), its version hint one above the highest here.
// clang-format off
inline constexpr std::array rows {
    //  id          name           group          mapping               min      max       step   default            unit  text                     automatable  version  sound
    Row { "lowCut",  "Low Cut",     Group::xover,  Mapping::logarithmic, 20.0f,   1000.0f,  0.0f,  defaultEdgesHz[0], "Hz", ValueText::lowCutHz,     true,        1, true },
    Row { "xover1",  "Crossover 1", Group::xover,  Mapping::logarithmic, 30.0f,   3000.0f,  0.0f,  defaultEdgesHz[1], "Hz", ValueText::hz,           true,        1, true },
    Row { "xover2",  "Crossover 2", Group::xover,  Mapping::logarithmic, 100.0f,  8000.0f,  0.0f,  defaultEdgesHz[2], "Hz", ValueText::hz,           true,        1, true },
    Row { "xover3",  "Crossover 3", Group::xover,  Mapping::logarithmic, 300.0f,  16000.0f, 0.0f,  defaultEdgesHz[3], "Hz", ValueText::hz,           true,        1, true },
    Row { "highCut", "High Cut",    Group::xover,  Mapping::logarithmic, 1000.0f, 22000.0f, 0.0f,  defaultEdgesHz[4], "Hz", ValueText::highCutHz,    true,        1, true },
    Row { "drive",   "Drive",       Group::band,   Mapping::linear,      -24.0f,  24.0f,    0.01f, 0.0f,              "dB", ValueText::decibels,     true,        1, true },
    Row { "level",   "Level",       Group::band,   Mapping::linear,      -18.0f,  18.0f,    0.01f, 0.0f,              "dB", ValueText::decibels,     true,        1, true },
    Row { "shape",   "Shape",       Group::band,   Mapping::choice,      0.0f,    (float) (numShapeModels - 1), 1.0f, 0.0f, "", ValueText::shapeNames, true,    1, true },
    Row { "bmix",    "Mix",         Group::band,   Mapping::linear,      0.0f,    100.0f,   0.1f,  100.0f,            "%",  ValueText::percent,      true,        1, true },
    Row { "solo",    "Solo",        Group::band,   Mapping::toggle,      0.0f,    1.0f,     1.0f,  0.0f,              "",   ValueText::offOn,        true,        1, true },
    Row { "mute",    "Mute",        Group::band,   Mapping::toggle,      0.0f,    1.0f,     1.0f,  0.0f,              "",   ValueText::offOn,        true,        1, true },
    Row { "input",   "Input",       Group::master, Mapping::linear,      -24.0f,  24.0f,    0.01f, 0.0f,              "dB", ValueText::decibels,     true,        1, true },
    Row { "output",  "Output",      Group::master, Mapping::linear,      -36.0f,  12.0f,    0.01f, 0.0f,              "dB", ValueText::decibels,     true,        1, true },
    Row { "mix",     "Mix",         Group::master, Mapping::linear,      0.0f,    100.0f,   0.1f,  100.0f,            "%",  ValueText::percent,      true,        1, true },
    // Automatable: a switch waits in silence until the host has been told the new latency.
    Row { "quality", "Quality",     Group::master, Mapping::choice,      0.0f,    1.0f,     1.0f,  0.0f,              "",   ValueText::qualityNames, true,        2, false },
    // The plug-in's own bypass (getBypassParameter()), which VST3, LV2 and the Standalone use.
    Row { "bypass",  "Bypass",      Group::master, Mapping::toggle,      0.0f,    1.0f,     1.0f,  0.0f,              "",   ValueText::offOn,        true,        3, false },
    // Delta listen: what the plug-in changes, the output less the phase-matched clean sum.
    Row { "delta",   "Delta",       Group::master, Mapping::toggle,      0.0f,    1.0f,     1.0f,  0.0f,              "",   ValueText::offOn,        true,        4, false },
};
// clang-format on

// One host parameter: its row, and its band (1-4) for a band row, else 0.
struct Parameter
{
    int row;
    int band;
};

constexpr int countOf (Group group) noexcept
{
    int n = 0;
    for (const auto& r : rows)
        n += r.group == group ? 1 : 0;
    return n;
}

inline constexpr int rowsPerBand = countOf (Group::band);
inline constexpr int count = (int) rows.size() - rowsPerBand + rowsPerBand * numBands;

// The band rows are one run, so each band's parameters are one run in host order.
constexpr bool bandRowsAreOneRun() noexcept
{
    int first = -1, last = -1;
    for (int r = 0; r < (int) rows.size(); ++r)
        if (rows[(size_t) r].group == Group::band)
            last = r, first = first < 0 ? r : first;
    return last - first + 1 == rowsPerBand;
}
static_assert (bandRowsAreOneRun(), "the band rows must follow one another");

// Every row's group is one run too: a host shows each group once.
constexpr bool groupsAreRuns() noexcept
{
    for (size_t r = 1; r < rows.size(); ++r)
        for (size_t earlier = 0; earlier + 1 < r; ++earlier)
            if (rows[earlier].group == rows[r].group && rows[r - 1].group != rows[r].group)
                return false;
    return true;
}
static_assert (groupsAreRuns(), "a group's rows must follow one another");

constexpr bool rowsAreSound() noexcept
{
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];
        if (row.id.empty() || row.name.empty() || ! (row.min < row.max) || row.defaultValue < row.min
            || row.defaultValue > row.max || row.versionHint < 1)
            return false;
        for (size_t other = 0; other < r; ++other)
            if (rows[other].id == row.id)
                return false;
    }
    return true;
}
static_assert (rowsAreSound(), "each row needs an id of its own, a name, a range and a default within it");

// Every parameter in host order (the parameter index).
inline constexpr auto table = [] {
    std::array<Parameter, count> all {};
    size_t next = 0;
    for (int r = 0; r < (int) rows.size(); ++r)
    {
        if (rows[(size_t) r].group != Group::band)
            all[next++] = { r, 0 };
        else if (r == 0 || rows[(size_t) r - 1].group != Group::band)
            for (int b = 1; b <= numBands; ++b)
                for (int k = 0; k < rowsPerBand; ++k)
                    all[next++] = { r + k, b };
    }
    return all;
}();

// A parameter's index; an identifier not in the table stops the build.
consteval int indexOf (std::string_view id, int band = 0)
{
    for (int i = 0; i < count; ++i)
        if (rows[(size_t) table[(size_t) i].row].id == id && table[(size_t) i].band == band)
            return i;
    throw "no such parameter";
}

// Where each band's copy of a band row sits.
struct BandIndex
{
    int first;
    constexpr int of (int band) const noexcept { return first + (band - 1) * rowsPerBand; }
};

consteval BandIndex bandIndexOf (std::string_view stem) { return { indexOf (stem, 1) }; }

constexpr const Row& rowOf (int index) noexcept { return rows[(size_t) table[(size_t) index].row]; }

// The parameters the engine's settings are read from and the programs write, by name.
inline constexpr std::array<int, 5> edges { indexOf ("lowCut"), indexOf ("xover1"), indexOf ("xover2"),
                                            indexOf ("xover3"), indexOf ("highCut") };
inline constexpr auto drive = bandIndexOf ("drive");
inline constexpr auto level = bandIndexOf ("level");
inline constexpr auto shape = bandIndexOf ("shape");
inline constexpr auto bandMix = bandIndexOf ("bmix");
inline constexpr auto solo = bandIndexOf ("solo");
inline constexpr auto mute = bandIndexOf ("mute");
// Whether a parameter is part of a sound, and how many are: a program's writes, an A or B setting's values.
constexpr bool isSound (int index) noexcept { return rowOf (index).sound; }

constexpr int countOfSound() noexcept
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += isSound (i) ? 1 : 0;
    return n;
}
inline constexpr int soundCount = countOfSound();

inline constexpr int input = indexOf ("input");
inline constexpr int output = indexOf ("output");
inline constexpr int mix = indexOf ("mix");
inline constexpr int quality = indexOf ("quality");
inline constexpr int bypass = indexOf ("bypass");
inline constexpr int delta = indexOf ("delta");

// The host's strings for a parameter: "drive3", "Band 3 Drive"; its group's "band3", "Band 3".
juce::String idOf (int index);
juce::String nameOf (int index);
juce::String groupIdOf (int index);
juce::String groupNameOf (int index);
} // namespace zr::param

namespace zr
{
inline constexpr int numParameters = param::count;
}
