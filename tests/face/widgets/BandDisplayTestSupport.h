#pragma once

#include "PluginProcessor.h"
#include "face/Widgets.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The face's band display on its own, with the processor it edits, as its tests drive it.
namespace zr::banddisplaytest
{
// Where a frequency lands on the face's 590 x 156 display, worked out independently of the
// widget: the plot runs from x = 36 over 518 pixels, 20 Hz to 22 kHz on a log scale.
inline double faceX (double hz) { return 36.0 + 518.0 * std::log (hz / 20.0) / std::log (1100.0); }

// Frequency under an integer pointer column on the same display.
inline double faceHz (int px) { return 20.0 * std::pow (1100.0, juce::jlimit (0.0, 1.0, (px - 36.0) / 518.0)); }

inline juce::MouseEvent mouseAt (juce::Component& c, int x, int y = 80)
{
    const juce::Point<float> pos { (float) x, (float) y };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos,
                             juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time(),
                             pos, juce::Time(), 1, false);
}

// Records what a host would see: gestures and value changes, in order.
struct HostLog : juce::AudioProcessorListener
{
    std::vector<std::string> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("value " + std::to_string (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }

    int count (const std::string& prefix) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

struct Rig
{
    zr::ZR4Processor processor;
    std::unique_ptr<zr::BandDisplay> display = std::make_unique<zr::BandDisplay> (processor.apvts);

    explicit Rig (int w = 590, int h = 156) { display->setSize (w, h); }

    void set (const juce::String& id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float raw (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    int parameterIndex (const juce::String& id) { return processor.apvts.getParameter (id)->getParameterIndex(); }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, display->getWidth(), display->getHeight(), true);
        juce::Graphics g (image);
        display->paint (g);
        return image;
    }

    void press (int x) { display->mouseDown (mouseAt (*display, x)); }
    void drag (int x) { display->mouseDrag (mouseAt (*display, x)); }
    void release (int x) { display->mouseUp (mouseAt (*display, x)); }
};
} // namespace zr::banddisplaytest
