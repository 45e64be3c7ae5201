/*
 * Checks the saved state as a document: its envelope, root attributes and child order, and what a
 * restore makes of attributes that are missing, malformed or out of range. The restore tests feed
 * a processor either a real save or a hand-written document framed by envelope, then read the
 * result through raw, allRaw and the getters. Two outcomes are kept apart: a ZR4 document with a
 * bad attribute still loads, with that attribute clamped or set to its default, while a foreign
 * root or broken envelope leaves the instance as it was.
 */
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zr::statetest;

TEST (State, FreshDocumentHasProgramZeroAndEveryDefault)
{
    zr::ZR4Processor p;
    const auto block = save (p);

    // Four bytes of magic and four of length come before the text. This has to be an ASSERT, as
    // the checks below index into the block.
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], '\0');

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZR4"));
    // The exact count makes a newly added root attribute fail here until it gets its own check
    // below.
    EXPECT_EQ (xml->getNumAttributes(), 5);
    EXPECT_EQ (xml->getStringAttribute ("program"), "0");
    EXPECT_EQ (xml->getStringAttribute ("spectrum"), "Input");
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "1120");
    EXPECT_EQ (xml->getStringAttribute ("editorHeight"), "760");
    EXPECT_EQ (xml->getStringAttribute ("slot"), "A");
    // Every parameter live, then the other slot's sound: the same but quality, bypass and delta.
    EXPECT_EQ (xml->getNumChildElements(), 35 + 32);

    int index = 0;
    juce::StringArray liveIds, otherIds;
    for (auto* child : xml->getChildIterator())
    {
        // The post-increment numbers the children from 0, so 0 to 34 must be PARAM and 35 to 66
        // OTHER, with no mixing of the two runs.
        EXPECT_TRUE (child->hasTagName (index++ < 35 ? "PARAM" : "OTHER"));
        (child->hasTagName ("PARAM") ? liveIds : otherIds).add (child->getStringAttribute ("id"));
        auto* param = p.apvts.getParameter (child->getStringAttribute ("id"));
        ASSERT_NE (param, nullptr) << child->getStringAttribute ("id");
        EXPECT_NEAR (child->getDoubleAttribute ("value"), param->convertFrom0to1 (param->getDefaultValue()), 1e-3);
    }
    // Taking these three out of the 35 live ids leaves the 32 the other slot stores. Both lists
    // are then sorted, so only membership is compared, not order.
    for (const auto* notSound : { "quality", "bypass", "delta" })
        liveIds.removeString (notSound);
    liveIds.sort (false);
    otherIds.sort (false);
    EXPECT_EQ (otherIds, liveIds);
    EXPECT_FALSE (p.apvts.state.hasProperty ("program")); // only the saved copy carries it
}

TEST (State, RoundTripRestoresEditsAndProgram)
{
    zr::ZR4Processor source;
    // The program goes first because selecting one sets the parameters and would overwrite the
    // edits. The restore has the same duty: program 7 must come back without its own values
    // replacing the saved ones.
    source.setCurrentProgram (7);
    setRaw (source, "drive3", 11.5f);
    setRaw (source, "mute4", 1.0f);
    setRaw (source, "xover2", 1234.0f);
    const auto block = save (source);

    zr::ZR4Processor target;
    restore (target, block);
    EXPECT_EQ (target.getCurrentProgram(), 7);
    EXPECT_NEAR (raw (target, "drive3"), 11.5f, 1e-4f);
    EXPECT_EQ (raw (target, "mute4"), 1.0f);
    // Neighbouring floats near 1234 lie about 0.00012 apart, so the 1e-4 used for drive3 would be
    // tighter than a single step here.
    EXPECT_NEAR (raw (target, "xover2"), 1234.0f, 0.01f);
    EXPECT_EQ (allRaw (target), allRaw (source));
    EXPECT_FALSE (target.apvts.state.hasProperty ("program"));

    // and once more through the restored instance: nothing drifts
    const auto again = save (target);
    EXPECT_EQ (again, block);
}

TEST (State, ProgramAttributeIsClamped)
{
    struct Case
    {
        const char* attribute;
        int expected;
    };
    // 42 is cut to the top program 16 and -3 is raised to 0, while a missing attribute means 0 and
    // not the program that was selected before.
    const Case cases[] { { " program=\"42\"", 16 }, { " program=\"-3\"", 0 }, { "", 0 }, { " program=\"9\"", 9 } };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        // No row expects 4, so a restore that left the program untouched would fail in every case.
        p.setCurrentProgram (4);
        restore (p, envelope (juce::String ("<ZR4") + c.attribute + "><PARAM id=\"drive1\" value=\"5\"/></ZR4>"));
        EXPECT_EQ (p.getCurrentProgram(), c.expected) << c.attribute;
        EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f);
    }
}

TEST (State, SpectrumChoiceIsKeptAndOnlyAKnownNameIsTaken)
{
    using zr::SpectrumSource;

    // Saved and restored into another instance.
    for (const auto source : { SpectrumSource::off, SpectrumSource::input, SpectrumSource::output })
    {
        zr::ZR4Processor a, b;
        a.spectrumSource = source;
        // The receiver starts on a choice other than the source's, so a match can only come from
        // the restore.
        b.spectrumSource = source == SpectrumSource::off ? SpectrumSource::output : SpectrumSource::off;
        restore (b, save (a));
        EXPECT_EQ (b.spectrumSource.load(), source) << (int) source;
    }

    struct Case
    {
        const char* attribute;
        SpectrumSource expected;
    };
    // Case and surrounding spaces are ignored, but the rest must be one whole name. A number, a
    // longer word or two names together give input, as does a missing attribute.
    const Case cases[] {
        { " spectrum=\"Off\"", SpectrumSource::off },
        { " spectrum=\"Output\"", SpectrumSource::output },
        { " spectrum=\" output \"", SpectrumSource::output },
        { " spectrum=\"OFF\"", SpectrumSource::off },
        { "", SpectrumSource::input },
        { " spectrum=\"2\"", SpectrumSource::input },
        { " spectrum=\"Outputs\"", SpectrumSource::input },
        { " spectrum=\"\"", SpectrumSource::input },
        { " spectrum=\"Off Output\"", SpectrumSource::input },
    };
    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        // The start is off, or output where off is expected, so the fallback to input must really
        // be written and not just left over.
        p.spectrumSource = SpectrumSource::off;
        if (c.expected == SpectrumSource::off)
            p.spectrumSource = SpectrumSource::output;
        restore (p, envelope (juce::String ("<ZR4 program=\"1\"") + c.attribute
                              + "><PARAM id=\"drive1\" value=\"5\"/></ZR4>"));
        EXPECT_EQ (p.spectrumSource.load(), c.expected) << c.attribute;
        EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f) << c.attribute;
    }

    // A chunk that is not ours leaves the choice alone.
    zr::ZR4Processor p;
    p.spectrumSource = SpectrumSource::output;
    restore (p, envelope ("<OTHER spectrum=\"Off\"/>"));
    EXPECT_EQ (p.spectrumSource.load(), SpectrumSource::output);
}

TEST (State, EditorSizeIsKeptAndOnlyAWholeSizeWithinTheLimitsIsTaken)
{
    zr::ZR4Processor a, b;
    a.setEditorSize ({ 1400, 950 });
    restore (b, save (a));
    EXPECT_EQ (b.editorSize(), juce::Point<int> (1400, 950));

    // The editor's limits are 784 x 532 to 1680 x 1140; anything else opens at 1120 x 760,
    // whatever size the instance had before.
    struct Case
    {
        const char* attributes;
        int width, height;
    };
    // Both limits are inclusive, and one bad or missing dimension discards the pair: a valid
    // height of 950 still gives 760. Numbers are judged by value, so 1e3 passes as 1000.
    // 4294968416 is 2^32 + 1120 and, if narrowed to 32 bits, would wrap to an acceptable width of
    // 1120.
    const Case cases[] {
        { " editorWidth=\"1400\" editorHeight=\"950\"", 1400, 950 },
        { " editorHeight=\" 532 \" editorWidth=\"784\"", 784, 532 },
        { " editorWidth=\"1680\" editorHeight=\"1140\"", 1680, 1140 },
        { " editorWidth=\"1e3\" editorHeight=\"678.0\"", 1000, 678 },
        { "", 1120, 760 },
        { " editorWidth=\"1400\"", 1120, 760 },
        { " editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"783\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"1681\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"1400\" editorHeight=\"531\"", 1120, 760 },
        { " editorWidth=\"1400\" editorHeight=\"1141\"", 1120, 760 },
        { " editorWidth=\"1400.5\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"-1400\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"0x578\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"1400px\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"nan\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"\" editorHeight=\"950\"", 1120, 760 },
        { " editorWidth=\"4294968416\" editorHeight=\"950\"", 1120, 760 },
    };
    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        p.setEditorSize ({ 900, 611 });
        restore (p, envelope (juce::String ("<ZR4 program=\"1\"") + c.attributes
                              + "><PARAM id=\"drive1\" value=\"5\"/></ZR4>"));
        EXPECT_EQ (p.editorSize(), juce::Point<int> (c.width, c.height)) << c.attributes;
        EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f) << c.attributes;
    }

    // A chunk that is not ours leaves the size alone.
    zr::ZR4Processor p;
    p.setEditorSize ({ 900, 611 });
    restore (p, envelope ("<OTHER editorWidth=\"1400\" editorHeight=\"950\"/>"));
    EXPECT_EQ (p.editorSize(), juce::Point<int> (900, 611));
}

TEST (State, TagIsMatchedWithoutCaseAndTheLiveTypeStaysCanonical)
{
    zr::ZR4Processor p;
    restore (p, envelope ("<zr4 program=\"2\"><PARAM id=\"level2\" value=\"-6\"/></zr4>"));
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_NEAR (raw (p, "level2"), -6.0f, 1e-4f);
    // This comparison is case-sensitive, so a live tree that took over the document's lower-case
    // tag would fail.
    EXPECT_EQ (p.apvts.state.getType().toString(), "ZR4");
}

TEST (State, ForeignOrCorruptDataChangesNothing)
{
    zr::ZR4Processor p;
    p.setCurrentProgram (5);
    // Set after the program, so the state to be preserved is neither a fresh instance's nor the
    // plain program's.
    setRaw (p, "drive1", 2.0f);
    const auto before = allRaw (p);
    const auto beforeState = save (p);

    juce::MemoryBlock randomBytes (300);
    juce::Random rng (1234);
    rng.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    juce::MemoryBlock badMagic = beforeState;
    static_cast<char*> (badMagic.getData())[0] = 'X';

    // Just the header: the magic is right and the length promises text, but none follows.
    juce::MemoryBlock truncated (beforeState.getData(), 8);
    juce::MemoryBlock notXml;
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, so it must end before notXml is used.
        juce::MemoryOutputStream out (notXml, false);
        // Written little-endian, this gives the bytes VC2!, so the envelope is accepted and the
        // refusal has to come from the XML parser. The length 12 is the 11 characters plus their
        // terminating zero.
        out.writeInt (0x21324356);
        out.writeInt (12);
        out.write ("not an xml!", 12);
    }

    for (const auto* block : { &randomBytes, &badMagic, &truncated, &notXml })
    {
        restore (p, *block);
        EXPECT_EQ (allRaw (p), before);
        EXPECT_EQ (p.getCurrentProgram(), 5);
    }

    // Framing and XML are both valid here, so the root tag alone must keep program 3 and drive1 =
    // 9 out.
    restore (p, envelope ("<OTHER program=\"3\"><PARAM id=\"drive1\" value=\"9\"/></OTHER>"));
    // A null pointer with a positive size, then real data with a zero and a negative size: the
    // arguments must be checked before any byte is read.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (beforeState.getData(), 0);
    p.setStateInformation (beforeState.getData(), -5);
    EXPECT_EQ (allRaw (p), before);
    EXPECT_EQ (p.getCurrentProgram(), 5);
}
