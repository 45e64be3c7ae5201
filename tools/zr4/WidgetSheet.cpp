/*
 * Draws a contact sheet of the editor's widgets in fixed states, without opening a window. The
 * entry point sizes an image in pixels, scales the graphics context and then works in sheet units
 * throughout. The widget rows come first, top to bottom, with a running y passed from row to row;
 * the display rows are drawn in the band below them. Widgets are short-lived locals that borrow
 * one processor and one look-and-feel, are put into a state by hand, and are painted at an offset.
 */
#include "Snapshot.h"

#include "face/AnalogLookAndFeel.h"
#include "PluginProcessor.h"
#include "face/Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace zr::cli
{
namespace
{
    constexpr int sheetWidth = 1200;
    // The display rows start at this height, and the widget rows are not clipped to it, so a
    // taller layout above needs a larger value here.
    constexpr int widgetsHeight = 900;

    // Paints a component, children included, with its top left at (x, y) in sheet units.
    void paintAt (juce::Graphics& g, juce::Component& c, int x, int y)
    {
        // The saved state puts back origin and clip for the next widget. The origin moves first,
        // because the clip is given in the component's own coordinates.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (x, y);
        g.reduceClipRegion (c.getLocalBounds());
        c.paintEntireComponent (g, true);
    }

    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                juce::Justification just = juce::Justification::centred)
    {
        g.setColour (ui::silk.withAlpha ((juce::uint8) 0xD9));
        g.setFont (ui::font (12.0f, true));
        g.drawFittedText (text, area, just, 2);
    }

    // The rule lies 20 units below y and callers move on by 28, which leaves 7 clear units under
    // the line.
    void rowTitle (juce::Graphics& g, const juce::String& text, int y)
    {
        g.setColour (ui::silk);
        g.setFont (ui::font (15.0f, true));
        g.drawText (text, 20, y, 600, 18, juce::Justification::centredLeft);
        g.setColour (ui::paintDark);
        g.fillRect (20, y + 20, sheetWidth - 40, 1);
    }

    // One knob style at its face size: minimum, middle, maximum, and hovered with its read-out.
    int knobRow (juce::Graphics& g, ZR4Processor& proc, AnalogLookAndFeel& lnf, const juce::String& id,
                 const juce::String& caption, KnobStyle style, int w, int h, int x, int y)
    {
        // The knob is bound to a real parameter of the shared processor, so each cell is made by
        // setting that parameter and painting the same knob again.
        Knob knob (proc.apvts, id, caption, style);
        knob.setLookAndFeel (&lnf);
        knob.setBounds (0, 0, w, h);
        auto& param = *knob.param;

        struct Cell
        {
            // Normalised 0 to 1, not in the parameter's own units.
            float value;
            bool hover;
            const char* what;
        };
        const Cell cells[] {
            { 0.0f, false, "min" }, { 0.5f, false, "mid" }, { 1.0f, false, "max" }, { 0.35f, true, "hover" }
        };
        for (const auto& cell : cells)
        {
            param.setValueNotifyingHost (cell.value);
            paintAt (g, knob, x, y);
            if (cell.hover)
            {
                // Only the origin is moved here, without the clip paintAt sets, so the read-out
                // may reach outside the knob's bounds.
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (x, y);
                knob.paintReadout (g);
            }
            else
            {
                // Stands in for the caption the face prints in the strip.
                label (g, caption + " " + cell.what, { x, y + h - 22, w, 18 });
            }
            x += w + 10;
        }
        // Other rows use the same processor, so the parameter goes back to its default once the
        // cells are drawn.
        param.setValueNotifyingHost (param.getDefaultValue());
        // The component does not own its look-and-feel, so the reference is dropped before the
        // knob is destroyed.
        knob.setLookAndFeel (nullptr);
        // The x after the last cell and its gap, where a second knob can follow: four cells of
        // width 74 from 20 end at 356.
        return x;
    }

    // Knobs, at the sizes the face gives them. Returns the y below them.
    int drawKnobRows (juce::Graphics& g, ZR4Processor& proc, AnalogLookAndFeel& lnf, int y)
    {
        rowTitle (g, "KNOBS  small (edge) / bar (gain, level, mix)", y);
        y += 28;
        // The smaller knob of a pair is lowered by half the height difference to centre it: (108 -
        // 88) / 2 = 10 here, and 20 and 34 in the rows below.
        int x = knobRow (g, proc, lnf, "xover2", "X-OVER 2", KnobStyle::small, 74, 88, 20, y + 10);
        knobRow (g, proc, lnf, "input", "INPUT", KnobStyle::bar, 100, 108, x + 20, y);
        y += 116;

        rowTitle (g, "KNOBS  big (drive) / selector (shape)", y);
        y += 28;
        x = knobRow (g, proc, lnf, "drive1", "DRIVE", KnobStyle::big, 128, 152, 20, y);
        knobRow (g, proc, lnf, "shape1", "SHAPE", KnobStyle::selector, 82, 112, x + 10, y + 20);
        y += 160;

        rowTitle (g, "MASTER (big, 160 x 172) / unknown style word (drawn as bar)", y);
        y += 28;
        x = knobRow (g, proc, lnf, "mix", "MASTER WET / DRY", KnobStyle::big, 160, 172, 20, y);
        // A bar at a band mix's size. The title still names the unknown style word this row once
        // showed (a style is an enum now): the sheet stays the picture earlier sheets compare to.
        knobRow (g, proc, lnf, "bmix1", "WET / DRY", KnobStyle::bar, 96, 104, x + 10, y + 34);
        return y + 180;
    }

    void drawSwitches (juce::Graphics& g, ZR4Processor& proc, AnalogLookAndFeel& lnf, int y)
    {
        ToggleSwitch sw (proc.apvts, "solo1");
        sw.setLookAndFeel (&lnf);
        sw.setBounds (0, 0, 30, 44);
        sw.setVisible (true);
        int x = 20;
        struct Cell
        {
            bool on, hover;
            const char* what;
        };
        for (const auto& cell : { Cell { false, false, "off" }, Cell { true, false, "on" },
                                  Cell { false, true, "off hov" }, Cell { true, true, "on hov" } })
        {
            sw.setToggleState (cell.on, juce::dontSendNotification);
            // No mouse is present, so the hover look is forced through the button state.
            sw.setState (cell.hover ? juce::Button::buttonOver : juce::Button::buttonNormal);
            // The 30-wide switch at x + 10 and its 62-wide label at x - 6 share the centre x + 25.
            paintAt (g, sw, x + 10, y);
            label (g, cell.what, { x - 6, y + 48, 62, 16 });
            x += 64;
        }
        sw.setLookAndFeel (nullptr);
    }

    void drawLamps (juce::Graphics& g, int y)
    {
        struct LampKind
        {
            juce::uint32 colour;
            int size;
            const char* what;
        };
        const LampKind kinds[] { { 0xFFFFA53A, 24, "SOLO" },
                                 { 0xFFFF3A1E, 24, "MUTE" },
                                 { 0xFFFF3A1E, 36, "CLIP" },
                                 { 0xFFFF4A1E, 44, "POWER" } };
        // Starts to the right of the four switches, whose cells of 64 from 20 end at 276.
        int x = 300;
        for (const auto& k : kinds)
            for (bool on : { false, true })
            {
                Lamp lamp { juce::Colour (k.colour) };
                lamp.setBounds (0, 0, k.size, k.size);
                lamp.setOn (on);
                // Centres each lamp in a 50 x 44 cell, so sizes line up: a 24 lamp is inset by 13
                // and 10, a 44 lamp by 3 and 0.
                paintAt (g, lamp, x + (50 - k.size) / 2, y + (44 - k.size) / 2);
                label (g, juce::String (k.what) + (on ? " lit" : " dark"), { x - 6, y + 48, 62, 16 });
                x += 60;
            }
    }

    void drawPushButtons (juce::Graphics& g, AnalogLookAndFeel& lnf, int y)
    {
        juce::TextButton prev ("<"), next (">");
        for (auto* b : { &prev, &next })
        {
            b->setLookAndFeel (&lnf);
            b->setBounds (0, 0, 34, 34);
            b->setVisible (true);
        }
        int x = 20;
        // Six cells of 46 from 20 end at 296, short of the program box at 320.
        for (auto* b : { &prev, &next })
            for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
            {
                b->setState (state);
                paintAt (g, *b, x, y);
                label (g,
                       state == juce::Button::buttonNormal ? "up"
                       : state == juce::Button::buttonOver ? "hover"
                                                           : "down",
                       { x - 6, y + 36, 46, 16 });
                x += 46;
            }
        for (auto* b : { &prev, &next })
            b->setLookAndFeel (nullptr);
    }

    // The program box, and below it the open menu as the box would show it: current item
    // ticked, one highlighted.
    void drawProgramBox (juce::Graphics& g, AnalogLookAndFeel& lnf, int y)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&lnf);
        // Item ids are the preset index plus one, because a combo box keeps id 0 for no selection;
        // id 1 below is therefore preset 0.
        for (int i = 0; i < numFactoryPresets; ++i)
            box.addItem (juce::String (i).paddedLeft ('0', 2) + "  "
                             + juce::String (factoryPresets[(size_t) i].name).toUpperCase(),
                         i + 1);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setBounds (0, 0, 288, 36);
        const int boxX = 320;
        paintAt (g, box, boxX, y);

        {
            // A real popup would open a window of its own, so the menu is painted straight through
            // the look-and-feel. Passing -1 asks for its own row height, and the width it returns
            // is not used.
            int itemW = 0, itemH = 0;
            lnf.getIdealPopupMenuItemSize ("00  INIT", false, -1, itemW, itemH);
            const int rows = 7;
            // The extra 8 units are a margin of 4 above the first row and 4 below the last, which
            // the row offset of 4 matches.
            const juce::Rectangle<int> menu (boxX, y + 40, 288, rows * itemH + 8);
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (menu.getPosition());
            g.reduceClipRegion (0, 0, menu.getWidth(), menu.getHeight());
            lnf.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
            // Row 0 is ticked to agree with the item selected in the box, and row 2 is the
            // highlighted one.
            for (int i = 0; i < rows; ++i)
                lnf.drawPopupMenuItem (g, { 0, 4 + i * itemH, menu.getWidth(), itemH }, false, true, i == 2, i == 0,
                                       false, box.getItemText (i), {}, nullptr, nullptr);
        }
        box.setLookAndFeel (nullptr);
    }

    void drawNixies (juce::Graphics& g, int y)
    {
        int x = 650;
        // One-digit and two-digit values, from the lowest to the highest two digits can show.
        for (int v : { 0, 7, 16, 99 })
        {
            Nixie nixie;
            nixie.value = v;
            nixie.setBounds (0, 0, 64, 58);
            paintAt (g, nixie, x, y);
            label (g, "value " + juce::String (v), { x, y + 60, 64, 16 });
            x += 110;
        }
    }

    void drawSheet (juce::Graphics& g)
    {
        // Declared before the rows are drawn, so both outlive the widgets that refer to them.
        ZR4Processor proc;
        AnalogLookAndFeel lnf;

        g.fillAll (ui::paint);

        // From 12 the three knob rows bring y to 552; the switches then land at 580 and the
        // program controls at 682.
        int y = drawKnobRows (g, proc, lnf, 12);

        rowTitle (g, "SWITCHES  off / on / off hovered / on hovered       LAMPS  dark / lit", y);
        y += 28;
        drawSwitches (g, proc, lnf, y);
        drawLamps (g, y);
        y += 74;

        // Program controls: push buttons, the paper combo box with its menu, the nixie.
        rowTitle (g, "PUSH BUTTONS  up / hovered / down       PROGRAM BOX and MENU       NIXIE", y);
        y += 28;
        drawPushButtons (g, lnf, y);
        drawProgramBox (g, lnf, y);
        drawNixies (g, y);
    }
} // namespace

// Lays out in units and multiplies only the image size and the transform by the scale: 2 gives a
// sheet 2400 pixels wide with the same layout.
juce::Image drawWidgetSheet (float scale)
{
    const int heightUnits = widgetsHeight + displaySheetHeight();
    juce::Image image (juce::Image::ARGB, juce::roundToInt (sheetWidth * scale),
                       juce::roundToInt ((float) heightUnits * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawSheet (g);
    // With no display rows the image ends at the widgets, and there is no band to draw.
    if (displaySheetHeight() > 0)
    {
        juce::Graphics::ScopedSaveState save (g);
        const juce::Rectangle<int> area (0, widgetsHeight, sheetWidth, displaySheetHeight());
        // The clip keeps the display drawing out of the widget rows. The origin stays at the
        // sheet's top left, so the area passed on starts at y 900.
        g.reduceClipRegion (area);
        drawDisplaySheet (g, area);
    }
    return image;
}
} // namespace zr::cli
