#include "state/StateChunk.h"

#include <cmath>
#include <cstring>

namespace zr
{
namespace
{
    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    // One pass over a NUL-terminated text, as isPlainShallowDocument describes. Every step
    // moves past what it accepts and returns false at the first thing it does not, so the
    // nesting is counted, never recursed into.
    class PlainMarkupScanner
    {
    public:
        PlainMarkupScanner (const char* text, int maxDepthToAllow) : p (text), maxDepth (maxDepthToAllow) {}

        bool scanDocument()
        {
            for (;;)
            {
                if (! skipBetweenMarkup())
                    return false;
                if (*p == 0)
                    return rootDone;
                if (rootDone)
                    return false; // anything but white space after the root
                if (! scanMarkup())
                    return false;
            }
        }

    private:
        // White space, comments and processing instructions may stand anywhere
        // between markup, as the parser skips them.
        bool skipBetweenMarkup()
        {
            for (;;)
            {
                skipSpace();
                if (std::strncmp (p, "<!--", 4) == 0)
                {
                    p += 4;
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (std::strncmp (p, "<?", 2) == 0)
                {
                    p += 2;
                    if (! skipPast ("?>"))
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        // Text, a closing tag or an opening tag.
        bool scanMarkup()
        {
            if (*p != '<')
                return depth > 0 && skipText(); // no text outside the root
            if (p[1] == '!')
                return false; // a DTD or CDATA section: never part of a saved state
            if (p[1] == '/')
                return scanClosingTag();
            return scanOpeningTag();
        }

        bool scanClosingTag()
        {
            if (depth == 0 || ! skipPast (">"))
                return false;
            rootDone = --depth == 0;
            return true;
        }

        // An opening tag: name, then name="value" pairs, then > or />. An element
        // without children counts as a level too.
        bool scanOpeningTag()
        {
            if (depth >= maxDepth)
                return false;
            ++p;
            if (! skipName())
                return false;

            for (;;)
            {
                skipSpace();
                if (p[0] == '/' && p[1] == '>')
                {
                    p += 2;
                    rootDone = depth == 0;
                    return true;
                }
                if (*p == '>')
                {
                    ++p;
                    ++depth;
                    return true;
                }
                if (! skipAttribute())
                    return false;
            }
        }

        bool skipAttribute()
        {
            if (! skipName())
                return false;
            skipSpace();
            if (*p++ != '=')
                return false;
            skipSpace();
            return skipQuotedValue();
        }

        bool skipQuotedValue()
        {
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;
            while (*p != quote)
            {
                if (*p == 0 || *p == '<')
                    return false;
                if (! skipCharacter())
                    return false;
            }
            ++p;
            return true;
        }

        // Character data up to the next markup or the end of the text.
        bool skipText()
        {
            while (*p != 0 && *p != '<')
                if (! skipCharacter())
                    return false;
            return true;
        }

        // One character, or a whole entity where one starts.
        bool skipCharacter()
        {
            if (*p != '&')
            {
                ++p;
                return true;
            }
            return skipEntity();
        }

        // Exactly the entity forms the parser reads up to their semicolon.
        bool skipEntity()
        {
            static constexpr const char* named[] { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };
            for (const auto* entity : named)
                if (std::strncmp (p, entity, std::strlen (entity)) == 0)
                {
                    p += std::strlen (entity);
                    return true;
                }
            return skipNumericEntity();
        }

        // "&#" with at most 12 decimal digits, or "&#x" with at most 8 hex digits, then ';'.
        bool skipNumericEntity()
        {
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
        }

        bool skipName()
        {
            if (! isNameChar (*p))
                return false;
            while (isNameChar (*p))
                ++p;
            return true;
        }

        void skipSpace()
        {
            while (isSpace (*p))
                ++p;
        }

        bool skipPast (const char* terminator)
        {
            const auto* end = std::strstr (p, terminator);
            if (end == nullptr)
                return false;
            p = end + std::strlen (terminator);
            return true;
        }

        const char* p;
        const int maxDepth;
        int depth = 0;
        bool rootDone = false;
    };
} // namespace

std::unique_ptr<juce::XmlElement> StateChunk::read (const void* data, int sizeInBytes, int maxBytes, int maxDepth)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return nullptr;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength <= 0)
        return nullptr;

    const auto textLength = juce::jmin (sizeInBytes - 8, declaredLength);
    if (! isPlainAscii (bytes + 8, textLength))
        return nullptr;

    const auto text = juce::String::fromUTF8 (bytes + 8, textLength);
    if (! isPlainShallowDocument (text.toRawUTF8(), maxDepth))
        return nullptr;

    return juce::parseXML (text);
}

std::optional<double> StateChunk::number (const juce::String& text)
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

std::optional<int> StateChunk::choice (const juce::String& text, const juce::StringArray& names)
{
    const auto index = names.indexOf (text.trim(), true);
    if (index < 0)
        return std::nullopt;
    return index;
}

bool StateChunk::isPlainAscii (const char* text, int length)
{
    // The scanner and the parser both stop at the first NUL, so text after one would be
    // judged by neither; a byte above 0x7F starts a UTF-8 sequence the framework decodes
    // without checking where the buffer ends.
    for (int i = 0; i < length; ++i)
    {
        const auto byte = (unsigned char) text[i];
        if (byte > 0x7F || (byte == 0 && i != length - 1))
            return false;
    }
    return true;
}

bool StateChunk::isPlainShallowDocument (const char* text, int maxDepth)
{
    return PlainMarkupScanner (text, maxDepth).scanDocument();
}
} // namespace zr
