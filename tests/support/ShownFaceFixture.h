#pragma once

// A face showing in a window of its own, driven through the window's own pointer and key
// events, with a log of every gesture and change the host hears.
#include "support/EditorTestSupport.h"

#include <map>

namespace zr::editortest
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

class ShownFaceFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (! haveDisplay())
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

    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    int indexOf (const char* id) { return processor.apvts.getParameter (id)->getParameterIndex(); }

    HostLog host;
};
} // namespace zr::editortest
