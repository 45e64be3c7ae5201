/*
 * Ties one parameter to a rotary slider and surrounds it with a value read-out, a keyboard focus
 * mark, a typed-value field and a menu. The constructor gives the slider callbacks that lead back
 * here: a value change repaints, a request opens the field or the menu. Typed text passes through
 * applyText into the slider, and the attachment carries the slider's change on to the parameter.
 * Read-out, focus mark and field all take their place from readoutBox, which keeps them aligned.
 */
#include "face/widgets/Knob.h"

#include "face/AnalogLookAndFeel.h"
#include "face/Palette.h"
#include "face/ParameterMenu.h"
#include "face/ValueEntry.h"

namespace zr
{
Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String caption,
            KnobStyle style)
    : captionEn (std::move (caption)), param (state.getParameter (paramID))
{
    // The ID must name a parameter of the given state, since param is dereferenced further down.
    jassert (param != nullptr);
    const auto& traits = traitsOf (style);

    slider.setName (paramID);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (traits.dragPixels);
    setKnobStyle (slider, style);
    slider.setRotaryParameters (traits.sweepStart, traits.sweepEnd, true);
    addAndMakeVisible (slider);

    // Comes before the text function is set: the attachment's constructor installs its own
    // valueFromTextFunction, which would replace ours if it ran later.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramID, slider);
    // The parameter's default is normalised, the slider works in real units. On a linear 0 to 10
    // range, a default of 0.5 resets to 5.
    slider.setDoubleClickReturnValue (true, param->convertFrom0to1 (param->getDefaultValue()));
    // Typed values (also from accessibility tools) read in the units the face shows.
    slider.valueFromTextFunction = [this] (const juce::String& text) {
        // Unreadable text yields the current value, so the slider stays where it is.
        return (double) parseValueText (*param, text).value_or ((float) slider.getValue());
    };

    // The read-out follows the pointer over the slider as well as over the strip.
    slider.addMouseListener (this, false);
    slider.onValueChange = [this] { repaint(); };
    // A drag can end with the pointer off the dial, so the read-out has to be decided afresh.
    slider.onDragEnd = [this] { repaint(); };
    slider.onTextEntryRequest = [this] { showTextEntry(); };
    slider.onMenuRequest = [this] (std::optional<juce::Point<int>> at) { showMenu (at); };

    // The same tip over the dial and over the caption strip; screen readers get the name.
    const auto name = param->getName (64);
    setTooltip (name + "  (double-click to reset)");
    slider.setTooltip (getTooltip());
    slider.setTitle (name);
    slider.setWantsKeyboardFocus (true);
}

Knob::~Knob() = default;

void Knob::mouseEnter (const juce::MouseEvent&) { repaint(); }
void Knob::mouseExit (const juce::MouseEvent&) { repaint(); }
// The slider holds the focus but the knob draws the mark, so the knob must repaint when focus
// comes or goes.
void Knob::focusOfChildComponentChanged (FocusChangeType) { repaint(); }

void Knob::resized()
{
    // Never negative: a height of 100 leaves the slider 74, a height of 20 leaves it 0.
    slider.setBounds (0, 0, getWidth(), std::max (getHeight(), stripHeight) - stripHeight);
    if (entry != nullptr)
        entry->setBounds (readoutBox ((float) getWidth(), (float) getHeight()).getSmallestIntegerContainer());
}

juce::Rectangle<float> Knob::readoutBox (float w, float h)
{
    // In a 100 by 100 knob the box is 84 by 18 at (8, 78). Below a width of 88 it shrinks to keep
    // 2 pixels free on each side; below the strip's height it centres on the whole knob.
    const float strip = std::min (h, (float) stripHeight);
    const float b = std::min (84.0f, w - 4.0f);
    return { (w - b) / 2.0f, (h - strip) + (strip - 18.0f) / 2.0f, b, 18.0f };
}

void Knob::paint (juce::Graphics& g)
{
    if (slider.hasKeyboardFocus (false))
        paintFocusMark (g);
    if (slider.isMouseOverOrDragging())
        paintReadout (g);
}

void Knob::paintUnderlay (juce::Graphics& g)
{
    auto* lnf = dynamic_cast<AnalogLookAndFeel*> (&slider.getLookAndFeel());
    if (lnf == nullptr)
        return;
    // The slider's own place and clip, as a paint of the face reaches it.
    const juce::Graphics::ScopedSaveState saved (g);
    // Clip before moving the origin, because the slider's bounds are in the knob's coordinates. An
    // empty clip means there is nothing to draw.
    if (! g.reduceClipRegion (slider.getBounds()))
        return;
    g.setOrigin (slider.getPosition());
    const auto box = lnf->getSliderLayout (slider).sliderBounds;
    const auto turn = slider.getRotaryParameters();
    lnf->drawRotaryUnderlay (g, box.getX(), box.getY(), box.getWidth(), box.getHeight(), turn.startAngleRadians,
                             turn.endAngleRadians, slider);
}

void Knob::setUnderlayOnBackground (bool onBackground)
{
    Underlay::setUnderlayOnBackground (onBackground);
    // Also kept on the slider, because the look-and-feel's drawing calls are handed the slider and
    // not the knob.
    slider.getProperties().set (AnalogLookAndFeel::underlayOnBackground, onBackground);
}

void Knob::paintReadout (juce::Graphics& g)
{
    const auto box = readoutBox ((float) getWidth(), (float) getHeight());
    g.setColour (juce::Colour (0xFF0C0B09));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
    g.setColour (ui::amber);
    g.setFont (ui::mono (12.5f, true));
    g.drawText (param->getCurrentValueAsText(), box, juce::Justification::centred, false);
}

void Knob::paintFocusMark (juce::Graphics& g)
{
    // A short amber rule under the caption, with a faint glow, like a lit index line.
    const auto box = readoutBox ((float) getWidth(), (float) getHeight());
    const juce::Line<float> rule { box.getX() + 6.0f, box.getBottom() + 2.0f, box.getRight() - 6.0f,
                                   box.getBottom() + 2.0f };
    g.setColour (ui::amber.withAlpha ((juce::uint8) 0x38));
    // The wide faint stroke goes first so that the narrow bright one lies on top of it.
    g.drawLine (rule, 4.0f);
    g.setColour (ui::amber.withAlpha ((juce::uint8) 0xD9));
    g.drawLine (rule, 1.5f);
}

void Knob::showTextEntry()
{
    if (entry == nullptr)
    {
        entry = std::make_unique<ValueField>();
        entry->setTitle (param->getName (64));
        if (dynamic_cast<juce::AudioParameterChoice*> (param) != nullptr)
            entry->rejectionReason = "Not a model: type its number (1 to 5) or its name";
        entry->onApply = [this] (const juce::String& text) { return applyText (text); };
        entry->onClose = [this] { closeTextEntry(); };
        // Added hidden; it is shown below once its bounds and text are set, on the first opening
        // as on later ones.
        addChildComponent (*entry);
    }

    entry->setBounds (readoutBox ((float) getWidth(), (float) getHeight()).getSmallestIntegerContainer());
    entry->start (param->getCurrentValueAsText());
    entry->setVisible (true);
    entry->toFront (false);
    // JUCE expects a component to be showing when it grabs the focus, so this also has to follow
    // setVisible.
    if (isShowing())
        entry->grabKeyboardFocus();
}

void Knob::showMenu (std::optional<juce::Point<int>> screenPosition)
{
    const ParameterMenu menu (slider, *param, [this] { showTextEntry(); });
    if (screenPosition.has_value())
        menu.showAt (*screenPosition);
    else
        menu.showByControl();
}

void Knob::closeTextEntry()
{
    if (entry == nullptr || ! entry->isVisible())
        return;
    // Read before hiding, which takes the focus away. The slider gets the focus back only if the
    // field still had it, so a click elsewhere keeps its target.
    const bool hadFocus = entry->hasKeyboardFocus (false);
    entry->setVisible (false);
    if (hadFocus && slider.isShowing())
        slider.grabKeyboardFocus();
    repaint();
}

bool Knob::applyText (const juce::String& text)
{
    // Parsed before the gesture opens, so rejected text sends the host no empty gesture.
    const auto value = parseValueText (*param, text);
    if (! value.has_value())
        return false;

    // One host gesture, as if the knob had been turned there.
    juce::Slider::ScopedDragNotification gesture (slider);
    // Synchronous, so the change is delivered before the gesture ends on leaving the function.
    slider.setValue (*value, juce::sendNotificationSync);
    return true;
}
} // namespace zr
