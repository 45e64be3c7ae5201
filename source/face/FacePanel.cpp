#include "face/FacePanel.h"

#include "face/Palette.h"
#include "face/SharedBackground.h"
#include "state/FactoryPresets.h"
#include "state/ParamIds.h"

#include <algorithm>

namespace zr
{
//==============================================================================
// Layout

namespace
{
    // Lens colour of the clip and mute lamps.
    const juce::Colour alarmRed { 0xFFFF3A1E };
} // namespace

// What a row of the layout places. The band rows make one band's column: the first band's at
// the place given, each further band's 206 units to the right.
struct FacePanel::Placement
{
    enum class Part
    {
        bandDisplay,
        knob,
        bandKnob,
        bandSwitch,
        bandLamp,
        bandCaption,
        inputMeter,
        outputMeter,
        clipLamp,
        powerLamp,
        programNixie,
        programBox,
        prevButton,
        nextButton,
        qualityLever,
        qualityLamp,
        deltaSwitch,
        slotLamp,
        copyButton,
        caption
    };

    Part part;
    juce::String id; // a knob's parameter; a band row's stem ("drive", "solo")
    const char* caption;
    KnobStyle style; // a knob's
    juce::Rectangle<int> bounds;
    // Where Tab stops: controls of a lower rank first, those of one rank in the order they are
    // placed (so a band's column, placed band by band, is walked band by band). 0: no stop.
    int tabRank = 0;

    bool inBandColumn() const noexcept
    {
        return part == Part::bandKnob || part == Part::bandSwitch || part == Part::bandLamp
               || part == Part::bandCaption;
    }
};

namespace
{
    using Part = FacePanel::Placement::Part;
    constexpr int bandColumnPitch = 206;
    constexpr auto noKnob = KnobStyle::bar; // the style column of rows that place no knob

    // Tab walks the face as it reads: the program row, the A/B comparison above it, the quality lever and the power lamp, the band display,
    // the edge and gain knobs, each band's column from the top, then the master mix and delta listen.
    enum TabRank
    {
        noStop,
        previousProgram,
        programList,
        nextProgram,
        compare,
        quality,
        power,
        display,
        edgesAndGains,
        bandColumn,
        master
    };

    // Every child of the face at its place, in the order they are added.
    const std::vector<FacePanel::Placement>& faceLayout()
    {
        static const std::vector<FacePanel::Placement> rows {
            { Part::bandDisplay, {}, "", noKnob, { 30, 128, 590, 156 }, display },
            { Part::knob, id::edges[0], "LOW CUT", KnobStyle::small, { 52, 290, 74, 88 }, edgesAndGains },
            { Part::knob, id::edges[1], "X-OVER 1", KnobStyle::small, { 170, 290, 74, 88 }, edgesAndGains },
            { Part::knob, id::edges[2], "X-OVER 2", KnobStyle::small, { 288, 290, 74, 88 }, edgesAndGains },
            { Part::knob, id::edges[3], "X-OVER 3", KnobStyle::small, { 406, 290, 74, 88 }, edgesAndGains },
            { Part::knob, id::edges[4], "HIGH CUT", KnobStyle::small, { 524, 290, 74, 88 }, edgesAndGains },
            { Part::knob, id::input, "INPUT", KnobStyle::bar, { 690, 270, 100, 108 }, edgesAndGains },
            { Part::knob, id::output, "OUTPUT", KnobStyle::bar, { 928, 270, 100, 108 }, edgesAndGains },

            { Part::bandKnob, "drive", "DRIVE", KnobStyle::big, { 36, 434, 128, 152 }, bandColumn },
            { Part::bandKnob, "shape", "SHAPE", KnobStyle::selector, { 158, 448, 82, 112 }, bandColumn },
            { Part::bandKnob, "level", "LEVEL", KnobStyle::bar, { 38, 584, 96, 104 }, bandColumn },
            { Part::bandKnob, "bmix", "WET / DRY", KnobStyle::bar, { 138, 584, 96, 104 }, bandColumn },
            // Taller than the nut needs, so the lever is drawn whole in both positions. Each
            // lamp comes after its switch, so it lies on top where the two overlap.
            { Part::bandSwitch, "solo", "", noKnob, { 62, 684, 30, 52 }, bandColumn },
            { Part::bandLamp, "solo", "", noKnob, { 40, 698, 24, 24 } },
            { Part::bandCaption, "solo", "SOLO", noKnob, { 94, 697, 44, 26 } },
            { Part::bandSwitch, "mute", "", noKnob, { 162, 684, 30, 52 }, bandColumn },
            { Part::bandLamp, "mute", "", noKnob, { 140, 698, 24, 24 } },
            { Part::bandCaption, "mute", "MUTE", noKnob, { 194, 697, 44, 26 } },

            { Part::knob, id::mix, "MASTER WET / DRY", KnobStyle::big, { 894, 434, 160, 172 }, master },
            { Part::inputMeter, {}, "", noKnob, { 640, 116, 216, 148 } },
            { Part::outputMeter, {}, "", noKnob, { 876, 116, 216, 148 } },
            { Part::clipLamp, {}, "", noKnob, { 846, 292, 36, 36 } },
            { Part::powerLamp, {}, "", noKnob, { 1022, 30, 44, 44 }, power },
            { Part::programNixie, {}, "", noKnob, { 452, 42, 64, 58 } },
            { Part::programBox, {}, "", noKnob, { 568, 55, 288, 36 }, programList },
            { Part::prevButton, {}, "", noKnob, { 526, 56, 34, 34 }, previousProgram },
            { Part::nextButton, {}, "", noKnob, { 864, 56, 34, 34 }, nextProgram },
            // A/B comparison over the program list it complements: the lamps of the two
            // settings, the copy button between them.
            { Part::slotLamp, "A", "", noKnob, { 572, 20, 24, 24 }, compare },
            { Part::caption, {}, "A", noKnob, { 599, 22, 16, 20 } },
            { Part::copyButton, {}, "", noKnob, { 618, 18, 28, 28 }, compare },
            { Part::caption, {}, "B", noKnob, { 650, 22, 16, 20 } },
            { Part::slotLamp, "B", "", noKnob, { 666, 20, 24, 24 }, compare },
            { Part::caption, {}, "COMPARE", noKnob, { 700, 22, 84, 20 } },
            // The quality mode, in the free corner between the program row and the power lamp:
            // lever up is High, and the lamp beside it lights with it.
            { Part::qualityLever, id::quality, "", noKnob, { 944, 42, 30, 52 }, quality },
            { Part::qualityLamp, {}, "", noKnob, { 914, 56, 24, 24 } },
            { Part::caption, {}, "QUALITY", noKnob, { 914, 19, 104, 20 } },
            { Part::caption, {}, "HIGH", noKnob, { 977, 38, 44, 20 } },
            { Part::caption, {}, "STD", noKnob, { 977, 78, 44, 20 } },
            // Delta listen, beside the output gain it includes, over the master section.
            { Part::deltaSwitch, id::delta, "", noKnob, { 1050, 292, 30, 52 }, master },
            { Part::caption, {}, "DELTA", noKnob, { 1044, 355, 50, 20 } },
        };
        return rows;
    }
} // namespace

Knob& FacePanel::addKnob (const Placement& row, const juce::String& paramId)
{
    return *knobs.emplace_back (std::make_unique<Knob> (processor.apvts, paramId, row.caption, row.style));
}

juce::Component& FacePanel::childFor (const Placement& row, int band)
{
    const bool solo = row.id == "solo";
    switch (row.part)
    {
        case Part::knob: return addKnob (row, row.id);
        case Part::bandKnob: return addKnob (row, id::band (row.id.toRawUTF8(), band));
        case Part::bandSwitch:
            return *switches.emplace_back (
                std::make_unique<ToggleSwitch> (processor.apvts, id::band (row.id.toRawUTF8(), band)));
        case Part::bandLamp:
            return *(solo ? soloLamps : muteLamps).emplace_back (std::make_unique<Lamp> (solo ? ui::amber : alarmRed));
        case Part::inputMeter: return inputMeter;
        case Part::outputMeter: return outputMeter;
        case Part::clipLamp: return clipLamp;
        case Part::powerLamp: return powerLamp;
        case Part::programNixie: return programNixie;
        case Part::programBox: return programBox;
        case Part::prevButton: return prevButton;
        case Part::nextButton: return nextButton;
        case Part::qualityLever: return qualityLever;
        case Part::qualityLamp: return qualityLamp;
        case Part::deltaSwitch: return deltaSwitch;
        case Part::slotLamp: return row.id == "A" ? slotALamp : slotBLamp;
        case Part::copyButton: return copyButton;
        case Part::bandDisplay: return bandDisplay;
        case Part::bandCaption:
        case Part::caption: break; // engraved by the background, placed by place() itself
    }
    jassertfalse;
    return bandDisplay;
}

juce::Component* FacePanel::place (const Placement& row, int band)
{
    const auto bounds = row.bounds.translated (bandColumnPitch * std::max (band - 1, 0), 0);
    if (row.part == Part::bandCaption || row.part == Part::caption)
    {
        captions.push_back ({ row.caption, bounds.toFloat(), juce::Justification::centredLeft, ui::silk });
        return nullptr;
    }

    auto& child = childFor (row, band);
    addAndMakeVisible (child);
    child.setBounds (bounds);
    return &child;
}

void FacePanel::placeChildren()
{
    std::vector<std::pair<int, juce::Component*>> stops;
    auto placeRow = [&] (const Placement& row, int band) {
        auto* child = place (row, band);
        if (child != nullptr && row.tabRank != noStop)
            stops.emplace_back (row.tabRank, child);
    };

    const auto& rows = faceLayout();
    for (size_t i = 0; i < rows.size();)
    {
        if (! rows[i].inBandColumn())
        {
            placeRow (rows[i++], 0);
            continue;
        }

        auto end = i;
        while (end < rows.size() && rows[end].inBandColumn())
            ++end;
        for (int n = 1; n <= numBands; ++n)
            for (auto k = i; k < end; ++k)
                placeRow (rows[k], n);
        i = end;
    }

    std::stable_sort (stops.begin(), stops.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < stops.size(); ++i)
        stops[i].second->setExplicitFocusOrder ((int) i + 1);
}

//==============================================================================
// Face

FacePanel::FacePanel (ZR4Processor& p)
    : processor (p),
      bandDisplay (p.apvts),
      clipLamp (alarmRed),
      powerLamp (juce::Colour (0xFFFF4A1E)),
      inputMeter ("INPUT", "INPUT", false),
      outputMeter ("OUTPUT", "OUTPUT", true),
      programBox (juce::String()),
      prevButton ("<", "Previous program"),
      nextButton (">", "Next program"),
      qualityLever (p.apvts, id::quality),
      qualityLamp (ui::phosphor),
      deltaSwitch (p.apvts, id::delta),
      slotALamp (ui::phosphor),
      slotBLamp (ui::phosphor),
      copyButton (">", "Copy setting")
{
    placeChildren();
    bandDisplay.spectrumChoice = &processor.spectrumSource;
    // Every edge has a knob of its own (the cuts and the crossovers): its field takes the value.
    bandDisplay.onEnterEdgeValue = [this] (int edge) {
        for (auto& knob : knobs)
            if (knob->slider.getName() == id::edges[(size_t) edge])
                knob->showTextEntry();
    };

    for (int n = 1; n <= numBands; ++n)
    {
        soloValues[(size_t) n - 1] = processor.apvts.getRawParameterValue (id::band ("solo", n));
        muteValues[(size_t) n - 1] = processor.apvts.getRawParameterValue (id::band ("mute", n));
    }
    qualityValue = processor.apvts.getRawParameterValue (id::quality);

    bypassValue = processor.apvts.getRawParameterValue (id::bypass);
    powerLamp.makeSwitch ([this] { toggleBypass(); });
    showBypass();
    qualityLamp.setOn (qualityValue->load() >= 0.5f);
    slotALamp.makeSwitch ([this] { switchToSlot (ComparisonSlots::Slot::a); });
    slotBLamp.makeSwitch ([this] { switchToSlot (ComparisonSlots::Slot::b); });
    copyButton.onClick = [this] { copySlot(); };
    showSlots();
    setUpProgramRow();
    describeForUsers();
    groupWheelBursts();

    setSize (faceWidth, faceHeight);

    // Last: the background engraves the captions of every control at its final place. Every
    // instance's face is the same picture, so a processor's first face takes the process's one.
    if (processor.backgroundCache == nullptr)
        processor.backgroundCache = SharedBackground::obtain ([this] { return renderBackground(); });
    background = *processor.backgroundCache;
}

FacePanel::~FacePanel() = default;

FacePanel::Widgets FacePanel::widgets() noexcept
{
    return { bandDisplay, knobs,       switches,     soloLamps,  muteLamps,  clipLamp,   powerLamp,
             inputMeter,  outputMeter, programNixie, programBox, prevButton, nextButton, qualityLever,
             qualityLamp, captions,    deltaSwitch,  slotALamp,  slotBLamp,  copyButton };
}

void FacePanel::setUpProgramRow()
{
    if (const int current = processor.getCurrentProgram(); programNixie.value != current)
    {
        programNixie.value = current;
        programNixie.repaint();
    }

    for (int i = 0; i < numFactoryPresets; ++i)
        programBox.addItem (juce::String (i).paddedLeft ('0', 2) + "  "
                                + juce::String (factoryPresets[(size_t) i].name).toUpperCase(),
                            i + 1);
    programBox.setSelectedId (programBox.getItemId (processor.getCurrentProgram()), juce::dontSendNotification);

    programBox.onChange = [this] {
        const int i = programBox.getSelectedItemIndex();
        if (i < 0 || i == processor.getCurrentProgram())
            return;

        history.programWillChange();
        processor.setCurrentProgram (i);
        history.programChanged();
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    };

    // Steps through the list, wrapping at both ends; the change callback runs at once.
    auto step = [this] (int delta) {
        const int n = programBox.getNumItems();
        if (n <= 0)
            return;
        const int i = programBox.getSelectedItemIndex();
        programBox.setSelectedId (programBox.getItemId ((i + n + delta) % n), juce::sendNotificationSync);
    };
    prevButton.onClick = [step] { step (-1); };
    nextButton.onClick = [step] { step (1); };
}

void FacePanel::groupWheelBursts()
{
    for (auto& knob : knobs)
        knob->slider.aroundWheelNotch = [this, index = knob->param->getParameterIndex()] (const auto& turn) {
            history.wheelNotch (index, turn);
        };
    bandDisplay.aroundWheelNotch = [this] (int edge, const auto& turn) {
        if (auto* edgeParameter = processor.apvts.getParameter (id::edges[(size_t) edge]))
            history.wheelNotch (edgeParameter->getParameterIndex(), turn);
    };
}

void FacePanel::describeForUsers()
{
    programBox.setTooltip ("Factory program");
    programBox.setTitle ("Program");
    prevButton.setTitle ("Previous program");
    nextButton.setTitle ("Next program");
    inputMeter.setTitle ("Input level");
    outputMeter.setTitle ("Output level");
    clipLamp.setTitle ("Clip lamp");
    powerLamp.setTitle ("Power lamp");
    powerLamp.setDescription ("Lit while processing, dark while bypassed; Space or Return toggles the bypass");
    programNixie.setTitle ("Program number");
    qualityLever.setTooltip ("Quality: High keeps the distortion clean at any drive, and adds latency and CPU");
    qualityLamp.setTitle ("Quality lamp");
    slotALamp.setTitle ("Setting A");
    slotBLamp.setTitle ("Setting B");
    slotALamp.setDescription ("Lit while setting A plays; Space or Return switches to it");
    slotBLamp.setDescription ("Lit while setting B plays; Space or Return switches to it");
    copyButton.setTitle ("Copy setting");
    deltaSwitch.setTitle ("Delta listen");
    deltaSwitch.setTooltip ("Delta: hear only what the plug-in changes, the output less the clean signal");
    for (size_t i = 0; i < soloLamps.size(); ++i)
    {
        soloLamps[i]->setTitle ("Band " + juce::String ((int) i + 1) + " solo lamp");
        muteLamps[i]->setTitle ("Band " + juce::String ((int) i + 1) + " mute lamp");
    }
}

namespace
{
    juce::String powerTip (bool processing)
    {
        return processing ? "Power: lit while processing; click to bypass" : "Bypassed: click to process again";
    }
} // namespace

void FacePanel::toggleBypass()
{
    auto* bypass = processor.apvts.getParameter (id::bypass);
    bypass->beginChangeGesture();
    bypass->setValueNotifyingHost (bypass->getValue() >= 0.5f ? 0.0f : 1.0f);
    bypass->endChangeGesture();
    showBypass();
}

void FacePanel::showBypass()
{
    // The lamp and its tip follow the parameter, so a host's bypass shows here too.
    const auto processing = bypassValue->load() < 0.5f;
    powerLamp.setOn (processing);
    if (powerLamp.getTooltip() != powerTip (processing))
        powerLamp.setTooltip (powerTip (processing));
}

namespace
{
    using Slot = ComparisonSlots::Slot;
    juce::String slotName (Slot slot) { return slot == Slot::a ? "A" : "B"; }
    Slot otherThan (Slot slot) { return slot == Slot::a ? Slot::b : Slot::a; }

    juce::String slotTip (Slot lamp, Slot playing)
    {
        return lamp == playing
                   ? "Setting " + slotName (lamp) + ": playing; click " + slotName (otherThan (lamp)) + " to compare"
                   : "Setting " + slotName (lamp) + ": click to switch to it";
    }
} // namespace

void FacePanel::switchToSlot (Slot slot)
{
    auto& slots = processor.comparison();
    if (slots.current() == slot)
        return;
    // A switch back is its undo: the values it swaps out come back, with which slot plays.
    history.perform ([&slots] { slots.switchSlots(); }, [&slots] { slots.switchSlots(); });
    showSlots();
}

void FacePanel::copySlot()
{
    auto& slots = processor.comparison();
    history.perform ([&slots] { slots.copyToOther(); }, [&slots, before = slots.other()] { slots.setOther (before); });
}

void FacePanel::showSlots()
{
    // Follows the processor, so an undo or a restored state shows too.
    const auto playing = processor.comparison().current();
    slotALamp.setOn (playing == Slot::a);
    slotBLamp.setOn (playing == Slot::b);
    for (auto* lamp : { &slotALamp, &slotBLamp })
        if (const auto tip = slotTip (lamp == &slotALamp ? Slot::a : Slot::b, playing); lamp->getTooltip() != tip)
            lamp->setTooltip (tip);

    const auto arrow = playing == Slot::a ? ">" : "<";
    if (copyButton.getButtonText() != arrow)
        copyButton.setButtonText (arrow);
    const auto copyTip = "Copy: setting " + slotName (playing) + " onto " + slotName (otherThan (playing));
    if (copyButton.getTooltip() != copyTip)
        copyButton.setTooltip (copyTip);
}

juce::String FacePanel::tooltipAt (juce::Point<int> p) const
{
    // The meters, lamps and nixie let clicks through to the face, so the face answers for them.
    if (inputMeter.getBounds().contains (p))
        return "Input level";
    if (outputMeter.getBounds().contains (p))
        return "Output level";
    if (clipLamp.getBounds().contains (p))
        return "Clip: output reached 0 dBFS";
    if (powerLamp.getBounds().contains (p))
        return powerTip (powerLamp.isOn());
    if (programNixie.getBounds().contains (p))
        return "Program number";
    if (qualityLamp.getBounds().contains (p))
        return "Lit: High quality, with more latency and CPU";
    for (size_t i = 0; i < soloLamps.size(); ++i)
    {
        // The tip says what the lamp shows now.
        const auto band = "Band " + juce::String ((int) i + 1);
        if (soloLamps[i]->getBounds().contains (p))
            return band + (soloLamps[i]->isOn() ? " soloed" : " solo: off");
        if (muteLamps[i]->getBounds().contains (p))
            return band + (muteLamps[i]->isOn() ? " muted" : " mute: off");
    }
    return {};
}

juce::String FacePanel::getTooltip()
{
    // Where the pointer the tooltip window follows last was.
    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return tooltipAt (getLocalPoint (nullptr, screen).toInt());
}

bool FacePanel::keyPressed (const juce::KeyPress& key)
{
    // An undone or redone program change restores a whole state, and with it the window size
    // of that moment; the open window's size is the one to keep.
    const auto size = processor.editorSize();
    const bool handled = history.handleKey (key);
    processor.setEditorSize (size);
    return handled;
}

void FacePanel::paint (juce::Graphics& g)
{
    if (! background.isValid())
        return;

    // The rendered image stays the source; the screen gets a copy resampled once per window
    // size, so every paint is a plain copy instead of a filtered scale. Faces of one size share it.
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt ((float) faceWidth * k);
    const int h = juce::roundToInt ((float) faceHeight * k);
    if (w < 1 || h < 1)
        return;

    if (scaledBackground == nullptr || scaledBackground->getWidth() != w || scaledBackground->getHeight() != h
        || scaledFrom != background.getPixelData().get() || ! juce::exactlyEqual (scaledAt, k))
    {
        scaledBackground = SharedBackground::resampled (background, w, h, k, underlaysOnBackground,
                                                        [&] { return deviceCopy (w, h, k); });
        scaledFrom = background.getPixelData().get();
        scaledAt = k;
        for (auto* widget : underlayWidgets())
            widget->setUnderlayOnBackground (underlaysOnBackground);
    }

    g.drawImageTransformed (*scaledBackground, juce::AffineTransform::scale ((float) faceWidth / (float) w,
                                                                             (float) faceHeight / (float) h));
}

bool FacePanel::isOpaqueWhenPainted() const noexcept { return background.isValid() && underlaysOnBackground; }

juce::Image FacePanel::deviceCopy (int w, int h, float k)
{
    // Opaque, so that drawing it is a copy; the background itself covers the whole face.
    juce::Image copy (underlaysOnBackground ? juce::Image::RGB : juce::Image::ARGB, w, h, true);
    juce::Graphics g (copy);
    g.addTransform (juce::AffineTransform::scale (k));
    g.drawImage (background, getLocalBounds().toFloat());
    if (underlaysOnBackground)
        paintUnderlays (g);
    return copy;
}

void FacePanel::paintUnderlays (juce::Graphics& g)
{
    // Each widget's underlay in the order the children lie, with the place and clip a paint of
    // the face gives the widget, so the copy holds the very pixels the widgets would draw.
    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<Underlay*> (child); widget != nullptr && child->isVisible())
        {
            const juce::Graphics::ScopedSaveState saved (g);
            if (g.reduceClipRegion (child->getBounds()))
            {
                g.setOrigin (child->getPosition());
                widget->paintUnderlay (g);
            }
        }
}

std::vector<Underlay*> FacePanel::underlayWidgets() const
{
    std::vector<Underlay*> widgets;
    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<Underlay*> (child))
            widgets.push_back (widget);
    return widgets;
}

void FacePanel::tick (float dt)
{
    // Only what changed is repainted: a resting face costs nothing to animate.
    needleStep (inputMeter.needle, inputMeter.velocity, processor.inputLevel.load(), dt);
    inputMeter.repaintChanges();
    needleStep (outputMeter.needle, outputMeter.velocity, processor.outputLevel.load(), dt);
    outputMeter.repaintChanges();

    // The exchange consumes the event, so one clip is seen exactly once.
    if (processor.clipFlag.exchange (false))
        clipHold = 0.4f;
    const float t = clipHold - dt;
    clipHold = std::max (t, 0.0f);
    clipLamp.setOn (t > 0.0f);

    // The lamps follow the parameters, so host automation lights them too.
    for (int n = 1; n <= numBands; ++n)
    {
        soloLamps[(size_t) n - 1]->setOn (soloValues[(size_t) n - 1]->load() > 0.5f);
        muteLamps[(size_t) n - 1]->setOn (muteValues[(size_t) n - 1]->load() > 0.5f);
    }
    qualityLamp.setOn (qualityValue->load() >= 0.5f);
    showBypass();
    showSlots();

    if (const int p = processor.getCurrentProgram(); p != lastProgram)
    {
        lastProgram = p;
        // No notification: a program change made elsewhere must not be sent back.
        programBox.setSelectedId (programBox.getItemId (p), juce::dontSendNotification);
        if (programNixie.value != p)
        {
            programNixie.value = p;
            programNixie.repaint();
        }
    }

    // Host automation and program changes reach the display through the values it shows,
    // and the audio since the last tick through its spectrum.
    bandDisplay.showSpectrum (processor.spectrumFeed, processor.getSampleRate(), dt);
    bandDisplay.repaintChanges();
}
} // namespace zr
