// The power lamp on a showing face, driven through the window's own pointer and key
// events: the bypass it switches, what the host hears, undo and focus.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace zr
{
namespace
{
    // Every gesture and change the host hears, by parameter index.
    struct HostLog : juce::AudioProcessorListener
    {
        std::map<int, int> begun, ended, changed;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { ++changed[i]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { ++begun[i]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { ++ended[i]; }
    };

    class EditorPower : public editortest::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            if (! editortest::haveDisplay())
                return;
            editor->addToDesktop (0);
            editor->setVisible (true);
            processor.addListener (&host);
        }
        void TearDown() override
        {
            processor.removeListener (&host);
            editor->removeFromDesktop();
            EditorFixture::TearDown();
        }

        // A press and release at a point of the face (face units), through the window.
        void clickAt (juce::Point<float> facePoint)
        {
            auto* peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);
            const auto at = editor->getLocalPoint (&face(), facePoint);
            const auto send = [&] (juce::ModifierKeys mods) {
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                        juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
            };
            send ({});
            send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            send ({});
        }

        // A key as the window delivers it: to the component with the keyboard focus.
        bool press (const juce::KeyPress& key)
        {
            auto* peer = editor->getPeer();
            return peer != nullptr && peer->handleKeyPress (key);
        }

        float bypass() { return processor.apvts.getRawParameterValue ("bypass")->load(); }
        int bypassIndex() { return processor.apvts.getParameter ("bypass")->getParameterIndex(); }
        juce::Point<float> lampCentre() { return face().widgets().powerLamp.getBounds().toFloat().getCentre(); }

        HostLog host;
    };

    TEST_F (EditorPower, AClickOnTheLampBypassesAsOneGestureAndUndoTakesItBack)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        auto& lamp = face().widgets().powerLamp;
        ASSERT_EQ (bypass(), 0.0f);
        EXPECT_TRUE (editortest::lit (lamp));
        EXPECT_EQ (lamp.getTitle(), "Power lamp");
        EXPECT_EQ (lamp.getTooltip(), "Power: lit while processing; click to bypass");

        clickAt (lampCentre());
        EXPECT_EQ (bypass(), 1.0f);
        EXPECT_EQ (host.begun[bypassIndex()], 1);
        EXPECT_EQ (host.ended[bypassIndex()], 1);
        EXPECT_EQ (host.changed[bypassIndex()], 1);
        face().tick (0.033f);
        EXPECT_FALSE (editortest::lit (lamp)) << "dark while bypassed";
        EXPECT_EQ (lamp.getTooltip(), "Bypassed: click to process again");

        EXPECT_TRUE (press (juce::KeyPress ('z', ctrl, 0)));
        EXPECT_EQ (bypass(), 0.0f) << "one undo step";
        face().tick (0.033f);
        EXPECT_TRUE (editortest::lit (lamp));

        // The host bypassing lights it down too.
        editortest::setParam (processor, "bypass", 1.0f);
        face().tick (0.033f);
        EXPECT_FALSE (editortest::lit (lamp));
        editortest::setParam (processor, "bypass", 0.0f);
        face().tick (0.033f);
        EXPECT_TRUE (editortest::lit (lamp));
    }

    TEST_F (EditorPower, TabReachesTheLampAfterTheLeverAndSpaceOrReturnToggleIt)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        face().widgets().qualityLever.grabKeyboardFocus();
        ASSERT_TRUE (face().widgets().qualityLever.hasKeyboardFocus (false));
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        ASSERT_TRUE (face().widgets().powerLamp.hasKeyboardFocus (false)) << "Tab went elsewhere";

        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_EQ (bypass(), 1.0f);
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (bypass(), 0.0f);
        EXPECT_EQ (host.begun[bypassIndex()], 2);
        EXPECT_EQ (host.ended[bypassIndex()], 2);
    }
} // namespace
} // namespace zr
