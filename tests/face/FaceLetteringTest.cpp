// The face's lettering in whatever typeface the system substitutes: every printed line keeps
// clear of the others and of the controls, stays on its plate, and at the smallest window
// every caption is tall enough and stands out from the enamel, measured on the picture. ctest
// runs these once with the installed fonts and once with DejaVu alone (tests/CMakeLists.txt).
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zr
{
namespace
{
    // The outline of a line's glyphs where drawText puts them, in face units.
    juce::Rectangle<float> inkBox (const FacePanel::PrintedLine& line)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (line.font, line.text, 0.0f, 0.0f);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), line.area.getX(), line.area.getY(), line.area.getWidth(),
                              line.area.getHeight(), line.justification);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds();
    }

    // The typeface a line is drawn in: the one asked for, or the system's substitute.
    juce::String typefaceOf (const FacePanel::PrintedLine& line)
    {
        const auto shown = line.font.findSuitableFontForText (line.text).getTypefacePtr();
        return shown == nullptr ? juce::String ("(none)") : shown->getName();
    }

    juce::String named (const FacePanel::PrintedLine& line)
    {
        return "\"" + line.text + "\" at " + line.area.toString() + " in " + typefaceOf (line);
    }

    // The space between two boxes along one axis (negative where they overlap).
    float gap (juce::Range<float> a, juce::Range<float> b)
    {
        return std::max (b.getStart() - a.getEnd(), a.getStart() - b.getEnd());
    }
    juce::Range<float> across (juce::Rectangle<float> r) { return { r.getX(), r.getRight() }; }
    juce::Range<float> down (juce::Rectangle<float> r) { return { r.getY(), r.getBottom() }; }

    class FaceLettering : public editortest::EditorFixture
    {
    protected:
        std::vector<FacePanel::PrintedLine> lines() const { return editor->face.printedLines(); }
    };

    TEST_F (FaceLettering, TheDejaVuOnlyRunPrintsInDejaVu)
    {
        // Set by the DejaVu-only ctest run alone: proof that its fonts really were substituted.
        const char* expected = std::getenv ("ZR4_EXPECT_TYPEFACE");
        if (expected == nullptr)
            GTEST_SKIP() << "for the DejaVu-only run";
        for (const auto& line : lines())
            EXPECT_TRUE (typefaceOf (line).startsWith (expected)) << named (line);
    }

    TEST_F (FaceLettering, EveryLineStaysOnItsPlateClearOfTheRivetsAndTheControls)
    {
        constexpr float margin = 2.0f;     // from a plate's edge
        constexpr float rivetArea = 11.0f; // a square at each corner of a riveted plate
        std::vector<const juce::Component*> controls;
        for (auto* child : face().getChildren())
            if (dynamic_cast<Knob*> (child) == nullptr) // a knob's own caption lies in its bounds
                controls.push_back (child);

        for (const auto& line : lines())
        {
            const auto ink = inkBox (line);
            SCOPED_TRACE (named (line).toStdString());
            ASSERT_FALSE (ink.isEmpty());
            EXPECT_TRUE (line.surface.reduced (margin).contains (ink)) << ink.toString();
            if (line.surface.getWidth() < 500.0f) // the metal plates, riveted at the corners
            {
                for (const auto corner : { line.surface.getTopLeft(), line.surface.getTopRight(),
                                           line.surface.getBottomLeft(), line.surface.getBottomRight() })
                    EXPECT_FALSE (ink.intersects (
                        juce::Rectangle<float> (rivetArea * 2.0f, rivetArea * 2.0f).withCentre (corner)))
                        << ink.toString();
            }
            for (const auto* control : controls)
                EXPECT_FALSE (ink.intersects (control->getBounds().toFloat()))
                    << ink.toString() << " on " << control->getTitle() << " " << control->getBounds().toString();
        }
    }

    TEST_F (FaceLettering, LinesKeepApartAndWordsOnOneRowReadAsTwo)
    {
        // Lines on different rows keep this much apart; lines sharing a row keep a gap wider
        // than the taller's capitals (several word spaces), so "STD" and "POWER" never read as
        // one phrase while a legend row's number still stands by its name.
        constexpr float clearance = 1.5f;
        constexpr float sameRowGap = 1.2f;
        const auto all = lines();
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
            {
                const auto a = inkBox (all[i]), b = inkBox (all[j]);
                const auto side = gap (across (a), across (b)), vertical = gap (down (a), down (b));
                const auto where = named (all[i]) + " and " + named (all[j]);
                if (vertical < 0.0f)
                    EXPECT_GE (side, sameRowGap * std::max (a.getHeight(), b.getHeight())) << where;
                else
                    EXPECT_TRUE (side >= clearance || vertical >= clearance) << where;
            }
    }

    //==============================================================================
    // WCAG relative luminance of an sRGB colour.
    double relativeLuminance (juce::Colour c)
    {
        auto linear = [] (juce::uint8 v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }

    double contrast (double a, double b) { return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05); }

    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
        return v[v.size() / 2];
    }

    struct Legibility
    {
        double contrast = 0.0;
        int capitalHeight = 0; // device pixels, the median over the capitals
    };

    // How a caption reads on a picture of the face at `scale` device pixels per unit: where its
    // glyphs lie comes from drawing the text alone into a mask; the colours come from the picture,
    // the print's core against the enamel beyond its edges and shadow.
    Legibility measure (const juce::Image& picture, float scale, const FacePanel::PrintedLine& line)
    {
        const auto ink = inkBox (line);
        const auto pixels =
            (ink * scale).expanded (4.0f).getSmallestIntegerContainer().getIntersection (picture.getBounds());
        juce::Image mask (juce::Image::SingleChannel, pixels.getWidth(), pixels.getHeight(), true);
        {
            juce::Graphics g (mask);
            g.addTransform (
                juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
            g.setColour (juce::Colours::white);
            g.setFont (line.font);
            g.drawText (line.text, line.area, line.justification, false);
        }
        // The picture's print may lie up to a pixel from the mask's (the print is resampled twice
        // on its way to the screen): the mask is matched where print and enamel part the most.
        juce::Point<int> shift;
        auto coverage = [&] (int x, int y) {
            x -= shift.x;
            y -= shift.y;
            return x < 0 || y < 0 || x >= mask.getWidth() || y >= mask.getHeight() ? 0
                                                                                   : mask.getPixelAt (x, y).getAlpha();
        };
        auto nearPrint = [&] (int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (coverage (x + dx, y + dy) > 0)
                        return true;
            return false;
        };
        auto luminanceAt = [&] (int x, int y) {
            return relativeLuminance (picture.getPixelAt (pixels.getX() + x, pixels.getY() + y));
        };

        double printLuminance = 0.0, enamelLuminance = 0.0;
        Legibility result;
        juce::Point<int> best;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                shift = { dx, dy };
                std::vector<double> print, enamel;
                for (int y = 0; y < mask.getHeight(); ++y)
                    for (int x = 0; x < mask.getWidth(); ++x)
                    {
                        if (coverage (x, y) >= 160)
                            print.push_back (luminanceAt (x, y));
                        else if (! nearPrint (x, y))
                            enamel.push_back (luminanceAt (x, y));
                    }
                if (print.empty() || enamel.empty())
                    continue;
                if (const auto c = contrast (median (print), median (enamel)); c > result.contrast)
                {
                    result.contrast = c;
                    printLuminance = median (print);
                    enamelLuminance = median (enamel);
                    best = shift;
                }
            }
        shift = best;

        // Each capital's (or figure's) height: the rows of its columns where the picture shows print, the
        // pixel standing out from the enamel at least half as far as the print's core does.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (line.font, line.text, 0.0f, 0.0f);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), line.area.getX(), line.area.getY(), line.area.getWidth(),
                              line.area.getHeight(), line.justification);
        const double halfway = std::sqrt (result.contrast);
        std::vector<double> heights;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);
            // Lining figures stand as tall as the capitals.
            const auto c = glyph.getCharacter();
            if (! juce::CharacterFunctions::isUpperCase (c) && ! juce::CharacterFunctions::isDigit (c))
                continue;
            const int left = (int) std::floor (glyph.getLeft() * scale) - pixels.getX();
            const int right = (int) std::ceil (glyph.getRight() * scale) - pixels.getX();
            int top = mask.getHeight(), bottom = -1;
            for (int y = 0; y < mask.getHeight(); ++y)
                for (int x = std::max (0, left); x < std::min (mask.getWidth(), right); ++x)
                    if (coverage (x, y) >= 64
                        && (printLuminance > enamelLuminance) == (luminanceAt (x, y) > enamelLuminance)
                        && contrast (luminanceAt (x, y), enamelLuminance) >= halfway)
                    {
                        top = std::min (top, y);
                        bottom = std::max (bottom, y);
                    }
            heights.push_back (bottom >= top ? bottom - top + 1 : 0);
        }
        result.capitalHeight = (int) median (heights);
        return result;
    }

    TEST (FaceLegibility, AtTheSmallestWindowEveryCaptionIsTallAndStandsOutFromTheEnamel)
    {
        ZR4Processor processor;
        processor.setCurrentProgram (3);
        ZR4Editor editor (processor);
        constexpr float scale = 0.7f;
        editor.setSize (juce::roundToInt (1120.0f * scale), juce::roundToInt (760.0f * scale));
        juce::Image picture (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        {
            juce::Graphics g (picture);
            editor.paintEntireComponent (g, true);
        }

        int captions = 0;
        for (const auto& line : editor.face.printedLines())
        {
            if (! line.caption)
                continue;
            ++captions;
            const auto seen = measure (picture, scale, line);
            const auto what = named (line) + ": capitals " + juce::String (seen.capitalHeight) + " px, contrast "
                              + juce::String (seen.contrast, 2) + ":1";
            EXPECT_GE (seen.capitalHeight, 5) << what;
            EXPECT_GE (seen.contrast, 3.0) << what;
        }
        // 24 knobs, 15 switch labels, 11 face labels and band titles, 11 legend lines.
        EXPECT_EQ (captions, 61);
    }
} // namespace
} // namespace zr
