/*
 * Checks the built-in programs through the processor's public interface: names, stored values,
 * write order and what a program leaves alone. Each test builds its own processor, selects
 * programs with setCurrentProgram and reads the parameters back in plain units. Where a missing
 * write could go unnoticed, parameters are first moved away from the value the program should set.
 * The hand-typed table supplies the expected values for the full sweep, while a recording listener
 * stands in for the host when the order of writes matters.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The id has to name an existing parameter, because getRawParameterValue returns null for an
// unknown one and the result is dereferenced at once.
float raw (zr::ZR4Processor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

// Takes a value in plain units such as dB or Hz and normalises it, since setValueNotifyingHost
// expects 0 to 1. Listeners hear this write too, so a test that records changes does its setup
// before it adds the listener.
void setRaw (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Snapshots come out in getParameters order, so two of them can be compared index by index. Unlike
// the programs' table they also cover parameters no program writes, such as quality.
std::vector<float> allRaw (zr::ZR4Processor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (dynamic_cast<juce::RangedAudioParameter*> (param)->convertFrom0to1 (param->getValue()));
    return values;
}

// Records the order in which parameters tell the host about a change.
struct HostRecorder : juce::AudioProcessorListener
{
    // Keeps repeats, so a parameter written twice by one program shows up as an extra entry.
    std::vector<int> changed;
    int gestures = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changed.push_back (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
};
} // namespace

TEST (Programs, NamesAndCount)
{
    zr::ZR4Processor p;
    EXPECT_EQ (p.getNumPrograms(), 17);
    EXPECT_EQ (p.getProgramName (0), "Init");
    EXPECT_EQ (p.getProgramName (15), "Cutting Lead");
    EXPECT_EQ (p.getProgramName (16), "60s Lead");
    // Valid indices run from 0 to 16; the neighbours on both sides give an empty name.
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (17), "");

    // A host may ask for a rename, but the built-in name has to stay.
    p.changeProgramName (3, "Mine");
    EXPECT_EQ (p.getProgramName (3), "Drums Of Doom");
}

namespace
{
// The seventeen programs as published, typed in by hand: every parameter's raw value in
// the column order below (the band columns repeat for bands 1 to 4).
const char* const columns[] { "lowCut", "xover1", "xover2", "xover3", "highCut", "drive1", "level1", "shape1",
                              "bmix1",  "solo1",  "mute1",  "drive2", "level2",  "shape2", "bmix2",  "solo2",
                              "mute2",  "drive3", "level3", "shape3", "bmix3",   "solo3",  "mute3",  "drive4",
                              "level4", "shape4", "bmix4",  "solo4",  "mute4",   "input",  "output", "mix" };

// One row of the table, matched to the columns by position alone. A row with too few numbers would
// still compile, its tail filled with zeros, so a forgotten last number would make the test expect
// mix at 0.
struct PublishedProgram
{
    const char* name;
    double values[32]; // as typed; the parameters hold them as float
};

// clang-format off
const PublishedProgram publishedPrograms[] {
    { "Init",            { 25, 136, 742, 4046, 22000, 0, 0, 0, 100, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 100 } },
    { "Drum Smasher",    { 25, 96, 4046, 6459, 13028, 17.67, 12, 0, 100, 0, 0, 12, 12, 0, 100, 0, 0, 0, -12, 0, 100, 0, 0, 20, 4.5, 0, 100, 0, 0, 4, -23.3, 100 } },
    { "Analog Drums",    { 188, 1849, 2938, 4930, 8975, 20, 12, 1, 100, 0, 0, 13, 12, 1, 100, 0, 0, 13, 12, 1, 100, 0, 0, 20, 12, 1, 100, 0, 0, -2, -16.3, 100 } },
    { "Drums Of Doom",   { 25, 233, 4074, 5649, 13878, 20, 12, 1, 100, 0, 0, 10.67, 12, 1, 100, 0, 0, 0.33, 0, 1, 100, 0, 0, 5.33, 7, 1, 100, 0, 0, 20, -25.8, 100 } },
    { "Drum Squeeze",    { 25, 233, 2119, 5649, 13878, 20, -12, 2, 100, 0, 0, 10.67, 12, 2, 100, 0, 0, 0.33, 12, 2, 100, 0, 0, 20, -12, 2, 100, 0, 0, 16, -20.5, 100 } },
    { "Tightener",       { 60, 95, 753, 4930, 13878, 20, 6, 2, 100, 0, 0, 7.67, 8.5, 2, 100, 0, 0, 14, 12, 2, 100, 0, 0, 6.33, 12, 2, 100, 0, 0, 1, -14.2, 100 } },
    { "Grunge Chord",    { 55, 500, 1044, 2007, 22000, 0, 12, 3, 100, 0, 0, 0, 12, 3, 100, 0, 0, 0, 12, 3, 100, 0, 0, -0.33, 12, 3, 100, 0, 0, 20, -19.1, 100 } },
    { "Resofuzz",        { 60, 306, 753, 3754, 6835, 10.33, 8.5, 2, 100, 0, 0, 0, -12, 2, 100, 0, 0, -0.33, 8.5, 2, 100, 0, 0, 18, 12, 2, 100, 0, 0, 6.5, -16.5, 100 } },
    { "Big Noise Chord", { 25, 227, 1044, 3964, 8049, 1.33, -0.5, 3, 100, 0, 0, 16.67, 12, 3, 100, 0, 0, 18.33, 3, 3, 100, 0, 0, -10.33, -12, 3, 100, 0, 0, 20, -19.9, 100 } },
    { "Acoustifuzz",     { 25, 100, 1044, 4930, 13878, 1.33, -0.5, 3, 100, 0, 0, -8.67, 12, 3, 100, 0, 0, 0.33, -12, 3, 100, 0, 0, 20, 4.5, 3, 100, 0, 0, -13.5, 6.3, 100 } },
    { "Chord Bright",    { 98, 694, 2007, 4668, 12445, -6, -2.5, 4, 100, 0, 0, 0, -7.5, 4, 100, 0, 0, 0, 12, 4, 100, 0, 0, 11.67, 6, 4, 100, 0, 0, 8, 3.1, 100 } },
    { "Chord Rez",       { 233, 402, 862, 1447, 22000, 6.67, 12, 1, 100, 0, 0, 0, -12, 1, 100, 0, 0, 5.33, 12, 1, 100, 0, 0, 0, -12, 1, 100, 0, 0, 17.5, -17.3, 100 } },
    { "Power Chord",     { 60, 290, 1044, 2119, 22000, 20, 12, 1, 100, 0, 0, 14, 12, 1, 100, 0, 0, 5, -4.5, 1, 100, 0, 0, 0.33, -12, 1, 100, 0, 0, 15, -24.2, 100 } },
    { "Chord Krunch Hi", { 60, 201, 773, 4302, 8975, 15.67, 1.5, 4, 100, 0, 0, -5.33, 12, 4, 100, 0, 0, -12.33, -4.5, 4, 100, 0, 0, 8.33, 5.5, 4, 100, 0, 0, 15, -13.7, 100 } },
    { "Basic Lead",      { 78, 164, 461, 1570, 6652, 9.33, 12, 2, 100, 0, 0, 20, 12, 2, 100, 0, 0, 4, -8.5, 2, 100, 0, 0, -13.33, -12, 2, 100, 0, 0, 20, -24.7, 100 } },
    { "Cutting Lead",    { 60, 215, 713, 1614, 4074, -14, 12, 0, 100, 0, 0, 16.67, 12, 0, 100, 0, 0, -8, 12, 0, 100, 0, 0, 16.33, -12, 0, 100, 0, 0, 20, -23.4, 100 } },
    { "60s Lead",        { 92, 215, 622, 1614, 6130, 18.33, 2, 1, 100, 0, 0, 9.67, 12, 1, 100, 0, 0, -5, 7.5, 1, 100, 0, 0, -20, -12, 1, 100, 0, 0, 20, -20.7, 100 } },
};
// clang-format on
} // namespace

TEST (Programs, EveryProgramSetsThePublishedValues)
{
    // Ties the table's length to the loop bound below, so adding or dropping a row stops the build
    // instead of leaving a program unchecked or reading past the end.
    static_assert (std::size (publishedPrograms) == 17);

    // Begin away from every program, so a value a program failed to write shows.
    zr::ZR4Processor p;
    // Every row has solo and mute at 0 and bmix and mix at 100. Moving from one program to the
    // next therefore never changes these columns, and only edits made beforehand can reveal that
    // one is not written.
    for (const auto* id : { "solo3", "mute1" })
        setRaw (p, id, 1.0f);
    setRaw (p, "bmix2", 12.0f);
    setRaw (p, "mix", 40.0f);
    setRaw (p, "shape4", 3.0f);

    // One processor goes through all the programs, so each starts from the values the previous one
    // left.
    for (int i = 0; i < 17; ++i)
    {
        const auto& program = publishedPrograms[i];
        p.setCurrentProgram (i);
        EXPECT_EQ (p.getCurrentProgram(), i);
        EXPECT_EQ (p.getProgramName (i), program.name);

        for (size_t c = 0; c < std::size (columns); ++c)
        {
            const juce::String id (columns[c]);
            // Narrowed first, so that a number like 17.67 is compared as the float nearest to it
            // and not as a double.
            const auto expected = (float) program.values[c];
            const auto actual = raw (p, id);
            // The first five columns are lowCut, the three crossovers and highCut. Their tolerance
            // grows with the value, 0.22 Hz at 22000 but 0.00025 Hz at 25, because an error on a
            // logarithmic scale is relative. Shapes, switches and mixes fall through to the exact
            // comparison.
            if (c < 5) // frequencies, on a continuous logarithmic scale
                EXPECT_NEAR (actual, expected, expected * 1.0e-5f) << program.name << " " << id;
            else if (id.startsWith ("drive") || id.startsWith ("level") || id == "input" || id == "output")
                EXPECT_NEAR (actual, expected, 1.0e-4f) << program.name << " " << id; // on a 0.01 dB grid
            else
                EXPECT_EQ (actual, expected) << program.name << " " << id;
        }
    }
}

TEST (Programs, CuttingLeadResetsSwitchesAndMixes)
{
    zr::ZR4Processor p;
    setRaw (p, "solo2", 1.0f);
    setRaw (p, "mute3", 1.0f);
    setRaw (p, "bmix1", 20.0f);
    setRaw (p, "mix", 35.0f);
    setRaw (p, "shape4", 3.0f);

    p.setCurrentProgram (15);

    // Looks at all four bands, not just the ones edited above.
    for (int b = 1; b <= 4; ++b)
    {
        EXPECT_EQ (raw (p, zr::id::band ("shape", b)), 0.0f);
        EXPECT_EQ (raw (p, zr::id::band ("solo", b)), 0.0f);
        EXPECT_EQ (raw (p, zr::id::band ("mute", b)), 0.0f);
        EXPECT_EQ (raw (p, zr::id::band ("bmix", b)), 100.0f);
    }
    EXPECT_NEAR (raw (p, "level4"), -12.0f, 1e-4f);
    EXPECT_NEAR (raw (p, "highCut"), 4074.0f, 0.5f);
    EXPECT_EQ (raw (p, "mix"), 100.0f);
}

TEST (Programs, OutOfRangeIndexChangesNothing)
{
    zr::ZR4Processor p;
    p.setCurrentProgram (5);
    // Program 5 sets drive2 to 7.67, so an invalid index that reloaded the current program would
    // replace this 3 and show in the snapshot.
    setRaw (p, "drive2", 3.0f);
    const auto before = allRaw (p);

    // 17 is the first index past the end and -1 the last before the start; the other two are far
    // outside on either side.
    for (int bad : { 17, -1, 1000, std::numeric_limits<int>::min() })
    {
        p.setCurrentProgram (bad);
        EXPECT_EQ (p.getCurrentProgram(), 5);
        EXPECT_EQ (allRaw (p), before);
    }
}

TEST (Programs, EditsKeepTheProgramIndexAndInitRestoresDefaults)
{
    zr::ZR4Processor p;
    // Taken before any program is selected, so these are the defaults of a fresh processor.
    const auto defaults = allRaw (p);

    p.setCurrentProgram (3);
    setRaw (p, "drive1", -7.5f);
    EXPECT_EQ (p.getCurrentProgram(), 3);

    setRaw (p, "solo1", 1.0f);
    setRaw (p, "mix", 10.0f);
    p.setCurrentProgram (0);
    const auto restored = allRaw (p);
    ASSERT_EQ (restored.size(), defaults.size());
    // The relative part covers large values, about 0.22 for 22000, and the fixed part keeps a
    // tolerance of 0.00001 where the default is 0.
    for (size_t i = 0; i < defaults.size(); ++i)
        EXPECT_NEAR (restored[i], defaults[i], std::abs (defaults[i]) * 1e-5f + 1e-5f) << i;
}

TEST (Programs, WritesEveryParameterThroughTheHostInTheStatedOrder)
{
    zr::ZR4Processor p;
    p.setCurrentProgram (7); // move everything off its default so each write is a change
    setRaw (p, "solo1", 1.0f);
    setRaw (p, "mute2", 1.0f);
    setRaw (p, "bmix3", 5.0f);
    setRaw (p, "mix", 5.0f);

    HostRecorder host;
    // Added only now, so the setup writes are not recorded. It has to be removed again before the
    // recorder, a local destroyed ahead of the processor, goes away.
    p.addListener (&host);
    // Programs 7 and 8 share some values, solo2 and bmix1 among them, yet the list below names
    // those as well: a program writes its parameters whether or not they differ.
    p.setCurrentProgram (8);
    p.removeListener (&host);

    // edges, then per band drive, level, solo, mute, shape, bmix, then input, output, mix
    std::vector<juce::String> expected (zr::id::edges.begin(), zr::id::edges.end());
    for (int b = 1; b <= 4; ++b)
        for (auto* stem : { "drive", "level", "solo", "mute", "shape", "bmix" })
            expected.push_back (zr::id::band (stem, b));
    expected.insert (expected.end(), { "input", "output", "mix" });

    std::vector<juce::String> seen;
    for (auto index : host.changed)
        seen.push_back (dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index])->getParameterID());
    // Comparing whole lists also catches a missing, repeated or additional write, not just a wrong
    // order.
    EXPECT_EQ (seen, expected);
    // Gestures mark a user's hand on a control, and loading a program must not look like that.
    EXPECT_EQ (host.gestures, 0);
}

TEST (Programs, NoProgramChangesTheQualityMode)
{
    zr::ZR4Processor p;
    // Both modes are tried, as a program that forced quality to one fixed value would still pass
    // with the other alone.
    for (const float mode : { 1.0f, 0.0f })
    {
        setRaw (p, "quality", mode);
        for (int i : { 13, 0, 6, 16, 1 })
        {
            p.setCurrentProgram (i);
            EXPECT_EQ (raw (p, "quality"), mode) << "program " << i;
        }
    }
}
