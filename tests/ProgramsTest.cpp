/*
 * Tests the factory programs through the calls a host makes: their names, the values they load and
 * the order in which the writes are announced. Apart from the name test, each one selects a
 * program and compares parameters, in their own units, with the preset table, fixed numbers or an
 * earlier snapshot. Edits made in between show what a program change overwrites and what a refused
 * one leaves alone.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Gives the value in parameter units, for instance -7.5 for a drive, not the 0 to 1 position.
float raw (zr::ZR4Processor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

void setRaw (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Keeps the host's parameter order, so two snapshots can be compared index by index. The cast
// relies on each parameter being a RangedAudioParameter.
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
    std::vector<int> changed;
    int gestures = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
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
    // One step outside 0 to 16 on either side gives an empty name, not that of the nearest
    // program.
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (17), "");

    // Program names are fixed: a rename is accepted without complaint and has no effect.
    p.changeProgramName (3, "Mine");
    EXPECT_EQ (p.getProgramName (3), "Drums Of Doom");
}

TEST (Programs, EveryProgramValueLiesInItsParameterRange)
{
    zr::ZR4Processor p;
    for (int i = 0; i < 17; ++i)
    {
        const auto& preset = zr::factoryPresets[(size_t) i];
        p.setCurrentProgram (i);
        // The edges get a relative tolerance, as an absolute one would be too strict at the top or
        // too loose at the bottom: 4000 Hz may be off by 0.4 Hz, 60 Hz by 0.006 Hz.
        for (int e = 0; e < 5; ++e)
            EXPECT_NEAR (raw (p, zr::id::edges[(size_t) e]), preset.edges[e], preset.edges[e] * 1e-4f) << preset.name;
        for (int b = 1; b <= 4; ++b)
        {
            EXPECT_NEAR (raw (p, zr::id::band ("drive", b)), preset.drive[b - 1], 0.006f) << preset.name;
            EXPECT_NEAR (raw (p, zr::id::band ("level", b)), preset.level[b - 1], 0.006f) << preset.name;
            // A preset holds one shape for all four bands. It is a whole number, so it is compared
            // exactly.
            EXPECT_EQ (raw (p, zr::id::band ("shape", b)), (float) preset.shape) << preset.name;
        }
        EXPECT_NEAR (raw (p, zr::id::input), preset.input, 0.006f) << preset.name;
        EXPECT_NEAR (raw (p, zr::id::output), preset.output, 0.006f) << preset.name;
        EXPECT_EQ (p.getCurrentProgram(), i);
    }
}

TEST (Programs, CuttingLeadResetsSwitchesAndMixes)
{
    zr::ZR4Processor p;
    // These are moved away from the values expected below, so a program that skipped one of them
    // would be caught.
    setRaw (p, "solo2", 1.0f);
    setRaw (p, "mute3", 1.0f);
    setRaw (p, "bmix1", 20.0f);
    setRaw (p, "mix", 35.0f);
    setRaw (p, "shape4", 3.0f);

    p.setCurrentProgram (15);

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
    // An edit on top of program 5 tells a call that did nothing from one that loaded program 5
    // again, which would undo the edit.
    setRaw (p, "drive2", 3.0f);
    const auto before = allRaw (p);

    // 17 is one past the last program and -1 one before the first.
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
    const auto defaults = allRaw (p);

    p.setCurrentProgram (3);
    setRaw (p, "drive1", -7.5f);
    EXPECT_EQ (p.getCurrentProgram(), 3);

    setRaw (p, "solo1", 1.0f);
    setRaw (p, "mix", 10.0f);
    p.setCurrentProgram (0);
    const auto restored = allRaw (p);
    ASSERT_EQ (restored.size(), defaults.size());
    // The fixed 1e-5 is needed for defaults of 0, where the relative part shrinks to nothing.
    for (size_t i = 0; i < defaults.size(); ++i)
        EXPECT_NEAR (restored[i], defaults[i], std::abs (defaults[i]) * 1e-5f + 1e-5f) << i;
}

TEST (Programs, WritesEveryParameterThroughTheHostInTheStatedOrder)
{
    zr::ZR4Processor p;
    p.setCurrentProgram (7); // move everything off its default so each write is a change
    setRaw (p, "solo1", 1.0f); setRaw (p, "mute2", 1.0f); setRaw (p, "bmix3", 5.0f); setRaw (p, "mix", 5.0f);

    // Declared after the processor and so destroyed before it, which is why it has to be removed
    // as a listener.
    HostRecorder host;
    p.addListener (&host);
    p.setCurrentProgram (8);
    p.removeListener (&host);

    // edges, then per band drive, level, solo, mute, shape, bmix, then input, output, mix
    std::vector<juce::String> expected (zr::id::edges.begin(), zr::id::edges.end());
    // Five edges, four bands of six and the last three make 32 names. Comparing whole sequences
    // also catches a parameter written twice or left out.
    for (int b = 1; b <= 4; ++b)
        for (auto* stem : { "drive", "level", "solo", "mute", "shape", "bmix" })
            expected.push_back (zr::id::band (stem, b));
    expected.insert (expected.end(), { "input", "output", "mix" });

    std::vector<juce::String> seen;
    // The listener hears positions in the parameter list; turning them into ids makes a failure
    // readable.
    for (auto index : host.changed)
        seen.push_back (dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[index])->getParameterID());
    EXPECT_EQ (seen, expected);
    // A program change is not a user's drag, so the values arrive without gesture brackets.
    EXPECT_EQ (host.gestures, 0);
}
