#include "state/StateChunk.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zr
{
namespace
{
    bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isLetterOrDigit (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
    bool isNameChar (char c) { return isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.'; }

    // What a saved number, id or choice is made of: never markup, never an entity.
    bool isValueChar (char c)
    {
        return isLetterOrDigit (c) || c == ' ' || c == '+' || c == '-' || c == '.' || c == '_';
    }

    // The attributes each element of a save may carry; each is taken at most once.
    constexpr const char* declarationAttributes[] { "version", "encoding", "standalone" };
    constexpr const char* rootAttributes[] { "program", "spectrum", "editorWidth", "editorHeight", "slot" };
    constexpr const char* paramAttributes[] { "id", "value" };

    // One pass over a NUL-terminated text, as scanSavedDocument describes. The cursor
    // only moves forward and every look at a character is counted, so the work done is
    // the count of steps.
    class SavedGrammarScanner
    {
    public:
        SavedGrammarScanner (const char* text, int maxDepthToAllow) : p (text), maxDepth (maxDepthToAllow) {}

        bool scanDocument()
        {
            skipSpace();
            if (at ('<') && p[1] == '?' && ! scanDeclaration())
                return false;
            skipSpace();
            if (maxDepth < 1 || ! scanRoot())
                return false;
            skipSpace();
            return at (0);
        }

        std::int64_t steps = 0;

    private:
        // <?xml version="1.0" encoding="UTF-8"?>
        bool scanDeclaration()
        {
            if (! word ("<?xml"))
                return false;
            unsigned seen = 0;
            if (! scanAttributes (declarationAttributes, seen))
                return false;
            return (seen & 1u) != 0 && word ("?>"); // the version is what makes it a declaration
        }

        // <ZR4 attributes/> or <ZR4 attributes> PARAMs </ZR4>, the closing name as opened.
        bool scanRoot()
        {
            if (! word ("<"))
                return false;
            const auto* name = p;
            if (! rootName())
                return false;
            unsigned seen = 0;
            if (! scanAttributes (rootAttributes, seen))
                return false;
            if (word ("/>"))
                return true;
            if (! word (">"))
                return false;

            for (;;)
            {
                skipSpace();
                if (! at ('<'))
                    return false; // text inside the root
                if (p[1] == '/')
                    break;
                if (maxDepth < 2 || ! scanParam())
                    return false;
            }
            return word ("</") && word (name, 3) && word (">");
        }

        // <PARAM id="..." value="..."/> (a live value) or <OTHER id="..." value="..."/> (the
        // other A/B slot's), the value optional.
        bool scanParam()
        {
            if (! word ("<PARAM") && ! word ("<OTHER"))
                return false;
            unsigned seen = 0;
            return scanAttributes (paramAttributes, seen) && (seen & 1u) != 0 && word ("/>");
        }

        bool rootName()
        {
            const bool matches = (at ('Z') || at ('z')) && (p[1] == 'R' || p[1] == 'r') && p[2] == '4';
            steps += 2;
            if (! matches)
                return false;
            p += 3;
            return ! isNameChar (*p);
        }

        // Attributes, each led by white space and named from the table at most once;
        // seen gets bit i for the table's i-th name. White space may end the tag.
        template <size_t count>
        bool scanAttributes (const char* const (&names)[count], unsigned& seen)
        {
            for (;;)
            {
                const bool spaced = skipSpace();
                if (! isNameChar (look()))
                    return true;
                if (! spaced)
                    return false;

                const auto* start = p;
                while (isNameChar (look()))
                    ++p;
                const auto index = indexOf (names, start, p);
                if (index < 0 || (seen & (1u << index)) != 0)
                    return false;
                seen |= 1u << index;

                skipSpace();
                if (! word ("="))
                    return false;
                skipSpace();
                if (! quotedValue())
                    return false;
            }
        }

        template <size_t count>
        int indexOf (const char* const (&names)[count], const char* start, const char* end)
        {
            // Only a name of the same length is compared character by character.
            const auto length = (size_t) (end - start);
            for (size_t i = 0; i < count; ++i)
            {
                ++steps;
                if (std::strlen (names[i]) != length)
                    continue;
                steps += (std::int64_t) length;
                if (std::strncmp (names[i], start, length) == 0)
                    return (int) i;
            }
            return -1;
        }

        bool quotedValue()
        {
            if (! word ("\""))
                return false;
            while (isValueChar (look()))
                ++p;
            return word ("\"");
        }

        // Moves past the literal when the text goes on with it.
        bool word (const char* literal) { return word (literal, std::strlen (literal)); }

        bool word (const char* literal, size_t length)
        {
            for (size_t i = 0; i < length; ++i)
            {
                ++steps;
                if (p[i] != literal[i])
                    return false; // a NUL in the text stops the comparison here
            }
            p += length;
            return true;
        }

        bool skipSpace()
        {
            const auto* start = p;
            while (isSpace (look()))
                ++p;
            return p != start;
        }

        char look()
        {
            ++steps;
            return *p;
        }

        bool at (char c)
        {
            ++steps;
            return *p == c;
        }

        const char* p;
        const int maxDepth;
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
    if (! scanSavedDocument (text.toRawUTF8(), maxDepth).accepted)
        return nullptr;

    return juce::parseXML (text);
}

namespace
{
    // Digits from p on, with their count; p ends past them.
    int skipDigits (const char*& p)
    {
        const auto* start = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        return (int) (p - start);
    }

    // The power of ten of a number's leading digit, plus one, saturated far beyond any
    // double's range: positive for magnitudes of one and above, zero or less below.
    std::int64_t decimalOrder (const char* mantissa, const char* exponent)
    {
        constexpr std::int64_t saturation = 1'000'000;
        std::int64_t order = 0;
        bool leading = true;
        bool beforePoint = true;
        for (const auto* q = mantissa; q != exponent && *q != 0; ++q)
        {
            if (*q == '.')
                beforePoint = false;
            else if (*q >= '0' && *q <= '9')
            {
                if (leading && *q == '0')
                    order -= beforePoint ? 0 : 1;
                else
                {
                    leading = false;
                    order += beforePoint ? 1 : 0;
                }
                order = juce::jlimit (-saturation, saturation, order);
            }
        }

        if (*exponent == 'e' || *exponent == 'E')
        {
            const auto* q = exponent + 1;
            const bool negative = *q == '-';
            if (*q == '+' || *q == '-')
                ++q;
            std::int64_t power = 0;
            for (; *q >= '0' && *q <= '9'; ++q)
                power = juce::jmin (saturation, power * 10 + (*q - '0'));
            order += negative ? -power : power;
        }
        return order;
    }
} // namespace

std::optional<double> StateChunk::number (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto* begin = trimmed.toRawUTF8();
    const auto* p = begin;

    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    const auto* mantissa = p;
    auto digits = skipDigits (p);
    if (*p == '.')
    {
        ++p;
        digits += skipDigits (p);
    }
    if (digits == 0)
        return std::nullopt;
    const auto* exponent = p;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (skipDigits (p) == 0)
            return std::nullopt;
    }
    if (*p != 0)
        return std::nullopt;

    // Converted here, in any locale and with no exponent that can wrap: a magnitude
    // beyond a double is nothing, one below the smallest is zero.
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars (mantissa, p, magnitude);
    if (error == std::errc::result_out_of_range)
    {
        if (decimalOrder (mantissa, exponent) > 0)
            return std::nullopt;
        magnitude = 0.0;
    }
    else if (error != std::errc() || end != p || ! std::isfinite (magnitude))
    {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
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

StateChunk::Scan StateChunk::scanSavedDocument (const char* text, int maxDepth)
{
    SavedGrammarScanner scanner (text, maxDepth);
    const auto accepted = scanner.scanDocument();
    return { accepted, scanner.steps };
}
} // namespace zr
