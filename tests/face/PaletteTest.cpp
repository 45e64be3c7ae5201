/*
 * Pins the palette's colours, the two font builders, the width fitting and the texture noise to
 * fixed expected values. Each test calls the functions directly and shares no state with the
 * others, so they can run in any order. A deliberate change to a colour, font size or hash has to
 * be matched here.
 */
#include "face/Palette.h"

#include <gtest/gtest.h>

TEST (Palette, ColoursAndFonts)
{
    EXPECT_EQ (zr::ui::paint.getARGB(), 0xFF5D6A60u);
    EXPECT_EQ (zr::ui::paintDark.getARGB(), 0xFF3C4540u);
    EXPECT_EQ (zr::ui::silk.getARGB(), 0xFFF1EBD8u);
    EXPECT_EQ (zr::ui::ink.getARGB(), 0xFF221D18u);
    EXPECT_EQ (zr::ui::redPaint.getARGB(), 0xFFB2311Fu);
    EXPECT_EQ (zr::ui::phosphor.getARGB(), 0xFF8CF2A0u);
    EXPECT_EQ (zr::ui::amber.getARGB(), 0xFFFFA53Au);
    EXPECT_EQ (zr::ui::bandColours.front().getARGB(), 0xFFB5552Cu);
    EXPECT_EQ (zr::ui::bandColours[1].getARGB(), 0xFFB89A3Au);
    EXPECT_EQ (zr::ui::bandColours[2].getARGB(), 0xFF4F8A83u);
    EXPECT_EQ (zr::ui::bandColours.back().getARGB(), 0xFF9C3A34u);

    const auto f = zr::ui::font (10.0f, false);
    EXPECT_EQ (f.getTypefaceName(), "PT Sans Narrow");
    // The height is 1.08 times the size asked for, 10 giving 10.8, whereas mono below keeps 10 as
    // it is.
    EXPECT_NEAR (f.getHeight(), 10.8f, 1e-5f);
    EXPECT_FALSE (f.isBold());

    const auto m = zr::ui::mono (10.0f, true);
    EXPECT_EQ (m.getTypefaceName(), "PT Mono");
    EXPECT_NEAR (m.getHeight(), 10.0f, 1e-5f);
    EXPECT_TRUE (m.isBold());
    EXPECT_FALSE (m.isItalic());
    EXPECT_FALSE (m.isUnderlined());
}

TEST (Palette, TextTooWideIsSqueezedSidewaysOnlyThen)
{
    // A substitute typeface (here one that does not exist, so the platform picks one) and the
    // designed one: text that fits keeps its font; text that does not is narrowed to the width,
    // keeping its height.
    for (const auto& font :
         { juce::Font (juce::FontOptions ("No Such Family", 15.0f, juce::Font::bold)), zr::ui::font (15.34f, true) })
    {
        const juce::String text ("HIGH CUT");
        const auto natural = juce::GlyphArrangement::getStringWidth (font, text);
        // Stops the test if the text measures almost nothing, since the width checks below would
        // then prove little.
        ASSERT_GT (natural, 10.0f);

        EXPECT_EQ (zr::ui::fittedToWidth (font, text, natural + 1.0f), font);
        for (const float share : { 0.9f, 0.6f })
        {
            const auto fitted = zr::ui::fittedToWidth (font, text, share * natural);
            // The slack is 2% of the natural width, so a share of 0.6 passes between 0.58 and
            // 0.62.
            EXPECT_NEAR (juce::GlyphArrangement::getStringWidth (fitted, text), share * natural, 0.02f * natural);
            // Shrinking the whole font would also meet the width check; an unchanged height rules
            // that out.
            EXPECT_FLOAT_EQ (fitted.getHeight(), font.getHeight());
            EXPECT_EQ (fitted.getTypefaceName(), font.getTypefaceName());
        }
    }
}

TEST (Palette, SharedNoiseAndSeeds)
{
    // Reference values worked out by hand from the 32-bit wrap-around arithmetic.
    EXPECT_FLOAT_EQ (zr::tex::hash01 (0, 0, 0), 0.0f);
    EXPECT_NEAR (zr::tex::hash01 (77, 3, 2), 0.05160653898754948f, 1e-7f);
    EXPECT_NEAR (zr::tex::hash01 (1, 2, 3), 0.8296437757994995f, 1e-7f);
    EXPECT_EQ (zr::tex::seedOf (""), 17u);
    EXPECT_EQ (zr::tex::seedOf ("drive1"), 758265288u);
    EXPECT_EQ (zr::tex::seedOf ("xover2"), 2616910999u);

    for (juce::uint32 i = 0; i < 2000; ++i)
    {
        // The first argument counts down from the largest 32-bit value, exercising the top of the
        // range.
        const auto v = zr::tex::hash01 (0xFFFFFFFFu - i, i * 7919u, i);
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
    }
}
