#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace zr
{
// Reads a host's state chunk without trusting it. The framework's XML parser recurses
// once per nesting level and follows DTD entities, so a hostile or damaged chunk could
// exhaust the stack or the time of the thread that restores it. The text is therefore
// scanned flat first: only a complete document, no deeper than the state format ever
// is, written in the plain markup a save produces, reaches the parser.
struct StateChunk
{
    // The document inside a chunk in the framework's binary XML envelope ("VC2!", a
    // 32-bit length, then the text), or nullptr when the chunk is larger than maxBytes,
    // not enveloped, or its text (up to the stated length) fails isPlainAscii or
    // isPlainShallowDocument.
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, int maxBytes, int maxDepth);

    // True when the length bytes are ASCII without a NUL, bar one terminating the
    // text as its last byte: a saved state is never anything else.
    static bool isPlainAscii (const char* text, int length);

    // A plain decimal number ("-12.5", "1e3", " 7 ") that is finite; "nan", "inf",
    // hexadecimal, trailing text and overflowing exponents give nothing.
    static std::optional<double> number (const juce::String& text);

    // The index of the name the text is, ignoring case and surrounding white space; nothing
    // for any other text.
    static std::optional<int> choice (const juce::String& text, const juce::StringArray& names);

    // True when the NUL-terminated UTF-8 text is one complete element (optionally led
    // by an XML declaration, comments and white space) whose elements nest at most
    // maxDepth deep, with attributes written name="value", and no DTD, CDATA section
    // or entity other than the predefined and numeric ones. One pass, no recursion.
    static bool isPlainShallowDocument (const char* text, int maxDepth);
};
} // namespace zr
