// The controls' right-click menu, driven as a user meets it: pointer and key events through the
// editor's window, the menu read and its items chosen through the window system's accessibility
// view of the menu that shows.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace zr
{
namespace
{
    // The menu window on the screen, if one shows.
    juce::Component* showingMenu()
    {
        // The menu is found by its accessibility role among the desktop's top-level components, so
        // the tests need no pointer from the code that opened it. Null means that no such window
        // shows, and several tests check for exactly that.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing())
                if (auto* handler = c->getAccessibilityHandler();
                    handler != nullptr && handler->getRole() == juce::AccessibilityRole::popupMenu)
                    return c;
        return nullptr;
    }

    // Walks the tree depth first, in child order, and itemTexts() takes the order of its string
    // from that walk. A component without a handler or with another role isn't passed to `visit`
    // but is still descended into, so items are found however deep they lie below the menu window.
    void forEachItem (juce::Component& root, const std::function<void (juce::AccessibilityHandler&)>& visit)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler();
                handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                visit (*handler);
            forEachItem (*child, visit);
        }
    }

    // The texts of the showing menu's items, joined by "|".
    juce::String itemTexts()
    {
        // With no menu showing the result is an empty string, so a comparison with expected texts
        // fails instead of dereferencing null. Separators leave no entry: FakeHost puts one
        // between its two items and the expected strings show none.
        juce::StringArray texts;
        if (auto* menu = showingMenu())
            forEachItem (*menu, [&] (juce::AccessibilityHandler& item) { texts.add (item.getTitle()); });
        return texts.joinIntoString ("|");
    }

    // Gives the message loop 30 ms, so that what an event has posted, such as a menu opening or an
    // item's action, can run before the test looks at the outcome.
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Presses the item as a screen reader would; its action runs from the message loop.
    bool choose (const juce::String& text)
    {
        // Stays false when no menu shows or no item has this text, so a caller that expects true
        // also learns that the item was there.
        bool pressed = false;
        if (auto* menu = showingMenu())
            forEachItem (*menu, [&] (juce::AccessibilityHandler& item) {
                // Once a press has succeeded the remaining items are passed over, so a second item
                // with the same text isn't pressed too.
                if (! pressed && item.getTitle() == text)
                    pressed = item.getActions().invoke (juce::AccessibilityActionType::press);
            });
        // The action hasn't necessarily run when invoke() returns. Callers check its effect right
        // after choose(), so the loop must run before the return.
        settle();
        return pressed;
    }

    // Counts the host's change gestures.
    struct GestureCounter : juce::AudioProcessorListener
    {
        // The listener interface leaves these two pure virtual, so they need bodies even though
        // nothing here is counted from them.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
        // Kept apart so that a gesture that begins without ending, or ends twice, shows as unequal
        // numbers.
        int begins = 0, ends = 0;
    };

    // A host that offers two items of its own for every parameter, and a sub-menu.
    struct FakeHost : juce::AudioProcessorEditorHostContext
    {
        struct Menu : juce::HostProvidedContextMenu
        {
            // Keeps a reference to the host, which must therefore outlive the menu and the actions
            // it hands out.
            Menu (const FakeHost& h, const juce::AudioProcessorParameter* p) : host (h), param (p) {}
            juce::PopupMenu getEquivalentPopupMenu() const override
            {
                // The actions capture the host and the parameter themselves, not this Menu, so
                // they can still run after the Menu object has been destroyed. The host must still
                // be alive by then.
                juce::PopupMenu menu;
                menu.addItem ("Show Automation", [&h = host, p = param] { h.chosen.push_back ({ "show", p }); });
                menu.addSeparator();
                menu.addItem ("Learn MIDI", [&h = host, p = param] { h.chosen.push_back ({ "learn", p }); });
                return menu;
            }
            void showNativeMenu (juce::Point<int>) const override {}
            const FakeHost& host;
            const juce::AudioProcessorParameter* param;
        };

        std::unique_ptr<juce::HostProvidedContextMenu>
        getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
        {
            return std::make_unique<Menu> (*this, p);
        }

        // Mutable because the host is reached only through const: getContextMenuForParameter() is
        // a const method and Menu holds a const reference. Entries stand in the order in which
        // items were chosen.
        mutable std::vector<std::pair<juce::String, const juce::AudioProcessorParameter*>> chosen;
    };

    // Puts the editor in a desktop window of its own, so that mouse and key events enter through
    // the window's peer and take the usual route to a control. The helpers below depend on that
    // window and may only be used once a test has got past its display check.
    class ParameterMenuOnScreen : public editortest::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            // This return leaves only SetUp(), and the test body still runs. That is why each test
            // begins with its own skip macro.
            if (! editortest::haveDisplay())
                return;
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        void TearDown() override
        {
            // Menus go first, and the loop runs once more, while the editor and its controls still
            // exist, so that callbacks of a closing menu find them. Only then is the window taken
            // down and the base fixture torn down.
            juce::PopupMenu::dismissAllActiveMenus();
            settle();
            if (editor != nullptr && editor->isOnDesktop())
                editor->removeFromDesktop();
            EditorFixture::TearDown();
        }

        Knob& knob (const char* id)
        {
            // The slider's name is compared with the parameter's id. An unknown id throws, which
            // fails the test with that id as the message rather than returning a reference to
            // nothing.
            for (auto& k : face().widgets().knobs)
                if (k->slider.getName() == id)
                    return *k;
            throw std::runtime_error (id);
        }

        // A press and release of a mouse button at a point of a component, through the window.
        void click (juce::Component& target, juce::Point<float> at, juce::ModifierKeys button)
        {
            auto* peer = editor->getPeer();
            // The peer takes positions relative to its window, whose content is the editor, so a
            // point in the target is converted to the editor's coordinates first.
            const auto inEditor = editor->getLocalPoint (&target, at);
            const auto now = juce::Time::currentTimeMillis();
            // Three events make one click: a move without buttons brings the pointer over the
            // target, the same point with the button flag presses, and the point without it
            // releases. The times rise by 1 ms to keep them in order. Since settle() adds only
            // about 30 ms, two calls in a row are close enough to count as a double-click, which
            // some tests rely on.
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor, {},
                                    juce::MouseInputSource::defaultPressure, 0.0f, now);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor, button,
                                    juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor, {},
                                    juce::MouseInputSource::defaultPressure, 0.0f, now + 2);
            settle();
        }
        void rightClick (juce::Component& target, juce::Point<float> at)
        {
            click (target, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        }
        void rightClick (juce::Component& target)
        {
            rightClick (target, target.getLocalBounds().getCentre().toFloat());
        }

        void press (const juce::KeyPress& key)
        {
            // The peer passes a key to whatever holds the keyboard focus, so a test grabs the
            // focus for its control before calling this.
            editor->getPeer()->handleKeyPress (key);
            settle();
        }

        // Gives the value in the parameter's own units, such as dB or Hz, not the 0 to 1 value a
        // host sees.
        float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    };

    const juce::KeyPress shiftF10 (juce::KeyPress::F10Key, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0);

    TEST_F (ParameterMenuOnScreen, ARightClickOnAKnobShowsItsItemsInThePanelsStyleAndEnterValueOpensTheField)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        auto& drive = knob ("drive2");
        // A known value is set first, so that a turn or a reset caused by the clicks below would
        // show as a departure from 6.0.
        editortest::setParam (processor, "drive2", 6.0f);
        rightClick (drive.slider);

        EXPECT_EQ (itemTexts(), "Enter value...|Reset to default");
        // An assertion and not an expectation, because the next line dereferences the menu.
        ASSERT_NE (showingMenu(), nullptr);
        // The menu is a top-level window and no child of the editor, so it doesn't inherit the
        // editor's look by parentage.
        EXPECT_NE (dynamic_cast<AnalogLookAndFeel*> (&showingMenu()->getLookAndFeel()), nullptr);
        // The click neither typed nor turned.
        EXPECT_FALSE (drive.isShowingTextEntry());
        EXPECT_NEAR (raw ("drive2"), 6.0f, 1e-4f);

        EXPECT_TRUE (choose ("Enter value..."));
        EXPECT_EQ (showingMenu(), nullptr);
        ASSERT_TRUE (drive.isShowingTextEntry());
        EXPECT_EQ (drive.entry->getText(), "+6.0 dB");
        // The field is closed again, so that the check after the Ctrl-click can only pass if that
        // click opened it anew.
        drive.entry->onEscapeKey();

        // A second right click straight after is another menu, not a double-click reset.
        rightClick (drive.slider);
        EXPECT_EQ (itemTexts(), "Enter value...|Reset to default");
        EXPECT_NEAR (raw ("drive2"), 6.0f, 1e-4f);
        juce::PopupMenu::dismissAllActiveMenus();
        settle();

        // Ctrl-click still opens the field straight away, and shows no menu. The window system
        // reports the keys held apart from the buttons.
        const juce::ScopedValueSetter<juce::ModifierKeys> ctrlHeld (juce::ModifierKeys::currentModifiers,
                                                                    juce::ModifierKeys (
                                                                        juce::ModifierKeys::ctrlModifier));
        // The button flags alone wouldn't do: code that asks for the current modifiers reads the
        // static value set above. The scoped setter restores it at the end of the test body, so
        // the held key doesn't leak into other tests.
        click (drive.slider, drive.slider.getLocalBounds().getCentre().toFloat(),
               juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        EXPECT_TRUE (drive.isShowingTextEntry());
        EXPECT_EQ (showingMenu(), nullptr);
    }

    TEST_F (ParameterMenuOnScreen, ResetToDefaultIsOneHostGestureAndOneUndoStep)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        auto& cut = knob ("lowCut");
        editortest::setParam (processor, "lowCut", 250.0f); // the host's automation: no step
        // Attached only after the value has been set, so the counts cover the menu's reset and
        // nothing before it.
        GestureCounter host;
        processor.addListener (&host);

        rightClick (cut.slider);
        EXPECT_TRUE (choose ("Reset to default"));
        processor.removeListener (&host);
        EXPECT_NEAR (raw ("lowCut"), 25.0f, 1e-3f);
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);

        // JUCE's command modifier is Ctrl on Windows and Linux and Cmd on macOS, so the shortcut
        // fits each platform.
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        cut.slider.grabKeyboardFocus();
        press (juce::KeyPress ('z', ctrl, 0));
        // The undo must return to 250, the value automation left, although automation made no step
        // of its own. The step therefore has to hold the value from just before the reset.
        EXPECT_NEAR (raw ("lowCut"), 250.0f, 0.5f);
        press (juce::KeyPress ('z', ctrl, 0)); // nothing older to undo
        EXPECT_NEAR (raw ("lowCut"), 250.0f, 0.5f);
        // Shift makes it a redo. The undo that found nothing must not have thrown the redo step
        // away.
        press (juce::KeyPress ('z', ctrl.withFlags (juce::ModifierKeys::shiftModifier), 0));
        EXPECT_NEAR (raw ("lowCut"), 25.0f, 1e-3f);
    }

    TEST_F (ParameterMenuOnScreen, ShiftF10OnTheFocusedControlOpensItsMenu)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        auto& mix = knob ("mix");
        mix.slider.grabKeyboardFocus();
        ASSERT_TRUE (mix.slider.hasKeyboardFocus (false));
        press (juce::KeyPress (juce::KeyPress::F10Key)); // F10 alone is not the menu
        EXPECT_EQ (showingMenu(), nullptr);
        press (shiftF10);
        EXPECT_EQ (itemTexts(), "Enter value...|Reset to default");
        // The knob's menu has to be gone before the switch is tried, as showingMenu() returns the
        // first menu it finds.
        juce::PopupMenu::dismissAllActiveMenus();
        settle();

        // A switch has no value to type.
        auto& mute = *face().widgets().switches[1];
        mute.grabKeyboardFocus();
        press (shiftF10);
        EXPECT_EQ (itemTexts(), "Reset to default");
        EXPECT_FALSE (mute.getToggleState());
    }

    TEST_F (ParameterMenuOnScreen, ARightClickOnASwitchShowsItsMenuWithoutFlippingIt)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        auto& solo = *face().widgets().switches[0];
        // Switched on first, so that both a flip by the right click and the later reset to off
        // would be visible.
        editortest::setParam (processor, "solo1", 1.0f);
        rightClick (solo);
        EXPECT_EQ (itemTexts(), "Reset to default");
        EXPECT_GT (raw ("solo1"), 0.5f);
        EXPECT_TRUE (choose ("Reset to default"));
        EXPECT_LT (raw ("solo1"), 0.5f);
        EXPECT_FALSE (solo.getToggleState());
    }

    TEST_F (ParameterMenuOnScreen, TheHostsItemsFollowOursAndChoosingOneCallsTheHost)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        FakeHost host;
        editor->setHostContext (&host);
        auto& drive = knob ("drive3");
        rightClick (drive.slider);
        EXPECT_EQ (itemTexts(), "Enter value...|Reset to default|Show Automation|Learn MIDI");

        EXPECT_TRUE (choose ("Learn MIDI"));
        ASSERT_EQ (host.chosen.size(), 1u);
        EXPECT_EQ (host.chosen[0].first, "learn");
        // Comparing the parameter's address shows that the host was asked about the very control
        // that was clicked.
        EXPECT_EQ (host.chosen[0].second, processor.apvts.getParameter ("drive3"));

        // A switch gets the host's items for its own parameter.
        rightClick (*face().widgets().switches[7]);
        // The switch at index 7 belongs to mute4, while index 0 is solo1 in the test above. That
        // fits a solo and a mute for each band in turn: 2 * 3 + 1 = 7 for the fourth band's mute.
        EXPECT_EQ (itemTexts(), "Reset to default|Show Automation|Learn MIDI");
        EXPECT_TRUE (choose ("Show Automation"));
        ASSERT_EQ (host.chosen.size(), 2u);
        EXPECT_EQ (host.chosen[1].first, "show");
        EXPECT_EQ (host.chosen[1].second, processor.apvts.getParameter ("mute4"));
        // The editor outlives this local host, so the pointer to it is cleared before the host
        // goes out of scope.
        editor->setHostContext (nullptr);
    }

    TEST_F (ParameterMenuOnScreen, AnEdgeOfTheBandDisplayHasTheEdgesItemsAndTheSpectrumChoices)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        auto& display = face().widgets().bandDisplay;
        {
            // The plot of a paint gives the axis the edges are found on.
            juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
            // The picture itself is thrown away. The paint has to come before the first use of
            // xOf() and `plot` below.
            juce::Graphics g (image);
            display.paint (g);
        }
        editortest::setParam (processor, "xover2", 1500.0f);
        const juce::Point<float> onEdge { display.xOf (1500.0f), display.plot.getCentreY() };
        rightClick (display, onEdge);
        EXPECT_EQ (itemTexts(), "Enter value...|Reset to default|Spectrum|Off|Input|Output");
        EXPECT_EQ (display.dragEdge, -1); // a menu click holds no edge
        EXPECT_TRUE (choose ("Output"));
        EXPECT_EQ (processor.spectrumSource.load(), SpectrumSource::output);

        // "Enter value..." types into the edge's own knob. The second right click on the edge is
        // no double-click: the edge stays.
        rightClick (display, onEdge);
        EXPECT_NEAR (raw ("xover2"), 1500.0f, 1.0f);
        EXPECT_TRUE (choose ("Enter value..."));
        EXPECT_TRUE (knob ("xover2").isShowingTextEntry());
        knob ("xover2").entry->onEscapeKey();

        // The keyboard's edge, from the focused display.
        display.grabKeyboardFocus();
        // Edge 4 stands for highCut: the reset has to move that one from 8000 to 22000 and leave
        // xover2, the edge clicked earlier, at 1500.
        display.focusEdge = 4;
        editortest::setParam (processor, "highCut", 8000.0f);
        press (shiftF10);
        EXPECT_TRUE (choose ("Reset to default"));
        EXPECT_NEAR (raw ("highCut"), 22000.0f, 1.0f);
        EXPECT_NEAR (raw ("xover2"), 1500.0f, 1.0f);

        // Away from the edges the plot keeps its own menu: the spectrum alone.
        const juce::Point<float> awayFromEdges { display.xOf (400.0f), display.plot.getCentreY() };
        // Guards the premise of the check below: if 400 Hz lay within reach of an edge, the click
        // would rightly bring up the longer menu.
        ASSERT_EQ (display.edgeAt (awayFromEdges.x), -1);
        rightClick (display, awayFromEdges);
        EXPECT_EQ (itemTexts(), "Spectrum|Off|Input|Output");
    }
} // namespace
} // namespace zr
