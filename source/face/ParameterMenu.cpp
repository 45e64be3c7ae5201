#include "face/ParameterMenu.h"

#include <utility>

namespace zr
{
namespace
{
    // The Menu key as the framework reports it on X11: the keysym's low byte, marked as an
    // extended key (the framework names no constant for it).
    constexpr int menuKeyCode = 0x67 | 0x10000000;
} // namespace

ParameterMenu::ParameterMenu (juce::Component& c, juce::RangedAudioParameter& p, std::function<void()> enter)
    : control (c), param (p), enterValue (std::move (enter))
{
}

juce::PopupMenu ParameterMenu::build() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&control.getLookAndFeel()); // the panel's menus, not the framework's

    if (enterValue != nullptr)
    {
        // The control may be gone by the time the chosen item's action runs.
        menu.addItem ("Enter value...",
                      [safe = juce::Component::SafePointer<juce::Component> (&control), enter = enterValue] {
                          if (safe != nullptr)
                              enter();
                      });
    }
    menu.addItem ("Reset to default", [&p = param] { resetToDefault (p); });

    if (appendOwnItems != nullptr)
    {
        menu.addSeparator();
        appendOwnItems (menu);
    }
    appendHostItems (menu);
    return menu;
}

void ParameterMenu::appendHostItems (juce::PopupMenu& menu) const
{
    auto* host = hostContext();
    if (host == nullptr)
        return;
    const auto hostMenu = host->getContextMenuForParameter (&param);
    if (hostMenu == nullptr)
        return;

    // Copied item by item: each keeps its action and sub-menu, so choosing it calls the host.
    const auto items = hostMenu->getEquivalentPopupMenu();
    bool separated = false;
    for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
    {
        if (! std::exchange (separated, true))
            menu.addSeparator();
        menu.addItem (it.getItem());
    }
}

juce::AudioProcessorEditorHostContext* ParameterMenu::hostContext() const
{
    if (auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor->getHostContext();
    return nullptr;
}

void ParameterMenu::showAt (juce::Point<int> screenPosition) const
{
    show (juce::PopupMenu::Options().withTargetComponent (&control).withTargetScreenArea (
        { screenPosition.x, screenPosition.y, 1, 1 }));
}

void ParameterMenu::showByControl() const { show (juce::PopupMenu::Options().withTargetComponent (&control)); }

void ParameterMenu::show (const juce::PopupMenu::Options& options) const { build().showMenuAsync (options); }

void ParameterMenu::resetToDefault (juce::RangedAudioParameter& p)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.getDefaultValue());
    p.endChangeGesture();
}

bool ParameterMenu::isMenuKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return (code == juce::KeyPress::F10Key && key.getModifiers().isShiftDown()) || code == menuKeyCode;
}

bool ParameterMenu::isMenuKeyDown() { return juce::KeyPress::isKeyCurrentlyDown (menuKeyCode); }
} // namespace zr
