#pragma once

#include "face/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Shared by the editor tests: processors that count program changes, and editors that
// skip the slow background render when a test does not look at it.
namespace zr::editortest
{
// Counts the calls of setCurrentProgram and the host notifications of a program change.
class CountingProcessor : public ZR4Processor, private juce::AudioProcessorListener
{
public:
    CountingProcessor() { addListener (this); }
    ~CountingProcessor() override { removeListener (this); }

    void setCurrentProgram (int index) override
    {
        ++programSets;
        ZR4Processor::setCurrentProgram (index);
    }

    int programSets = 0;
    int programNotifications = 0;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*,
                                const juce::AudioProcessorListener::ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programNotifications;
    }
};

// A processor whose background is already present, so opening an editor is quick.
// The stand-in image is transparent: a face that rendered anyway would replace nothing.
inline void preloadBackground (ZR4Processor& processor)
{
    processor.backgroundCache = std::make_shared<const juce::Image> (juce::Image::ARGB, 4, 4, true);
}

inline float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

inline bool lit (const Lamp& lamp) { return lamp.isOn(); }

inline void setParam (ZR4Processor& processor, const juce::String& id, float raw)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (raw));
}
// Tests that put the editor in a real window need a display; without one (no X server)
// they skip with this message rather than fail. scripts/test provides one through xvfb-run.
inline bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
#define ZR4_SKIP_WITHOUT_DISPLAY()                                                                                     \
    if (! ::zr::editortest::haveDisplay())                                                                             \
    GTEST_SKIP() << "needs a display: run under xvfb-run or with DISPLAY set"

// A fixture holding an editor on a processor whose background is preloaded.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preloadBackground (processor);
        editor = std::make_unique<ZR4Editor> (processor);
    }
    void TearDown() override { editor.reset(); }

    FacePanel& face() { return editor->face; }

    ZR4Processor processor;
    std::unique_ptr<ZR4Editor> editor;
};
} // namespace zr::editortest
