#pragma once

#include "face/AnalogLookAndFeel.h"
#include "face/FacePanel.h"
#include "face/FaceTooltipWindow.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zr
{
// The plug-in window: the face scaled to the window width, animated by a 33 ms timer.
class ZR4Editor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit ZR4Editor (ZR4Processor& processor);
    ~ZR4Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One animation tick at the given time (ms, on the hi-res millisecond counter): the
    // step is the time since the previous tick, limited to 1 ms ... 100 ms.
    void tickAt (double nowMs);

    AnalogLookAndFeel lookAndFeel;
    FacePanel face;
    FaceTooltipWindow tooltips;

private:
    void timerCallback() override;

    double lastTickMs = 0.0;
    // Off until the window has its first size, so the constructor's steps never overwrite
    // the size the processor keeps.
    bool keepsSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZR4Editor)
};
} // namespace zr
