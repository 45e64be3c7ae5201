/*
 * Checks by sampling pixels how AnalogLookAndFeel paints a combo box and a popup menu's
 * background, and by querying the label how it lays out and styles a combo box's text. The drawing
 * tests call the look-and-feel directly on an off-screen image, while the label test lets a real
 * ComboBox lay itself out and then inspects the child it made.
 */
#include "face/AnalogLookAndFeel.h"
#include "support/LookAndFeelTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
using lnftest::near;
using lnftest::render;
using pixeltest::samePixels;
} // namespace

TEST (PaperComboBox, BezelPaperStainsAndArrow)
{
    zr::AnalogLookAndFeel lnf;
    // Each call builds a new box, so comparing two pictures also catches stains that depend on the
    // object instead of its size.
    auto draw = [&] (int w, int h) {
        juce::ComboBox box;
        box.setSize (w, h);
        return render (w, h, [&] (juce::Graphics& g) { lnf.drawComboBox (g, w, h, true, 0, 0, w, h, box); });
    };
    const int w = 200, h = 30;
    const auto img = draw (w, h);
    EXPECT_EQ (img.getPixelAt (1, 1).getARGB(), 0xFF1D1C1Au);
    EXPECT_EQ (img.getPixelAt (w - 2, h - 2).getARGB(), 0xFF1D1C1Au);
    // Paper at the corners of the label: the gradient runs from light top left to dark bottom right.
    const auto tl = img.getPixelAt (5, 5), br = img.getPixelAt (w - 25, h - 5);
    EXPECT_TRUE (near (tl, juce::Colour (0xFFD8C99B), 14));
    EXPECT_TRUE (near (br, juce::Colour (0xFFB7A571), 14));
    // Arrow pointing down in ink.
    EXPECT_LT (img.getPixelAt (w - 15, h / 2).getBrightness(), 0.35f);
    // Both samples lie 3 px left of the arrow's middle: ink 2 rows above the centre line but paper
    // 3 rows below it, as in a shape that narrows downwards.
    EXPECT_LT (img.getPixelAt (w - 18, h / 2 - 2).getBrightness(), 0.35f);
    EXPECT_GT (img.getPixelAt (w - 18, h / 2 + 3).getBrightness(), 0.5f);
    // Identical stains on boxes of equal size, regardless of their contents.
    EXPECT_TRUE (samePixels (img, draw (w, h)));
    // A box too small for paper keeps its stains inside the picture.
    for (int side : { 1, 3, 6 })
    {
        const auto tiny = draw (side, side);
        EXPECT_EQ (tiny.getPixelAt (0, 0).getARGB(), 0xFF1D1C1Au) << side;
    }
}

TEST (PaperComboBox, TextLabelPlacedAndStyled)
{
    zr::AnalogLookAndFeel lnf;
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.addItem ("Init", 1);
    box.setBounds (0, 0, 240, 32);
    juce::Label* label = nullptr;
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    // In a 240 x 32 box this leaves 8 px on the left, 240 - 8 - 212 = 20 on the right for the
    // arrow, and 1 px above and below.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 1, 212, 30));
    EXPECT_EQ (label->getFont().getTypefaceName(), "PT Mono");
    EXPECT_NEAR (label->getFont().getHeight(), 16.0f, 1e-5f);
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    box.setLookAndFeel (nullptr);
}

TEST (PopupMenu, FlatFillWithBlackFrame)
{
    zr::AnalogLookAndFeel lnf;
    const auto img = render (80, 60, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 80, 60); });
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 79, 30 }, std::pair { 40, 59 }, std::pair { 0, 59 } })
        EXPECT_EQ (img.getPixelAt (x, y).getARGB(), 0xFF000000u) << x << "," << y;
    // (1, 1) and (78, 58) touch the frame from inside, so the frame is exactly one pixel thick
    // there.
    for (auto [x, y] : { std::pair { 1, 1 }, std::pair { 40, 30 }, std::pair { 78, 58 } })
        EXPECT_EQ (img.getPixelAt (x, y).getARGB(), 0xFF2B302Bu) << x << "," << y;
}
