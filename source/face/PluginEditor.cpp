#include "face/PluginEditor.h"

namespace zr
{
ZR4Editor::ZR4Editor (ZR4Processor& p) : juce::AudioProcessorEditor (p), face (p), tooltips (*this, face)
{
    // Read first: setting the limits below may already resize the window.
    const auto size = p.editorSize();
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (face);
    // The face and its children were built before they could see the editor's look-and-feel;
    // the combo box styles its text label only when told of a change.
    face.sendLookAndFeelChange();

    setResizable (true, true);
    setResizeLimits (editorsize::minWidth, editorsize::minHeight, editorsize::maxWidth, editorsize::maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) FacePanel::faceWidth / FacePanel::faceHeight);
    setSize (size.x, size.y);
    keepsSize = true;

    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (33);
}

ZR4Editor::~ZR4Editor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void ZR4Editor::paint (juce::Graphics& g)
{
    // The face's opaque background covers every whole pixel it lies on; black shows only at the
    // edges a window of a rounded size leaves.
    if (face.isOpaqueWhenPainted())
        g.excludeClipRegion (face.getBoundsInParent().reduced (1));
    g.fillAll (juce::Colours::black);
}

void ZR4Editor::resized()
{
    // One factor from the width alone; the face keeps its own 1120 x 760 bounds.
    face.setTransform (juce::AffineTransform::scale ((float) getWidth() / 1120.0f));
    if (keepsSize)
        static_cast<ZR4Processor&> (processor).setEditorSize ({ getWidth(), getHeight() });
}

void ZR4Editor::tickAt (double nowMs)
{
    // A stalled message thread gives one 0.1 s step, never a jump.
    const double dt = juce::jlimit (0.001, 0.1, (nowMs - lastTickMs) * 0.001);
    lastTickMs = nowMs;
    face.tick ((float) dt);
}

void ZR4Editor::timerCallback() { tickAt (juce::Time::getMillisecondCounterHiRes()); }
} // namespace zr
