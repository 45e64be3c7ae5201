// zr4 texture: one generated panel surface as a PNG, pixel for pixel.
#include "Commands.h"
#include "face/Texture.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace zr::cli
{
namespace
{
    // Limits each side as typed, before scaling.
    constexpr int maxSide = 16384;
    // 67,108,864 pixels, checked after scaling: 8192x8192 just passes.
    constexpr double maxPixels = 64.0 * 1024.0 * 1024.0;

    void parseSize (const juce::String& text, int& w, int& h)
    {
        // Lower case lets 640X480 work as well as 640x480.
        const auto t = text.trim().toLowerCase();
        if (! t.containsChar ('x'))
            throw Error ("--size expects WxH, got \"" + text + "\"");
        // Splits at the first x, so in 10x20x30 the height text is "20x30" and parseInt has to
        // deal with it.
        w = parseInt (t.upToFirstOccurrenceOf ("x", false, false), "--size width");
        h = parseInt (t.fromFirstOccurrenceOf ("x", false, false), "--size height");
        if (w < 1 || h < 1 || w > maxSide || h > maxSide)
            throw Error ("--size must be between 1x1 and " + juce::String (maxSide) + "x" + juce::String (maxSide)
                         + ", got \"" + text + "\"");
    }

    // Accepts six or eight hex digits, bare or after 0x or #. Six digits carry no alpha and are
    // made opaque: #336699 becomes 0xFF336699.
    juce::Colour parseColour (const juce::String& text)
    {
        const auto t = text.trim();
        const auto digits = t.startsWithIgnoreCase ("0x") ? t.substring (2) : t.startsWith ("#") ? t.substring (1) : t;
        if ((digits.length() != 8 && digits.length() != 6) || ! digits.containsOnly ("0123456789abcdefABCDEF"))
            throw Error ("--base expects a colour 0xAARRGGBB, got \"" + text + "\"");
        const auto argb = (juce::uint32) digits.getHexValue64();
        return juce::Colour (digits.length() == 6 ? (0xFF000000u | argb) : argb);
    }

    // Reads a decimal or 0x-prefixed seed. A sign, a point or an inner space is refused by the
    // digit check, since only digits may remain after trimming.
    uint32_t parseSeed (const juce::String& text)
    {
        const auto t = text.trim();
        const bool hex = t.startsWithIgnoreCase ("0x");
        const auto digits = hex ? t.substring (2) : t;
        // The length cap keeps the conversion inside 64 bits: ten decimal digits reach at most
        // 9999999999.
        if (digits.isEmpty() || digits.length() > (hex ? 8 : 10)
            || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
            throw Error ("--seed expects a whole number from 0 to 4294967295, got \"" + text + "\"");
        const auto value = hex ? (juce::uint64) digits.getHexValue64() : (juce::uint64) digits.getLargeIntValue();
        // Matters for decimal input only, where 4294967296 has ten digits but is one too large.
        // Eight hex digits cannot exceed the limit.
        if (value > 0xFFFFFFFFull)
            throw Error ("--seed expects a whole number from 0 to 4294967295, got \"" + text + "\"");
        return (uint32_t) value;
    }

    // Shared by the wear, rust and grime options; `option` is there to name the right one in the
    // error.
    float parseFraction (const juce::String& text, const juce::String& option)
    {
        const auto v = parseNumber (text, option);
        if (v < 0.0 || v > 1.0)
            throw Error (option + " must lie between 0 and 1, got \"" + text + "\"");
        return (float) v;
    }
} // namespace

int runTexture (const Args& args)
{
    ArgReader reader (args);
    int width = 0, height = 0;
    float scale = 1.0f;
    // Defaults: the face's main panel.
    tex::PanelSpec spec { zr::ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5u };
    juce::String path;

    while (! reader.empty())
    {
        const auto arg = reader.next();
        if (arg == "--size")
            parseSize (reader.optionValue (arg), width, height);
        else if (arg == "--scale")
        {
            // Kept as text so the error can quote what was typed.
            const auto text = reader.optionValue (arg);
            const auto s = parseNumber (text, arg);
            if (s <= 0.0 || s > 8.0)
                throw Error ("--scale must be above 0 and at most 8, got \"" + text + "\"");
            scale = (float) s;
        }
        else if (arg == "--base")
            spec.base = parseColour (reader.optionValue (arg));
        else if (arg == "--wear")
            spec.wear = parseFraction (reader.optionValue (arg), arg);
        else if (arg == "--rust")
            spec.rust = parseFraction (reader.optionValue (arg), arg);
        else if (arg == "--grime")
            spec.grime = parseFraction (reader.optionValue (arg), arg);
        else if (arg == "--edge")
        {
            const auto text = reader.optionValue (arg);
            const auto e = parseNumber (text, arg);
            if (e < 0.0 || e > 100000.0)
                throw Error ("--edge must lie between 0 and 100000, got \"" + text + "\"");
            spec.edge = (float) e;
        }
        else if (arg == "--seed")
            spec.seed = parseSeed (reader.optionValue (arg));
        else if (arg.startsWith ("--") || path.isNotEmpty())
            throw Error ("unexpected argument \"" + arg + "\"");
        else
            path = arg;
    }
    // Zero still means that no size was given, because parseSize refuses anything below 1.
    if (width == 0)
        throw Error ("texture needs --size WxH");
    if (path.isEmpty())
        throw Error ("texture needs an OUT.png");

    // The size is in units and the scale in pixels per unit: 100x50 at 1.5 gives 150x75 pixels.
    const int w = juce::roundToInt ((float) width * scale), h = juce::roundToInt ((float) height * scale);
    // A small size at a small scale can round to nothing: 1x1 at 0.25 gives 0x0.
    if (w < 1 || h < 1)
        throw Error ("--size " + juce::String (width) + "x" + juce::String (height) + " at --scale " + compact (scale)
                     + " leaves no pixels");
    // Multiplied as doubles because the product can overflow an int: 16384 at scale 8 is 131072
    // pixels a side, over 17 billion in all. Checking here refuses such an image before any of it
    // is drawn.
    if ((double) w * (double) h > maxPixels || w > 8 * maxSide || h > 8 * maxSide)
        throw Error ("the image would have " + juce::String (w) + "x" + juce::String (h)
                     + " pixels, more than 64 megapixels");

    const auto target = fileArgument (path);
    // Takes the unscaled size together with the scale, not the pixel counts worked out above,
    // which serve the checks.
    const auto image = tex::batteredPanel (width, height, scale, spec);
    // The image is finished before the file is opened, and a failed encoding throws out of the
    // callback, leaving an existing target as it was.
    writeAtomically (target, [&] (juce::OutputStream& out) {
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            throw Error ("cannot encode " + target.getFileName());
    });
    return 0;
}
} // namespace zr::cli
