/*
 * Adds a ticked group of choices to a menu the caller owns, each item writing its own value to a
 * shared atomic when picked.
 */
#include "face/widgets/SpectrumMenu.h"

namespace zr
{
void appendSpectrumChoices (juce::PopupMenu& menu, std::atomic<SpectrumSource>& choice)
{
    struct Entry
    {
        const char* text;
        SpectrumSource source;
    };
    static constexpr Entry entries[] { { "Off", SpectrumSource::off },
                                       { "Input", SpectrumSource::input },
                                       { "Output", SpectrumSource::output } };

    menu.addSectionHeader ("Spectrum");
    // Read once, so that a change made meanwhile cannot tick two entries or none.
    const auto current = choice.load();
    for (const auto& entry : entries)
    {
        juce::PopupMenu::Item item (entry.text);
        item.setTicked (entry.source == current);
        // Runs after this function has returned: the source is copied, but the atomic is held by
        // reference and must outlive the menu.
        item.setAction ([&choice, source = entry.source] { choice.store (source); });
        menu.addItem (std::move (item));
    }
}
} // namespace zr
