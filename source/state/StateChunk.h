#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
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
    // 32-bit length, UTF-8 text), or nullptr when the chunk is larger than maxBytes,
    // not enveloped, or its text fails isPlainShallowDocument.
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes, int maxBytes, int maxDepth)
    {
        if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxBytes)
            return nullptr;

        const auto* bytes = static_cast<const char*> (data);
        if (std::memcmp (bytes, "VC2!", 4) != 0)
            return nullptr;

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (declaredLength <= 0)
            return nullptr;

        const auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, declaredLength));
        if (! isPlainShallowDocument (text.toRawUTF8(), maxDepth))
            return nullptr;

        return juce::parseXML (text);
    }

    // A plain decimal number ("-12.5", "1e3", " 7 ") that is finite; "nan", "inf",
    // hexadecimal, trailing text and overflowing exponents give nothing.
    static std::optional<double> number (const juce::String& text)
    {
        const auto trimmed = text.trim();
        const auto* p = trimmed.toRawUTF8();
        const auto digits = [&p] {
            const auto* start = p;
            while (*p >= '0' && *p <= '9')
                ++p;
            return p != start;
        };

        if (*p == '+' || *p == '-')
            ++p;
        auto mantissa = digits();
        if (*p == '.')
        {
            ++p;
            mantissa = digits() || mantissa;
        }
        if (! mantissa)
            return std::nullopt;
        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (! digits())
                return std::nullopt;
        }
        if (*p != 0)
            return std::nullopt;

        // The framework's own conversion, independent of the C locale.
        const auto value = trimmed.getDoubleValue();
        if (! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    // True when the NUL-terminated UTF-8 text is one complete element (optionally led
    // by an XML declaration, comments and white space) whose elements nest at most
    // maxDepth deep, with attributes written name="value", and no DTD, CDATA section
    // or entity other than the predefined and numeric ones. One pass, no recursion.
    static bool isPlainShallowDocument (const char* text, int maxDepth)
    {
        const auto* p = text;
        int depth = 0;
        bool rootDone = false;

        const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        const auto isNameChar = [] (char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                || c == ':' || c == '.';
        };
        const auto skipPast = [&p] (const char* terminator) {
            const auto* end = std::strstr (p, terminator);
            if (end == nullptr)
                return false;
            p = end + std::strlen (terminator);
            return true;
        };
        // Exactly the entity forms the parser reads up to their semicolon.
        const auto skipEntity = [&p] {
            static constexpr const char* named[] { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };
            for (const auto* entity : named)
                if (std::strncmp (p, entity, std::strlen (entity)) == 0)
                {
                    p += std::strlen (entity);
                    return true;
                }
            if (p[1] != '#')
                return false;
            const bool hex = p[2] == 'x' || p[2] == 'X';
            const auto* q = p + (hex ? 3 : 2);
            int count = 0;
            while (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *q) >= 0
                       : (*q >= '0' && *q <= '9'))
                ++q, ++count;
            if (count == 0 || count > (hex ? 8 : 12) || *q != ';')
                return false;
            p = q + 1;
            return true;
        };

        for (;;)
        {
            // White space, comments and processing instructions may stand anywhere
            // between markup, as the parser skips them.
            while (isSpace (*p))
                ++p;
            if (std::strncmp (p, "<!--", 4) == 0)
            {
                p += 4;
                if (! skipPast ("-->"))
                    return false;
                continue;
            }
            if (std::strncmp (p, "<?", 2) == 0)
            {
                p += 2;
                if (! skipPast ("?>"))
                    return false;
                continue;
            }

            if (*p == 0)
                return rootDone;

            if (rootDone)
                return false; // anything but white space after the root

            if (*p != '<')
            {
                if (depth == 0)
                    return false; // text outside the root
                while (*p != 0 && *p != '<')
                {
                    if (*p != '&')
                        ++p;
                    else if (! skipEntity())
                        return false;
                }
                continue;
            }

            if (p[1] == '!')
                return false; // a DTD or CDATA section: never part of a saved state

            if (p[1] == '/')
            {
                if (depth == 0 || ! skipPast (">"))
                    return false;
                rootDone = --depth == 0;
                continue;
            }

            // An opening tag: name, then name="value" pairs, then > or />. An element
            // without children counts as a level too.
            if (depth >= maxDepth)
                return false;
            ++p;
            if (! isNameChar (*p))
                return false;
            while (isNameChar (*p))
                ++p;

            for (;;)
            {
                while (isSpace (*p))
                    ++p;
                if (p[0] == '/' && p[1] == '>')
                {
                    p += 2;
                    rootDone = depth == 0;
                    break;
                }
                if (*p == '>')
                {
                    ++p;
                    ++depth;
                    break;
                }
                if (! isNameChar (*p))
                    return false;
                while (isNameChar (*p))
                    ++p;
                while (isSpace (*p))
                    ++p;
                if (*p++ != '=')
                    return false;
                while (isSpace (*p))
                    ++p;
                const auto quote = *p;
                if (quote != '"' && quote != '\'')
                    return false;
                ++p;
                while (*p != quote)
                {
                    if (*p == 0 || *p == '<')
                        return false;
                    if (*p != '&')
                        ++p;
                    else if (! skipEntity())
                        return false;
                }
                ++p;
            }
        }
    }
};
} // namespace zr
