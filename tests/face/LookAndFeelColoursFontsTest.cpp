/*
 * Pins the colours and fonts that a newly built look-and-feel hands to menus, combo boxes and
 * tooltips. Nothing is drawn: the values are asked for directly and compared with written-out
 * constants.
 */
#include "face/AnalogLookAndFeel.h"

#include <gtest/gtest.h>

TEST (LookAndFeelColours, TableSetAtConstruction)
{
    const zr::AnalogLookAndFeel lnf;
    struct Case
    {
        int id;
        juce::uint32 argb;
        const char* what;
    };
    // Colours are compared with their alpha: the menu highlight is the one translucent entry, 0xD9
    // or 217 of 255, about 85 percent.
    const Case cases[] {
        { juce::PopupMenu::backgroundColourId, 0xFF2B302B, "menu background" },
        { juce::PopupMenu::textColourId, 0xFFF1EBD8, "menu text" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xD9FFA53A, "menu highlight" },
        { juce::PopupMenu::highlightedTextColourId, 0xFF221D18, "menu highlighted text" },
        { juce::ComboBox::textColourId, 0xFF221D18, "combo text" },
        { juce::ComboBox::arrowColourId, 0xFF221D18, "combo arrow" },
        { juce::TooltipWindow::backgroundColourId, 0xFF2B302B, "tooltip background" },
        { juce::TooltipWindow::textColourId, 0xFFF1EBD8, "tooltip text" },
        { juce::TooltipWindow::outlineColourId, 0xFF111111, "tooltip outline" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << c.what;
}

TEST (LookAndFeelFonts, MenuAndComboFonts)
{
    zr::AnalogLookAndFeel lnf;
    juce::ComboBox box;
    // Both fonts share a typeface and differ in size and weight, 15 regular against 16 bold, so
    // swapping the two would fail.
    const auto menu = lnf.getPopupMenuFont();
    EXPECT_EQ (menu.getTypefaceName(), "PT Mono");
    EXPECT_NEAR (menu.getHeight(), 15.0f, 1e-5f);
    EXPECT_FALSE (menu.isBold());
    const auto combo = lnf.getComboBoxFont (box);
    EXPECT_EQ (combo.getTypefaceName(), "PT Mono");
    EXPECT_NEAR (combo.getHeight(), 16.0f, 1e-5f);
    EXPECT_TRUE (combo.isBold());
}
