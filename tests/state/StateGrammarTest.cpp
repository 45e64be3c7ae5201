#include "PluginProcessor.h"
#include "state/SavedStateSeeds.h"
#include "state/StateChunk.h"
#include "state/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// Magic, the text's length counting a terminating zero, the text and the zero, as a
// save frames it.
Bytes envelope (const std::string& text)
{
    Bytes chunk { 'V', 'C', '2', '!' };
    const auto length = (unsigned) text.size() + 1;
    for (int shift = 0; shift < 32; shift += 8)
        chunk.push_back ((unsigned char) (length >> shift));
    chunk.insert (chunk.end(), text.begin(), text.end());
    chunk.push_back (0);
    return chunk;
}

Bytes saved (zr::ZR4Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return { data, data + block.getSize() };
}

std::string savedText (zr::ZR4Processor& p)
{
    const auto chunk = saved (p);
    return { chunk.begin() + 8, chunk.end() - 1 };
}

float raw (zr::ZR4Processor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

void setRaw (zr::ZR4Processor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A processor away from the defaults and from every seed, whose save shows any change.
void makeDistinct (zr::ZR4Processor& p)
{
    p.setCurrentProgram (5);
    setRaw (p, "drive1", 3.5f);
    setRaw (p, "drive2", -2.0f);
    setRaw (p, "solo2", 1.0f);
    setRaw (p, "quality", 1.0f);
    p.spectrumSource.store (zr::SpectrumSource::output);
    p.setEditorSize ({ 900, 600 });
}

// Fails the run, naming the case, if a read or a restore never returns.
void guard (const std::string& caseName)
{
    static zr::test::Watchdog watchdog (std::chrono::seconds (30));
    watchdog.enter (caseName);
}

// Restores the chunk and reports whether the processor's own save moved.
bool restoreChangesState (const Bytes& chunk)
{
    zr::ZR4Processor p;
    makeDistinct (p);
    const auto before = saved (p);
    p.setStateInformation (chunk.data(), (int) chunk.size());
    return saved (p) != before;
}

bool readable (const Bytes& chunk)
{
    return zr::ZR4Processor::readStateDocument (chunk.data(), (int) chunk.size()) != nullptr;
}

// The current save's text with the snippet put in at a place found by the marker:
// after the marker's first occurrence.
std::string insertedAfter (const std::string& text, const std::string& marker, const std::string& snippet)
{
    auto copy = text;
    copy.insert (copy.find (marker) + marker.size(), snippet);
    return copy;
}
} // namespace

// The two chunks that once froze a host: a processing instruction between text inside
// the root sent the framework's parser into an endless loop.
TEST (StateGrammar, TheChunksThatHungARestoreReturnAtOnceChangingNothing)
{
    const Bytes tiny { 'V', 'C', '2', '!', 19,  0,   0,   0,   '<', 'Z', 'R', '4', '>', 'a',
                       '<', '?', 'p', '?', '>', 'a', '<', '/', 'Z', 'R', '4', '>', 0 };
    ASSERT_EQ (tiny.size(), 27u);

    zr::ZR4Processor source;
    source.setCurrentProgram (9);
    setRaw (source, "drive3", 6.0f);
    const auto real = envelope (insertedAfter (savedText (source), "<PARAM id=\"drive3\" value=\"6.0\"/>", "x<?p?>x"));

    for (const auto& [name, chunk] : { std::pair { "the 27-byte chunk", tiny }, std::pair { "a real save", real } })
    {
        guard (name);
        EXPECT_FALSE (readable (chunk)) << name;
        EXPECT_FALSE (restoreChangesState (chunk)) << name;
    }
}

// Each earlier version's save loads whole into an instance set far from it.
TEST (StateGrammar, SavesOfEveryEarlierVersionLoad)
{
    struct Expected
    {
        const char* version;
        int program;
        float quality;
        zr::SpectrumSource spectrum;
        int editorWidth, editorHeight;
    };
    const Expected expected[] {
        { "parameters", 7, 0.0f, zr::SpectrumSource::input, 1120, 760 },
        { "quality", 11, 1.0f, zr::SpectrumSource::input, 1120, 760 },
        { "spectrum", 3, 1.0f, zr::SpectrumSource::output, 1120, 760 },
        { "editorSize", 14, 1.0f, zr::SpectrumSource::off, 1400, 950 },
        { "valueless", 2, 0.0f, zr::SpectrumSource::input, 1120, 760 },
        { "slots", 5, 1.0f, zr::SpectrumSource::input, 1120, 760 },
    };
    const auto& seeds = zr::test::savedStateSeeds();
    ASSERT_EQ (seeds.size(), std::size (expected));

    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const auto& seed = seeds[i];
        const auto& e = expected[i];
        ASSERT_STREQ (seed.version, e.version);
        zr::ZR4Processor p;
        makeDistinct (p);
        const auto chunk = envelope (seed.document);
        ASSERT_TRUE (readable (chunk)) << seed.version;
        p.setStateInformation (chunk.data(), (int) chunk.size());

        EXPECT_EQ (p.getCurrentProgram(), e.program) << seed.version;
        EXPECT_EQ (raw (p, "drive1"), 0.0f) << seed.version;
        EXPECT_EQ (raw (p, "drive2"), 7.5f) << seed.version;
        EXPECT_EQ (raw (p, "level4"), -6.25f) << seed.version;
        EXPECT_EQ (raw (p, "shape1"), 3.0f) << seed.version;
        EXPECT_EQ (raw (p, "solo2"), 0.0f) << seed.version;
        EXPECT_NEAR (raw (p, "xover2"), 1234.0f, 0.01f) << seed.version;
        EXPECT_EQ (raw (p, "quality"), e.quality) << seed.version;
        EXPECT_EQ (p.spectrumSource.load(), e.spectrum) << seed.version;
        EXPECT_EQ (p.editorSize(), (juce::Point<int> { e.editorWidth, e.editorHeight })) << seed.version;
    }
}

// What a save never writes is refused wherever it stands, and the state stays exactly
// as it was: every construct of XML beyond the saved grammar, at every kind of place.
TEST (StateGrammar, AnythingASaveNeverWritesIsRefusedWherever)
{
    const char* constructs[] {
        "<?p?>",
        "<?xml-stylesheet href=\"a\"?>",
        "<!-- a comment -->",
        "<![CDATA[x]]>",
        "<!DOCTYPE ZR4>",
        "<!DOCTYPE ZR4 [<!ENTITY e \"5\">]>",
        "&amp;",
        "&e;",
        "&#65;",
        "&#x41;",
        "text",
        "<PARAM id=\"drive1\" value=\"5\"></PARAM>",
        "<param id=\"drive1\" value=\"5\"/>",
        "<OTHER/>",
        "<PARAM id=\"drive1\" value=\"5\" note=\"x\"/>",
        "<PARAM value=\"5\"/>",
        "<PARAM id=\"drive1\" id=\"drive2\"/>",
        "<PARAM id='drive1' value='5'/>",
        "<ZR4/>",
    };
    // Places a save's text offers: after the declaration, between PARAMs, before the
    // closing tag, after the root.
    const char* places[] { "?>", "value=\"0.0\"/>", "value=\"136.0\"/>", "</ZR4>" };

    zr::ZR4Processor source;
    const auto text = savedText (source);
    for (const auto* construct : constructs)
        for (const auto* place : places)
        {
            const auto name = std::string (construct) + " after " + place;
            const auto chunk = envelope (insertedAfter (text, place, construct));
            guard (name);
            EXPECT_FALSE (readable (chunk)) << name;
            EXPECT_FALSE (restoreChangesState (chunk)) << name;
        }

    // Inside the root's tag and inside a value.
    const std::string inTags[] {
        insertedAfter (text, "<ZR4", " note=\"1\""),
        insertedAfter (text, "<ZR4", " program=\"3\""),
        insertedAfter (text, "<ZR4", " xmlns=\"x\""),
        insertedAfter (text, "program=\"", "&#49;"),
        insertedAfter (text, "program=\"", "&quot;"),
        insertedAfter (text, "value=\"", "<"),
        insertedAfter (text, "value=\"", "'"),
        insertedAfter (text, "value=\"", "\t"),
        insertedAfter (text, "id=\"drive1", ">"),
        insertedAfter (text, "<?xml", " foo=\"1\""),
        insertedAfter (text, "</ZR4", " "),
        "<?p?>" + text,
        "<!-- first -->" + text,
        text.substr (text.find ("<ZR4")) + "<?p?>",
        std::string (text).replace (text.find ("</ZR4>"), 6, "</zr4>"),
    };
    for (const auto& document : inTags)
    {
        const auto chunk = envelope (document);
        guard (document.substr (0, 200));
        EXPECT_FALSE (readable (chunk)) << document.substr (0, 200);
        EXPECT_FALSE (restoreChangesState (chunk)) << document.substr (0, 200);
    }
}

// The white space XML allows between a save's pieces, a declaration or none, and the
// root's name in any case all still load.
TEST (StateGrammar, TheSavedGrammarLoadsWithAnyWhiteSpace)
{
    const std::string drive = "<PARAM id=\"drive1\" value=\"5\"/>";
    const std::string documents[] {
        "<ZR4 program=\"13\">" + drive + "</ZR4>",
        "<?xml version=\"1.0\"?><ZR4 program=\"13\">" + drive + "</ZR4>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<ZR4 program=\"13\">\r\n" + drive
            + "\r\n</ZR4>\r\n",
        "\n\t <ZR4\n\tprogram = \"13\"\tspectrum=\"Off\" >\n  <PARAM\tid=\"drive1\"\nvalue=\"5\" />\n</ZR4>\n\n",
        "<zr4 program=\"13\">" + drive + "</zr4>",
        "<Zr4 program=\"13\">" + drive + "<PARAM id=\"drive1\" value=\"9\"/><PARAM id=\"unknown\" value=\"1\"/></Zr4>",
        "<ZR4 program=\"13\" editorHeight=\"900\" editorWidth=\"1300\">" + drive + "</ZR4>",
        "<ZR4 program=\" 13 \">" + drive + "</ZR4>",
    };

    for (const auto& document : documents)
    {
        zr::ZR4Processor p;
        makeDistinct (p);
        const auto chunk = envelope (document);
        p.setStateInformation (chunk.data(), (int) chunk.size());
        EXPECT_EQ (p.getCurrentProgram(), 13) << document;
        EXPECT_EQ (raw (p, "drive1"), 5.0f) << document;
    }

    // An empty root is the grammar too; it restores the program alone.
    zr::ZR4Processor p;
    makeDistinct (p);
    const auto empty = envelope ("<ZR4 program=\"13\"/>");
    p.setStateInformation (empty.data(), (int) empty.size());
    EXPECT_EQ (p.getCurrentProgram(), 13);
}

namespace
{
std::string repeat (const std::string& text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}
} // namespace

// The scanner looks at each character a bounded number of times, whatever the text:
// its count of steps grows with the length and never faster, for texts it accepts and
// texts it refuses late.
TEST (StateGrammar, TheScannersWorkIsLinearInTheTextsLength)
{
    const std::string drive = "<PARAM id=\"drive1\" value=\"5\"/>";
    struct Family
    {
        const char* name;
        bool accepted;
        std::string (*make) (size_t units);
    };
    const Family families[] {
        { "many PARAMs", true,
          [] (size_t n) {
              return "<ZR4 program=\"1\">" + repeat ("<PARAM id=\"drive1\" value=\"5\"/>", n) + "</ZR4>";
          } },
        { "many PARAMs, cut before the end", false,
          [] (size_t n) { return "<ZR4 program=\"1\">" + repeat ("<PARAM id=\"drive1\" value=\"5\"/>", n) + "</ZR"; } },
        { "white space", true, [] (size_t n) { return "<ZR4" + std::string (n * 30, ' ') + "program=\"1\"/>"; } },
        { "a long value", true, [] (size_t n) { return "<ZR4 program=\"" + std::string (n * 30, '7') + "\"/>"; } },
        { "a long attribute name", false, [] (size_t n) { return "<ZR4 " + std::string (n * 30, 'p') + "=\"1\"/>"; } },
        { "PARAMs then an instruction", false,
          [] (size_t n) { return "<ZR4>" + repeat ("<PARAM id=\"drive1\" value=\"5\"/>", n) + "<?p?></ZR4>"; } },
        { "a long declaration", true,
          [] (size_t n) { return "<?xml version=\"" + std::string (n * 30, '1') + "\"?><ZR4/>"; } },
    };

    for (const auto& family : families)
    {
        std::int64_t previous = 0;
        for (const size_t units : { 100u, 200u, 400u, 800u, 1600u })
        {
            const auto text = family.make (units);
            const auto size = (std::int64_t) text.size();
            const auto scan = zr::StateChunk::scanSavedDocument (text.c_str(), 2);
            EXPECT_EQ (scan.accepted, family.accepted) << family.name;
            EXPECT_LE (scan.steps, 2 * size + 64) << family.name << ", " << size << " bytes";
            EXPECT_GE (scan.steps, size * 9 / 10) << family.name << ": each character read is counted";
            if (previous > 0)
            {
                EXPECT_LE (scan.steps, 2 * previous + 64)
                    << family.name << ": twice the text, more than twice the work";
            }
            previous = scan.steps;
        }
    }

    // Markup a save never writes is refused where it starts, whatever follows.
    const auto tail = repeat ("a<?p?>", 10000);
    EXPECT_LT (zr::StateChunk::scanSavedDocument (("<ZR4>" + tail + "</ZR4>").c_str(), 2).steps, 16);
}

// A number is converted here, never by a routine whose exponent can wrap round: one too
// large for a double keeps the parameter as it was, one too small is zero.
TEST (StateGrammar, ExponentsBeyondAnyIntegerNeitherWrapNorReachAParameter)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };
    const Case numbers[] {
        { "1e4294967297", std::nullopt },
        { "-1e4294967297", std::nullopt },
        { "1e4294967299", std::nullopt },
        { "1e18446744073709551617", std::nullopt },
        { "0.0000001e4294967297", std::nullopt },
        { "1e-4294967297", 0.0 },
        { "-1e-4294967297", 0.0 },
        { "1e-400", 0.0 },
        { "123456789e-4294967300", 0.0 },
        { "1e308", 1e308 },
        { "1e309", std::nullopt },
        { "-2.5e3", -2500.0 },
        { "+7", 7.0 },
        { "7.", 7.0 },
        { ".5", 0.5 },
        { "4e-320", 4e-320 },
        { "0.000e99999999999999", 0.0 },
        { "742.0000610351562", 742.0000610351562 },
        { "1,5", std::nullopt },
        { "0x1p3", std::nullopt },
        { "infinity", std::nullopt },
        { "e5", std::nullopt },
        { ".", std::nullopt },
        { "1e", std::nullopt },
        { "--1", std::nullopt },
    };
    for (const auto& c : numbers)
        EXPECT_EQ (zr::StateChunk::number (c.text), c.expected) << c.text;

    // Through a restore: drive1 keeps 3.5 dB, the program its default of none, the
    // editor the face's own size, as for any text that is not a number.
    struct Restore
    {
        const char* attributes;
        const char* drive;
        float expectedDrive;
        int expectedProgram;
        juce::Point<int> expectedSize;
    };
    const Restore restores[] {
        { "program=\"4\"", "1e4294967297", 3.5f, 4, { 1120, 760 } },
        { "program=\"4\"", "-1e4294967297", 3.5f, 4, { 1120, 760 } },
        { "program=\"4\"", "1e-4294967297", 0.0f, 4, { 1120, 760 } },
        { "program=\"1e4294967297\"", "5", 5.0f, 0, { 1120, 760 } },
        { "program=\"4\" editorWidth=\"1200\" editorHeight=\"1e4294967299\"", "5", 5.0f, 4, { 1120, 760 } },
        { "program=\"4\" editorWidth=\"1200\" editorHeight=\"8e2\"", "5", 5.0f, 4, { 1200, 800 } },
    };
    for (const auto& r : restores)
    {
        zr::ZR4Processor p;
        makeDistinct (p);
        const auto chunk = envelope (std::string ("<ZR4 ") + r.attributes + "><PARAM id=\"drive1\" value=\"" + r.drive
                                     + "\"/></ZR4>");
        p.setStateInformation (chunk.data(), (int) chunk.size());
        EXPECT_EQ (raw (p, "drive1"), r.expectedDrive) << r.attributes << " " << r.drive;
        EXPECT_EQ (p.getCurrentProgram(), r.expectedProgram) << r.attributes << " " << r.drive;
        EXPECT_EQ (p.editorSize(), r.expectedSize) << r.attributes << " " << r.drive;
    }
}
