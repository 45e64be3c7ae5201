// The meter's scale numerals in fonts wider than the designed one: one size for all, as large
// as the gaps allow, neighbours never touching, and numerals left out before they would.
#include "face/Palette.h"
#include "face/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zr
{
namespace
{
    struct Face
    {
        const char* what;
        juce::Font font;
    };

    // The fonts a meter of this size may meet: the designed one, the fallback for a typeface
    // that is not installed, a wide typeface and one stretched far beyond any real font.
    std::vector<Face> facesFor (const VUMeter& meter)
    {
        const auto design = meter.numeralFont();
        const auto height = design.getHeight();
        const auto bold = juce::Font::bold;
        return { { "PT Sans Narrow", design },
                 { "fallback", juce::Font (juce::FontOptions ("No Such Typeface ZR4", height, bold)) },
                 { "DejaVu Sans x1.5",
                   juce::Font (juce::FontOptions ("DejaVu Sans", height, bold)).withHorizontalScale (1.5f) },
                 { "x4", design.withHorizontalScale (4.0f) } };
    }

    // Where a numeral's text lies, measured on its own: its width in the font, centred in its box.
    juce::Range<float> textSpan (const juce::Font& font, const juce::String& text, juce::Rectangle<float> box)
    {
        const auto width = juce::GlyphArrangement::getStringWidth (font, text);
        return juce::Range<float>::withStartAndLength (box.getCentreX() - 0.5f * width, width);
    }

    // The space neighbouring numerals must leave between them in a font: 1.5 units, and a
    // quarter of a digit's width in a wide font.
    float clearance (const juce::Font& font)
    {
        return std::max (1.5f, 0.25f * juce::GlyphArrangement::getStringWidth (font, "0"));
    }

    // The smallest clear space between neighbouring shown numerals' texts.
    float narrowestGap (const VUMeter& meter, const MeterNumerals::Layout& layout)
    {
        const auto numerals = meter.numerals();
        float narrowest = 1.0e9f;
        juce::Range<float> previous;
        bool first = true;
        for (size_t i = 0; i < numerals.size(); ++i)
        {
            if (! layout.shown[i])
                continue;
            const auto span = textSpan (layout.font, numerals[i].text, layout.boxes[i]);
            if (! first)
                narrowest = std::min (narrowest, span.getStart() - previous.getEnd());
            previous = span;
            first = false;
        }
        return narrowest;
    }

    TEST (MeterNumerals, AnyFontGivesOneSizeNeighboursApartAndTheNumeralsInsideTheWindow)
    {
        for (const auto& [w, h] : { std::pair { 216, 148 }, std::pair { 180, 110 }, std::pair { 320, 210 } })
        {
            VUMeter meter ("INPUT", "INPUT", false);
            meter.setSize (w, h);
            const auto inner = meter.dialWindow().reduced (2.5f, 0.0f);
            const auto numerals = meter.numerals();
            ASSERT_EQ (numerals.size(), 11u);

            for (const auto& face : facesFor (meter))
            {
                const auto where = juce::String (face.what) + " at " + juce::String (w) + " x " + juce::String (h);
                const auto layout = meter.layoutNumerals (face.font);
                ASSERT_EQ (layout.boxes.size(), numerals.size()) << where;

                EXPECT_GE (narrowestGap (meter, layout), clearance (layout.font) - 0.05f) << where;
                // Never larger than designed, never smaller than 0.6 of it.
                EXPECT_LE (layout.font.getHeight(), face.font.getHeight() + 1.0e-4f) << where;
                EXPECT_GE (layout.font.getHeight(), 0.6f * face.font.getHeight() - 1.0e-4f) << where;
                EXPECT_FLOAT_EQ (layout.font.getHorizontalScale(), face.font.getHorizontalScale()) << where;

                // The ends of the scale are always printed; every box lies inside the window, level
                // with its place on the scale, and wide enough for its text.
                EXPECT_TRUE (layout.shown.front() && layout.shown.back()) << where;
                for (size_t i = 0; i < numerals.size(); ++i)
                {
                    if (! layout.shown[i])
                        continue;
                    const auto box = layout.boxes[i];
                    EXPECT_GE (box.getX(), inner.getX() - 1.0e-3f) << where << " " << numerals[i].text;
                    EXPECT_LE (box.getRight(), inner.getRight() + 1.0e-3f) << where << " " << numerals[i].text;
                    EXPECT_NEAR (box.getCentreY(), numerals[i].place.y, 1.0e-3f) << where;
                    EXPECT_GE (box.getWidth(), juce::GlyphArrangement::getStringWidth (layout.font, numerals[i].text))
                        << where << " " << numerals[i].text;
                }
            }
        }
    }

    // The narrowest gap between the texts of the numerals `shown` in a font, each at its place
    // on the scale and moved inwards where it would run under the window frame.
    float narrowestGapAt (const VUMeter& meter, const juce::Font& font, const std::vector<bool>& shown)
    {
        const auto inner = meter.dialWindow().reduced (2.5f, 0.0f);
        const auto numerals = meter.numerals();
        MeterNumerals::Layout layout { font, {}, shown };
        for (const auto& n : numerals)
        {
            const auto width = juce::GlyphArrangement::getStringWidth (font, n.text) + 2.0f;
            const auto x = juce::jlimit (inner.getX() + 0.5f * width, inner.getRight() - 0.5f * width, n.place.x);
            layout.boxes.push_back (juce::Rectangle<float> (width, 1.0f).withCentre ({ x, n.place.y }));
        }
        return narrowestGap (meter, layout);
    }

    TEST (MeterNumerals, TheSizeIsTheLargestTheGapsAllowAndNumeralsGoOnlyWhenTheSmallestWouldTouch)
    {
        VUMeter meter ("OUTPUT", "OUTPUT", true);
        meter.setSize (216, 148);
        int hiddenSomewhere = 0;
        for (const auto& face : facesFor (meter))
        {
            const auto layout = meter.layoutNumerals (face.font);
            const auto hidden = (int) std::count (layout.shown.begin(), layout.shown.end(), false);
            hiddenSomewhere += hidden;

            // A twentieth larger would make some shown neighbours touch: the one size is no
            // smaller than it has to be.
            if (layout.font.getHeight() < face.font.getHeight() - 1.0e-3f)
            {
                const auto larger = layout.font.withHeight (layout.font.getHeight() * 1.05f);
                EXPECT_LT (narrowestGapAt (meter, larger, layout.shown), clearance (larger)) << face.what;
            }
            // Numerals go only when all of them at the smallest size would touch.
            if (hidden > 0)
            {
                const auto smallest = face.font.withHeight (face.font.getHeight() * 0.6f);
                EXPECT_LT (narrowestGapAt (meter, smallest, std::vector<bool> (layout.shown.size(), true)),
                           clearance (smallest))
                    << face.what;
            }
        }
        // The designed font prints every numeral at its designed size.
        const auto design = meter.layoutNumerals (meter.numeralFont());
        EXPECT_EQ (std::count (design.shown.begin(), design.shown.end(), false), 0);
        EXPECT_FLOAT_EQ (design.font.getHeight(), meter.numeralFont().getHeight());
        // The stretched font cannot print them all.
        EXPECT_GT (hiddenSomewhere, 0);
    }

    // The meter as the face shows it, at three window scales, for a look by eye (run it with
    // --gtest_also_run_disabled_tests; it checks nothing itself).
    TEST (MeterNumerals, DISABLED_WritesPicturesForTheEye)
    {
        VUMeter meter ("INPUT", "INPUT", false);
        meter.setSize (216, 148);
        for (const auto scale : { 0.7f, 1.0f, 1.5f })
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (216 * scale), juce::roundToInt (148 * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                meter.paint (g);
            }
            juce::File file ("/tmp/zr4-meter-" + juce::String (scale, 1) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }

        // The numerals alone, as the meter would lay them out in each of the test fonts.
        const auto faces = facesFor (meter);
        juce::Image sheet (juce::Image::ARGB, 432, 150 * (int) faces.size(), true);
        {
            juce::Graphics g (sheet);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            for (const auto& face : faces)
            {
                g.setColour (juce::Colour (0xFFEADCAD));
                g.fillRect (meter.dialWindow().withHeight (58.0f));
                const auto layout = meter.layoutNumerals (face.font);
                g.setFont (layout.font);
                for (size_t i = 0; i < layout.boxes.size(); ++i)
                {
                    if (! layout.shown[i])
                        continue;
                    g.setColour (juce::Colours::red.withAlpha (0.3f));
                    g.drawRect (layout.boxes[i], 0.5f);
                    g.setColour (juce::Colours::black);
                    g.drawText (meter.numerals()[i].text, layout.boxes[i], juce::Justification::centred, true);
                }
                g.addTransform (juce::AffineTransform::translation (0.0f, 70.0f));
            }
        }
        juce::File file ("/tmp/zr4-meter-numerals.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }
} // namespace
} // namespace zr
