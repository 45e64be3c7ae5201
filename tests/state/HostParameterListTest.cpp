/*
 * Builds a fresh processor and compares its host-visible parameters and groups with two
 * hand-written tables, by exact equality. The parameter test walks the host's list and the table
 * with one index, so the row order in the table is itself checked. For each row it reads identity,
 * group, range, default and flags, then asks the parameter for its text at four normalised
 * positions. The group test checks the tree on its own: order, names, separator and depth.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <string>
#include <vector>

// The parameter list exactly as a host sees it, written out here by hand: a change to
// any of it moves a host's automation, a saved project or a control surface's map.
namespace
{
// One row for each parameter, in host order. The rows are filled by position, so moving or adding
// a field means editing every row to match.
struct Expected
{
    const char* id;
    const char* name;
    // Holds the group's ID, not its display name: "xover" here, where the host shows "Crossover".
    // The display names are checked through expectedGroups.
    const char* group;
    // In real units, not normalised, and compared without tolerance. An interval of 0 means the
    // range has no grid. The default is the float left after a trip through the normalised range
    // and back, which is why two crossovers read 742.000061 and 4045.99976 rather than whole
    // numbers.
    float min, max, interval, defaultValue;
    const char* label;
    // For a stepped parameter this counts values, not gaps: shape runs from 0 to 4 in steps of 1,
    // giving 5.
    int numSteps;
    // Discrete and boolean are separate: shape and quality are stepped but not boolean, while
    // solo, mute, bypass and delta are both.
    bool discrete, boolean, automatable;
    int versionHint;
    // The value text at normalised 0, at the default, at 0.5 and at 1.
    const char* texts[4];
};

// The framework's step count for a float parameter, whatever its interval.
constexpr int continuous = 0x7fffffff;

// clang-format off
const std::vector<Expected> expectedList {
    { "lowCut",  "Low Cut",      "xover",  20,   1000,  0,     25,    "Hz", continuous, false, false, true,  1, { "Off", "25 Hz", "141 Hz", "1.00 kHz" } },
    { "xover1",  "Crossover 1",  "xover",  30,   3000,  0,     136,   "Hz", continuous, false, false, true,  1, { "30 Hz", "136 Hz", "300 Hz", "3.00 kHz" } },
    { "xover2",  "Crossover 2",  "xover",  100,  8000,  0,     742.000061f, "Hz", continuous, false, false, true,  1, { "100 Hz", "742 Hz", "894 Hz", "8.00 kHz" } },
    { "xover3",  "Crossover 3",  "xover",  300,  16000, 0,     4045.99976f, "Hz", continuous, false, false, true,  1, { "300 Hz", "4.05 kHz", "2.19 kHz", "16.0 kHz" } },
    { "highCut", "High Cut",     "xover",  1000, 22000, 0,     22000, "Hz", continuous, false, false, true,  1, { "1.00 kHz", "Off", "4.69 kHz", "Off" } },
    { "drive1",  "Band 1 Drive", "band1",  -24,  24,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-24.0 dB", "0.0 dB", "0.0 dB", "+24.0 dB" } },
    { "level1",  "Band 1 Level", "band1",  -18,  18,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-18.0 dB", "0.0 dB", "0.0 dB", "+18.0 dB" } },
    { "shape1",  "Band 1 Shape", "band1",  0,    4,     1,     0,     "",   5,          true,  false, true,  1, { "Tube", "Tube", "Transistor", "Fold" } },
    { "bmix1",   "Band 1 Mix",   "band1",  0,    100,   0.1f,  100,   "%",  continuous, false, false, true,  1, { "0 %", "100 %", "50 %", "100 %" } },
    { "solo1",   "Band 1 Solo",  "band1",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "mute1",   "Band 1 Mute",  "band1",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "drive2",  "Band 2 Drive", "band2",  -24,  24,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-24.0 dB", "0.0 dB", "0.0 dB", "+24.0 dB" } },
    { "level2",  "Band 2 Level", "band2",  -18,  18,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-18.0 dB", "0.0 dB", "0.0 dB", "+18.0 dB" } },
    { "shape2",  "Band 2 Shape", "band2",  0,    4,     1,     0,     "",   5,          true,  false, true,  1, { "Tube", "Tube", "Transistor", "Fold" } },
    { "bmix2",   "Band 2 Mix",   "band2",  0,    100,   0.1f,  100,   "%",  continuous, false, false, true,  1, { "0 %", "100 %", "50 %", "100 %" } },
    { "solo2",   "Band 2 Solo",  "band2",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "mute2",   "Band 2 Mute",  "band2",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "drive3",  "Band 3 Drive", "band3",  -24,  24,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-24.0 dB", "0.0 dB", "0.0 dB", "+24.0 dB" } },
    { "level3",  "Band 3 Level", "band3",  -18,  18,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-18.0 dB", "0.0 dB", "0.0 dB", "+18.0 dB" } },
    { "shape3",  "Band 3 Shape", "band3",  0,    4,     1,     0,     "",   5,          true,  false, true,  1, { "Tube", "Tube", "Transistor", "Fold" } },
    { "bmix3",   "Band 3 Mix",   "band3",  0,    100,   0.1f,  100,   "%",  continuous, false, false, true,  1, { "0 %", "100 %", "50 %", "100 %" } },
    { "solo3",   "Band 3 Solo",  "band3",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "mute3",   "Band 3 Mute",  "band3",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "drive4",  "Band 4 Drive", "band4",  -24,  24,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-24.0 dB", "0.0 dB", "0.0 dB", "+24.0 dB" } },
    { "level4",  "Band 4 Level", "band4",  -18,  18,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-18.0 dB", "0.0 dB", "0.0 dB", "+18.0 dB" } },
    { "shape4",  "Band 4 Shape", "band4",  0,    4,     1,     0,     "",   5,          true,  false, true,  1, { "Tube", "Tube", "Transistor", "Fold" } },
    { "bmix4",   "Band 4 Mix",   "band4",  0,    100,   0.1f,  100,   "%",  continuous, false, false, true,  1, { "0 %", "100 %", "50 %", "100 %" } },
    { "solo4",   "Band 4 Solo",  "band4",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "mute4",   "Band 4 Mute",  "band4",  0,    1,     1,     0,     "",   2,          true,  true,  true,  1, { "Off", "Off", "On", "On" } },
    { "input",   "Input",        "master", -24,  24,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-24.0 dB", "0.0 dB", "0.0 dB", "+24.0 dB" } },
    { "output",  "Output",       "master", -36,  12,    0.01f, 0,     "dB", continuous, false, false, true,  1, { "-36.0 dB", "0.0 dB", "-12.0 dB", "+12.0 dB" } },
    { "mix",     "Mix",          "master", 0,    100,   0.1f,  100,   "%",  continuous, false, false, true,  1, { "0 %", "100 %", "50 %", "100 %" } },
    { "quality", "Quality",      "master", 0,    1,     1,     0,     "",   2,          true,  false, true,  2, { "Standard", "Standard", "Standard", "High" } },
    { "bypass",  "Bypass",       "master", 0,    1,     1,     0,     "",   2,          true,  true,  true,  3, { "Off", "Off", "On", "On" } },
    { "delta",   "Delta",        "master", 0,    1,     1,     0,     "",   2,          true,  true,  true,  4, { "Off", "Off", "On", "On" } },
};
// clang-format on

struct ExpectedGroup
{
    // Has to match the group strings used in the parameter rows, since both name the same groups
    // by ID.
    const char* id;
    const char* name;
};

// In tree order, because the test compares by position.
const ExpectedGroup expectedGroups[] { { "xover", "Crossover" }, { "band1", "Band 1" }, { "band2", "Band 2" },
                                       { "band3", "Band 3" },    { "band4", "Band 4" }, { "master", "Master" } };

// Finds the group by searching, since it asks each group in the tree whether it holds the
// parameter directly. Nested groups are searched too, but their parameters don't count for the
// parent, so the result is the innermost group's ID. The const_cast only satisfies the signature
// of contains, which compares pointers and changes nothing.
juce::String groupOf (zr::ZR4Processor& p, const juce::AudioProcessorParameter& param)
{
    for (auto* group : p.getParameterTree().getSubgroups (true))
        if (group->getParameters (false).contains (const_cast<juce::AudioProcessorParameter*> (&param)))
            return group->getID();
    // A parameter outside every group gives an empty string, which matches no row and so fails the
    // caller's check.
    return {};
}
} // namespace

TEST (HostParameterList, EveryParameterInHostOrderAsWrittenHere)
{
    zr::ZR4Processor p;
    const auto& params = p.getParameters();
    // Stops the test when the counts differ, because the loop indexes expectedList by the host's
    // count and would run past its end if the host had more.
    ASSERT_EQ (params.size(), (int) expectedList.size());

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& e = expectedList[(size_t) i];
        // The host's list holds base-class pointers, while the ID, range and version hint used
        // below need the ranged type.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr) << i;
        EXPECT_EQ (param->getParameterIndex(), i) << e.id;
        // Reports the index rather than e.id, as the ID is the very thing in doubt here. Text
        // comparisons in this loop have a juce::String on the left, so they compare characters,
        // not pointers.
        EXPECT_EQ (param->getParameterID(), e.id) << i;
        EXPECT_EQ (param->getName (64), e.name) << e.id;
        EXPECT_EQ (groupOf (p, *param), e.group) << e.id;

        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, e.min) << e.id;
        EXPECT_EQ (range.end, e.max) << e.id;
        EXPECT_EQ (range.interval, e.interval) << e.id;
        // getDefaultValue is normalised, so it goes back through the range before it can meet the
        // table. For lowCut, about 0.057 becomes 25 Hz.
        const auto defaultValue = range.convertFrom0to1 (param->getDefaultValue());
        // Nine significant digits are enough to tell any two floats apart, so a failure prints a
        // value that can be compared with the table's literal digit for digit.
        EXPECT_EQ (defaultValue, e.defaultValue) << e.id << std::setprecision (9) << " " << defaultValue;
        // The same default seen from the other side: the raw value the processor holds right after
        // construction, already in real units.
        EXPECT_EQ (p.apvts.getRawParameterValue (e.id)->load(), e.defaultValue) << e.id;
        EXPECT_EQ (param->getLabel(), e.label) << e.id;
        EXPECT_EQ (param->getNumSteps(), e.numSteps) << e.id;
        EXPECT_EQ (param->isDiscrete(), e.discrete) << e.id;
        EXPECT_EQ (param->isBoolean(), e.boolean) << e.id;
        EXPECT_EQ (param->isAutomatable(), e.automatable) << e.id;
        EXPECT_EQ (param->getVersionHint(), e.versionHint) << e.id;
        // This and the category are the same for every parameter, so they have no column in the
        // table.
        EXPECT_FALSE (param->isMetaParameter()) << e.id;
        EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::genericParameter) << e.id;

        // The order must match Expected::texts. Midpoints follow the range's shape: lowCut is
        // logarithmic, so 0.5 gives sqrt(20 * 1000), about 141 Hz, while output is linear and
        // gives -36 + 24 = -12 dB. At 0.5 the two-way switches part: booleans read "On", but
        // quality still reads its first choice, "Standard".
        const float at[] { 0.0f, param->getDefaultValue(), 0.5f, 1.0f };
        for (size_t t = 0; t < std::size (at); ++t)
            EXPECT_EQ (param->getText (at[t], 64), e.texts[t]) << e.id << " at " << at[t];
    }
}

TEST (HostParameterList, GroupsInHostOrderAsWrittenHere)
{
    zr::ZR4Processor p;
    const auto groups = p.getParameterTree().getSubgroups (false);
    // Guards the indexing of expectedGroups below, which has no bounds check.
    ASSERT_EQ (groups.size(), (int) std::size (expectedGroups));
    EXPECT_TRUE (p.getParameterTree().getParameters (false).isEmpty()); // every parameter is in a group
    for (int g = 0; g < groups.size(); ++g)
    {
        EXPECT_EQ (groups[g]->getID(), expectedGroups[g].id);
        EXPECT_EQ (groups[g]->getName(), expectedGroups[g].name);
        EXPECT_EQ (groups[g]->getSeparator(), "|");
        EXPECT_TRUE (groups[g]->getSubgroups (false).isEmpty()) << expectedGroups[g].id;
    }
    // The recursive search must find no more groups than the top level has.
    EXPECT_EQ (p.getParameterTree().getSubgroups (true).size(), groups.size()); // and no deeper
}
