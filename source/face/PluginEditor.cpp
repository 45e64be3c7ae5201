#include "face/PluginEditor.h"

#include "state/FactoryPresets.h"
#include "state/ParamIds.h"
#include "face/Palette.h"
#include "face/Texture.h"

#include <algorithm>
#include <cmath>

namespace zr
{
namespace
{
    constexpr int faceWidth = 1120;
    constexpr int faceHeight = 760;

    // Lens colour of the clip and mute lamps.
    const juce::Colour alarmRed { 0xFFFF3A1E };

    // The surfaces of the face, in face units.
    const juce::Rectangle<float> mainPanel { 14.0f, 14.0f, 1092.0f, 732.0f };
    const juce::Rectangle<float> lowerPlate { 24.0f, 388.0f, 1072.0f, 348.0f };
    const juce::Rectangle<float> namePlate { 32.0f, 24.0f, 392.0f, 72.0f };
    const juce::Rectangle<float> legendPlate { 868.0f, 614.0f, 212.0f, 112.0f };
} // namespace

//==============================================================================
// Needle physics

float needleTarget (float level) noexcept
{
    const float g = ::exp10f ((20.0f * std::log10 (std::max (1.0e-6f, level)) + 18.0f) / 20.0f);
    return std::clamp ((g - 0.1f) / 1.3125399f, -0.04f, 1.08f);
}

void needleStep (float& needle, float& velocity, float level, float dt) noexcept
{
    const float target = needleTarget (level);
    const float h = 0.125f * dt;
    float p = needle;
    float v = velocity;

    for (int i = 0; i < 8; ++i)
    {
        v = v + ((target - p) * 144.0f + v * -16.8f) * h;
        p = p + v * h;
    }

    // The velocity survives the end stop, so a pinned needle still bounces back naturally.
    velocity = v;
    needle = std::clamp (p, -0.05f, 1.1f);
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
      nextButton (">", "Next program")
{
    addAndMakeVisible (bandDisplay);
    bandDisplay.setBounds (30, 128, 590, 156);

    auto addKnob = [this] (const juce::String& paramId, const juce::String& captionEn, const juce::String& style,
                           juce::Rectangle<int> bounds) {
        auto& knob = *knobs.emplace_back (std::make_unique<Knob> (processor.apvts, paramId, captionEn, style));
        addAndMakeVisible (knob);
        knob.setBounds (bounds);
    };

    addKnob (id::edges[0], "LOW CUT", "small", { 52, 290, 74, 88 });
    addKnob (id::edges[1], "X-OVER 1", "small", { 170, 290, 74, 88 });
    addKnob (id::edges[2], "X-OVER 2", "small", { 288, 290, 74, 88 });
    addKnob (id::edges[3], "X-OVER 3", "small", { 406, 290, 74, 88 });
    addKnob (id::edges[4], "HIGH CUT", "small", { 524, 290, 74, 88 });
    addKnob (id::input, "INPUT", "bar", { 690, 270, 100, 108 });
    addKnob (id::output, "OUTPUT", "bar", { 928, 270, 100, 108 });

    for (int n = 1; n <= numBands; ++n)
    {
        const int x0 = 206 * (n - 1);
        addKnob (id::band ("drive", n), "DRIVE", "big", { x0 + 36, 434, 128, 152 });
        addKnob (id::band ("shape", n), "SHAPE", "selector", { x0 + 158, 448, 82, 112 });
        addKnob (id::band ("level", n), "LEVEL", "bar", { x0 + 38, 584, 96, 104 });
        addKnob (id::band ("bmix", n), "WET / DRY", "bar", { x0 + 138, 584, 96, 104 });

        for (const int g : { 0, 100 })
        {
            const bool solo = g == 0;
            const int lampX = x0 + 40 + g;

            auto& toggle = *switches.emplace_back (
                std::make_unique<ToggleSwitch> (processor.apvts, id::band (solo ? "solo" : "mute", n)));
            addAndMakeVisible (toggle);
            // Taller than the nut needs, so the lever is drawn whole in both positions.
            toggle.setBounds (lampX + 22, 684, 30, 52);

            // Added after its switch, so the lamp lies on top where the two overlap.
            auto& lamps = solo ? soloLamps : muteLamps;
            auto& lamp = *lamps.emplace_back (std::make_unique<Lamp> (solo ? ui::amber : alarmRed));
            addAndMakeVisible (lamp);
            lamp.setBounds (lampX, 698, 24, 24);

            captions.push_back ({ solo ? "SOLO" : "MUTE",
                                  { (float) lampX + 54.0f, 697.0f, 44.0f, 26.0f },
                                  juce::Justification::centredLeft,
                                  ui::silk });
        }
    }

    addKnob (id::mix, "MASTER WET / DRY", "big", { 894, 434, 160, 172 });

    for (int n = 1; n <= numBands; ++n)
    {
        soloValues[(size_t) n - 1] = processor.apvts.getRawParameterValue (id::band ("solo", n));
        muteValues[(size_t) n - 1] = processor.apvts.getRawParameterValue (id::band ("mute", n));
    }

    addAndMakeVisible (inputMeter);
    inputMeter.setBounds (640, 116, 216, 148);
    addAndMakeVisible (outputMeter);
    outputMeter.setBounds (876, 116, 216, 148);

    addAndMakeVisible (clipLamp);
    clipLamp.setBounds (846, 292, 36, 36);

    addAndMakeVisible (powerLamp);
    powerLamp.setBounds (1022, 30, 44, 44);
    powerLamp.setOn (true);

    addAndMakeVisible (programNixie);
    programNixie.setBounds (452, 42, 64, 58);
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

    addAndMakeVisible (programBox);
    programBox.setBounds (568, 55, 288, 36);
    addAndMakeVisible (prevButton);
    prevButton.setBounds (526, 56, 34, 34);
    addAndMakeVisible (nextButton);
    nextButton.setBounds (864, 56, 34, 34);

    describeForUsers();

    setSize (faceWidth, faceHeight);

    // Last: the background engraves the captions of every control at its final place.
    if (processor.backgroundCache.isNull())
        processor.backgroundCache = renderBackground();
    background = processor.backgroundCache;
}

FacePanel::~FacePanel() = default;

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
    programNixie.setTitle ("Program number");

    // Tab walks the face as it reads: the program row, the band display, the edge and gain
    // knobs, each band's column from the top, then the master mix.
    std::vector<juce::Component*> order { &prevButton, &programBox, &nextButton, &bandDisplay };
    for (size_t k = 0; k < 7; ++k)
        order.push_back (knobs[k].get());
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        for (size_t k = 0; k < 4; ++k)
            order.push_back (knobs[7 + 4 * band + k].get());
        order.push_back (switches[2 * band].get());
        order.push_back (switches[2 * band + 1].get());
    }
    order.push_back (knobs.back().get());

    for (size_t i = 0; i < order.size(); ++i)
        order[i]->setExplicitFocusOrder ((int) i + 1);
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
        return "Power";
    if (programNixie.getBounds().contains (p))
        return "Program number";
    for (size_t i = 0; i < soloLamps.size(); ++i)
    {
        if (soloLamps[i]->getBounds().contains (p))
            return "Band " + juce::String ((int) i + 1) + " soloed";
        if (muteLamps[i]->getBounds().contains (p))
            return "Band " + juce::String ((int) i + 1) + " muted";
    }
    return {};
}

juce::String FacePanel::getTooltip()
{
    // Where the pointer the tooltip window follows last was.
    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return tooltipAt (getLocalPoint (nullptr, screen).toInt());
}

bool FacePanel::keyPressed (const juce::KeyPress& key) { return history.handleKey (key); }

void FacePanel::paint (juce::Graphics& g)
{
    if (! background.isValid())
        return;

    // The rendered image stays the source; the screen gets a copy resampled once per window
    // size, so every paint is a plain copy instead of a filtered scale.
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt ((float) faceWidth * k);
    const int h = juce::roundToInt ((float) faceHeight * k);
    if (w < 1 || h < 1)
        return;

    if (scaledBackground.getWidth() != w || scaledBackground.getHeight() != h
        || scaledFrom != background.getPixelData().get())
    {
        scaledBackground = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics sg (scaledBackground);
        sg.addTransform (juce::AffineTransform::scale (k));
        sg.drawImage (background, getLocalBounds().toFloat());
        scaledFrom = background.getPixelData().get();
    }

    g.drawImageTransformed (scaledBackground, juce::AffineTransform::scale ((float) faceWidth / (float) w,
                                                                           (float) faceHeight / (float) h));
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

    // Host automation and program changes reach the display through the values it shows.
    bandDisplay.repaintChanges();
}

//==============================================================================
// Background

namespace
{
    juce::Colour bright (juce::Colour c) { return c.brighter (0.15f); }

    // Light from the top left: a bright upper and left edge, a dark lower and right one.
    void bevel (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x29));
        g.drawLine (r.getX(), r.getY() + 0.5f, r.getRight(), r.getY() + 0.5f, 1.2f);
        g.drawLine (r.getX() + 0.5f, r.getY(), r.getX() + 0.5f, r.getBottom(), 1.2f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
        g.drawLine (r.getX(), r.getBottom() - 0.5f, r.getRight(), r.getBottom() - 0.5f, 1.2f);
        g.drawLine (r.getRight() - 0.5f, r.getY(), r.getRight() - 0.5f, r.getBottom(), 1.2f);
    }

    // The textures of the face, made together before anything is drawn (see renderBackground).
    enum Surface : size_t
    {
        backdropSurface,
        mainSurface,
        lowerSurface,
        namePlateSurface,
        legendPlateSurface
    };

    // A panel texture at two pixels per unit for a rectangle of the face.
    tex::PanelSet::Request panelFor (juce::Rectangle<float> r, const tex::PanelSpec& spec)
    {
        return { (int) r.getWidth(), (int) r.getHeight(), 2.0f, spec };
    }

    tex::PanelSpec metalSpec (unsigned int seed) { return { juce::Colour (0xFFA29F94), 0.15f, 0.32f, 10.0f, 0.6f, seed }; }

    // Textures land at the alpha of the colour set just before them, so each panel
    // takes part of its tone from the dark shadow fill beneath it.
    void metalPlate (juce::Graphics& g, juce::Rectangle<float> r, unsigned int seed, const juce::Image& texture)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillRect (r.translated (1.5f, 2.5f));
        g.drawImage (texture, r);
        tex::scratches (g,
                        { r.getX() + 2.0f, r.getY() + 2.0f, std::max (0.0f, r.getWidth() - 4.0f),
                          std::max (0.0f, r.getHeight() - 4.0f) },
                        (int) (r.getWidth() * r.getHeight() / 900.0f), seed + 3, 0.7f);
        bevel (g, r);
        for (const auto& p : { juce::Point<float> (r.getX() + 7.0f, r.getY() + 7.0f),
                               juce::Point<float> (r.getRight() - 7.0f, r.getY() + 7.0f),
                               juce::Point<float> (r.getX() + 7.0f, r.getBottom() - 7.0f),
                               juce::Point<float> (r.getRight() - 7.0f, r.getBottom() - 7.0f) })
            tex::rivet (g, p, 3.2f);
    }

    enum class Just
    {
        left,
        centre,
        right
    };

    // One printed or engraved line of the face.
    struct Lettering
    {
        const char* text; // UTF-8
        juce::Rectangle<float> area;
        float size;
        bool bold;
        bool mono;
        juce::uint32 colour;
        Just just;
        float wear;
        bool shadow;
    };

    constexpr juce::uint32 inkArgb = 0xFF221D18;
    constexpr juce::uint32 inkFaded = 0xCC221D18;
    constexpr juce::uint32 silkFaded = 0xCCF1EBD8;
    constexpr juce::uint32 stampRing = 0xBF4B2F73;
    constexpr juce::uint32 brightSilk = 0; // stands for Bright(silk)

    constexpr juce::Point<float> stampCentre { 160.0f, 78.0f };

    void print (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                juce::Colour colour, juce::Justification just, float wear, bool shadow)
    {
        // A substitute typeface that runs wider than the designed one is squeezed, never cut.
    tex::wornText (g, text, area, ui::fittedToWidth (font, text, area.getWidth()), colour, just, wear, shadow);
    }

    void print (juce::Graphics& g, const Lettering& l, juce::String text = {})
    {
        const auto font = l.mono ? ui::mono (l.size, l.bold) : ui::font (l.size, l.bold);
        const auto colour = l.colour == brightSilk ? bright (ui::silk) : juce::Colour (l.colour);
        const auto just = l.just == Just::left    ? juce::Justification::centredLeft
                          : l.just == Just::right ? juce::Justification::centredRight
                                                  : juce::Justification::centred;
        print (g, text.isEmpty() ? juce::String (juce::CharPointer_UTF8 (l.text)) : text, l.area, font, colour, just,
               l.wear, l.shadow);
    }

    // The face's lettering, rows 2 to 19 (row 1, the device name, has a typeface of its own).
    const Lettering letters[] {
        /*  0 */ {},
        /*  1 */ {},
        /*  2 */ { "\xd0\xa7\xd0\x95\xd0\xa2\xd0\xab\xd0\xa0\xd0\x81\xd0\xa5\xd0\x9f\xd0\x9e\xd0\x9b\xd0\x9e\xd0\xa1\xd0\x9d"
                   "\xd0\xab\xd0\x99 \xd0\x98\xd0\xa1\xd0\x9a\xd0\x90\xd0\x96\xd0\x90\xd0\xa2\xd0\x95\xd0\x9b\xd0\xac",
                   { 196, 38, 222, 18 }, 15.0f, true, false, inkArgb, Just::left, 0.3f, true },
        /*  3 */ { "4-BAND HARMONIC DISTORTION UNIT", { 196, 58, 222, 12 }, 9.5f, false, false, inkArgb, Just::left, 0.3f, true },
        /*  4 */ { "\xd0\x97\xd0\x90\xd0\x92\xd0\x9e\xd0\x94 \xe2\x84\x96" "417  \xc2\xb7  \xd0\xa1\xd0\x94\xd0\x95\xd0\x9b\xd0\x90\xd0\x9d"
                   "\xd0\x9e \xd0\x92 \xd0\xa1\xd0\xa1\xd0\xa1\xd0\xa0  \xc2\xb7  1978",
                   { 196, 73, 222, 12 }, 9.0f, false, false, inkFaded, Just::left, 0.4f, true },
        /*  5 */ { "MODEL ZR-4", { 52, 76, 130, 12 }, 8.5f, false, false, inkFaded, Just::left, 0.3f, true },
        /*  6 */ { "\xd0\x9e\xd0\xa2\xd0\x9a", { stampCentre.x - 10.4f, stampCentre.y - 6.11f, 20.8f, 9.1f }, 8.06f, true, false,
                   0xD94B2F73, Just::centre, 0.35f, false },
        /*  7 */ { "7", { stampCentre.x - 6.5f, stampCentre.y + 2.86f, 13.0f, 5.2f }, 4.68f, true, false, 0xCC4B2F73,
                   Just::centre, 0.3f, false },
        /*  8 */ { "PROGRAM", { 452, 20.8f, 446, 16.4f }, 14.16f, true, false, brightSilk, Just::left, 0.12f, true },
        /*  9 */ { "POWER", { 994, 80.2f, 100, 17.6f }, 15.34f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 10 */ { "No. 004172", { 900, 99, 180, 14 }, 11.0f, true, true, silkFaded, Just::right, 0.45f, true },
        /* 11 */ { "BAND SPLIT  -  DRAG THE EDGES", { 36, 104.8f, 560, 16.4f }, 14.16f, true, false, brightSilk, Just::left,
                   0.12f, true },
        /* 12 */ { "CLIP", { 814, 334.2f, 100, 17.6f }, 15.34f, true, false, 0xFFD75D47, Just::centre, 0.12f, true },
        /* 13 */ { "BAND ", { 34, 410, 206, 20 }, 17.7f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 14 */ { "MASTER", { 858, 410, 232, 20 }, 17.7f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 15 */ { "DRY", { 866, 563.1f, 60, 15.8f }, 13.57f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 16 */ { "WET", { 1024, 563.1f, 60, 15.8f }, 13.57f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 17 */ { "SHAPE", { legendPlate.getX(), legendPlate.getY() + 7.0f, 212, 18 }, 16.0f, true, false, inkArgb,
                   Just::centre, 0.1f, true },
        /* 18 */ { "", { legendPlate.getX() + 40.0f, 0, 18, 15 }, 13.5f, true, true, inkArgb, Just::centre, 0.1f, true },
        /* 19 */ { "", { legendPlate.getX() + 66.0f, 0, 120, 15 }, 15.0f, true, false, inkArgb, Just::left, 0.1f, true },
    };

    void print (juce::Graphics& g, int row) { print (g, letters[row]); }
} // namespace

juce::Image FacePanel::renderBackground() const
{
    return renderBackground (tex::panelWorkerCount (std::thread::hardware_concurrency()));
}

juce::Image FacePanel::renderBackground (int threads) const
{
    // All five textures are made at once, every core taking bands of rows, while this thread
    // draws each surface as soon as its texture is complete.
    tex::PanelSet textures ({
        { faceWidth, faceHeight, 1.0f, { juce::Colour (0xFF3D3F3A), 0.7f, 0.75f, 12.0f, 0.8f, 3 } },
        panelFor (mainPanel, { ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5 }),
        panelFor (lowerPlate, { ui::paintDark, 0.45f, 0.18f, 20.0f, 0.6f, 9 }),
        panelFor (namePlate, metalSpec (21)),
        panelFor (legendPlate, metalSpec (33)),
    });
    textures.start (threads - 1);

    juce::Image image (juce::Image::ARGB, faceWidth * 2, faceHeight * 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    // An opaque underlay along the border: the stretched backdrop's filtering leaves its outer
    // pixels a little transparent there, and the face must be fully covered. Everywhere else
    // the opaque backdrop replaces whatever lies under it.
    {
        juce::RectangleList<float> border ({ 0.0f, 0.0f, (float) faceWidth, (float) faceHeight });
        border.subtract (juce::Rectangle<float> (0.0f, 0.0f, (float) faceWidth, (float) faceHeight).reduced (2.0f));
        const juce::Graphics::ScopedSaveState initialColour (g);
        g.setColour (juce::Colour (0xFF3D3F3A));
        g.fillRectList (border);
    }

    // 1. Backdrop, at the context's initial opaque colour.
    g.drawImage (textures.get (backdropSurface), { 0.0f, 0.0f, (float) faceWidth, (float) faceHeight });

    // 2. Main panel inside the frame.
    {
        const auto& m = mainPanel;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        g.fillRect (m.expanded (1.5f));
        g.drawImage (textures.get (mainSurface), m);
        bevel (g, m);

        struct Screw
        {
            juce::Point<float> centre;
            float angle;
            unsigned int seed;
        };
        static constexpr Screw frameScrews[] {
            { { 7, 7 }, 0.14f, 28 },       { { 1113, 7 }, 14.518f, 3346 }, { { 7, 753 }, 5.362f, 774 },
            { { 1113, 753 }, 19.74f, 4092 }, { { 560, 7 }, 7.329f, 1687 },  { { 560, 753 }, 12.551f, 2433 },
            { { 7, 380 }, 2.751f, 401 },     { { 1113, 380 }, 17.129f, 3719 },
        };
        for (const auto& s : frameScrews)
            tex::rustyScrew (g, s.centre, 4.2f, s.angle, s.seed);

        tex::scratches (g, m, 150, 101, 1.0f);
        tex::dent (g, { 600, 70 }, 26.0f);
        tex::dent (g, { 1060, 330 }, 18.0f);
        tex::dent (g, { 470, 360 }, 14.0f);
    }

    // 3. Lower plate under the band columns.
    {
        const auto& l = lowerPlate;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
        g.fillRect (l.translated (2.0f, 3.5f));
        g.drawImage (textures.get (lowerSurface), l);
        bevel (g, l);
        tex::scratches (g, l, 110, 202, 0.9f);
        tex::dent (g, { 300, 700 }, 20.0f);

        for (const auto& p : { juce::Point<float> (l.getX() + 10.0f, l.getY() + 10.0f),
                               juce::Point<float> (l.getRight() - 10.0f, l.getY() + 10.0f),
                               juce::Point<float> (l.getX() + 10.0f, l.getBottom() - 10.0f),
                               juce::Point<float> (l.getRight() - 10.0f, l.getBottom() - 10.0f) })
        {
            tex::rustDrip (g, { p.x, p.y + 4.0f }, 30.0f, 6.0f, (unsigned int) (int) p.x);
            tex::rustyScrew (g, p, 4.5f, 0.02f * p.x, (unsigned int) (int) (p.x + 7.0f));
        }
    }

    // 4. Main panel screws, each weeping rust.
    {
        struct Screw
        {
            juce::Point<float> centre;
            unsigned int dripSeed;
            float angle;
            unsigned int screwSeed;
        };
        static constexpr Screw panelScrews[] {
            { { 26, 26 }, 130, 0.78f, 312 },
            { { 1094, 26 }, 5470, 0.78f, 12060 },
            { { 26, 374 }, 130, 11.22f, 660 },
            { { 1094, 374 }, 5470, 11.22f, 12408 },
        };
        for (const auto& s : panelScrews)
        {
            tex::rustDrip (g, { s.centre.x, s.centre.y + 4.0f }, 44.0f, 7.0f, s.dripSeed);
            tex::rustyScrew (g, s.centre, 4.8f, s.angle, s.screwSeed);
        }
    }

    // 5. Name plate: the device name, a divider, then the description.
    metalPlate (g, namePlate, 21, textures.get (namePlateSurface));
    print (g, juce::CharPointer_UTF8 ("\xd0\x97\xd0\xa0-4"), { 50, 32, 136, 50 },
           juce::Font (juce::FontOptions ("Rubik Mono One", 34.0f, juce::Font::plain)), ui::ink,
           juce::Justification::centredLeft, 0.35f, true);
    g.setColour (ui::ink.withAlpha ((juce::uint8) 0x99));
    g.fillRect (juce::Rectangle<float> (186, 38, 1.5f, 44));
    for (int row = 2; row <= 5; ++row)
        print (g, row);

    // 6. Inspection stamp, turned as a whole; its lettering shares the ring colour's alpha.
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (-0.35f, stampCentre.x, stampCentre.y));
        g.setColour (juce::Colour (stampRing));
        g.drawEllipse (stampCentre.x - 13.0f, stampCentre.y - 13.0f, 26.0f, 26.0f, 2.4f);
        g.drawEllipse (stampCentre.x - 10.4f, stampCentre.y - 10.4f, 20.8f, 20.8f, 0.9f);
        print (g, 6);
        print (g, 7);
    }

    // 7. Face labels.
    for (int row = 8; row <= 12; ++row)
        print (g, row);

    // 8. Band columns: colour stripe, title, and the groove before every column but the first.
    for (int k = 0; k < numBands; ++k)
    {
        const float x0 = 206.0f * (float) k;
        g.setColour (ui::bandColours[(size_t) k].withAlpha ((juce::uint8) 0xD9));
        g.fillRect (juce::Rectangle<float> (50.0f + x0, 398.0f, 174.0f, 5.0f));

        auto title = letters[13];
        title.area = title.area.translated (x0, 0.0f);
        print (g, title, "BAND " + juce::String (k + 1));

        if (k > 0)
        {
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
            g.fillRect (juce::Rectangle<float> (33.0f + x0, 402.0f, 1.0f, 322.0f));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
            g.fillRect (juce::Rectangle<float> (34.0f + x0, 402.0f, 1.0f, 322.0f));
        }
    }

    // 9. Master column.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
    g.fillRect (juce::Rectangle<float> (854, 396, 1, 332));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    g.fillRect (juce::Rectangle<float> (855, 396, 1, 332));
    g.setColour (ui::silk.withAlpha ((juce::uint8) 0xCC));
    g.fillRect (juce::Rectangle<float> (872, 398, 204, 5));
    for (int row = 14; row <= 16; ++row)
        print (g, row);

    // 10. Shape legend: it explains the numbers around the shape selectors.
    metalPlate (g, legendPlate, 33, textures.get (legendPlateSurface));
    print (g, 17);
    for (int i = 0; i < shapeNames.size(); ++i)
    {
        const float y = legendPlate.getY() + 28.0f + 15.5f * (float) i;
        auto number = letters[18];
        number.area.setY (y);
        print (g, number, juce::String (i + 1));
        auto name = letters[19];
        name.area.setY (y);
        print (g, name, shapeNames[i].toUpperCase());
    }

    // 11. Knob captions in the strip each knob leaves free at its bottom.
    for (const auto& knob : knobs)
    {
        const auto b = knob->getBounds().toFloat();
        const float m = std::min (b.getHeight(), 26.0f);
        print (g, knob->captionEn, { b.getX(), b.getBottom() - m + (m - 17.6f) / 2.0f, b.getWidth(), 17.6f },
               ui::font (15.34f, true), bright (ui::silk), juce::Justification::centred, 0.12f, true);
    }

    // 12. Switch labels, centred in their areas.
    for (const auto& c : captions)
        print (g, c.text,
               { c.area.getX(), c.area.getY() + (c.area.getHeight() - 16.4f) / 2.0f, c.area.getWidth(), 16.4f },
               ui::font (14.16f, true), bright (c.colour), c.justification, 0.12f, true);

    // 13. Grime over everything.
    for (juce::uint32 k = 0; k < 26; ++k)
    {
        const float cx = tex::hash01 (7, k, 1) * (float) faceWidth;
        const float cy = tex::hash01 (7, k, 2) * (float) faceHeight;
        const float r = tex::hash01 (7, k, 3) * 70.0f + 20.0f;
        const float a = tex::hash01 (7, k, 4) * 0.12f + 0.1f;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x2A2114u).withAlpha (a), cx, cy,
                                                 juce::Colour (0x002A2114u), cx + r, cy, true));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    }

    return image;
}

//==============================================================================
// Editor

ZR4Editor::ZR4Editor (ZR4Processor& p)
    : juce::AudioProcessorEditor (p), face (p), tooltips (this)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (face);
    // The face and its children were built before they could see the editor's look-and-feel;
    // the combo box styles its text label only when told of a change.
    face.sendLookAndFeelChange();

    setResizable (true, true);
    setResizeLimits (784, 532, 1680, 1140);
    getConstrainer()->setFixedAspectRatio (1120.0 / 760.0);
    setSize (faceWidth, faceHeight);

    lastTickMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (33);
}

ZR4Editor::~ZR4Editor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void ZR4Editor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void ZR4Editor::resized()
{
    // One factor from the width alone; the face keeps its own 1120 x 760 bounds.
    face.setTransform (juce::AffineTransform::scale ((float) getWidth() / 1120.0f));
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
