// The tail a host is told of: after it, an impulse's response stays below -90 dB of its
// peak, measured through the processor at the settings that ring longest.
#include "PluginProcessor.h"
#include "engine/ShapeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
void setParam (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Seconds from the impulse to the last sample at or above -90 dB of the response's peak,
// over a second and a half of one channel (the other carries a second, later impulse).
double measuredTail (zr::ZR4Processor& p, double rate)
{
    constexpr int blockSize = 512;
    const auto length = (int) (rate * 1.5);
    const int impulseAt = blockSize * 4;
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        buffer.clear();
        if (impulseAt >= start && impulseAt < start + blockSize)
        {
            buffer.setSample (0, impulseAt - start, 0.1f);
            buffer.setSample (1, impulseAt - start + 7, -0.05f);
        }
        p.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    float peak = 0.0f;
    for (const auto v : left)
        peak = std::max (peak, std::abs (v));
    const auto floor = peak * std::pow (10.0f, -90.0f / 20.0f);
    int last = impulseAt;
    for (int i = 0; i < (int) left.size(); ++i)
        if (std::abs (left[(size_t) i]) >= floor)
            last = i;
    EXPECT_LT (last, (int) left.size() - (int) rate / 4) << "still ringing at the end of the run";
    return (last - impulseAt) / rate;
}
} // namespace

TEST (ProcessorTail, AnImpulsesResponseStaysBelowMinus90DbAfterTheReportedTail)
{
    struct Setting
    {
        const char* what;
        float lowCut, xover1, xover2, xover3, highCut;
    };
    // The lowest edges ring longest; the low cut at its lowest engaged value rings longest of all.
    // Its response's last lobe above -90 dB peaks only 0.2 dB over that floor, at about one
    // unit in the last place of Tube's bias point (0.336): Tube's rounding keeps that lobe
    // or drops it, about 20 ms of measured tail. Tape's curve rounds in proportion to its
    // input, so its tail is the filters' own ring; the report is held to that from above,
    // and to both from below.
    const Setting settings[] {
        { "every edge at its lowest, the low cut engaged", 20.6f, 30.0f, 100.0f, 300.0f, 1000.0f },
        { "every edge at its lowest, the low cut off", 20.0f, 30.0f, 100.0f, 300.0f, 22000.0f },
        { "the defaults", 25.0f, 136.0f, 742.0f, 4046.0f, 22000.0f },
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        double longestRing = 0.0, reported = -1.0;
        for (const auto& s : settings)
            for (const float quality : { 0.0f, 1.0f })
                for (const auto shape : { zr::ShapeModel::tube, zr::ShapeModel::tape })
                {
                    SCOPED_TRACE (juce::String (s.what) + ", " + juce::String (rate) + " Hz, quality "
                                  + juce::String (quality) + ", " + zr::shapeModels[(size_t) shape].name);
                    zr::ZR4Processor p;
                    setParam (p, "lowCut", s.lowCut);
                    setParam (p, "xover1", s.xover1);
                    setParam (p, "xover2", s.xover2);
                    setParam (p, "xover3", s.xover3);
                    setParam (p, "highCut", s.highCut);
                    setParam (p, "quality", quality);
                    for (int b = 1; b <= 4; ++b)
                        setParam (p, "shape" + juce::String (b), (float) static_cast<int> (shape));
                    p.prepareToPlay (rate, 512);
                    const auto tail = measuredTail (p, rate);
                    EXPECT_GE (p.getTailLengthSeconds(), tail);
                    if (shape == zr::ShapeModel::tape)
                        longestRing = std::max (longestRing, tail);
                    reported = p.getTailLengthSeconds();
                }
        // The worst setting's own tail, with little to spare: a host that waits it out
        // waits no longer than it must.
        EXPECT_LE (reported, longestRing * 1.25) << rate << " Hz";
    }
}
