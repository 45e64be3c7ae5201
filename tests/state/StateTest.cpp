/*
 * Checks that a processor's whole state survives a save and a restore, and that a damaged, foreign
 * or out-of-range chunk cannot disturb a running instance. A test takes a chunk from a processor
 * or builds one from text, hands it to setStateInformation, then reads back parameters, program,
 * spectrum choice or editor size. Chunks come from three sources: a real save, text the framework
 * parses and writes again, and text framed byte for byte, which may be broken. Target processors
 * usually start away from the expected result, so that a chunk ignored and a chunk loaded cannot
 * look alike. The tests share helper functions but no state.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Reads the value in the parameter's own unit (dB, Hz, step), not the normalised one. The id has
// to be a known parameter, as the pointer is used unchecked.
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

// Unlike raw(), this collects the normalised 0..1 values, in the processor's parameter order. Two
// results can be compared element by element because every processor here has the same parameter
// list.
std::vector<float> allRaw (zr::ZR4Processor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

// The text is parsed and then written out again by the framework, so it must be well-formed:
// parseXML gives null for anything else and the result is dereferenced at once. The chunk
// therefore holds the framework's own layout of the document, not the literal text; rawEnvelope
// below keeps the text as it is.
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

    // Four bytes of magic and four of length come first, so a chunk with any text in it is longer
    // than 8. The checks below read at both ends and need this to hold.
    ASSERT_GT (block.getSize(), 8u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], '\0');

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZR4"));
    EXPECT_EQ (xml->getNumAttributes(), 4);
    EXPECT_EQ (xml->getStringAttribute ("program"), "0");
    EXPECT_EQ (xml->getStringAttribute ("spectrum"), "Input");
    EXPECT_EQ (xml->getStringAttribute ("editorWidth"), "1120");
    EXPECT_EQ (xml->getStringAttribute ("editorHeight"), "760");
    // One PARAM for each parameter, whether or not it was ever changed: a save does not leave
    // defaults out.
    EXPECT_EQ (xml->getNumChildElements(), 34);

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        auto* param = p.apvts.getParameter (child->getStringAttribute ("id"));
        // Stops the test at an id the processor does not know, before the pointer is used in the
        // next check.
        ASSERT_NE (param, nullptr) << child->getStringAttribute ("id");
        // The default is kept normalised and converted back to its unit here, which can cost a
        // little rounding, hence the tolerance.
        EXPECT_NEAR (child->getDoubleAttribute ("value"), param->convertFrom0to1 (param->getDefaultValue()), 1e-3);
    }
    EXPECT_FALSE (p.apvts.state.hasProperty ("program")); // only the saved copy carries it
}

TEST (State, RoundTripRestoresEditsAndProgram)
{
    zr::ZR4Processor source;
    // The program is chosen before the edits, since choosing one sets parameters and would
    // overwrite them.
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
    EXPECT_NEAR (raw (target, "xover2"), 1234.0f, 0.01f);
    // Exact equality over all normalised values also covers the parameters this test never
    // touched.
    EXPECT_EQ (allRaw (target), allRaw (source));
    EXPECT_FALSE (target.apvts.state.hasProperty ("program"));

    // and once more through the restored instance: nothing drifts
    const auto again = save (target);
    // Compares the two chunks byte for byte, so the order of the elements, the spelling of the
    // numbers and the attributes must all repeat.
    EXPECT_EQ (again, block);
}

TEST (State, ProgramAttributeIsClamped)
{
    struct Case
    {
        const char* attribute;
        int expected;
    };
    // Programs run from 0 to 16: 42 comes down to 16 and -3 up to 0. A missing attribute gives 0
    // and does not keep the current program. Each text starts with a space because it is pasted
    // straight after the tag's name.
    const Case cases[] { { " program=\"42\"", 16 }, { " program=\"-3\"", 0 }, { "", 0 }, { " program=\"9\"", 9 } };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        // Program 4 is none of the expected results, so a restore that left the program alone
        // would fail every case.
        p.setCurrentProgram (4);
        restore (p, envelope (juce::String ("<ZR4") + c.attribute + "><PARAM id=\"drive1\" value=\"5\"/></ZR4>"));
        EXPECT_EQ (p.getCurrentProgram(), c.expected) << c.attribute;
        // Shows that the document itself was loaded: an odd program attribute does not cause the
        // rest to be refused.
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
        // The target starts on a choice other than the source's: output when off is saved, and off
        // when input or output is. The match below can then come only from the chunk.
        b.spectrumSource = source == SpectrumSource::off ? SpectrumSource::output : SpectrumSource::off;
        restore (b, save (a));
        EXPECT_EQ (b.spectrumSource.load(), source) << (int) source;
    }

    struct Case
    {
        const char* attribute;
        SpectrumSource expected;
    };
    // Names match without regard to case or to spaces around them, but must match as a whole:
    // "Outputs" and "Off Output" are both unknown. A number such as "2" is not taken as an index.
    // An unknown or missing name falls back to input and does not keep the choice there was.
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
        // Starts on off, or on output where off is the expected result, so that a choice left
        // untouched fails the case.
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
    // A size other than the 1120 x 760 a fresh processor has, so b can get it only from the chunk.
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
    // The limits themselves are taken, one pixel beyond any of them is not, and one bad side
    // discards both. "1e3" and "678.0" pass because their values are whole, while 1400.5 is
    // refused. 0x578 is 1400 in hexadecimal and shows that only decimal text counts. 4294968416 is
    // 2^32 + 1120: cut to 32 bits it would become a valid width of 1120 and open at 1120 x 950.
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
        // 900 x 611 lies within the limits and is no case's result, so a case that kept the old
        // size would show.
        p.setEditorSize ({ 900, 611 });
        restore (p, envelope (juce::String ("<ZR4 program=\"1\"") + c.attributes
                              + "><PARAM id=\"drive1\" value=\"5\"/></ZR4>"));
        EXPECT_EQ (p.editorSize(), juce::Point<int> (c.width, c.height)) << c.attributes;
        // A size that is refused must not take the parameters down with it.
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
    // The lower-case root is accepted for reading only. The live tree keeps its own type, so later
    // saves still write the tag as ZR4.
    EXPECT_EQ (p.apvts.state.getType().toString(), "ZR4");
}

TEST (State, ForeignOrCorruptDataChangesNothing)
{
    zr::ZR4Processor p;
    p.setCurrentProgram (5);
    setRaw (p, "drive1", 2.0f);
    const auto before = allRaw (p);
    // Serves as the valid chunk from which several of the broken ones below are made, each with
    // one thing wrong.
    const auto beforeState = save (p);

    juce::MemoryBlock randomBytes (300);
    // A fixed seed gives the same 300 bytes on every run, so a failure can be repeated.
    juce::Random rng (1234);
    rng.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    // Only the first byte of the magic differs; the length and the document behind it stay valid,
    // so the magic alone has to decide.
    juce::MemoryBlock badMagic = beforeState;
    static_cast<char*> (badMagic.getData())[0] = 'X';

    // The eight bytes of magic and length with no text behind them. The length still promises a
    // whole document, so it cannot be relied on without the chunk's real size.
    juce::MemoryBlock truncated (beforeState.getData(), 8);
    juce::MemoryBlock notXml;
    {
        // The stream lives in its own scope because the block gets its final size only when the
        // stream is flushed or destroyed.
        juce::MemoryOutputStream out (notXml, false);
        // The magic as a number: writeInt puts the low byte first, so 0x21324356 becomes the bytes
        // 56 43 32 21, which spell VC2!.
        out.writeInt (0x21324356);
        // Eleven characters and a terminating zero make 12, so magic and length are both right and
        // only the text is at fault.
        out.writeInt (12);
        out.write ("not an xml!", 12);
    }

    // One processor takes all four in turn. It needs no reset between them, as none may move it.
    for (const auto* block : { &randomBytes, &badMagic, &truncated, &notXml })
    {
        restore (p, *block);
        EXPECT_EQ (allRaw (p), before);
        EXPECT_EQ (p.getCurrentProgram(), 5);
    }

    restore (p, envelope ("<OTHER program=\"3\"><PARAM id=\"drive1\" value=\"9\"/></OTHER>"));
    // The calls go straight to the processor because restore() takes its size from a block and
    // could not pass a null pointer with a size, nor a negative size.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (beforeState.getData(), 0);
    p.setStateInformation (beforeState.getData(), -5);
    EXPECT_EQ (allRaw (p), before);
    EXPECT_EQ (p.getCurrentProgram(), 5);
}

namespace
{
// An enveloped chunk around any text, complete or not, exactly as the framework
// frames a saved document: magic, text length, text, a terminating zero.
juce::MemoryBlock rawEnvelope (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    // The length leaves out the terminating zero: for "<ZR4/>" it is 6, though seven bytes follow.
    // Nothing checks the text, so a test can frame a document cut anywhere.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

// The value is pasted in with no escaping, so a caller can place any text there, a well-formed
// number or not.
std::string param (const char* id, const std::string& value)
{
    return std::string ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
}

// Reserving the full size first keeps the documents of several megabytes below from being copied
// again and again as they grow.
std::string repeat (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// A processor away from every default, so that both "ignored" and "loaded" show.
void makeDistinct (zr::ZR4Processor& p)
{
    // The program has to come first: choosing it sets parameters and would undo the values below.
    p.setCurrentProgram (5);
    setRaw (p, "drive1", 3.5f);
    setRaw (p, "lowCut", 100.0f);
    setRaw (p, "shape3", 2.0f);
    setRaw (p, "solo2", 1.0f);
}

// Restores on a thread with a small stack, as some hosts use: a parser that recursed
// once per nesting level would overflow it long before the size limit.
void restoreOnSmallStack (zr::ZR4Processor& p, const juce::MemoryBlock& block)
{
    struct Restorer : juce::Thread
    {
        // 256 * 1024 bytes, a quarter of a megabyte, is the whole stack the restore gets.
        Restorer (zr::ZR4Processor& proc, const juce::MemoryBlock& chunk)
            : juce::Thread ("state restore", 256 * 1024), processor (proc), data (chunk)
        {
        }
        void run() override { restore (processor, data); }
        // Both members are references. That holds because the function waits for the thread to
        // finish before its arguments and the thread object go away.
        zr::ZR4Processor& processor;
        const juce::MemoryBlock& data;
    };

    Restorer restorer (p, block);
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
    // calling test goes on to its own checks.
    ASSERT_TRUE (restorer.startThread());
    ASSERT_TRUE (restorer.waitForThreadToExit (60000));
}

// Records every parameter change the host hears of.
struct HostRecorder : juce::AudioProcessorListener
{
    // Parameter indices in the order they were announced, repeats included, so that counting an
    // index counts its announcements.
    std::vector<int> changed;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changed.push_back (index);
    }
    // Other changes, such as that of the program, are not recorded; the override is here because
    // the listener interface requires it.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST (State, OnlyFiniteNumbersReachParametersClampedToTheirRange)
{
    // Before each restore: drive1 3.5 dB, lowCut 100 Hz, shape3 2, solo2 on.
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };
    // Three outcomes. Text that is not a finite decimal number keeps the value from makeDistinct:
    // nan, 12abc, 0x10, and 1e400, which is beyond a double. A finite number outside the range
    // goes to the nearest end: 1e300 gives 24, and 4294967299, which is 2^32 + 3, gives 24 too and
    // not a wrapped 3. A number inside the range lands on the parameter's step, as 2.6 does on
    // shape 3 and 0.2 on a switch that is off.
    const Case cases[] {
        { "drive1", "nan", 3.5f },         { "drive1", "NaN", 3.5f },     { "drive1", "inf", 3.5f },
        { "drive1", "-inf", 3.5f },        { "drive1", "1e400", 3.5f },   { "drive1", "-1e400", 3.5f },
        { "drive1", "abc", 3.5f },         { "drive1", "", 3.5f },        { "drive1", "12abc", 3.5f },
        { "drive1", "0x10", 3.5f },        { "drive1", "1e300", 24.0f },  { "drive1", "-1e300", -24.0f },
        { "drive1", "4294967299", 24.0f }, { "drive1", "-7.25", -7.25f }, { "drive1", " 6 ", 6.0f },
        { "drive1", "1e1", 10.0f },        { "lowCut", "nan", 100.0f },   { "lowCut", "-5", 20.0f },
        { "lowCut", "0", 20.0f },          { "lowCut", "1e9", 1000.0f },  { "shape3", "nan", 2.0f },
        { "shape3", "2.6", 3.0f },         { "shape3", "-1", 0.0f },      { "shape3", "99", 4.0f },
        { "solo2", "inf", 1.0f },          { "solo2", "0", 0.0f },        { "solo2", "0.2", 0.0f },
    };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        makeDistinct (p);
        // The good PARAM stands after the doubtful one, so reading must carry on past a value it
        // rejects.
        restore (p, rawEnvelope ("<ZR4 program=\"2\">" + param (c.id, c.text) + param ("level2", "-6") + "</ZR4>"));

        EXPECT_FLOAT_EQ (raw (p, c.id), c.expected) << c.id << "=\"" << c.text << "\"";
        EXPECT_NEAR (raw (p, "level2"), -6.0f, 1e-4f) << c.text; // the rest of the document still loads
        EXPECT_EQ (p.getCurrentProgram(), 2);
        // Looks at every parameter, not just the one named, because a single NaN anywhere would do
        // harm to the sound.
        for (auto* parameter : p.getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << c.id << "=\"" << c.text << "\"";
    }
}

TEST (State, AStateOfNansSoundsLikeNoRestoreAtAll)
{
    // Seeded afresh at each call, so both renders get exactly the same noise, between -0.5 and
    // 0.5.
    auto noiseBlock = [] {
        juce::AudioBuffer<float> audio (2, 4096);
        juce::Random random (17);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, random.nextFloat() - 0.5f);
        return audio;
    };

    std::string document = "<ZR4 program=\"1\">";
    // Used only for its list of parameters, so that the document covers every id without naming
    // them here.
    const zr::ZR4Processor layout;
    for (auto* parameter : layout.getParameters())
        document += param (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID().toRawUTF8(), "nan");
    document += "</ZR4>";

    auto render = [&] (bool restoreNans) {
        zr::ZR4Processor p;
        // Program 8 supplies the parameter values, while the document asks for program 1. The
        // renders can match only if a restored program number leaves the values alone and each nan
        // keeps what program 8 had set.
        p.setCurrentProgram (8);
        if (restoreNans)
            restore (p, rawEnvelope (document));
        p.prepareToPlay (48000.0, 512);
        auto audio = noiseBlock();
        juce::MidiBuffer midi;
        // 4096 samples are exactly eight blocks of 512, so the last block ends with the buffer.
        for (int start = 0; start < audio.getNumSamples(); start += 512)
        {
            // Refers to the samples in audio without copying them, so processBlock overwrites the
            // noise in place and audio ends up holding the output.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 512);
            p.processBlock (block, midi);
        }
        return audio;
    };

    const auto clean = render (false);
    const auto restored = render (true);
    // Exact equality also catches a NaN in either output, as a NaN is not equal even to itself.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < clean.getNumSamples(); ++i)
            ASSERT_EQ (restored.getSample (ch, i), clean.getSample (ch, i)) << ch << ", " << i;
    // Two silent outputs would be equal as well; this shows that there was a sound to compare.
    EXPECT_GT (clean.getMagnitude (0, 0, clean.getNumSamples()), 0.05f);
}

TEST (State, OnlyTheFirstPARAMOfEachKnownParameterReachesTheLiveState)
{
    zr::ZR4Processor p;
    // Seven PARAMs that name four parameters, one of them unknown. For drive1 the 5 must win over
    // the later 9 and -3, and for level2 the first PARAM uses up the turn although it has no
    // value, so the 7 behind it is not taken.
    restore (p, rawEnvelope ("<ZR4 program=\"3\">" + param ("bogus", "1") + param ("drive1", "5")
                             + param ("drive1", "9") + param ("level1", "2") + "<PARAM id=\"level2\"/>"
                             + param ("level2", "7") + param ("drive1", "-3") + "</ZR4>"));

    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f);
    EXPECT_NEAR (raw (p, "level1"), 2.0f, 1e-4f);
    EXPECT_EQ (raw (p, "level2"), 0.0f); // the first, valueless, keeps the value there was

    // The live tree, and therefore the next save, holds the parameters and nothing else.
    const auto& live = p.apvts.state;
    // The program, the spectrum choice and the editor's size belong to the saved copy; none of
    // them may remain on the live tree as a property.
    EXPECT_EQ (live.getNumProperties(), 0);
    // Still one child for each parameter: the repeated drive1 added none, the unknown id added
    // none, and parameters the document left out kept theirs.
    EXPECT_EQ (live.getNumChildren(), 34);
    for (const auto& child : live)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        for (int i = 0; i < child.getNumProperties(); ++i)
            EXPECT_TRUE (child.getPropertyName (i) == juce::Identifier ("id")
                         || child.getPropertyName (i) == juce::Identifier ("value"))
                << child.getPropertyName (i).toString();
        EXPECT_NE (p.apvts.getParameter (child.getProperty ("id").toString()), nullptr);
    }

    const auto saved = save (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 4); // the program, the spectrum and the editor's size
    EXPECT_EQ (xml->getNumChildElements(), 34);
    EXPECT_EQ (xml->getChildByName ("FOO"), nullptr);
}

TEST (State, ProgramIsANumberClampedNeverWrapped)
{
    struct Case
    {
        const char* attribute;
        int expected;
    };
    // 4294967299 is 2^32 + 3 and 4294967296 is 2^32: cut to 32 bits they would give programs 3 and
    // 0, but as numbers they clamp to 16. 1e300 is finite and clamps too, while 1e400 exceeds a
    // double, counts as no number and gives 0, like nan or abc. A fraction is dropped, so 4.7
    // gives 4.
    const Case cases[] {
        { "4294967299", 16 }, { "4294967296", 16 }, { "-4294967299", 0 }, { "1e300", 16 }, { "1e400", 0 },
        { "nan", 0 },         { "inf", 0 },         { "abc", 0 },         { "4.7", 4 },    { " 12 ", 12 },
        { "1e1", 10 },        { "16", 16 },         { "17", 16 },
    };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        p.setCurrentProgram (4);
        restore (p, rawEnvelope (std::string ("<ZR4 program=\"") + c.attribute + "\">" + param ("drive1", "5")
                                 + "</ZR4>"));
        EXPECT_EQ (p.getCurrentProgram(), c.expected) << c.attribute;
        EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f) << c.attribute;
    }
}

TEST (State, DocumentsThatAreIncompleteTooDeepOrNotPlainMarkupAreIgnored)
{
    const std::string drive = param ("drive1", "5");
    // Program 13 and drive1 at 5 are the marks to look for: makeDistinct leaves program 5 and 3.5
    // dB, so a document that got through even in part would show in one or the other.
    const std::string ignored[] {
        "<ZR4 program=\"13\"",                                         // cut inside the root's tag
        "<ZR4 program=\"13\">" + drive,                                // no closing root tag
        "<ZR4 program=\"13\">" + drive + "</ZR4",                      // cut inside it
        "<ZR4 program=\"13\"><PARAM id=\"drive1\" value=\"5\"></ZR4>", // a child left open
        "<ZR4 program=\"13\"><X>" + drive + "</X></ZR4>",              // deeper than a state
        "<ZR4 program=\"13\">" + drive + "</ZR4><ZR4/>",               // a second root
        "<ZR4 program=\"13\">" + drive + "</ZR4>trailing",             // text after the root
        "text<ZR4 program=\"13\">" + drive + "</ZR4>",                 // text before it
        "<!DOCTYPE ZR4 [<!ENTITY e \"5\">]><ZR4 program=\"13\"><PARAM id=\"drive1\" value=\"&e;\"/></ZR4>",
        "<ZR4 program=\"13\"><![CDATA[" + drive + "]]></ZR4>",
        "<ZR4 program=\"13\"><PARAM id=\"drive1\" value=\"&e;\"/></ZR4>", // an entity no DTD defines
        "<ZR4 program=\"13\">&e; <X><X><X></X></X></X>;</ZR4>",
        "<ZR4 program=13>" + drive + "</ZR4>", // unquoted attribute
        "<ZR4 program>" + drive + "</ZR4>",
        "< ZR4 program=\"13\">" + drive + "</ZR4>",
        "<ZR4 program=\"13\"><!-- unterminated" + drive + "</ZR4>",
        "",
        "   ",
        "<OTHER program=\"13\">" + drive + "</OTHER>",
        // Well-formed XML, but not what a save writes: refused before any parser sees it.
        "<!-- saved by hand --><ZR4 program=\"13\">" + drive + "</ZR4>",
        "<ZR4 program='13'>" + drive + "</ZR4>",
        "<ZR4 program=\"13\"><PARAM id=\"drive1\" value=\"5\"></PARAM></ZR4>",
        "<ZR4 program=\"13\" note=\"a &amp; b &lt;c&gt; &#65;&#x42;\">" + drive + "</ZR4>",
        "<ZR4 program=\"13\"><?pi x?>" + drive + "</ZR4>",
        "<ZR4 program=\"13\">" + drive + "<!-- c --></ZR4>",
        "<ZR4 program=\"13\">" + drive + "</ZR4 >",
        "<ZR4 program=\"13\" extra=\"1\">" + drive + "</ZR4>",
        "<ZR4 program=\"13\"><FOO x=\"1\">text</FOO>" + drive + "</ZR4>",
        "<ZR4 program=\"13\"><BAR/>" + drive + "</ZR4>",
        "<ZR4 program=\"13\"><PARAM id=\"drive1\" value=\"5\" note=\"mine\"/></ZR4>",
        "<ZR4 program=\"13\"><param id=\"drive1\" value=\"5\"/></ZR4>",
        "<ZR4 program=\"13\">" + drive + "some text</ZR4>",
    };

    for (const auto& text : ignored)
    {
        // A new processor for each text, so that one that slips through cannot spoil the cases
        // after it.
        zr::ZR4Processor p;
        makeDistinct (p);
        const auto before = allRaw (p);
        restore (p, rawEnvelope (text));
        EXPECT_EQ (allRaw (p), before) << text;
        EXPECT_EQ (p.getCurrentProgram(), 5) << text;
    }

    // The same content with the white space XML allows still loads.
    const std::string accepted[] {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZR4 program=\"13\">\n  " + drive + "\n</ZR4>\n",
        "<ZR4 program = \"13\" >" + drive + "</ZR4>",
    };

    for (const auto& text : accepted)
    {
        zr::ZR4Processor p;
        makeDistinct (p);
        restore (p, rawEnvelope (text));
        EXPECT_EQ (p.getCurrentProgram(), 13) << text;
        EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f) << text;
    }
}

TEST (State, PathologicalChunksAreIgnoredWithoutDeepRecursion)
{
    const std::string drive = param ("drive1", "5");
    // The cases are sized against the processor's own limit, so the padded, random and long-list
    // chunks follow it if it is changed.
    const auto limit = (size_t) zr::ZR4Processor::maxStateBytes;

    // Random bytes behind a valid header, and short enough to pass the size limit, so it is the
    // content that has to be refused.
    juce::MemoryBlock randomText (limit - 100);
    {
        juce::Random rng (77);
        rng.fillBitsRandomly (randomText.getData(), randomText.getSize());
        auto* bytes = static_cast<char*> (randomText.getData());
        std::memcpy (bytes, "VC2!", 4);
        // Everything after the eight header bytes counts as text. The length agrees with the
        // chunk's real size, and no terminating zero is set.
        const auto length = (juce::uint32) randomText.getSize() - 8;
        std::memcpy (bytes + 4, &length, 4);
    }

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    // An opened and closed level takes 7 bytes and an open one 3. So 40,000 closed levels come to
    // about 280,000 bytes, 21,000 open ones to 63,000 and 7,000 closed ones to 49,000. The 160,000
    // duplicates of 30 bytes each make 4.8 million. The padded document would be valid but for its
    // length, so only the size can refuse it.
    const Case cases[] {
        { "40,000 levels, closed", rawEnvelope ("<ZR4>" + repeat ("<a>", 40000) + repeat ("</a>", 40000) + "</ZR4>") },
        { "21,000 levels, unclosed, under the size limit", rawEnvelope ("<ZR4>" + repeat ("<a>", 21000)) },
        { "7,000 levels, closed, under the size limit",
          rawEnvelope ("<ZR4>" + repeat ("<a>", 7000) + drive + repeat ("</a>", 7000) + "</ZR4>") },
        { "160,000 duplicates", rawEnvelope ("<ZR4 program=\"1\">" + repeat (drive, 160000) + "</ZR4>") },
        { "a real document padded past the limit",
          rawEnvelope ("<ZR4 program=\"1\">" + drive + std::string (limit, ' ') + "</ZR4>") },
        { "random text under the limit", randomText },
    };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        makeDistinct (p);
        const auto before = allRaw (p);
        restoreOnSmallStack (p, c.chunk);
        EXPECT_EQ (allRaw (p), before) << c.name;
        EXPECT_EQ (p.getCurrentProgram(), 5) << c.name;
    }

    // Under the limit a long list is read once: the first occurrence wins, every value
    // is clamped, and a number hundreds of digits long is just a large number.
    zr::ZR4Processor p;
    makeDistinct (p);
    // 300 nines are just under 1e300, which a double can hold, so the program clamps to 16 and is
    // not dropped as infinite. The same goes for 1e308 and the 300 sevens, which end at the
    // level's top of 18. The first drive2 of -4 stands before 800 others of 9 and must win.
    const auto longList = "<ZR4 program=\"" + std::string (300, '9') + "\">" + param ("drive2", "-4")
                          + repeat (param ("drive2", "9") + param ("level3", "1e308"), 800)
                          + param ("level4", std::string (300, '7')) + "</ZR4>";
    // Makes sure the list really is under the limit; beyond it the document would be refused and
    // the checks below would test nothing about its values.
    ASSERT_LT (longList.size(), limit);
    restoreOnSmallStack (p, rawEnvelope (longList));
    EXPECT_EQ (p.getCurrentProgram(), 16);
    EXPECT_NEAR (raw (p, "drive2"), -4.0f, 1e-4f);
    EXPECT_EQ (raw (p, "level3"), 18.0f);
    EXPECT_EQ (raw (p, "level4"), 18.0f);
}

TEST (State, EveryTruncationOfARealChunkIsIgnored)
{
    zr::ZR4Processor source;
    source.setCurrentProgram (13);
    setRaw (source, "drive2", 7.5f);
    setRaw (source, "mute3", 1.0f);
    const auto chunk = save (source);
    const auto saved = allRaw (source);

    const auto* bytes = static_cast<const char*> (chunk.getData());
    // Skips the eight header bytes and drops the terminating zero at the end, nine bytes in all.
    const auto text = std::string (bytes + 8, chunk.getSize() - 9);
    // The 8 turns a position in the text into one in the chunk, and the 6 is the length of the
    // closing tag. What may follow the tag is not needed for a load.
    const auto complete = 8 + text.rfind ("</ZR4>") + 6; // bytes up to the end of the closing tag

    zr::ZR4Processor target;
    makeDistinct (target);
    const auto distinct = allRaw (target);

    // The header keeps promising the full length while the size passed in shrinks, so the
    // processor has to go by the smaller of the two. The lengths must rise: one target serves all
    // of them, staying as it was until the closing tag is complete and holding the saved state
    // from then on.
    for (size_t length = 0; length < chunk.getSize(); ++length)
    {
        target.setStateInformation (chunk.getData(), (int) length);
        if (length < complete)
        {
            ASSERT_EQ (allRaw (target), distinct) << "cut to " << length << " of " << chunk.getSize() << " bytes";
            ASSERT_EQ (target.getCurrentProgram(), 5) << "cut to " << length;
        }
        else
        {
            // A chunk that has lost only what stands after the closing tag is still a complete
            // document and has to load whole.
            ASSERT_EQ (allRaw (target), saved) << "cut to " << length;
            ASSERT_EQ (target.getCurrentProgram(), 13) << "cut to " << length;
        }
    }
}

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
    // A switch really does hold 0.48 here. If it snapped by itself, the restore would have nothing
    // to put right and the checks below would prove little.
    ASSERT_EQ (p.apvts.getParameter ("solo1")->getValue(), 0.48f);

    std::vector<float> before;
    for (auto* parameter : p.getParameters())
        before.push_back (parameter->getValue());

    HostRecorder host;
    // Added after the in-between values were set, so that only what the restore announces is
    // recorded.
    p.addListener (&host);
    restore (p, chunk);

    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged->isDiscrete())
        {
            const auto v = ranged->getValue();
            const auto steps = (float) (ranged->getNumSteps() - 1);
            // A parameter of N steps has N - 1 intervals, and its value times that count must be
            // whole. For a switch the value itself has to be 0 or 1; with five steps it has to be
            // a multiple of 0.25, which 0.3 is not.
            EXPECT_EQ (v * steps, std::round (v * steps)) << ranged->getParameterID() << " reads " << v;
        }
    }
    EXPECT_EQ (p.apvts.getParameter ("solo1")->getValue(), 0.0f);
    // The stored 1 has to replace 0.52 exactly. It is not enough that 0.52 is nearer to on than to
    // off.
    EXPECT_EQ (p.apvts.getParameter ("mute2")->getValue(), 1.0f);
    EXPECT_EQ (p.apvts.getParameter ("mute3")->getValue(), 0.0f);
    EXPECT_EQ (p.apvts.getParameter ("shape4")->getValue(), 0.0f);

    // Each parameter whose normalised value moved was announced once; no other was.
    std::vector<int> moved;
    for (int i = 0; i < (int) before.size(); ++i)
        if (! juce::exactlyEqual (p.getParameters()[i]->getValue(), before[(size_t) i]))
            moved.push_back (i);
    auto heard = host.changed;
    // The order of the announcements is left open, so they are sorted to match the rising indices
    // in moved. Repeats stay in, so a parameter announced twice would make the lists differ.
    std::sort (heard.begin(), heard.end());
    EXPECT_EQ (heard, moved);
    // Guards against two empty lists passing as equal.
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
    // Program 4 gives shape4 the value 2 of 0 to 4, which is 0.5 normalised.
    EXPECT_EQ (p.apvts.getParameter ("shape4")->getValue(), 0.5f);
    // The recorder was created after the processor and so is destroyed before it; without this the
    // processor would be left with a pointer to a listener that is gone.
    p.removeListener (&host);
}

namespace
{
// The shortest text that reads back as exactly this float, as a save writes it.
std::string exactText (float value)
{
    // The shortest form of a float takes far fewer than 32 characters. to_chars adds no
    // terminating zero, which is why the string is built from the two ends.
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
    // For floats that are not negative, the bit patterns read as integers rise in the same order
    // as the floats. Halving the distance between two patterns thus halves the number of floats
    // left to try. The 64-bit signed type lets the distance be negative when the search runs
    // downwards.
    auto inside = (std::int64_t) std::bit_cast<std::uint32_t> (n);
    auto outside = (std::int64_t) std::bit_cast<std::uint32_t> (up ? 1.0f : 0.0f);
    const auto at = [] (std::int64_t bits) { return std::bit_cast<float> ((std::uint32_t) bits); };
    // If even the end of the range gives the same value, no other value lies that way, and the
    // search below would have nothing to find.
    if (juce::exactlyEqual (param.convertFrom0to1 (at (outside)), value))
        return n;
    // Throughout, inside converts to the starting value and outside to another one. They close in
    // until they are adjacent floats, and outside is then the nearest that differs. The pattern of
    // 1.0f is below 2^30, so about thirty rounds are enough.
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
        // These frequencies have no coarse step to land on, so far more distinct values are
        // possible and more of them are tried.
        const bool logRange = id == "lowCut" || id.startsWith ("xover") || id == "highCut";

        // Both ends, and a point just inside each, where rounding in the mapping could tip a value
        // onto the end itself.
        std::vector<float> normalised { 0.0f, 1.0f, std::nextafter (1.0f, 0.0f), 1.0e-7f };
        for (int i = 0; i < (logRange ? 400 : 60); ++i)
            normalised.push_back (rng.nextFloat());

        for (const auto n : normalised)
        {
            // Taken through the parameter's own mapping, so it is a value the parameter can really
            // hold. Only for such values can a restore be expected to be exact.
            const auto value = prm.convertFrom0to1 (n);
            const auto chunk = rawEnvelope ("<ZR4>" + param (id.toRawUTF8(), exactText (value)) + "</ZR4>");
            // 1 - n is the mirrored position in the range. The two neighbours are the hard cases:
            // the restore has to notice a difference of a single representable value and must not
            // treat it as no change.
            for (const auto current : { 1.0f - n, neighbourOf (prm, n, true), neighbourOf (prm, n, false) })
            {
                prm.setValueNotifyingHost (current);
                restore (target, chunk);
                ASSERT_EQ (raw (target, id), value)
                    << id << " saved as " << exactText (value) << ", was " << prm.convertFrom0to1 (current);
                // The raw value and the normalised one are held separately; this checks that the
                // second also converts back to the saved value, so the two cannot disagree after a
                // restore.
                ASSERT_EQ (prm.convertFrom0to1 (prm.getValue()), value) << id << " " << exactText (value);
            }

            // What the restored processor saves is that value again, and reads back as it.
            restore (reader, save (target));
            ASSERT_EQ (raw (reader, id), value) << id << " " << exactText (value);
        }
    }

    // The value once reported lost, over the values either side of it.
    const auto* lowCut = target.apvts.getParameter ("lowCut");
    // Tests the mapping alone, with no chunk involved: a restore has to set the parameter by its
    // normalised value, so the way there and back must lose nothing.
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
    // The nearest step is found by rounding, not by cutting off: 3.456 goes up to 3.46, while
    // -23.9949 is 0.0049 from -23.99 and settles there. 99.96 and -35.996 settle on whole numbers,
    // 100 and -36.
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
        // A multiple of 0.01 or 0.1 has in general no exact float, so the literal is compared with
        // a tolerance. From here on the settled value itself is the reference, and it has to
        // repeat exactly.
        EXPECT_NEAR (settled, c.nearest, 1.0e-4f) << c.id << "=" << c.text;

        // Loaded again, over another value, it is exactly what the first load gave.
        const auto chunk = save (first);
        zr::ZR4Processor second;
        // Starts two steps away, downwards from a positive value and upwards from any other, so as
        // to move away from the end of the range: mix at 100 starts from 99.8 and output at -36
        // from -35.98.
        setRaw (second, c.id, c.nearest + (c.nearest > 0.0f ? -2.0f : 2.0f) * c.step);
        restore (second, chunk);
        EXPECT_EQ (raw (second, c.id), settled) << c.id;
        zr::ZR4Processor third;
        // Three steps away this time, and restored from the second processor's save, so the value
        // has been through two saves and three loads in all.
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

    // The values are broken in two ways: through the parameter, as a host would do it, and by
    // writing to the raw value behind the parameter's back. A save has to withstand both.
    p.apvts.getParameter ("drive1")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    p.apvts.getRawParameterValue ("level2")->store (std::numeric_limits<float>::infinity());
    p.apvts.getRawParameterValue ("mix")->store (-std::numeric_limits<float>::infinity());
    p.apvts.getParameter ("xover2")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    // Confirms that the NaN got as far as the raw value, so the save really has something to
    // replace.
    ASSERT_TRUE (std::isnan (raw (p, "drive1")));

    const auto chunk = save (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto* child : xml->getChildIterator())
    {
        const auto text = child->getStringAttribute ("value");
        // Neither "nan" nor "inf" can be spelled with these characters.
        EXPECT_TRUE (text.containsOnly ("0123456789.-e")) << child->getStringAttribute ("id") << "=" << text;
        // Catches what the characters alone let through, such as an exponent too large for a
        // double.
        EXPECT_TRUE (std::isfinite (text.getDoubleValue())) << child->getStringAttribute ("id") << "=" << text;
    }

    zr::ZR4Processor reader;
    restore (reader, chunk);
    EXPECT_EQ (raw (reader, "drive1"), 5.0f);
    EXPECT_EQ (raw (reader, "level2"), -3.0f);
    // Nothing set mix before the block was played, so 100 is the value it had from the start.
    EXPECT_EQ (raw (reader, "mix"), 100.0f);
    zr::ZR4Processor fresh; // xover2 was still at its default, as a fresh processor holds it
    // Compared with a fresh processor and not with a literal, so the equality can be exact; the
    // next check then ties the value to 742 within a thousandth.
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
    // Comparing with a std::string compares the characters; two plain literals would compare their
    // addresses. lowCut gets a value of its own so the test below can recognise it.
    for (auto* id : { "lowCut", "xover1", "xover2", "xover3", "highCut" })
        text += param (id, id == std::string ("lowCut") ? "60" : "1000");
    // Four bands of six parameters. The value 1 is valid for the switches and shapes as well as
    // for the amounts, so one text serves them all.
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
    // A fresh processor is in Standard, and its save still names the mode, which sets it apart
    // from the old states that do not.
    const auto savedInStandard = save (standard);
    const auto old = rawEnvelope (stateBeforeQualityMode());
    const auto oldAndTiny = rawEnvelope ("<ZR4 program=\"2\">" + param ("drive1", "4") + "</ZR4>");

    struct Case
    {
        const char* what;
        float modeBefore;
        // Refers to one of the four chunks above, which outlive the table.
        const juce::MemoryBlock& chunk;
        float modeAfter;
    };
    // Missing is not the same as unreadable. A drive whose text is nan keeps its current value,
    // but a state with no quality in it sets the mode to 0 even over High, so that an old session
    // sounds the same whatever the instance was doing before.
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
        // Listening starts after the mode was set and stops before the next save, so that only the
        // restore's own announcements are counted.
        p.addListener (&host);
        restore (p, c.chunk);
        p.removeListener (&host);

        EXPECT_EQ (raw (p, "quality"), c.modeAfter) << c.what;
        EXPECT_EQ (p.apvts.getParameter ("quality")->getValue(), c.modeAfter) << c.what;
        // The mode the processor goes by has to follow the parameter, not just the value shown to
        // the host.
        EXPECT_EQ (p.requestedQuality(), c.modeAfter > 0.5f ? zr::Quality::high : zr::Quality::standard) << c.what;
        const auto qualityIndex = p.apvts.getParameter ("quality")->getParameterIndex();
        // One announcement if the restore moved the mode and none if it was there already. Setting
        // it first to Standard and then to the saved mode would count as two.
        EXPECT_EQ (std::count (host.changed.begin(), host.changed.end(), qualityIndex),
                   juce::exactlyEqual (c.modeBefore, c.modeAfter) ? 0 : 1)
            << c.what;

        // The next save writes the mode the restore gave, once.
        const auto chunk = save (p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (xml, nullptr);
        // Counts the PARAMs for quality: none would lose the mode at the next load, and a second
        // would be ignored on reading but should not be written.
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
    // This restore goes into a fresh processor, so 60 Hz and shape 1 can have come only from the
    // old state.
    restore (p, old);
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_NEAR (raw (p, "lowCut"), 60.0f, 1e-3f);
    EXPECT_EQ (raw (p, "shape3"), 1.0f);
}
