#include "state/StateIO.h"

#include "state/FactoryPresets.h"
#include "state/StateChunk.h"

#include <cmath>
#include <utility>
#include <vector>

namespace zr
{
namespace
{
    constexpr const char* programProperty = "program";
    constexpr const char* paramTag = "PARAM";
    constexpr const char* idProperty = "id";
    constexpr const char* valueProperty = "value";
    constexpr const char* spectrumProperty = "spectrum";
    constexpr const char* editorWidthProperty = "editorWidth";
    constexpr const char* editorHeightProperty = "editorHeight";
    constexpr const char* slotProperty = "slot";
    constexpr const char* otherTag = "OTHER"; // one of the other slot's values

    // The slots as saved, in the order of ComparisonSlots::Slot.
    const juce::StringArray slotNames { "A", "B" };

    // The spectrum choices as saved, in the order of SpectrumSource.
    const juce::StringArray spectrumNames { "Off", "Input", "Output" };

    // A saved state is the root and its PARAM children.
    constexpr int stateDepth = 2;

    using Restored = std::vector<std::pair<juce::RangedAudioParameter*, float>>;

    // The value a parameter will hold for a stored number (on its step, for stepped ones),
    // so the tree, the parameter and the next save all carry the same float.
    float heldValue (const juce::RangedAudioParameter& param, double stored)
    {
        const auto& range = param.getNormalisableRange();
        const auto value = (float) juce::jlimit ((double) range.start, (double) range.end, stored);
        return param.convertFrom0to1 (param.convertTo0to1 (value));
    }

    // The live tree a document gives. Only the first PARAM of each known parameter is
    // taken, as a finite number within the parameter's range; one whose value is not a
    // number keeps the parameter's current value, and a parameter the document lacks
    // takes its default (every state saved before the quality mode existed was made in
    // Standard, its default). Nothing else in the document reaches the live state, so a
    // later save writes back only what belongs there, and every parameter with its value.
    juce::ValueTree parameterTree (juce::AudioProcessorValueTreeState& apvts, const ParameterValues& values,
                                   const juce::XmlElement& document, Restored& restored)
    {
        // The live tree's type stays canonical whatever the case of the document's tag.
        juce::ValueTree tree (apvts.state.getType());
        std::array<bool, numParameters> taken {};
        const auto add = [&tree] (const juce::String& paramId, float value) {
            tree.appendChild (juce::ValueTree (paramTag, { { idProperty, paramId }, { valueProperty, value } }),
                              nullptr);
        };

        for (const auto* child : document.getChildIterator())
        {
            auto* param = child->getTagName() == paramTag ? apvts.getParameter (child->getStringAttribute (idProperty))
                                                          : nullptr;
            if (param == nullptr || taken[(size_t) param->getParameterIndex()])
                continue;
            const auto index = param->getParameterIndex();
            taken[(size_t) index] = true;

            auto value = values.savable (index);
            if (const auto stored = StateChunk::number (child->getStringAttribute (valueProperty)))
            {
                value = heldValue (*param, *stored);
                restored.emplace_back (param, value);
            }
            add (param->getParameterID(), value);
        }

        for (int i = 0; i < numParameters; ++i)
            if (! taken[(size_t) i])
            {
                auto* param = apvts.getParameter (param::idOf (i));
                const auto value = param->convertFrom0to1 (param->getDefaultValue());
                add (param->getParameterID(), value);
                restored.emplace_back (param, value);
            }
        return tree;
    }

    // The size a state document keeps, when both its numbers are whole and within the
    // editor's limits; nothing otherwise.
    std::optional<juce::Point<int>> storedEditorSize (const juce::XmlElement& document)
    {
        const auto whole = [&document] (const char* name, int lowest, int highest) -> std::optional<int> {
            const auto value = StateChunk::number (document.getStringAttribute (name));
            if (! value.has_value() || ! juce::exactlyEqual (*value, std::floor (*value)) || *value < lowest
                || *value > highest)
                return std::nullopt;
            return (int) *value;
        };
        const auto width = whole (editorWidthProperty, editorsize::minWidth, editorsize::maxWidth);
        const auto height = whole (editorHeightProperty, editorsize::minHeight, editorsize::maxHeight);
        if (! width.has_value() || ! height.has_value())
            return std::nullopt;
        return juce::Point<int> { *width, *height };
    }

    // Brings each restored parameter to exactly the value the document gave it, where
    // the framework stopped short (it skips a change smaller than its tolerance).
    void settleRestoredValues (ParameterValues& values, const Restored& restored)
    {
        for (const auto& [param, value] : restored)
        {
            const auto normalised = param->convertTo0to1 (value);
            if (! juce::exactlyEqual (param->getValue(), normalised))
                param->setValueNotifyingHost (normalised);

            // The tree already holds the value; the raw value the engine reads and a save
            // writes may still be a float or two away, below the framework's tolerance.
            auto& raw = values.raw (param->getParameterIndex());
            if (! juce::exactlyEqual (raw.load(), value))
                raw.store (value);
        }
    }

    // Puts every switch and shape parameter whose normalised value lies between its
    // steps exactly on the step its raw value reads, telling the host of each one moved.
    // The state only moves a parameter whose raw value changes, and a switch a host left
    // at 0.48 already reads 0 raw: without this it would keep reporting 0.48.
    void snapDiscreteParameters (juce::AudioProcessorValueTreeState& apvts, ParameterValues& values)
    {
        for (int i = 0; i < numParameters; ++i)
        {
            auto* param = apvts.getParameter (param::idOf (i));
            if (! param->isDiscrete())
                continue;

            const auto onStep = param->convertTo0to1 (values.raw (i).load());
            if (! juce::exactlyEqual (param->getValue(), onStep))
                param->setValueNotifyingHost (onStep);
        }
    }
} // namespace

SessionState StateIO::sessionOf (const juce::XmlElement& document)
{
    SessionState session;

    // A number, clamped to the programs there are: a huge one means the last program,
    // never one it wraps round to.
    const auto program = StateChunk::number (document.getStringAttribute (programProperty)).value_or (0.0);
    session.program = (int) juce::jlimit (0.0, (double) (numFactoryPresets - 1), program);

    // A state from before the choice was kept, or with a choice we do not know, shows the input.
    const auto spectrum = StateChunk::choice (document.getStringAttribute (spectrumProperty), spectrumNames);
    session.spectrum = (SpectrumSource) spectrum.value_or ((int) SpectrumSource::input);

    // Likewise a state from before the size was kept, or with a size no editor can have,
    // opens the editor at the face's own size.
    session.editorSize = storedEditorSize (document).value_or (session.editorSize);
    return session;
}

std::unique_ptr<juce::XmlElement> StateIO::readDocument (const void* data, int sizeInBytes)
{
    auto xml = StateChunk::read (data, sizeInBytes, maxStateBytes, stateDepth);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return nullptr;
    return xml;
}

void StateIO::write (juce::AudioProcessorValueTreeState& apvts, const ParameterValues& values,
                     const SessionState& session, const ComparisonSlots& slots, juce::MemoryBlock& destData)
{
    // The session goes on the saved copy only; the live tree never carries it.
    auto state = apvts.copyState();
    state.setProperty (programProperty, session.program, nullptr);
    state.setProperty (spectrumProperty, spectrumNames[(int) session.spectrum], nullptr);
    state.setProperty (editorWidthProperty, session.editorSize.x, nullptr);
    state.setProperty (editorHeightProperty, session.editorSize.y, nullptr);

    // A value a host set to NaN is saved as the last finite value the sound used, and
    // a parameter whose tree has no value yet is saved with the one it holds.
    for (auto child : state)
        if (auto* param = apvts.getParameter (child.getProperty (idProperty).toString()))
            if (! child.hasProperty (valueProperty) || ! std::isfinite ((float) child.getProperty (valueProperty)))
                child.setProperty (valueProperty, values.savable (param->getParameterIndex()), nullptr);

    // The slot not playing, after the live parameters: each value as the tree writes a float.
    state.setProperty (slotProperty, slotNames[(int) slots.current()], nullptr);
    const auto other = slots.other();
    for (int i = 0; i < numParameters; ++i)
        if (param::isSound (i))
            state.appendChild (juce::ValueTree (otherTag, { { idProperty, param::idOf (i) },
                                                            { valueProperty, other[(size_t) i] } }),
                               nullptr);

    destData.reset();
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void StateIO::restoreSlots (const juce::XmlElement& document, ComparisonSlots& slots)
{
    const auto current = StateChunk::choice (document.getStringAttribute (slotProperty), slotNames).value_or (0);

    ComparisonSlots::Values other {};
    std::array<bool, numParameters> taken {};
    for (int i = 0; i < numParameters; ++i)
        other[(size_t) i] = slots.live (i);
    for (const auto* child : document.getChildWithTagNameIterator (otherTag))
    {
        const auto id = child->getStringAttribute (idProperty);
        for (int i = 0; i < numParameters; ++i)
            if (param::isSound (i) && ! taken[(size_t) i] && param::idOf (i) == id)
            {
                taken[(size_t) i] = true;
                if (const auto stored = StateChunk::number (child->getStringAttribute (valueProperty)))
                    other[(size_t) i] = slots.held (i, *stored);
            }
    }
    slots.restore (current == 0 ? ComparisonSlots::Slot::a : ComparisonSlots::Slot::b, other);
}

void StateIO::restoreParameters (juce::AudioProcessorValueTreeState& apvts, ParameterValues& values,
                                 const juce::XmlElement& document)
{
    Restored restored;
    auto tree = parameterTree (apvts, values, document, restored);
    apvts.replaceState (tree);
    settleRestoredValues (values, restored);
    snapDiscreteParameters (apvts, values);
}
} // namespace zr
