// The face: what it holds, where everything sits, and how the window scales it.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using editortest::lit;

    // Adds nothing to its base, from which face(), editor and processor come; it gives these tests
    // their suite name. GoogleTest builds a new fixture object for each TEST_F, so a test must not
    // count on what another one did.
    class EditorLayout : public editortest::EditorFixture
    {
    };

    // One expected knob. The rows are filled by brace lists, so the order of the fields matters:
    // paramId serves both as the slider's name and as the key to its parameter, and bounds are x,
    // y, width, height on the unscaled face.
    struct KnobRow
    {
        const char* paramId;
        zr::KnobStyle style;
        juce::Rectangle<int> bounds;
        const char* caption;
    };

    // The knobs in creation order: edges, gains, then band by band, then the master mix.
    std::vector<KnobRow> expectedKnobs()
    {
        // These seven stand outside the band pattern and take indices 0 to 6, so the first band's
        // knobs start at index 7.
        std::vector<KnobRow> rows {
            { "lowCut", zr::KnobStyle::small, { 52, 290, 74, 88 }, "LOW CUT" },
            { "xover1", zr::KnobStyle::small, { 170, 290, 74, 88 }, "X-OVER 1" },
            { "xover2", zr::KnobStyle::small, { 288, 290, 74, 88 }, "X-OVER 2" },
            { "xover3", zr::KnobStyle::small, { 406, 290, 74, 88 }, "X-OVER 3" },
            { "highCut", zr::KnobStyle::small, { 524, 290, 74, 88 }, "HIGH CUT" },
            { "input", zr::KnobStyle::bar, { 690, 270, 100, 108 }, "INPUT" },
            { "output", zr::KnobStyle::bar, { 928, 270, 100, 108 }, "OUTPUT" },
        };
        static const char* ids[4][4] = { { "drive1", "shape1", "level1", "bmix1" },
                                         { "drive2", "shape2", "level2", "bmix2" },
                                         { "drive3", "shape3", "level3", "bmix3" },
                                         { "drive4", "shape4", "level4", "bmix4" } };
        // Left edge of each band, 206 apart. The switch test computes the same step as 206 * b, so
        // moving a band means changing both.
        const int x0[] { 0, 206, 412, 618 };
        for (int b = 0; b < 4; ++b)
        {
            // Offsets from the band's left edge are the same in all four bands. For b = 2 the
            // drive knob starts at 412 + 36 = 448. Knob k of band b ends up at index 7 + 4 * b +
            // k, so drive3 is number 15.
            rows.push_back ({ ids[b][0], zr::KnobStyle::big, { x0[b] + 36, 434, 128, 152 }, "DRIVE" });
            rows.push_back ({ ids[b][1], zr::KnobStyle::selector, { x0[b] + 158, 448, 82, 112 }, "SHAPE" });
            rows.push_back ({ ids[b][2], zr::KnobStyle::bar, { x0[b] + 38, 584, 96, 104 }, "LEVEL" });
            rows.push_back ({ ids[b][3], zr::KnobStyle::bar, { x0[b] + 138, 584, 96, 104 }, "WET / DRY" });
        }
        rows.push_back ({ "mix", zr::KnobStyle::big, { 894, 434, 160, 172 }, "MASTER WET / DRY" });
        return rows;
    }

    TEST_F (EditorLayout, FaceHoldsEveryControlOnce)
    {
        // Seven knobs above the bands, four in each of four bands and one master: 7 + 16 + 1 = 24.
        EXPECT_EQ (face().widgets().knobs.size(), 24u);
        EXPECT_EQ (face().widgets().switches.size(), 8u);
        EXPECT_EQ (face().widgets().soloLamps.size(), 4u);
        EXPECT_EQ (face().widgets().muteLamps.size(), 4u);
        EXPECT_EQ (face().widgets().captions.size(),
                   15u); // solo and mute, A, B and COMPARE, QUALITY, HIGH and STD, then DELTA
        // The state of a newly opened editor: power is lit, while clip and the band lamps are
        // dark.
        EXPECT_TRUE (lit (face().widgets().powerLamp));
        EXPECT_FALSE (lit (face().widgets().clipLamp));
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_FALSE (lit (*face().widgets().soloLamps[i]));
            EXPECT_FALSE (lit (*face().widgets().muteLamps[i]));
        }

        // Every widget is a visible child of the face; the face is the editor's only visible child
        // apart from the resizing corner.
        for (auto* c : face().getChildren())
            EXPECT_TRUE (c->isVisible()) << c->getName();
        // The sum is 55 children, the leading terms after the first being the 24 knobs, 8 switches
        // and 8 band lamps. Adding or removing a child of the face means changing this sum too.
        EXPECT_EQ (face().getNumChildComponents(), 1 + 24 + 8 + 8 + 2 + 2 + 1 + 3 + 2 + 1 + 3);
        EXPECT_EQ (face().getParentComponent(), editor.get());
        EXPECT_EQ (face().getBounds(), juce::Rectangle<int> (0, 0, 1120, 760));
    }

    TEST_F (EditorLayout, KnobsAreBoundInTableOrderAtTheirPlaces)
    {
        const auto rows = expectedKnobs();
        // An assertion that ends the test, since the loop below indexes the knobs by the table's
        // size and would read past the end if there were fewer.
        ASSERT_EQ (face().widgets().knobs.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            SCOPED_TRACE (rows[i].paramId);
            const auto& knob = *face().widgets().knobs[i];
            EXPECT_EQ (knob.slider.getName(), rows[i].paramId);
            EXPECT_EQ (zr::knobStyleOf (knob.slider), rows[i].style);
            EXPECT_EQ (knob.getBounds(), rows[i].bounds);
            EXPECT_EQ (knob.captionEn, rows[i].caption);
            EXPECT_EQ (knob.getParentComponent(), &face());

            // Bound: the slider follows its parameter.
            auto* param = processor.apvts.getParameter (rows[i].paramId);
            ASSERT_NE (param, nullptr);
            // getValue() is normalised to 0..1, while the slider works in the parameter's own
            // units, so the value is converted first. The tolerance leaves room for float rounding
            // and compares only the value at opening.
            EXPECT_NEAR (knob.slider.getValue(), param->convertFrom0to1 (param->getValue()), 1e-3);
        }
    }

    TEST_F (EditorLayout, SwitchesLampsAndLabelsPerBand)
    {
        for (int b = 0; b < 4; ++b)
        {
            for (int g = 0; g < 2; ++g)
            {
                const bool solo = g == 0;
                // Switches and captions share one order, solo then mute for each band. For b = 2,
                // g = 1 the index is 5, the id is "mute3" (ids count from 1) and the lamp stands
                // at 412 + 40 + 100 = 552.
                const size_t i = (size_t) (2 * b + g);
                const int lampX = 206 * b + 40 + 100 * g;
                const auto id = juce::String (solo ? "solo" : "mute") + juce::String (b + 1);
                SCOPED_TRACE (id);

                auto& toggle = *face().widgets().switches[i];
                EXPECT_EQ (toggle.getName(), id);
                // Centred where the design puts it, tall enough for the whole lever.
                EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (lampX + 22, 684, 30, 52));

                const auto& lamp = solo ? *face().widgets().soloLamps[(size_t) b]
                                        : *face().widgets().muteLamps[(size_t) b];
                EXPECT_EQ (lamp.getBounds(), juce::Rectangle<int> (lampX, 698, 24, 24));
                EXPECT_EQ (lamp.colour, solo ? ui::amber : juce::Colour (0xFFFF3A1E));
                // The lamp overlaps its switch and lies above it.
                EXPECT_GT (face().getIndexOfChildComponent (&lamp), face().getIndexOfChildComponent (&toggle));

                const auto& c = face().widgets().captions[i];
                EXPECT_EQ (c.text, solo ? "SOLO" : "MUTE");
                EXPECT_EQ (c.area, juce::Rectangle<float> ((float) lampX + 54.0f, 697.0f, 44.0f, 26.0f));
                EXPECT_EQ (c.justification, juce::Justification (juce::Justification::centredLeft));
                EXPECT_EQ (c.colour, ui::silk);

                // Clicking the switch reaches the parameter.
                toggle.setToggleState (true, juce::sendNotificationSync);
                EXPECT_GT (processor.apvts.getRawParameterValue (id)->load(), 0.5f);
            }
        }
    }

    TEST_F (EditorLayout, DisplaysLampsAndProgramControlsAtTheirPlaces)
    {
        struct Row
        {
            const juce::Component* component;
            juce::Rectangle<int> bounds;
        };
        // Pointers to the face's own widgets, with bounds in the coordinates of the unscaled face.
        const Row rows[] {
            { &face().widgets().bandDisplay, { 30, 128, 590, 156 } },
            { &face().widgets().inputMeter, { 640, 116, 216, 148 } },
            { &face().widgets().outputMeter, { 876, 116, 216, 148 } },
            { &face().widgets().clipLamp, { 846, 292, 36, 36 } },
            { &face().widgets().powerLamp, { 1022, 30, 44, 44 } },
            { &face().widgets().programNixie, { 452, 42, 64, 58 } },
            { &face().widgets().programBox, { 568, 55, 288, 36 } },
            { &face().widgets().prevButton, { 526, 56, 34, 34 } },
            { &face().widgets().nextButton, { 864, 56, 34, 34 } },
        };
        for (const auto& r : rows)
        {
            EXPECT_EQ (r.component->getBounds(), r.bounds) << r.component->getName();
            EXPECT_EQ (r.component->getParentComponent(), &face());
            EXPECT_TRUE (r.component->isVisible());
        }

        EXPECT_EQ (face().widgets().clipLamp.colour, juce::Colour (0xFFFF3A1E));
        EXPECT_EQ (face().widgets().powerLamp.colour, juce::Colour (0xFFFF4A1E));
        EXPECT_EQ (face().widgets().inputMeter.name, "INPUT");
        EXPECT_EQ (face().widgets().inputMeter.caption, "INPUT");
        EXPECT_FALSE (face().widgets().inputMeter.cracked);
        EXPECT_EQ (face().widgets().outputMeter.name, "OUTPUT");
        EXPECT_EQ (face().widgets().outputMeter.caption, "OUTPUT");
        EXPECT_TRUE (face().widgets().outputMeter.cracked);
        EXPECT_EQ (face().widgets().prevButton.getButtonText(), "<");
        EXPECT_EQ (face().widgets().nextButton.getButtonText(), ">");
        EXPECT_EQ (face().widgets().prevButton.getName(), "<");
        EXPECT_EQ (face().widgets().nextButton.getName(), ">");
        EXPECT_TRUE (face().widgets().programBox.getName().isEmpty());
    }

    TEST_F (EditorLayout, OpensAtDesignSizeAndScalesWithinLimits)
    {
        EXPECT_EQ (editor->getWidth(), 1120);
        EXPECT_EQ (editor->getHeight(), 760);
        EXPECT_TRUE (editor->isResizable());

        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // The limits are 0.7 and 1.5 times the design size: 1120 * 0.7 = 784 and 760 * 0.7 = 532,
        // then 1680 and 1140. All keep the fixed ratio, so a window at a limit still fits the face
        // exactly.
        EXPECT_EQ (constrainer->getMinimumWidth(), 784);
        EXPECT_EQ (constrainer->getMinimumHeight(), 532);
        EXPECT_EQ (constrainer->getMaximumWidth(), 1680);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1140);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1120.0 / 760.0);

        struct Case
        {
            juce::Rectangle<int> requested;
            juce::Rectangle<int> expected;
        };
        // A host dragging the corner: sizes are kept within the limits and in proportion.
        const Case cases[] {
            { { 0, 0, 300, 200 }, { 0, 0, 784, 532 } },
            { { 0, 0, 4000, 3000 }, { 0, 0, 1680, 1140 } },
            { { 0, 0, 1400, 950 }, { 0, 0, 1400, 950 } },
        };
        for (const auto& c : cases)
        {
            // The four flags are top, left, bottom and right; the last two together stand for the
            // bottom right corner. The 1400 by 950 case already has the ratio 1120 : 760 and must
            // come back untouched.
            constrainer->setBoundsForComponent (editor.get(), c.requested, false, false, true, true);
            EXPECT_EQ (editor->getBounds(), c.expected);
        }

        // An off-proportion request comes back in proportion.
        constrainer->setBoundsForComponent (editor.get(), { 0, 0, 1300, 760 }, false, false, false, true);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1120.0 / 760.0, 0.01);

        struct ScaleCase
        {
            int width, height;
            float scale;
        };
        // The design size comes last, so the scale must also return to 1 after the window has been
        // larger.
        for (const auto& s :
             { ScaleCase { 784, 532, 0.7f }, ScaleCase { 1680, 1140, 1.5f }, ScaleCase { 1120, 760, 1.0f } })
        {
            editor->setSize (s.width, s.height);
            const auto t = face().getTransform();
            EXPECT_NEAR (t.mat00, s.scale, 1e-6f);
            EXPECT_NEAR (t.mat11, s.scale, 1e-6f);
            // No shear and no offset: the face grows from the window's top left corner.
            EXPECT_EQ (t.mat01, 0.0f);
            EXPECT_EQ (t.mat02, 0.0f);
            EXPECT_EQ (t.mat12, 0.0f);
            // getBounds() leaves the transform out. Resizing must change only the transform, which
            // is why the positions in the other tests hold at every window size.
            EXPECT_EQ (face().getBounds(), juce::Rectangle<int> (0, 0, 1120, 760));
            // The scaled face covers the window.
            EXPECT_EQ (editor->getLocalArea (&face(), face().getLocalBounds()), editor->getLocalBounds());
        }
    }

    TEST_F (EditorLayout, EveryChildUsesTheDeviceLook)
    {
        // Addresses are compared, so another look of the same type would not pass. A component
        // without a look of its own takes its parent's, which is how the knob's slider gets it.
        EXPECT_EQ (&face().getLookAndFeel(), &editor->lookAndFeel);
        EXPECT_EQ (&face().widgets().knobs[0]->slider.getLookAndFeel(), &editor->lookAndFeel);

        // The program box's text takes the look's font and colours, although the box was built
        // before the face joined the editor.
        juce::Label* label = nullptr;
        // ComboBox gives no access to its text label, so it is looked up among the children. The
        // label carries its own font and colours, which is why they are checked apart from the
        // box.
        for (auto* c : face().widgets().programBox.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (c))
                label = l;
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getFont(), editor->lookAndFeel.getComboBoxFont (face().widgets().programBox));
        EXPECT_EQ (label->findColour (juce::Label::textColourId),
                   editor->lookAndFeel.findColour (juce::ComboBox::textColourId));
    }

    TEST_F (EditorLayout, TimerRunsEvery33Ms)
    {
        EXPECT_TRUE (editor->isTimerRunning());
        // 33 ms gives about 30 ticks a second.
        EXPECT_EQ (editor->getTimerInterval(), 33);
    }

    TEST_F (EditorLayout, TooltipsOfKnobsAndSwitches)
    {
        auto* drive = processor.apvts.getParameter ("drive1");
        // Index 7 is drive1, the first knob after the seven above the bands. The 64 is the longest
        // name asked for, and the reset hint belongs to knobs only; the switch below shows the
        // bare name.
        EXPECT_EQ (face().widgets().knobs[7]->getTooltip(), drive->getName (64) + "  (double-click to reset)");
        EXPECT_EQ (face().widgets().switches[0]->getTooltip(), processor.apvts.getParameter ("solo1")->getName (64));
        // The tooltip window is a child of the editor, not a desktop window of its own.
        EXPECT_EQ (editor->tooltips.getParentComponent(), editor.get());
    }
} // namespace
} // namespace zr
