#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace zr
{
// Reads a host's state chunk without trusting it. The framework's XML parser recurses
// once per nesting level, follows DTD entities and can loop on markup a save never
// writes, so the text is checked first, in one pass, against the grammar a save
// produces; only a document in that grammar reaches the parser.
struct StateChunk
{
    // The document inside a chunk in the framework's binary XML envelope ("VC2!", a
    // 32-bit length, then the text), or nullptr when the chunk is larger than maxBytes,
    // not enveloped, or its text (up to the stated length) fails isPlainAscii or
    // scanSavedDocument.
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, int maxBytes, int maxDepth);

    // True when the length bytes are ASCII without a NUL, bar one terminating the
    // text as its last byte: a saved state is never anything else.
    static bool isPlainAscii (const char* text, int length);

    // A plain decimal number ("-12.5", "1e3", " 7 ") that is finite as a double; "nan",
    // "inf", hexadecimal, trailing text and exponents too large for a double give nothing.
    // One too small for a double is zero.
    static std::optional<double> number (const juce::String& text);

    // The index of the name the text is, ignoring case and surrounding white space; nothing
    // for any other text.
    static std::optional<int> choice (const juce::String& text, const juce::StringArray& names);

    // What scanSavedDocument found, and how many characters it looked at on the way
    // (each at most a few times, so the count stays within a small multiple of the length).
    struct Scan
    {
        bool accepted = false;
        std::int64_t steps = 0;
    };

    // Accepts the NUL-terminated text when it is written as a save writes it, and
    // nothing else: white space, an optional XML declaration, then one root element
    // named "ZR4" in any case whose attributes are among program, spectrum, editorWidth,
    // editorHeight and slot, each at most once, holding only white space and empty PARAM
    // and OTHER elements with an id and optionally a value. Values are double-quoted and made of
    // letters, digits, spaces and + - . _ only, so no entity or character reference, and
    // no comment, instruction, CDATA section, DOCTYPE or text can appear. Elements nest
    // at most maxDepth deep. One pass, no recursion, no look-back.
    static Scan scanSavedDocument (const char* text, int maxDepth);
};
} // namespace zr
