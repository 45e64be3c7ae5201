#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace zr::statetest;

TEST (State, SwitchesAndShapesReadExactlyWhatWasStoredAndHostsHearOnlyOfChanges)
{
    // A host left in-between normalised values: the switches read 0 / 1 raw, the shape
    // snaps by itself.
    auto leaveInBetween = [] (zr::ZR4Processor& p) {
        p.apvts.getParameter ("solo1")->setValueNotifyingHost (0.48f);
        p.apvts.getParameter ("mute2")->setValueNotifyingHost (0.52f);
        p.apvts.getParameter ("mute3")->setValueNotifyingHost (0.3f);
        p.apvts.getParameter ("shape4")->setValueNotifyingHost (0.3f);
    };

    zr::ZR4Processor stored;
    setRaw (stored, "mute2", 1.0f);
    setRaw (stored, "drive1", 4.0f);
    const auto chunk = save (stored);

    zr::ZR4Processor p;
    leaveInBetween (p);
    ASSERT_EQ (p.apvts.getParameter ("solo1")->getValue(), 0.48f);

    std::vector<float> before;
    for (auto* parameter : p.getParameters())
        before.push_back (parameter->getValue());

    HostRecorder host;
    p.addListener (&host);
    restore (p, chunk);

    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged->isDiscrete())
        {
            const auto v = ranged->getValue();
            const auto steps = (float) (ranged->getNumSteps() - 1);
            EXPECT_EQ (v * steps, std::round (v * steps)) << ranged->getParameterID() << " reads " << v;
        }
    }
    EXPECT_EQ (p.apvts.getParameter ("solo1")->getValue(), 0.0f);
    EXPECT_EQ (p.apvts.getParameter ("mute2")->getValue(), 1.0f);
    EXPECT_EQ (p.apvts.getParameter ("mute3")->getValue(), 0.0f);
    EXPECT_EQ (p.apvts.getParameter ("shape4")->getValue(), 0.0f);

    // Each parameter whose normalised value moved was announced once; no other was.
    std::vector<int> moved;
    for (int i = 0; i < (int) before.size(); ++i)
        if (! juce::exactlyEqual (p.getParameters()[i]->getValue(), before[(size_t) i]))
            moved.push_back (i);
    auto heard = host.changed;
    std::sort (heard.begin(), heard.end());
    EXPECT_EQ (heard, moved);
    EXPECT_FALSE (moved.empty());

    // Restoring the same state again changes nothing and tells the host nothing.
    host.changed.clear();
    restore (p, chunk);
    EXPECT_TRUE (host.changed.empty());

    // A program change lands every switch and shape on its step as well.
    leaveInBetween (p);
    p.setCurrentProgram (4);
    for (const auto* id : { "solo1", "mute2", "mute3" })
        EXPECT_EQ (p.apvts.getParameter (id)->getValue(), 0.0f) << id;
    EXPECT_EQ (p.apvts.getParameter ("shape4")->getValue(), 0.5f);
    p.removeListener (&host);
}

namespace
{
// The shortest text that reads back as exactly this float, as a save writes it.
std::string exactText (float value)
{
    char text[32];
    const auto end = std::to_chars (std::begin (text), std::end (text), value).ptr;
    return { text, end };
}

// The normalised value of the nearest other value the parameter can hold, above or
// below the one at n (or n itself at the end of the range): a bisection of the floats
// between n and that end, as the mapping rises with them.
float neighbourOf (const juce::RangedAudioParameter& param, float n, bool up)
{
    const auto value = param.convertFrom0to1 (n);
    auto inside = (std::int64_t) std::bit_cast<std::uint32_t> (n);
    auto outside = (std::int64_t) std::bit_cast<std::uint32_t> (up ? 1.0f : 0.0f);
    const auto at = [] (std::int64_t bits) { return std::bit_cast<float> ((std::uint32_t) bits); };
    if (juce::exactlyEqual (param.convertFrom0to1 (at (outside)), value))
        return n;
    while (std::abs (outside - inside) > 1)
    {
        const auto middle = inside + (outside - inside) / 2;
        (juce::exactlyEqual (param.convertFrom0to1 (at (middle)), value) ? inside : outside) = middle;
    }
    return at (outside);
}
} // namespace

TEST (State, ARestoreGivesBackExactlyTheValueThatWasSaved)
{
    // Values the parameters can hold: their ends, random ones (every float of a log
    // range is a candidate, so many), and for stepped ones whatever step they land on.
    // Each is restored over a current value far away and over the nearest other value
    // the parameter can hold, just above and just below.
    zr::ZR4Processor target, reader;
    juce::Random rng (8504501);
    for (auto* parameter : target.getParameters())
    {
        auto& prm = *dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = prm.getParameterID();
        const bool logRange = id == "lowCut" || id.startsWith ("xover") || id == "highCut";

        std::vector<float> normalised { 0.0f, 1.0f, std::nextafter (1.0f, 0.0f), 1.0e-7f };
        for (int i = 0; i < (logRange ? 400 : 60); ++i)
            normalised.push_back (rng.nextFloat());

        for (const auto n : normalised)
        {
            const auto value = prm.convertFrom0to1 (n);
            const auto chunk = rawEnvelope ("<ZR4>" + param (id.toRawUTF8(), exactText (value)) + "</ZR4>");
            for (const auto current : { 1.0f - n, neighbourOf (prm, n, true), neighbourOf (prm, n, false) })
            {
                prm.setValueNotifyingHost (current);
                restore (target, chunk);
                ASSERT_EQ (raw (target, id), value)
                    << id << " saved as " << exactText (value) << ", was " << prm.convertFrom0to1 (current);
                ASSERT_EQ (prm.convertFrom0to1 (prm.getValue()), value) << id << " " << exactText (value);
            }

            // What the restored processor saves is that value again, and reads back as it.
            restore (reader, save (target));
            ASSERT_EQ (raw (reader, id), value) << id << " " << exactText (value);
        }
    }

    // The value once reported lost, over the values either side of it.
    const auto* lowCut = target.apvts.getParameter ("lowCut");
    EXPECT_EQ (lowCut->convertFrom0to1 (lowCut->convertTo0to1 (85.0450134f)), 85.0450134f);
}

TEST (State, AnOffStepValueSettlesOnItsStepInOneLoadAndStaysExact)
{
    struct Case
    {
        const char* id;
        const char* text;
        float step, nearest; // the step, and the step value nearest the text
    };
    const Case cases[] {
        { "drive1", "3.456", 0.01f, 3.46f }, { "drive2", "-23.9949", 0.01f, -23.99f },
        { "level3", "0.004", 0.01f, 0.0f },  { "output", "-35.996", 0.01f, -36.0f },
        { "bmix4", "33.333", 0.1f, 33.3f },  { "mix", "99.96", 0.1f, 100.0f },
        { "shape2", "2.6", 1.0f, 3.0f },     { "solo3", "0.7", 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        zr::ZR4Processor first;
        restore (first, rawEnvelope ("<ZR4>" + param (c.id, c.text) + "</ZR4>"));
        const auto settled = raw (first, c.id);
        EXPECT_NEAR (settled, c.nearest, 1.0e-4f) << c.id << "=" << c.text;

        // Loaded again, over another value, it is exactly what the first load gave.
        const auto chunk = save (first);
        zr::ZR4Processor second;
        setRaw (second, c.id, c.nearest + (c.nearest > 0.0f ? -2.0f : 2.0f) * c.step);
        restore (second, chunk);
        EXPECT_EQ (raw (second, c.id), settled) << c.id;
        zr::ZR4Processor third;
        setRaw (third, c.id, c.nearest + (c.nearest > 0.0f ? -3.0f : 3.0f) * c.step);
        restore (third, save (second));
        EXPECT_EQ (raw (third, c.id), settled) << c.id;
    }
}

TEST (State, ASaveNeverWritesAValueThatIsNotANumber)
{
    // A host breaks four parameters after a block was played: each is saved as the
    // value the sound last used.
    zr::ZR4Processor p;
    setRaw (p, "drive1", 5.0f);
    setRaw (p, "level2", -3.0f);
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);

    p.apvts.getParameter ("drive1")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    p.apvts.getRawParameterValue ("level2")->store (std::numeric_limits<float>::infinity());
    p.apvts.getRawParameterValue ("mix")->store (-std::numeric_limits<float>::infinity());
    p.apvts.getParameter ("xover2")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (std::isnan (raw (p, "drive1")));

    const auto chunk = save (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto* child : xml->getChildIterator())
    {
        const auto text = child->getStringAttribute ("value");
        EXPECT_TRUE (text.containsOnly ("0123456789.-e")) << child->getStringAttribute ("id") << "=" << text;
        EXPECT_TRUE (std::isfinite (text.getDoubleValue())) << child->getStringAttribute ("id") << "=" << text;
    }

    zr::ZR4Processor reader;
    restore (reader, chunk);
    EXPECT_EQ (raw (reader, "drive1"), 5.0f);
    EXPECT_EQ (raw (reader, "level2"), -3.0f);
    EXPECT_EQ (raw (reader, "mix"), 100.0f);
    zr::ZR4Processor fresh; // xover2 was still at its default, as a fresh processor holds it
    EXPECT_EQ (raw (reader, "xover2"), raw (fresh, "xover2"));
    EXPECT_NEAR (raw (reader, "xover2"), 742.0f, 1.0e-3f);
}

namespace
{
// A full state as every version before the quality mode saved it: the parameters of today
// but that one, every one off its default.
std::string stateBeforeQualityMode()
{
    std::string text = "<ZR4 program=\"4\">";
    for (auto* id : { "lowCut", "xover1", "xover2", "xover3", "highCut" })
        text += param (id, id == std::string ("lowCut") ? "60" : "1000");
    for (int b = 1; b <= 4; ++b)
        for (auto* stem : { "drive", "level", "shape", "bmix", "solo", "mute" })
            text += param ((stem + std::to_string (b)).c_str(), "1");
    for (auto* id : { "input", "output", "mix" })
        text += param (id, "2");
    return text + "</ZR4>";
}
} // namespace

TEST (State, QualityReloadsAsSavedAndAStateWithoutItRestoresStandard)
{
    zr::ZR4Processor high;
    setRaw (high, "quality", 1.0f);
    const auto savedInHigh = save (high);
    zr::ZR4Processor standard;
    const auto savedInStandard = save (standard);
    const auto old = rawEnvelope (stateBeforeQualityMode());
    const auto oldAndTiny = rawEnvelope ("<ZR4 program=\"2\">" + param ("drive1", "4") + "</ZR4>");

    struct Case
    {
        const char* what;
        float modeBefore;
        const juce::MemoryBlock& chunk;
        float modeAfter;
    };
    const Case cases[] {
        { "old state over High", 1.0f, old, 0.0f },
        { "old state over Standard", 0.0f, old, 0.0f },
        { "old one-parameter state over High", 1.0f, oldAndTiny, 0.0f },
        { "saved in High over Standard", 0.0f, savedInHigh, 1.0f },
        { "saved in High over High", 1.0f, savedInHigh, 1.0f },
        { "saved in Standard over High", 1.0f, savedInStandard, 0.0f },
    };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        setRaw (p, "quality", c.modeBefore);
        HostRecorder host;
        p.addListener (&host);
        restore (p, c.chunk);
        p.removeListener (&host);

        EXPECT_EQ (raw (p, "quality"), c.modeAfter) << c.what;
        EXPECT_EQ (p.apvts.getParameter ("quality")->getValue(), c.modeAfter) << c.what;
        EXPECT_EQ (p.requestedQuality(), c.modeAfter > 0.5f ? zr::Quality::high : zr::Quality::standard) << c.what;
        const auto qualityIndex = p.apvts.getParameter ("quality")->getParameterIndex();
        EXPECT_EQ (std::count (host.changed.begin(), host.changed.end(), qualityIndex),
                   juce::exactlyEqual (c.modeBefore, c.modeAfter) ? 0 : 1)
            << c.what;

        // The next save writes the mode the restore gave, once.
        const auto chunk = save (p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (xml, nullptr);
        int written = 0;
        for (const auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == "quality")
            {
                ++written;
                EXPECT_EQ (child->getDoubleAttribute ("value"), c.modeAfter) << c.what;
            }
        EXPECT_EQ (written, 1) << c.what;
    }

    // The old state's other values still arrive.
    zr::ZR4Processor p;
    restore (p, old);
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_NEAR (raw (p, "lowCut"), 60.0f, 1e-3f);
    EXPECT_EQ (raw (p, "shape3"), 1.0f);
}
