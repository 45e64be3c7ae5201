#pragma once

#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

// An editor in a real window, driven the way the window system drives it: pointer moves,
// presses, drags, wheel notches and keys arrive through the window's peer.
namespace zr::editortest
{
class ShownEditorFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (! haveDisplay())
            GTEST_SKIP() << "needs a display: run under xvfb-run or with DISPLAY set";
        // A tip shows only in tests that drive its clock: a tip window coming and going over
        // the face sends crossing events of its own, which would land in the middle of a step.
        editor->tooltips.clock = [] { return 0.0; };
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        if (editor != nullptr && editor->getPeer() != nullptr)
        {
            moveTo ({ 2000.0f, 2000.0f });
            editor->removeFromDesktop();
        }
        juce::ModifierKeys::currentModifiers = {};
        EditorFixture::TearDown();
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }
    juce::Point<float> onEditor (juce::Point<float> facePoint) { return editor->getLocalPoint (&face(), facePoint); }

    // Every event a second after the one before: no two presses make a double click, and no
    // two wheel notches look like one event sent twice.
    int64_t nextTime() { return eventTime += 1000; }

    // The pointer at a point of the face (face units), with these buttons and keys held. The real
    // pointer goes there too, as a hand would move it, so whatever asks the window system where
    // the pointer is (isMouseOver, say) hears the truth, during a drag as well; the window
    // system's own report of that move is delivered before the next step, so no late report
    // lands in the middle of one. (The buttons are the framework's alone: the server is told of
    // none, so its reports of moves during a drag arrive as drags to where this one went.)
    void pointer (juce::Point<float> facePoint, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        warpRealPointer (editor->localPointToGlobal (onEditor (facePoint)).toInt());
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onEditor (facePoint), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, nextTime());
        deliverPendingMessages();
    }
    void moveTo (juce::Point<float> facePoint) { pointer (facePoint, {}); }
    void press (juce::Point<float> facePoint, int keys = 0)
    {
        pointer (facePoint, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | keys));
    }
    void dragTo (juce::Point<float> facePoint) { pointer (facePoint, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> facePoint) { pointer (facePoint, {}); }
    void click (juce::Point<float> facePoint, int keys = 0)
    {
        press (facePoint, keys);
        release (facePoint);
        deliverPendingMessages();
    }

    // One notch of the wheel (a tenth of a turn up for positive `deltaY`) where the pointer is,
    // and what the framework sends after it: a move to where the pointer rests.
    void wheel (juce::Point<float> facePoint, float deltaY = 0.1f)
    {
        juce::MouseWheelDetails notch {};
        notch.deltaY = deltaY;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, onEditor (facePoint), nextTime(),
                                 notch);
        deliverPendingMessages();
    }

    // Moves the real pointer and waits for the window system's report of the move, so that
    // report never lands later, in the middle of a following step (a wheel burst, say). A busy
    // machine can take a while to report it; a report left behind would move a drag back.
    static void warpRealPointer (juce::Point<int> target)
    {
        if (juce::Desktop::getMousePosition() == target)
            return;
        juce::Desktop::setMousePosition (target);
        // Asking the server where the pointer is sends the move to it first; then the report
        // of the move comes back through the message loop.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        for (int waitedMs = 0; waitedMs < 3000; waitedMs += 5)
        {
            if (juce::Desktop::getMousePosition() == target && source.getScreenPosition().roundToInt() == target)
                break;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    }

    // Lets the message loop deliver what is waiting, as it would between two events.
    static void deliverPendingMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    // A key press; the text field answers Return and Escape through the message loop.
    bool key (const juce::KeyPress& k)
    {
        const bool used = peer().handleKeyPress (k);
        deliverPendingMessages();
        return used;
    }
    bool key (int code, int modifiers = 0) { return key (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0)); }
    bool undoKey() { return key ('z', juce::ModifierKeys::commandModifier); }
    void type (const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));
        deliverPendingMessages();
    }

    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    Knob& knob (const char* id)
    {
        for (auto& k : face().widgets().knobs)
            if (k->slider.getName() == id)
                return *k;
        ADD_FAILURE() << "no knob " << id;
        return *face().widgets().knobs.front();
    }

private:
    int64_t eventTime = juce::Time::currentTimeMillis();
};
} // namespace zr::editortest
