#include "PluginProcessor.h"
#include "state/SavedStateSeeds.h"
#include "state/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

Bytes saved (zr::ZR4Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    return { data, data + block.getSize() };
}

// Magic, the stated text length, the text; a terminating zero only when asked for.
Bytes envelope (const std::string& text, int statedLength, bool terminated)
{
    Bytes chunk { 'V', 'C', '2', '!' };
    for (int shift = 0; shift < 32; shift += 8)
        chunk.push_back ((unsigned char) ((unsigned) statedLength >> shift));
    chunk.insert (chunk.end(), text.begin(), text.end());
    if (terminated)
        chunk.push_back (0);
    return chunk;
}

Bytes envelope (const std::string& text) { return envelope (text, (int) text.size(), true); }

struct Snapshot
{
    std::vector<float> normalised, raw;
    int program = 0;

    bool operator== (const Snapshot& other) const
    {
        return normalised == other.normalised && raw == other.raw && program == other.program;
    }
};

Snapshot snapshot (zr::ZR4Processor& p)
{
    Snapshot s;
    for (auto* param : p.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        s.normalised.push_back (param->getValue());
        s.raw.push_back (p.apvts.getRawParameterValue (ranged->getParameterID())->load());
    }
    s.program = p.getCurrentProgram();
    return s;
}

// What a restore may leave behind: every value finite, within its range, and a
// program that exists.
::testing::AssertionResult sane (zr::ZR4Processor& p)
{
    for (auto* param : p.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        const auto& range = ranged->getNormalisableRange();
        const auto raw = p.apvts.getRawParameterValue (ranged->getParameterID())->load();
        const auto normalised = param->getValue();
        if (! (raw >= range.start && raw <= range.end) || ! (normalised >= 0.0f && normalised <= 1.0f))
            return ::testing::AssertionFailure()
                   << ranged->getParameterID() << " reads " << raw << " (normalised " << normalised << ")";
    }
    if (p.getCurrentProgram() < 0 || p.getCurrentProgram() >= p.getNumPrograms())
        return ::testing::AssertionFailure() << "program " << p.getCurrentProgram();
    return ::testing::AssertionSuccess();
}

// The envelope's length made to state the text as it now is, as a program that
// writes its own chunks would frame its edit.
void restateLength (Bytes& chunk)
{
    if (chunk.size() < 8)
        return;
    const auto length = (unsigned) chunk.size() - 8;
    for (int b = 0; b < 4; ++b)
        chunk[4 + (size_t) b] = (unsigned char) (length >> (8 * b));
}

// Markup a hand, another program or a hostile host may put into a document: each
// construct of XML a save never writes, and pieces of the saved grammar out of place.
void insertMarkup (Bytes& chunk, juce::Random& rng)
{
    static constexpr const char* pieces[] {
        "<?p?>",
        "a<?p?>a",
        "<?xml version=\"1.0\"?>",
        "<!-- c -->",
        "<!--",
        "-->",
        "<![CDATA[x]]>",
        "<![CDATA[",
        "<!DOCTYPE ZR4>",
        "<!DOCTYPE ZR4 [<!ENTITY e \"5\">]>",
        "<!ENTITY e \"&e;&e;\">",
        "&amp;",
        "&e;",
        "&#65;",
        "&#x41;",
        "&#",
        "text",
        " ",
        "\n",
        "\t",
        "<ZR4>",
        "</ZR4>",
        "<ZR4/>",
        "<PARAM id=\"drive1\" value=\"5\"/>",
        "<PARAM id=\"drive1\">",
        "</PARAM>",
        "<a>",
        "</a>",
        "'",
        "\"",
        "=",
        "<",
        ">",
        "/>",
        " note=\"1\"",
        " program=\"3\"",
        " value=\"1e4294967297\"",
    };
    const std::string piece = pieces[rng.nextInt ((int) std::size (pieces))];

    // Mostly at a boundary between markup, where it stays otherwise well formed.
    auto at = (size_t) rng.nextInt ((int) chunk.size() + 1);
    if (rng.nextBool())
        while (at < chunk.size() && chunk[at - (at > 0 ? 1 : 0)] != '>')
            ++at;
    chunk.insert (chunk.begin() + (long) at, piece.begin(), piece.end());
    restateLength (chunk);
}

// A value rewritten within the saved grammar, as another program's writer might: the
// document still loads and every number in it must come out finite and in range.
void rewriteValue (Bytes& chunk, juce::Random& rng)
{
    static constexpr const char* values[] {
        "1e4294967297",
        "-1e4294967297",
        "1e-4294967297",
        "1e400",
        "-0",
        "nan",
        "inf",
        "",
        " 3 ",
        "+2.5",
        "1e38",
        "99999999999999999999999",
        "0.000000000000000000001",
        "7.",
        ".5",
        "1e",
        "-",
    };
    static constexpr char marker[] = "value=\"";
    std::vector<size_t> starts;
    for (size_t i = 0; i + sizeof (marker) - 1 < chunk.size(); ++i)
        if (std::memcmp (chunk.data() + i, marker, sizeof (marker) - 1) == 0)
            starts.push_back (i + sizeof (marker) - 1);
    if (starts.empty())
        return;

    const auto start = starts[(size_t) rng.nextInt ((int) starts.size())];
    auto end = start;
    while (end < chunk.size() && chunk[end] != '"')
        ++end;
    std::string value = values[rng.nextInt ((int) std::size (values))];
    if (rng.nextBool())
        value = std::to_string (rng.nextInt()) + "e" + std::to_string (rng.nextInt());
    chunk.erase (chunk.begin() + (long) start, chunk.begin() + (long) end);
    chunk.insert (chunk.begin() + (long) start, value.begin(), value.end());
    restateLength (chunk);
}

// One random damage of the kinds a disk, a network or a careless host does.
void mutate (Bytes& chunk, juce::Random& rng)
{
    const auto at = [&] (size_t extra) { return (size_t) rng.nextInt ((int) (chunk.size() + extra)); };
    switch (rng.nextInt (13))
    {
        case 11:
        case 12: rewriteValue (chunk, rng); break;
        case 8:
        case 9:
        case 10: insertMarkup (chunk, rng); break;
        case 0: chunk[at (0)] ^= (unsigned char) (1 << rng.nextInt (8)); break; // a bit flip
        case 1: chunk[at (0)] = (unsigned char) rng.nextInt (256); break;       // a byte replaced
        case 2: chunk.insert (chunk.begin() + (long) at (1), (unsigned char) rng.nextInt (256)); break;
        case 3: chunk.erase (chunk.begin() + (long) at (0)); break;
        case 4: chunk.resize (at (1)); break; // a truncation
        case 5: chunk[at (0)] = 0; break;     // a NUL
        case 6:                               // a run of bytes that are never valid UTF-8
        {
            static constexpr unsigned char invalid[] { 0xF0, 0xF8, 0xFF, 0xC0, 0x80, 0xE2, 0xFE };
            const auto run = (size_t) rng.nextInt (400) + 1;
            chunk.insert (chunk.begin() + (long) at (1), run, invalid[rng.nextInt ((int) std::size (invalid))]);
            break;
        }
        default: // a valid but foreign multi-byte character
        {
            static constexpr unsigned char cyrillic[] { 0xD0, 0x97, 0xD0, 0xA0 };
            chunk.insert (chunk.begin() + (long) at (1), std::begin (cyrillic), std::end (cyrillic));
            break;
        }
    }
}
} // namespace

// The damage found in chunks that once crashed a restore, or slipped past the reader,
// each refused without the state moving.
TEST (StateFuzz, RefusesNonAsciiAndEmbeddedNulsBeforeParsing)
{
    const std::string drive = "<PARAM id=\"drive1\" value=\"5\"/>";
    const std::string body = "<ZR4 program=\"9\">" + drive + "</ZR4";
    const std::string valid = body + ">";

    struct Case
    {
        const char* name;
        Bytes chunk;
    };
    std::vector<Case> cases {
        { "65,000 0xF0 before the last '>'", envelope (body + std::string (65000, '\xF0') + ">") },
        { "one 0xF0 before the last '>'", envelope (body + "\xF0>") },
        { "0xF0 at the very end", envelope (valid + "\xF0") },
        { "a lone continuation byte in a value",
          envelope ("<ZR4 program=\"9\"><PARAM id=\"drive1\" value=\"5\x80\"/></ZR4>") },
        { "UTF-8 Cyrillic in an attribute",
          envelope ("<ZR4 program=\"9\" note=\"\xD0\x97\xD0\xA0\">" + drive + "</ZR4>") },
        { "a second root after a NUL", envelope (valid + std::string (1, '\0') + "<ZR4 program=\"3\">") },
        { "trailing text after a NUL", envelope (valid + std::string (1, '\0') + "trailing") },
        { "a NUL inside the root", envelope ("<ZR4 program=\"9\">" + std::string (1, '\0') + drive + "</ZR4>") },
        { "a NUL stated as text, then more",
          envelope (valid + std::string (1, '\0') + " ", (int) valid.size() + 2, false) },
    };

    for (const auto& c : cases)
    {
        zr::ZR4Processor p;
        p.setCurrentProgram (5);
        const auto before = snapshot (p);
        p.setStateInformation (c.chunk.data(), (int) c.chunk.size());
        EXPECT_TRUE (snapshot (p) == before) << c.name;
        EXPECT_EQ (zr::ZR4Processor::readStateDocument (c.chunk.data(), (int) c.chunk.size()), nullptr) << c.name;
    }

    // A zero ending the text the envelope states is the terminator a writer may count.
    for (const auto& chunk :
         { envelope (valid), envelope (valid + std::string (1, '\0'), (int) valid.size() + 1, false),
           envelope (valid + std::string (1, '\0'), (int) valid.size() + 1, true) })
    {
        zr::ZR4Processor p;
        p.setCurrentProgram (5);
        p.setStateInformation (chunk.data(), (int) chunk.size());
        EXPECT_EQ (p.getCurrentProgram(), 9);
        EXPECT_EQ (p.apvts.getRawParameterValue ("drive1")->load(), 5.0f);
    }
}

TEST (StateFuzz, DamagedChunksNeverCrashAndLoadWhollyOrNotAtAll)
{
    // Real chunks to damage: every earlier version's save, a fresh state, a program,
    // and one edited away from it.
    std::vector<Bytes> originals;
    for (const auto& seed : zr::test::savedStateSeeds())
        originals.push_back (envelope (seed.document, (int) seed.document.size() + 1, true));
    {
        zr::ZR4Processor source;
        originals.push_back (saved (source));
        source.setCurrentProgram (11);
        originals.push_back (saved (source));
        source.apvts.getParameter ("xover2")->setValueNotifyingHost (0.3137f);
        source.apvts.getParameter ("mute3")->setValueNotifyingHost (1.0f);
        originals.push_back (saved (source));
    }

    juce::Random rng (20260521);
    zr::ZR4Processor p;
    p.setCurrentProgram (5);
    int accepted = 0, refused = 0;

    zr::test::Watchdog watchdog (std::chrono::seconds (30));
    for (int i = 0; i < 6000; ++i)
    {
        auto chunk = originals[(size_t) i % originals.size()];
        const auto damages = 1 + rng.nextInt (i % 4 == 0 ? 12 : 2);
        for (int d = 0; d < damages && ! chunk.empty(); ++d)
            mutate (chunk, rng);
        watchdog.enter ("chunk " + std::to_string (i));

        const auto before = snapshot (p);
        const auto beforeBytes = saved (p);
        const auto readable = zr::ZR4Processor::readStateDocument (chunk.data(), (int) chunk.size()) != nullptr;
        p.setStateInformation (chunk.data(), (int) chunk.size());

        if (readable)
        {
            ++accepted;
            ASSERT_TRUE (sane (p)) << "chunk " << i;
        }
        else
        {
            ++refused;
            ASSERT_TRUE (snapshot (p) == before) << "chunk " << i << " was refused but moved the state";
            ASSERT_EQ (saved (p), beforeBytes) << "chunk " << i << " was refused but changed the next save";
        }

        // Now and then a clean chunk, so that the next refusals are measured against
        // a state that a damaged one would visibly change.
        if (i % 50 == 0)
        {
            const auto& clean = originals[(size_t) (i / 50) % originals.size()];
            p.setStateInformation (clean.data(), (int) clean.size());
        }
    }

    // Both outcomes are exercised, not just one.
    EXPECT_GT (accepted, 400);
    EXPECT_GT (refused, 3000);
}
