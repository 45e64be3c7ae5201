// The face as keyboard and screen-reader users meet it: accessible names and values, tips
// that say something, the Tab order and the focus marks.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace zr
{
namespace
{
    // Puts values in at one end and reads them at the other: a parameter is set and the widget's
    // accessible text is read, or a key, text or switch is used and the raw parameter is read.
    // Titles, tab stops and value texts are written out by hand, so a change of wording or
    // creation order on the face has to be made here too. Knobs are created as five frequency
    // controls, input and output, then drive, shape, level and mix for each band, and the master
    // mix. Switches run solo then mute, band by band. Tests that need accessibility handlers or
    // real focus put the editor on the desktop first and take it off at the end.
    class EditorControls : public editortest::EditorFixture
    {
    };

    // Visits the root itself before its children, to any depth. The loop walks the live child
    // list, so a visit must not add or remove components.
    void forEachComponent (juce::Component& root, const std::function<void (juce::Component&)>& visit)
    {
        visit (root);
        for (auto* child : root.getChildren())
            forEachComponent (*child, visit);
    }

    TEST_F (EditorControls, ScreenReadersHearNamesAndValueTextsNotIds)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        // Accessibility handlers exist for components in a window.
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Three values are moved off their defaults so that a text fixed at the default would
        // fail. The low cut and mix rows below rely on the untouched defaults, 25 Hz and 100 %.
        editortest::setParam (processor, "drive2", 12.0f);
        editortest::setParam (processor, "xover1", 1500.0f);
        editortest::setParam (processor, "shape3", 3.0f);

        struct Row
        {
            const char* id;
            const char* title;
            const char* value;
        };
        // Each row covers another kind of text: a signed gain, a frequency that switches to kHz
        // (1500 becomes 1.50 kHz), and a choice, where 3 counted from zero is the fourth model,
        // Fuzz.
        const Row rows[] { { "drive2", "Band 2 Drive", "+12.0 dB" },
                           { "xover1", "Crossover 1", "1.50 kHz" },
                           { "shape3", "Band 3 Shape", "Fuzz" },
                           { "lowCut", "Low Cut", "25 Hz" },
                           { "mix", "Mix", "100 %" } };
        for (const auto& r : rows)
        {
            // The slider's name holds the parameter ID and its title the readable name, so the
            // search goes by name and the check by title. An ID that no knob carries leaves the
            // pointer null and stops the test with that ID.
            Knob* knob = nullptr;
            for (auto& k : face().widgets().knobs)
                if (k->slider.getName() == r.id)
                    knob = k.get();
            ASSERT_NE (knob, nullptr) << r.id;
            auto* handler = knob->slider.getAccessibilityHandler();
            ASSERT_NE (handler, nullptr);
            EXPECT_EQ (handler->getTitle(), r.title);
            ASSERT_NE (handler->getValueInterface(), nullptr);
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), r.value);
        }

        // Every knob: its parameter's name and value text.
        for (auto& k : face().widgets().knobs)
        {
            // The slider name doubles as the key into the parameter tree, so renaming a slider
            // breaks this lookup. The 64 is the longest name asked for, in characters.
            auto* param = processor.apvts.getParameter (k->slider.getName());
            auto* handler = k->slider.getAccessibilityHandler();
            EXPECT_EQ (handler->getTitle(), param->getName (64));
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), param->getCurrentValueAsText());
        }

        // A value typed through an accessibility tool reads the units shown.
        face().widgets().knobs[1]->slider.getAccessibilityHandler()->getValueInterface()->setValueAsString ("2 kHz");
        // Knob 1 is the first crossover. A parser that ignored the unit would read 2 instead of
        // 2000; the half hertz allows for rounding on the way through the parameter's range.
        EXPECT_NEAR (processor.apvts.getRawParameterValue ("xover1")->load(), 2000.0f, 0.5f);

        // Switches and the program controls.
        EXPECT_EQ (face().widgets().switches[0]->getAccessibilityHandler()->getTitle(), "Band 1 Solo");
        // Two switches per band, solo first: band 4 mute is 2 * 3 + 1 = 7.
        EXPECT_EQ (face().widgets().switches[7]->getAccessibilityHandler()->getTitle(), "Band 4 Mute");
        EXPECT_EQ (face().widgets().prevButton.getAccessibilityHandler()->getTitle(), "Previous program");
        EXPECT_EQ (face().widgets().nextButton.getAccessibilityHandler()->getTitle(), "Next program");
        EXPECT_EQ (face().widgets().programBox.getAccessibilityHandler()->getTitle(), "Program");
        EXPECT_EQ (face().widgets().bandDisplay.getAccessibilityHandler()->getTitle(), "Band split");
        editor->removeFromDesktop();
    }

    TEST_F (EditorControls, EveryWidgetHasItsTitleForScreenReaders)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto& f = face();

        // Pointers to the widgets are paired with titles so that one loop can check them all; the
        // numbered groups are appended below.
        std::vector<std::pair<juce::Component*, const char*>> expected {
            { &f.widgets().bandDisplay, "Band split" },   { &f.widgets().inputMeter, "Input level" },
            { &f.widgets().outputMeter, "Output level" }, { &f.widgets().clipLamp, "Clip lamp" },
            { &f.widgets().powerLamp, "Power lamp" },     { &f.widgets().programNixie, "Program number" },
            { &f.widgets().programBox, "Program" },       { &f.widgets().prevButton, "Previous program" },
            { &f.widgets().nextButton, "Next program" },  { &f.widgets().qualityLever, "Quality" },
            { &f.widgets().qualityLamp, "Quality lamp" }, { &f.widgets().deltaSwitch, "Delta listen" },
        };
        const char* knobTitles[] { "Low Cut",      "Crossover 1",  "Crossover 2",  "Crossover 3",  "High Cut",
                                   "Input",        "Output",       "Band 1 Drive", "Band 1 Shape", "Band 1 Level",
                                   "Band 1 Mix",   "Band 2 Drive", "Band 2 Shape", "Band 2 Level", "Band 2 Mix",
                                   "Band 3 Drive", "Band 3 Shape", "Band 3 Level", "Band 3 Mix",   "Band 4 Drive",
                                   "Band 4 Shape", "Band 4 Level", "Band 4 Mix",   "Mix" };
        // Stops the test before the loop could read past the end of the title array, and makes a
        // knob added to the face show up here at once.
        ASSERT_EQ (f.widgets().knobs.size(), std::size (knobTitles));
        // The slider inside the knob carries the title, not the knob around it.
        for (size_t i = 0; i < f.widgets().knobs.size(); ++i)
            expected.push_back ({ &f.widgets().knobs[i]->slider, knobTitles[i] });
        const char* switchTitles[] { "Band 1 Solo", "Band 1 Mute", "Band 2 Solo", "Band 2 Mute",
                                     "Band 3 Solo", "Band 3 Mute", "Band 4 Solo", "Band 4 Mute" };
        const char* soloLampTitles[] { "Band 1 solo lamp", "Band 2 solo lamp", "Band 3 solo lamp", "Band 4 solo lamp" };
        const char* muteLampTitles[] { "Band 1 mute lamp", "Band 2 mute lamp", "Band 3 mute lamp", "Band 4 mute lamp" };
        for (size_t i = 0; i < 8; ++i)
            expected.push_back ({ f.widgets().switches[i].get(), switchTitles[i] });
        // Switches lie in one list with solo and mute alternating, but the lamps are in two lists
        // with one entry per band, so they need a loop of their own.
        for (size_t i = 0; i < 4; ++i)
        {
            expected.push_back ({ f.widgets().soloLamps[i].get(), soloLampTitles[i] });
            expected.push_back ({ f.widgets().muteLamps[i].get(), muteLampTitles[i] });
        }

        for (const auto& [widget, title] : expected)
        {
            EXPECT_EQ (widget->getTitle(), title);
            // A widget may have no handler, so the component's own title is checked above in every
            // case and the handler's title only where there is one.
            if (auto* handler = widget->getAccessibilityHandler())
            {
                EXPECT_EQ (handler->getTitle(), title);
            }
        }

        // Nothing the face shows goes untitled.
        for (auto* child : f.getChildren())
            if (dynamic_cast<Knob*> (child) == nullptr)
            {
                // Knobs are passed over because their title sits on the inner slider, checked
                // above. Only direct children of the face are looked at, and the name is printed
                // to find the one without a title.
                EXPECT_TRUE (child->getTitle().isNotEmpty()) << child->getName();
            }
        editor->removeFromDesktop();
    }

    TEST_F (EditorControls, NoTipIsABareSymbolAndTheArrowsKeepTheirArrows)
    {
        int tips = 0;
        // Goes through the whole editor, not just the listed widgets, so a tip added to a nested
        // component is tested without a change here.
        forEachComponent (*editor, [&] (juce::Component& c) {
            if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            {
                const auto tip = client->getTooltip();
                // An empty tip means that the component has nothing to say; it is neither counted
                // nor tested for letters.
                if (tip.isEmpty())
                    return;
                ++tips;
                int letters = 0;
                // Only letters count: a tip of "<" scores 0 and fails, while "Power" scores 5 and
                // passes.
                for (auto ch : tip)
                    letters += juce::CharacterFunctions::isLetter (ch) ? 1 : 0;
                EXPECT_GE (letters, 4) << "\"" << tip << "\" on " << c.getName();
            }
        });
        // At least 35 tips must have been found. Without this floor, a face that had lost its tips
        // would pass, since the visit skips empty ones.
        EXPECT_GE (tips, 24 + 8 + 3);

        // The arrows still draw their arrows: the text picks the direction.
        EXPECT_EQ (face().widgets().prevButton.getButtonText(), "<");
        EXPECT_EQ (face().widgets().nextButton.getButtonText(), ">");
        EXPECT_EQ (face().widgets().prevButton.getTooltip(), "Previous program");
        EXPECT_EQ (face().widgets().nextButton.getTooltip(), "Next program");
    }

    TEST_F (EditorControls, TabWalksTheFaceInReadingOrder)
    {
        editor->addToDesktop (0);
        editor->setVisible (true);

        // The stops by what they are: the program row's three, the A/B row's and the lever by title, the
        // display by its own, each knob and switch by its parameter.
        const auto w = face().widgets();
        // Widgets are recognised by address, so w has to refer to the face's own widgets and not
        // to copies. A stop that matches none comes back with its title, which names the stranger
        // in the failure message.
        auto stopName = [&] (const juce::Component* c) -> juce::String {
            if (c == &w.prevButton)
                return "prev";
            if (c == &w.programBox)
                return "program";
            if (c == &w.nextButton)
                return "next";
            if (c == &w.slotALamp)
                return "A";
            if (c == &w.copyButton)
                return "copy";
            if (c == &w.slotBLamp)
                return "B";
            if (c == &w.qualityLever)
                return "quality";
            if (c == &w.deltaSwitch)
                return "delta";
            if (c == &w.powerLamp)
                return "power";
            if (c == &w.bandDisplay)
                return "display";
            for (const auto& knob : w.knobs)
                if (c == &knob->slider)
                    return knob->slider.getName();
            for (const auto& s : w.switches)
                if (c == s.get())
                    return s->getName();
            return "something else: " + c->getTitle();
        };
        // The 42 stops: nine in the upper rows and display, seven frequency and gain knobs, six
        // for each of the four bands (drive, shape, level, mix, solo, mute), then mix and delta.
        const std::vector<juce::String> expected {
            "prev",   "program", "next",   "A",      "copy",    "B",      "quality", "power",  "display",
            "lowCut", "xover1",  "xover2", "xover3", "highCut", "input",  "output",  "drive1", "shape1",
            "level1", "bmix1",   "solo1",  "mute1",  "drive2",  "shape2", "level2",  "bmix2",  "solo2",
            "mute2",  "drive3",  "shape3", "level3", "bmix3",   "solo3",  "mute3",   "drive4", "shape4",
            "level4", "bmix4",   "solo4",  "mute4",  "mix",     "delta",
        };

        auto traverser = editor->createKeyboardFocusTraverser();
        ASSERT_NE (traverser, nullptr);
        // The order is asked of the traverser directly, without pressing Tab.
        const auto order = traverser->getAllComponents (editor.get());
        // The sizes must agree before the loop, which indexes both lists with the same counter.
        ASSERT_EQ (order.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (stopName (order[i]), expected[i]) << "stop " << i;

        editor->removeFromDesktop();
    }

    TEST_F (EditorControls, TheFocusedControlShowsAnAmberMark)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        editor->addToDesktop (0);
        editor->setVisible (true);

        // Takes a snapshot at scale 1, so component units are also pixel positions. The limits
        // pick strong red, middling green and little blue: 200, 120, 40 counts when opaque, white
        // does not because of its blue.
        auto amberPixels = [&] (juce::Component& c, juce::Rectangle<int> area) {
            const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    n += (p.getRed() > 170 && p.getGreen() > 90 && p.getBlue() < 90 && p.getAlpha() > 120) ? 1 : 0;
                }
            return n;
        };

        auto& knob = *face().widgets().knobs[9]; // band 1 level: no read-out without the pointer
        // The lowest six units of the knob, over its full width. The zero count before focus shows
        // that nothing amber is there already, so the later count comes from the mark.
        const auto strip = juce::Rectangle<int> (0, knob.getHeight() - 6, knob.getWidth(), 6);
        EXPECT_EQ (amberPixels (knob, strip), 0);
        knob.slider.grabKeyboardFocus();
        // Confirms that the slider itself, not a child of it, got the focus; otherwise a missing
        // mark could just mean missing focus.
        ASSERT_TRUE (knob.slider.hasKeyboardFocus (false));
        EXPECT_GT (amberPixels (knob, strip), 30);

        auto& toggle = *face().widgets().switches[0];
        EXPECT_EQ (amberPixels (toggle, toggle.getLocalBounds()), 0);
        // Focus belongs to one component at a time, so this also takes it away from the knob,
        // which is checked after it.
        toggle.grabKeyboardFocus();
        EXPECT_GT (amberPixels (toggle, toggle.getLocalBounds()), 20);
        EXPECT_EQ (amberPixels (knob, strip), 0); // the knob let go of its mark

        editor->removeFromDesktop();
    }
    // Calls the key handlers directly, so no window is needed. Steps are made first, then taken
    // back newest first, with parameter changes from outside mixed in to show that undo neither
    // stops at them nor reverts them.
    TEST_F (EditorControls, UndoAndRedoStepThroughGesturesAndProgramsButNotAutomation)
    {
        using K = juce::KeyPress;
        // The command modifier is Command on macOS and Ctrl elsewhere.
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        const auto ctrlShift = juce::ModifierKeys (juce::ModifierKeys::commandModifier
                                                   | juce::ModifierKeys::shiftModifier);
        auto raw = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
        // Five frequency knobs and two gains come before the bands, which makes index 7 the first
        // drive.
        auto& drive = face().widgets().knobs[7]->slider; // band 1 drive

        // Two key steps and a typed value: three steps.
        drive.keyPressed (K (K::upKey));
        // Each press adds 0.48, so two make 0.96. They must stay separate steps: a single undo has
        // to land on 0.48, not on 0.
        drive.keyPressed (K (K::upKey));
        face().widgets().knobs[0]->applyText ("200 Hz");
        // The host's automation moves another parameter: not the user's doing.
        editortest::setParam (processor, "output", -6.0f);
        // The synchronous notification makes the parameter change before the next line reads it.
        face().widgets().switches[1]->setToggleState (true, juce::sendNotificationSync); // mute 1, a gesture of its own

        EXPECT_NEAR (raw ("drive1"), 0.96f, 1e-3f);
        // The capital letter is deliberate: undo has to work for either case of the key. This
        // takes back the mute, the newest step, passing over the output change.
        EXPECT_TRUE (face().keyPressed (K ('Z', ctrl, 0)));
        EXPECT_LT (raw ("mute1"), 0.5f);
        EXPECT_TRUE (face().keyPressed (K ('z', ctrl, 0)));
        EXPECT_NEAR (raw ("lowCut"), 25.0f, 0.01f);
        EXPECT_TRUE (face().keyPressed (K ('z', ctrl, 0)));
        EXPECT_NEAR (raw ("drive1"), 0.48f, 1e-3f);
        EXPECT_NEAR (raw ("output"), -6.0f, 1e-3f); // automation left alone
        // Both redo shortcuts are tried in turn: this one brings drive back to 0.96, Ctrl+Y then
        // the low cut to 200 Hz.
        EXPECT_TRUE (face().keyPressed (K ('z', ctrlShift, 0)));
        EXPECT_NEAR (raw ("drive1"), 0.96f, 1e-3f);
        EXPECT_TRUE (face().keyPressed (K ('y', ctrl, 0)));
        EXPECT_NEAR (raw ("lowCut"), 200.0f, 0.5f);

        // A program chosen on the face is one step: undo brings back the program and every value.
        editortest::setParam (processor, "drive2", 5.0f); // automation just before
        // Item IDs start at 1 and programs at 0, so ID 4 selects program 3.
        face().widgets().programBox.setSelectedId (4, juce::sendNotificationSync);
        ASSERT_EQ (processor.getCurrentProgram(), 3);
        EXPECT_TRUE (face().keyPressed (K ('z', ctrl, 0)));
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        // The step has to remember the values as they stood just before the choice, automation
        // included: drive 2 returns to 5, not to its default.
        EXPECT_NEAR (raw ("drive2"), 5.0f, 1e-3f);
        EXPECT_NEAR (raw ("lowCut"), 200.0f, 0.5f);
        EXPECT_TRUE (face().keyPressed (K ('z', ctrlShift, 0)));
        EXPECT_EQ (processor.getCurrentProgram(), 3);

        // Plain letters are not undo.
        EXPECT_FALSE (face().keyPressed (K ('z')));
    }
} // namespace
} // namespace zr
