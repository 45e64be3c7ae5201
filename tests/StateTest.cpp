/*
 * Saves and restores the processor's state as the binary block a host would store, and checks both
 * its format and its effect on a live processor. The save and restore helpers wrap the processor's
 * own two calls, while envelope packs handwritten XML into the same binary form so that unusual
 * documents can be tried. Snapshots from allRaw, normalised here, show whether a restore changed
 * the parameters.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
float raw (zr::ZR4Processor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

void setRaw (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

juce::MemoryBlock save (zr::ZR4Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::vector<float> allRaw (zr::ZR4Processor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

// The text must be well-formed XML, because the parse result is dereferenced directly.
juce::MemoryBlock envelope (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

void restore (zr::ZR4Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (State, FreshDocumentHasProgramZeroAndEveryDefault)
{
    zr::ZR4Processor p;
    const auto block = save (p);

    // The header takes eight bytes, a four-byte mark and a four-byte length. The XML text follows
    // and ends with a zero byte.
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], '\0');

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZR4"));
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("program"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 32);

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        auto* param = p.apvts.getParameter (child->getStringAttribute ("id"));
        // Stops at an unknown id, since the next line uses the pointer.
        ASSERT_NE (param, nullptr) << child->getStringAttribute ("id");
        EXPECT_NEAR (child->getDoubleAttribute ("value"), param->convertFrom0to1 (param->getDefaultValue()), 1e-3);
    }
    EXPECT_FALSE (p.apvts.state.hasProperty ("program")); // only the saved copy carries it
}

TEST (State, RoundTripRestoresEditsAndProgram)
{
    zr::ZR4Processor source;
    source.setCurrentProgram (7);
    setRaw (source, "drive3", 11.5f);
    setRaw (source, "mute4", 1.0f);
    setRaw (source, "xover2", 1234.0f);
    const auto block = save (source);

    // A second processor starts from the defaults, so the edited values can only have come from
    // the block.
    zr::ZR4Processor target;
    restore (target, block);
    EXPECT_EQ (target.getCurrentProgram(), 7);
    EXPECT_NEAR (raw (target, "drive3"), 11.5f, 1e-4f);
    EXPECT_EQ (raw (target, "mute4"), 1.0f);
    EXPECT_NEAR (raw (target, "xover2"), 1234.0f, 0.01f);
    // Exact equality of the normalised values, with no tolerance.
    EXPECT_EQ (allRaw (target), allRaw (source));
    EXPECT_FALSE (target.apvts.state.hasProperty ("program"));

    // and once more through the restored instance: nothing drifts
    const auto again = save (target);
    EXPECT_EQ (again, block);
}

TEST (State, ProgramAttributeIsClamped)
{
    struct Case { const char* attribute; int expected; };
    // 42 is held to the last program, 16, and -3 to 0. A missing attribute means 0, not the
    // program that was active.
    const Case cases[] { { " program=\"42\"", 16 }, { " program=\"-3\"", 0 }, { "", 0 }, { " program=\"9\"", 9 } };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        // 4 is none of the expected results, so a restore that left the program alone would fail.
        p.setCurrentProgram (4);
        restore (p, envelope (juce::String ("<ZR4") + c.attribute + "><PARAM id=\"drive1\" value=\"5\"/></ZR4>"));
        EXPECT_EQ (p.getCurrentProgram(), c.expected) << c.attribute;
        EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f);
    }
}

TEST (State, TagIsMatchedWithoutCaseAndTheLiveTypeStaysCanonical)
{
    zr::ZR4Processor p;
    restore (p, envelope ("<zr4 program=\"2\"><PARAM id=\"level2\" value=\"-6\"/></zr4>"));
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_NEAR (raw (p, "level2"), -6.0f, 1e-4f);
    EXPECT_EQ (p.apvts.state.getType().toString(), "ZR4");
}

TEST (State, ForeignOrCorruptDataChangesNothing)
{
    zr::ZR4Processor p;
    p.setCurrentProgram (5);
    setRaw (p, "drive1", 2.0f);
    const auto before = allRaw (p);
    const auto beforeState = save (p);

    // The fixed seed gives the same 300 bytes on each run.
    juce::MemoryBlock randomBytes (300);
    juce::Random rng (1234);
    rng.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    // Differs from a good block in its first byte alone.
    juce::MemoryBlock badMagic = beforeState;
    static_cast<char*> (badMagic.getData())[0] = 'X';

    // Just the header, with none of the text it announces.
    juce::MemoryBlock truncated (beforeState.getData(), 8);
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        // Written little-endian, this is the same VC2! mark a real block starts with. The length
        // 12 is right as well, 11 characters and the closing zero, so only parsing the text can
        // turn this block down.
        out.writeInt (0x21324356);
        out.writeInt (12);
        out.write ("not an xml!", 12);
    }

    // The processor is not reset between blocks, so damage done by one would show in the later
    // checks too.
    for (const auto* block : { &randomBytes, &badMagic, &truncated, &notXml })
    {
        restore (p, *block);
        EXPECT_EQ (allRaw (p), before);
        EXPECT_EQ (p.getCurrentProgram(), 5);
    }

    // Sound in envelope and XML; only the root tag is foreign.
    restore (p, envelope ("<OTHER program=\"3\"><PARAM id=\"drive1\" value=\"9\"/></OTHER>"));
    // Pointer and size both count: null with a size of 100 is ignored, and so is a good block with
    // a size of 0 or -5.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (beforeState.getData(), 0);
    p.setStateInformation (beforeState.getData(), -5);
    EXPECT_EQ (allRaw (p), before);
    EXPECT_EQ (p.getCurrentProgram(), 5);
}
