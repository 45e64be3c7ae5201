#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr
{
// The menu a control bound to a parameter opens on a right-click, Shift+F10 or the Menu key,
// in the panel's style: "Enter value..." where the control takes a typed value, "Reset to
// default" (one host gesture, so one undo step), the control's own items, and, where the
// host offers them (VST3 hosts do; LV2 hosts and the Standalone do not), the host's items
// for the parameter, each doing what the host's own menu would.
class ParameterMenu
{
public:
    // `enterValue` null leaves "Enter value..." out.
    ParameterMenu (juce::Component& control, juce::RangedAudioParameter& param, std::function<void()> enterValue = {});

    // Items of the control's own, after ours (the band display's spectrum choices).
    std::function<void (juce::PopupMenu&)> appendOwnItems;

    juce::PopupMenu build() const;

    // Opens the menu at a point on the screen, or by the control for a keyboard request.
    void showAt (juce::Point<int> screenPosition) const;
    void showByControl() const;

    // Sets the parameter to its default as one host gesture.
    static void resetToDefault (juce::RangedAudioParameter& param);

    // Shift+F10 (or the Menu key, where the platform reports it as a key press).
    static bool isMenuKey (const juce::KeyPress& key);
    // True while the Menu key is held. X11 reports that key only as a change of the keys held,
    // never as a key press, so the controls ask this from keyStateChanged.
    static bool isMenuKeyDown();

private:
    void show (const juce::PopupMenu::Options& options) const;
    // The host's context of the editor the control lies in; null outside an editor or when
    // the host offers none.
    juce::AudioProcessorEditorHostContext* hostContext() const;
    void appendHostItems (juce::PopupMenu& menu) const;

    juce::Component& control;
    juce::RangedAudioParameter& param;
    std::function<void()> enterValue;
};
} // namespace zr
