/*
 * Checks the processor's parameters by behaviour: order, grouping, ranges, defaults and the text
 * shown for chosen raw values. It also tests the logarithmic range and the frequency formatter
 * directly. Tests that need parameters build their own processor, so no state passes between them,
 * and reach parameters by ID through two small helpers. Defaults are compared with a tolerance
 * here, so whole numbers such as 742 can stand in the table.
 */
#include "state/Params.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The parameter belongs to p, so the reference is good only while that processor lives.
juce::RangedAudioParameter& param (zr::ZR4Processor& p, const juce::String& id)
{
    auto* found = p.apvts.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}

// Takes a raw value in real units and normalises it first, because getText expects 0 to 1. For
// drive1, 6 dB becomes (6 + 24) / 48 = 0.625 and comes back as "+6.0 dB".
juce::String textAt (zr::ZR4Processor& p, const juce::String& id, float raw)
{
    auto& prm = param (p, id);
    return prm.getText (prm.convertTo0to1 (raw), 64);
}
} // namespace

TEST (Params, HostOrderGroupsAndVersionHints)
{
    zr::ZR4Processor p;
    const auto& params = p.getParameters();
    // 5 crossover and cut parameters, 4 bands of 6, and 6 master ones. The fixed indices below, up
    // to params[34], rely on this count.
    ASSERT_EQ (params.size(), 35);

    juce::StringArray expected { "lowCut", "xover1", "xover2", "xover3", "highCut" };
    // The band is the outer loop, so a band's six parameters stay together: drive1 is at index 5
    // and drive2 at 11.
    for (int b = 1; b <= 4; ++b)
        for (auto* stem : { "drive", "level", "shape", "bmix", "solo", "mute" })
            expected.add (stem + juce::String (b));
    expected.addArray ({ "input", "output", "mix", "quality", "bypass", "delta" });

    // The quality mode, the bypass and then delta listen came later, each with its own
    // version hint; every parameter is automatable.
    const int versionHints[] { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4 };
    for (int i = 0; i < 35; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected[i]) << i;
        EXPECT_EQ (ranged->getVersionHint(), versionHints[i]) << expected[i];
        EXPECT_TRUE (ranged->isAutomatable()) << expected[i];
    }
    // Compares pointers: the host must get the very parameter that sits in the list, not another
    // one with the same meaning. Index 33 is "bypass", next to last.
    EXPECT_EQ (p.getBypassParameter(), params[33]) << "the hosts' bypass is ours";

    const auto groups = p.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 6);
    const char* ids[] { "xover", "band1", "band2", "band3", "band4", "master" };
    const char* names[] { "Crossover", "Band 1", "Band 2", "Band 3", "Band 4", "Master" };
    // These add up to 35, so together the groups account for the whole list.
    const int sizes[] { 5, 6, 6, 6, 6, 6 };
    for (int g = 0; g < 6; ++g)
    {
        EXPECT_EQ (groups[g]->getID(), ids[g]);
        EXPECT_EQ (groups[g]->getName(), names[g]);
        EXPECT_EQ (groups[g]->getSeparator(), "|");
        EXPECT_EQ (groups[g]->getParameters (false).size(), sizes[g]);
    }
    EXPECT_EQ (param (p, "bmix3").getName (64), "Band 3 Mix");
    EXPECT_EQ (param (p, "solo4").getName (64), "Band 4 Solo");
    EXPECT_EQ (param (p, "quality").getName (64), "Quality");
}

TEST (Params, RangesDefaultsAndLabels)
{
    struct Row
    {
        const char* id;
        float min, max, def, interval;
        const char* label;
    };
    // One band stands for each band parameter. The default comes before the interval here.
    const Row rows[] {
        { "lowCut", 20, 1000, 25, 0, "Hz" },
        { "xover1", 30, 3000, 136, 0, "Hz" },
        { "xover2", 100, 8000, 742, 0, "Hz" },
        { "xover3", 300, 16000, 4046, 0, "Hz" },
        { "highCut", 1000, 22000, 22000, 0, "Hz" },
        { "drive2", -24, 24, 0, 0.01f, "dB" },
        { "level4", -18, 18, 0, 0.01f, "dB" },
        { "shape1", 0, 4, 0, 1, "" },
        { "bmix3", 0, 100, 100, 0.1f, "%" },
        { "input", -24, 24, 0, 0.01f, "dB" },
        { "output", -36, 12, 0, 0.01f, "dB" },
        { "mix", 0, 100, 100, 0.1f, "%" },
        { "solo1", 0, 1, 0, 1, "" },
        { "mute2", 0, 1, 0, 1, "" },
        { "quality", 0, 1, 0, 1, "" },
        { "delta", 0, 1, 0, 1, "" },
    };

    zr::ZR4Processor p;
    for (const auto& r : rows)
    {
        auto& prm = param (p, r.id);
        const auto& range = prm.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, r.min) << r.id;
        EXPECT_FLOAT_EQ (range.end, r.max) << r.id;
        EXPECT_FLOAT_EQ (range.interval, r.interval) << r.id;
        // The tolerance scales with the default, about 0.0074 for 742, and the fixed part keeps it
        // above zero when the default is 0.
        EXPECT_NEAR (range.convertFrom0to1 (prm.getDefaultValue()), r.def, r.def * 1e-5f + 1e-5f) << r.id;
        EXPECT_EQ (prm.getLabel(), r.label) << r.id;
        EXPECT_NEAR (p.apvts.getRawParameterValue (r.id)->load(), r.def, r.def * 1e-5f + 1e-5f) << r.id;
    }
    EXPECT_EQ (param (p, "shape2").getAllValueStrings(), zr::shapeNames);
    EXPECT_EQ (param (p, "quality").getAllValueStrings(), juce::StringArray ({ "Standard", "High" }));
}

TEST (Params, LogRangeMapsSnapsAndInverts)
{
    // Equal steps in normalised value are equal ratios in Hz: the value is 20 * 50^n, as 1000 / 20
    // = 50.
    const auto range = zr::logRange (20.0f, 1000.0f);
    EXPECT_NEAR (range.convertTo0to1 (25.0f), std::log (1.25) / std::log (50.0), 1e-6);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 20.0f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 1000.0f, 1e-3f);
    // Halfway is the geometric mean, about 141.4, not the arithmetic 510.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (20.0f * 1000.0f), 1e-2f);
    // Snapping only clamps to the ends; a value inside, such as 333.3, passes unchanged since
    // there is no grid.
    EXPECT_FLOAT_EQ (range.snapToLegalValue (5.0f), 20.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (5000.0f), 1000.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (333.3f), 333.3f);
    for (float n : { 0.1f, 0.37f, 0.8f })
        EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (n)), n, 1e-5f);
}

TEST (Params, ValueTexts)
{
    struct Case
    {
        const char* id;
        float raw;
        const char* text;
    };
    // Several cases sit on rounding edges. The unit is chosen before rounding, so 999.6 stays in
    // Hz and reads "1000 Hz". Likewise 9999 keeps two decimals as "10.00 kHz", while 10000 has
    // one. Percent ties go to the even number: 55.5 gives 56, 54.5 gives 54.
    const Case cases[] {
        { "lowCut", 20.0f, "Off" },
        { "lowCut", 20.49f, "Off" },
        { "lowCut", 21.0f, "21 Hz" },
        { "lowCut", 25.0f, "25 Hz" },
        { "highCut", 22000.0f, "Off" },
        { "highCut", 21901.0f, "Off" },
        { "highCut", 21899.0f, "21.9 kHz" },
        { "highCut", 13028.0f, "13.0 kHz" },
        { "xover1", 136.0f, "136 Hz" },
        { "xover3", 4046.0f, "4.05 kHz" },
        { "xover2", 999.6f, "1000 Hz" },
        { "xover3", 9999.0f, "10.00 kHz" },
        { "xover3", 10000.0f, "10.0 kHz" },
        { "drive1", 6.0f, "+6.0 dB" },
        { "drive1", 0.0f, "0.0 dB" },
        { "output", -12.5f, "-12.5 dB" },
        { "mix", 100.0f, "100 %" },
        { "bmix2", 55.5f, "56 %" },
        { "bmix2", 54.5f, "54 %" },
        { "shape3", 2.0f, "Transistor" },
        { "shape1", 4.0f, "Fold" },
        { "quality", 0.0f, "Standard" },
        { "quality", 1.0f, "High" },
        { "delta", 0.0f, "Off" },
        { "delta", 1.0f, "On" },
    };

    // Thresholds are probed a hair inside: a raw value passes through the
    // normalised range in float on its way to the text, as it does in a host.
    zr::ZR4Processor p;
    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.raw), c.text) << c.id << " at " << c.raw;

    // The formatter alone never says "Off" for 22000; that word comes from the highCut parameter's
    // own text.
    EXPECT_EQ (zr::formatHz (22000.0f), "22.0 kHz");
    EXPECT_EQ (zr::formatHz (136.4f), "136 Hz");
    EXPECT_EQ (zr::formatHz (100.5f), "100 Hz"); // ties go to even
}

// One decimal turns -0.04 into zero, yet the minus stays, unlike an exact 0, which reads "0.0 dB".
TEST (Params, DecibelTextKeepsTheSignOfSmallNegatives)
{
    zr::ZR4Processor p;
    auto& prm = param (p, "level1");
    // -0.04 is off the 0.01 grid only in float; the text function sees the raw value.
    EXPECT_EQ (prm.getText (prm.convertTo0to1 (-0.04f), 64), "-0.0 dB");
}
