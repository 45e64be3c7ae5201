// The face's controls under a real pointer and keyboard, on a showing editor: a click that
// takes a band edge, the wheel on a band edge, the knob read-out during a drag, and the
// typed-value field.
#include "support/ShownEditorSupport.h"
#include "state/ParamIds.h"

#include <gtest/gtest.h>

#include <set>

namespace zr
{
namespace
{
    // Amber pixels of a control as the screen shows it, within `area` of its own bounds.
    int amberPixels (juce::Component& c, juce::Rectangle<int> area)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                n += (p.getRed() > 170 && p.getGreen() > 90 && p.getBlue() < 90 && p.getAlpha() > 120) ? 1 : 0;
            }
        return n;
    }

    class EditorPointer : public editortest::ShownEditorFixture
    {
    protected:
        // One paint, so the band display knows its axis.
        void paintOnce() { editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

        // Where an edge stands on the face, at the height of the plot's middle.
        juce::Point<float> edgePoint (int edge)
        {
            auto& display = face().widgets().bandDisplay;
            return { (float) display.getX() + display.xOf (raw (id::edges[(size_t) edge].toRawUTF8())),
                     (float) display.getY() + display.plot.getCentreY() };
        }

        // Amber pixels inside a knob's read-out box, as a screen would show the knob.
        int amberInReadout (Knob& k)
        {
            return amberPixels (k, Knob::readoutBox ((float) k.getWidth(), (float) k.getHeight()).toNearestInt());
        }
    };

    TEST_F (EditorPointer, TabMarksTheProgramArrowsAndTheProgramBoxInAmber)
    {
        auto& f = face();
        juce::Component* row[] { &f.widgets().prevButton, &f.widgets().programBox, &f.widgets().nextButton };
        for (auto* c : row)
            EXPECT_EQ (amberPixels (*c, c->getLocalBounds()), 0) << c->getTitle();

        // The first stop takes the focus; Tab walks on along the row.
        for (size_t i = 0; i < std::size (row); ++i)
        {
            if (i == 0)
                row[0]->grabKeyboardFocus();
            else
                key (juce::KeyPress::tabKey);
            ASSERT_TRUE (row[i]->hasKeyboardFocus (true)) << row[i]->getTitle();
            for (size_t j = 0; j < std::size (row); ++j)
            {
                const auto amber = amberPixels (*row[j], row[j]->getLocalBounds());
                if (i == j)
                    EXPECT_GT (amber, 20) << row[j]->getTitle();
                else
                    EXPECT_EQ (amber, 0) << row[j]->getTitle() << " while " << row[i]->getTitle() << " has the focus";
            }
        }
    }

    TEST_F (EditorPointer, TheWheelKeepsTurningTheEdgeItStartedOnWithItsReadoutLit)
    {
        paintOnce();
        auto& display = face().widgets().bandDisplay;
        const auto at = edgePoint (2); // crossover 2
        moveTo (at);
        ASSERT_EQ (display.hoverEdge, 2);

        // Six notches from a resting pointer carry the edge well past the grab distance.
        auto last = raw ("xover2");
        for (int n = 1; n <= 6; ++n)
        {
            wheel (at);
            EXPECT_GT (raw ("xover2"), last) << "notch " << n;
            EXPECT_EQ (display.hoverEdge, 2) << "read-out after notch " << n;
            last = raw ("xover2");
        }
        EXPECT_GT (edgePoint (2).x - at.x, 20.0f);

        // A hand resting on the mouse (a pixel of travel) keeps the edge.
        moveTo (at.translated (1.0f, 1.0f));
        wheel (at.translated (1.0f, 1.0f));
        EXPECT_GT (raw ("xover2"), last);
        EXPECT_EQ (display.hoverEdge, 2);

        // A real move lets go: here, far from every edge, the wheel moves nothing.
        last = raw ("xover2");
        moveTo (at.translated (-8.0f, 0.0f));
        EXPECT_EQ (display.hoverEdge, -1);
        wheel (at.translated (-8.0f, 0.0f));
        EXPECT_EQ (raw ("xover2"), last);

        // Leaving the display lets go too.
        const auto back = edgePoint (2);
        moveTo (back);
        wheel (back);
        moveTo ({ 700.0f, 40.0f });
        EXPECT_EQ (display.hoverEdge, -1);
        EXPECT_EQ (display.wheelEdge, -1);
    }

    // How the pointer takes an edge: a click, a drag of one pixel, or a right click for its menu.
    enum class Take
    {
        click,
        onePixelDrag,
        menu
    };

    class EdgeTake : public EditorPointer, public ::testing::WithParamInterface<Take>
    {
    protected:
        // The edges the display lights, each with its read-out: the hovered and the dragged one.
        std::set<int> litEdges()
        {
            std::set<int> lit;
            for (const auto e : { face().widgets().bandDisplay.hoverEdge, face().widgets().bandDisplay.dragEdge })
                if (e >= 0)
                    lit.insert (e);
            return lit;
        }
    };

    // In a fresh window the display has no keyboard focus yet: the press gives it the focus,
    // and the edge under the pointer, not the keyboard's last one, is the edge it takes.
    TEST_P (EdgeTake, TheEdgeUnderThePointerIsTheOneLitAndMovedByTheKeys)
    {
        editortest::setParam (processor, "xover2", 2120.0f);
        editortest::setParam (processor, "xover3", 3000.0f);
        paintOnce();
        auto& display = face().widgets().bandDisplay;
        ASSERT_FALSE (display.hasKeyboardFocus (false));
        const std::set<int> third { 3 };

        const auto at = edgePoint (3);
        moveTo (at);
        ASSERT_EQ (litEdges(), third) << "hovered";

        if (GetParam() == Take::menu)
        {
            pointer (at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
            // The menu's window takes the pointer from the display; no other edge lights.
            EXPECT_TRUE (litEdges().empty() || litEdges() == third) << "menu open";
            release (at);
            juce::PopupMenu::dismissAllActiveMenus();
            deliverPendingMessages();
            // The window gets the keyboard back when the menu's window goes, as a window
            // manager gives it.
            peer().handleFocusGain();
            deliverPendingMessages();
        }
        else
        {
            press (at);
            EXPECT_EQ (litEdges(), third) << "pressed";
            const auto end = GetParam() == Take::onePixelDrag ? at.translated (1.0f, 0.0f) : at;
            if (GetParam() == Take::onePixelDrag)
            {
                dragTo (end);
                EXPECT_EQ (litEdges(), third) << "dragging";
            }
            release (end);
        }
        EXPECT_EQ (litEdges(), third) << "after";
        ASSERT_TRUE (display.hasKeyboardFocus (false));

        const auto from = raw ("xover3");
        for (int n = 0; n < 5; ++n)
            key (juce::KeyPress::leftKey);
        EXPECT_FLOAT_EQ (raw ("xover2"), 2120.0f);
        EXPECT_LT (raw ("xover3"), from * 0.9f);
        // The edge has left the pointer; it may go out, but no other edge lights.
        EXPECT_TRUE (litEdges().empty() || litEdges() == third) << "after the keys";
    }
    INSTANTIATE_TEST_SUITE_P (EditorPointer, EdgeTake, ::testing::Values (Take::click, Take::onePixelDrag, Take::menu));

    TEST_F (EditorPointer, TheReadoutStaysWhileADragLeavesTheKnob)
    {
        auto& drive = knob ("drive1");
        const auto dial = drive.getBounds().toFloat().getCentre().translated (0.0f, -20.0f);
        moveTo ({ 700.0f, 40.0f });
        EXPECT_EQ (amberInReadout (drive), 0);

        moveTo (dial);
        press (dial);
        dragTo (dial.translated (0.0f, -10.0f));
        dragTo ({ 600.0f, 420.0f }); // off the knob, button still down
        EXPECT_FALSE (drive.getBounds().contains (juce::Point<int> (600, 420)));
        // The window system's pointer has left the knob too, as a hand's would have.
        EXPECT_FALSE (drive.getScreenBounds().contains (juce::Desktop::getMousePosition()));
        EXPECT_GT (amberInReadout (drive), 40);

        release ({ 600.0f, 420.0f });
        EXPECT_EQ (amberInReadout (drive), 0);
    }

    TEST_F (EditorPointer, TheValueFieldTakesTypedKeysAndAppliesOnReturnOrAClickElsewhere)
    {
        auto& k = knob ("xover2");
        k.slider.grabKeyboardFocus();
        ASSERT_TRUE (k.slider.hasKeyboardFocus (false));

        // Return opens the field with the keyboard in it; typed keys replace the value shown.
        key (juce::KeyPress::returnKey);
        ASSERT_TRUE (k.isShowingTextEntry());
        EXPECT_TRUE (k.entry->hasKeyboardFocus (true));
        type ("1,2 kHz");
        key (juce::KeyPress::returnKey);
        EXPECT_FALSE (k.isShowingTextEntry());
        EXPECT_NEAR (raw ("xover2"), 1200.0f, 0.5f);
        EXPECT_TRUE (k.slider.hasKeyboardFocus (false));

        // Text that is no value keeps the field open, outlined red, with the reason as its tip.
        key (juce::KeyPress::returnKey);
        type ("loud");
        key (juce::KeyPress::returnKey);
        ASSERT_TRUE (k.isShowingTextEntry());
        EXPECT_TRUE (k.entry->hasKeyboardFocus (true));
        EXPECT_TRUE (k.entry->isMarkedRejected());
        EXPECT_EQ (k.entry->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xFFFF4A1E));
        EXPECT_EQ (k.entry->getTooltip(), "Not a value: type a number, optionally with Hz/kHz/dB/%");
        EXPECT_NEAR (raw ("xover2"), 1200.0f, 0.5f);
        // Typing again takes the mark away; Escape closes the field unchanged.
        type ("x");
        EXPECT_FALSE (k.entry->isMarkedRejected());
        EXPECT_EQ (k.entry->getTooltip(), "");
        key (juce::KeyPress::escapeKey);
        EXPECT_FALSE (k.isShowingTextEntry());
        EXPECT_NEAR (raw ("xover2"), 1200.0f, 0.5f);

        // A click on the bare face applies the text as Return would.
        key (juce::KeyPress::returnKey);
        type ("2,5k");
        click ({ 700.0f, 40.0f });
        EXPECT_FALSE (k.isShowingTextEntry());
        EXPECT_NEAR (raw ("xover2"), 2500.0f, 0.5f);

        // So does a click on another control, which then gets on with its own work.
        key (juce::KeyPress::returnKey); // the knob kept the keyboard
        ASSERT_TRUE (k.isShowingTextEntry());
        type ("900");
        auto& toggle = *face().widgets().switches[0]; // band 1 solo
        click (toggle.getBounds().toFloat().getCentre());
        EXPECT_FALSE (k.isShowingTextEntry());
        EXPECT_NEAR (raw ("xover2"), 900.0f, 0.5f);
        EXPECT_GT (raw ("solo1"), 0.5f);
    }

    TEST_F (EditorPointer, CtrlClickOpensTheFieldAndTheSameClickDoesNotCloseIt)
    {
        auto& k = knob ("drive2");
        const auto dial = k.getBounds().toFloat().getCentre().translated (0.0f, -20.0f);
        moveTo (dial);
        press (dial, juce::ModifierKeys::ctrlModifier);
        release (dial);
        ASSERT_TRUE (k.isShowingTextEntry());
        type ("-4,5");
        key (juce::KeyPress::returnKey);
        EXPECT_FALSE (k.isShowingTextEntry());
        EXPECT_NEAR (raw ("drive2"), -4.5f, 1e-3f);
    }
} // namespace
} // namespace zr
