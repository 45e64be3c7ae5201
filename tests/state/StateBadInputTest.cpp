/*
 * Feeds the processor malformed, oversized, deeply nested and truncated states and checks that
 * each is either ignored whole or loaded with its numbers clamped. Document text is assembled from
 * small helpers, wrapped into a binary chunk by rawEnvelope and passed to restore; the truncation
 * test calls setStateInformation itself to control the length. Where a refusal must leave things
 * alone, the processor first gets settings unlike both its defaults and the document. Snapshots of
 * all parameters and the program index then show which of the two outcomes happened.
 */
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace zr::statetest;

namespace
{
// The count must not be negative, since the cast to size_t would turn it into an enormous
// reservation. Zero gives an empty string.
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
    // The program comes first because loading it would overwrite the edits that follow. Tests that
    // expect a refusal look for this index 5 afterwards.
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
        // The stack is 262,144 bytes. Shared among 7,000 nested elements that is about 37 bytes
        // each, too little for one recursive call per level.
        Restorer (zr::ZR4Processor& proc, const juce::MemoryBlock& chunk)
            : juce::Thread ("state restore", 256 * 1024), processor (proc), data (chunk)
        {
        }
        void run() override { restore (processor, data); }
        // References are enough here, as the enclosing function waits for the thread while both
        // objects are still alive.
        zr::ZR4Processor& processor;
        const juce::MemoryBlock& data;
    };

    Restorer restorer (p, block);
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its own
    // checks.
    ASSERT_TRUE (restorer.startThread());
    // Waits up to 60 seconds. The caller may read the processor only after this, because the
    // restore writes to it on the other thread.
    ASSERT_TRUE (restorer.waitForThreadToExit (60000));
}
} // namespace

TEST (State, OnlyFiniteNumbersReachParametersClampedToTheirRange)
{
    // Before each restore: drive1 3.5 dB, lowCut 100 Hz, shape3 2, solo2 on.
    struct Case
    {
        const char* id;
        const char* text;
        // Either the value set beforehand, when the text is refused, or the number after clamping
        // and, for stepped parameters, rounding.
        float expected;
    };
    // Refusing and clamping are told apart by whether the number is finite: 1e400 does not fit a
    // double and leaves drive1 at 3.5, while 1e300 does fit and is clamped to 24. 4294967299 is 2
    // to the power 32 plus 3, so it must end at 24 and not wrap round to 3. For shape3, 2.6 rounds
    // to 3.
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
        // The program attribute sets the index without loading that program's values. Program 2
        // has drive1 at 20, yet a refused number must leave the 3.5 from before.
        restore (p, rawEnvelope ("<ZR4 program=\"2\">" + param (c.id, c.text) + param ("level2", "-6") + "</ZR4>"));

        EXPECT_FLOAT_EQ (raw (p, c.id), c.expected) << c.id << "=\"" << c.text << "\"";
        EXPECT_NEAR (raw (p, "level2"), -6.0f, 1e-4f) << c.text; // the rest of the document still loads
        EXPECT_EQ (p.getCurrentProgram(), 2);
        // Checks all parameters and not just the one named, so a NaN that ended up elsewhere is
        // found too.
        for (auto* parameter : p.getParameters())
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << c.id << "=\"" << c.text << "\"";
    }
}

TEST (State, AStateOfNansSoundsLikeNoRestoreAtAll)
{
    // The fixed seed gives both renders identical noise between -0.5 and 0.5, so a difference in
    // the output can only come from the processor.
    auto noiseBlock = [] {
        juce::AudioBuffer<float> audio (2, 4096);
        juce::Random random (17);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, random.nextFloat() - 0.5f);
        return audio;
    };

    std::string document = "<ZR4 program=\"1\">";
    // Used only for its parameter ids, so that the document holds a NaN for each parameter there
    // is.
    const zr::ZR4Processor layout;
    for (auto* parameter : layout.getParameters())
        document += param (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID().toRawUTF8(), "nan");
    document += "</ZR4>";

    auto render = [&] (bool restoreNans) {
        // Each render gets a new processor, so no filter or smoothing state carries over from the
        // other one.
        zr::ZR4Processor p;
        p.setCurrentProgram (8);
        if (restoreNans)
            restore (p, rawEnvelope (document));
        p.prepareToPlay (48000.0, 512);
        auto audio = noiseBlock();
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += 512)
        {
            // This block refers to the samples in audio and copies nothing, so processing happens
            // in place. The length has to be a multiple of 512, here 8 blocks for 4096 samples, or
            // the last block would run past the end.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 512);
            p.processBlock (block, midi);
        }
        return audio;
    };

    const auto clean = render (false);
    const auto restored = render (true);
    // Samples must match exactly. NaN in both renders would fail as well, since NaN does not equal
    // itself.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < clean.getNumSamples(); ++i)
            ASSERT_EQ (restored.getSample (ch, i), clean.getSample (ch, i)) << ch << ", " << i;
    // Without this, two silent renders would pass the comparison.
    EXPECT_GT (clean.getMagnitude (0, 0, clean.getNumSamples()), 0.05f);
}

TEST (State, OnlyTheFirstPARAMOfEachKnownParameterReachesTheLiveState)
{
    zr::ZR4Processor p;
    // The first drive1 gives 5, so the later 9 and -3 are passed over, and the unknown id bogus is
    // skipped. The first level2 has no value but still counts as the first, which is why the 7
    // after it is not used either.
    restore (p, rawEnvelope ("<ZR4 program=\"3\">" + param ("bogus", "1") + param ("drive1", "5")
                             + param ("drive1", "9") + param ("level1", "2") + "<PARAM id=\"level2\"/>"
                             + param ("level2", "7") + param ("drive1", "-3") + "</ZR4>"));

    EXPECT_EQ (p.getCurrentProgram(), 3);
    EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f);
    EXPECT_NEAR (raw (p, "level1"), 2.0f, 1e-4f);
    EXPECT_EQ (raw (p, "level2"), 0.0f); // the first, valueless, keeps the value there was

    // The live tree, and therefore the next save, holds the parameters and nothing else.
    const auto& live = p.apvts.state;
    // The program index is written as an attribute when saving, but it does not live in this tree.
    EXPECT_EQ (live.getNumProperties(), 0);
    // One child for each parameter: the 32 a program sets plus quality, delta and bypass. Neither
    // bogus nor the duplicates may add another.
    EXPECT_EQ (live.getNumChildren(), 35);
    for (const auto& child : live)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        for (int i = 0; i < child.getNumProperties(); ++i)
            EXPECT_TRUE (child.getPropertyName (i) == juce::Identifier ("id")
                         || child.getPropertyName (i) == juce::Identifier ("value"))
                << child.getPropertyName (i).toString();
        // getParameter returns null for an id it does not know, so each child has to belong to a
        // real parameter.
        EXPECT_NE (p.apvts.getParameter (child.getProperty ("id").toString()), nullptr);
    }

    const auto saved = save (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 5);          // the program, the spectrum, the editor's size and the A/B slot
    EXPECT_EQ (xml->getNumChildElements(), 35 + 32); // and the other slot's sound
    EXPECT_EQ (xml->getChildByName ("FOO"), nullptr);
}

TEST (State, ProgramIsANumberClampedNeverWrapped)
{
    struct Case
    {
        const char* attribute;
        int expected;
    };
    // The valid range is 0 to 16. Wrapped to 32 bits, 4294967299 would become 3 and 4294967296
    // would become 0, but both must clamp to 16. Text that is not a finite number gives 0 instead
    // of keeping the earlier program, which is why 1e400 gives 0 and 1e300 gives 16. Fractions are
    // cut off, so 4.7 gives 4.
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
        // A bad program number does not cause the rest of the document to be refused.
        EXPECT_NEAR (raw (p, "drive1"), 5.0f, 1e-4f) << c.attribute;
    }
}

TEST (State, DocumentsThatAreIncompleteTooDeepOrNotPlainMarkupAreIgnored)
{
    const std::string drive = param ("drive1", "5");
    // Program 13 and drive1 at 5 both differ from what makeDistinct sets, 5 and 3.5, so even a
    // document that is only partly applied shows.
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
        zr::ZR4Processor p;
        makeDistinct (p);
        // The refusal has to be complete. With text after the root, for example, drive1 has
        // already been read when the error turns up, and it must still not reach the parameter.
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

    // Guards the opposite direction, since a restore that refused everything would pass the loop
    // above.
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
    const auto limit = (size_t) zr::ZR4Processor::maxStateBytes;

    // Stays 100 bytes below the limit, so this chunk cannot be turned away for its size and its
    // content has to be dealt with.
    juce::MemoryBlock randomText (limit - 100);
    {
        juce::Random rng (77);
        rng.fillBitsRandomly (randomText.getData(), randomText.getSize());
        auto* bytes = static_cast<char*> (randomText.getData());
        // Overwrites the first 8 random bytes with a valid header, the mark and then the length of
        // what follows, so that the random part is taken for document text.
        std::memcpy (bytes, "VC2!", 4);
        const auto length = (juce::uint32) randomText.getSize() - 8;
        std::memcpy (bytes + 4, &length, 4);
    }

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    // The nested cases differ in size as well as depth: 40,000 closed levels need 280,000 bytes of
    // tags, 21,000 unclosed ones 63,000 and 7,000 closed ones 49,000.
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
    // 300 nines are still a finite double, so the program clamps to 16, and 300 sevens likewise
    // take level4 to its maximum of 18. The first drive2 of -4 has to win over the 800 later ones.
    const auto longList = "<ZR4 program=\"" + std::string (300, '9') + "\">" + param ("drive2", "-4")
                          + repeat (param ("drive2", "9") + param ("level3", "1e308"), 800)
                          + param ("level4", std::string (300, '7')) + "</ZR4>";
    // Past the limit the list would be ignored for its size, and the checks below would no longer
    // test how it is read.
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
    // Skips the 8 header bytes and leaves out the final byte, 9 in all.
    const auto text = std::string (bytes + 8, chunk.getSize() - 9);
    // The position found counts from the start of the text, so the header's 8 bytes are added, and
    // 6 is the length of the closing tag. If the tag began at 94 in the text, the document would
    // be complete at 108 bytes.
    const auto complete = 8 + text.rfind ("</ZR4>") + 6; // bytes up to the end of the closing tag

    // One processor serves all lengths, which works only because they increase: each cut that is
    // too short must leave it untouched, and once a cut is long enough it holds the saved state
    // from then on.
    zr::ZR4Processor target;
    makeDistinct (target);
    const auto distinct = allRaw (target);

    for (size_t length = 0; length < chunk.getSize(); ++length)
    {
        target.setStateInformation (chunk.getData(), (int) length);
        // Losing only bytes after the closing tag still leaves a complete document, so from that
        // length on the state has to load in full.
        if (length < complete)
        {
            // ASSERT stops at the first wrong length, so one fault does not repeat its message for
            // each cut after it.
            ASSERT_EQ (allRaw (target), distinct) << "cut to " << length << " of " << chunk.getSize() << " bytes";
            ASSERT_EQ (target.getCurrentProgram(), 5) << "cut to " << length;
        }
        else
        {
            ASSERT_EQ (allRaw (target), saved) << "cut to " << length;
            ASSERT_EQ (target.getCurrentProgram(), 13) << "cut to " << length;
        }
    }
}
