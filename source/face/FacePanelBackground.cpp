#include "face/FacePanel.h"

#include "face/Palette.h"
#include "face/ShapeLegend.h"
#include "face/Texture.h"

#include <algorithm>
#include <thread>

// The face's background: everything on it that never changes, drawn once per process as a
// list of steps, each drawing one thing.
namespace zr
{
namespace
{
    constexpr int faceWidth = FacePanel::faceWidth;
    constexpr int faceHeight = FacePanel::faceHeight;

    // The surfaces of the face, in face units.
    const juce::Rectangle<float> mainPanel { 14.0f, 14.0f, 1092.0f, 732.0f };
    const juce::Rectangle<float> lowerPlate { 24.0f, 388.0f, 1072.0f, 348.0f };
    const juce::Rectangle<float> namePlate { 32.0f, 24.0f, 392.0f, 72.0f };
    const juce::Rectangle<float> legendPlate = legend::plate;

    juce::Colour bright (juce::Colour c) { return c.brighter (0.15f); }

    // Light from the top left: a bright upper and left edge, a dark lower and right one.
    void bevel (juce::Graphics& g, juce::Rectangle<float> r)
    {
        // Each 1.2-unit stroke is centred half a unit inside the edge, so it covers 1.1 units of
        // the plate and spills 0.1 outside. The dark pair is drawn last and therefore wins at the
        // top right and bottom left corners, where light and dark meet.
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
        // The values are positions in the list that panelSurfaces returns, from 0 for the backdrop
        // to 4 for the legend plate. Reordering just one of the two would put the wrong texture on
        // a plate.
        backdropSurface,
        mainSurface,
        lowerSurface,
        namePlateSurface,
        legendPlateSurface
    };

    // A panel texture at two pixels per unit for a rectangle of the face.
    tex::PanelSet::Request panelFor (juce::Rectangle<float> r, const tex::PanelSpec& spec)
    {
        // The casts drop fractions: a plate 72.5 units high would get a texture made for 72,
        // stretched when drawn. The plates above all have whole sizes.
        return { (int) r.getWidth(), (int) r.getHeight(), 2.0f, spec };
    }

    // The name plate and the legend plate share this metal and differ by seed alone, 21 and 33.
    // Their steps pass the same two numbers to metalPlate for the scratches, so each seed stands
    // in two places.
    tex::PanelSpec metalSpec (unsigned int seed)
    {
        return { juce::Colour (0xFFA29F94), 0.15f, 0.32f, 10.0f, 0.6f, seed };
    }

    // Textures land at the alpha given, over the dark shadow fill beneath them, so a plate
    // drawn translucent takes part of its tone from the shadow.
    void metalPlate (juce::Graphics& g, juce::Rectangle<float> r, unsigned int seed, const juce::Image& texture,
                     juce::uint8 textureAlpha = 0x73)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
        g.fillRect (r.translated (1.5f, 2.5f));
        g.setColour (juce::Colours::black.withAlpha (textureAlpha));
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
        // A hex escape swallows every hex digit that follows it, so a literal must be closed
        // before such a character. Row 4 does this between "\x96" and "417".
        const char* text; // UTF-8
        juce::Rectangle<float> area;
        float size;
        bool bold;
        bool mono;
        // Held as a plain number so that 0 can serve as the marker brightSilk. Fully transparent
        // black is therefore not available as a lettering colour.
        juce::uint32 colour;
        Just just;
        float wear;
        bool shadow;
    };

    constexpr juce::uint32 inkArgb = 0xFF221D18;
    // The same ink at alpha 0xCC, 204 of 255, which lets a fifth of the ground show through even
    // before wear is applied.
    constexpr juce::uint32 inkFaded = 0xCC221D18;
    constexpr juce::uint32 silkFaded = 0xCCF1EBD8;
    constexpr juce::uint32 stampRing = 0xBF4B2F73;
    constexpr juce::uint32 brightSilk = 0; // stands for Bright(silk)

    // Both rings, the turn and the areas of rows 6 and 7 are worked out from this point, so
    // changing it moves the stamp as one piece.
    constexpr juce::Point<float> stampCentre { 160.0f, 78.0f };

    // Captions stand out from the enamel by 3:1 or more even at the smallest window, where
    // the strokes are little over a pixel wide: their paint is nearly opaque (the maker's marks
    // keep the shadow's opacity). The clip caption's red is a light shade printed at full
    // strength, the darker red reading little brighter than the enamel; the legend's plate is
    // opaque metal, light enough for dark ink.
    constexpr float captionPaint = 0.8f;
    constexpr float clipPaint = 1.0f;
    constexpr juce::uint32 clipRed = 0xFFFFA890;
    constexpr juce::uint8 legendPlateAlpha = 0xFF;

    const juce::Rectangle<float> upperPanel { mainPanel.getX(), mainPanel.getY(), mainPanel.getWidth(),
                                              lowerPlate.getY() - mainPanel.getY() };

    // A line as printed: a substitute typeface that runs wider than the designed one is
    // squeezed to the box, never cut.
    FacePanel::PrintedLine lineOf (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                                   juce::Colour colour, juce::Justification just, float wear, bool shadow,
                                   juce::Rectangle<float> surface, bool caption)
    {
        const auto fitted = ui::fittedToWidth (font, text, area.getWidth());
        return { text, area, fitted, colour, just, wear, shadow, surface, caption, caption ? captionPaint : 0.0f };
    }

    void print (juce::Graphics& g, const FacePanel::PrintedLine& l)
    {
        if (l.paint > 0.0f)
            tex::wornText (g, l.text, l.area, l.font, l.colour, l.justification, l.wear, l.shadow, l.paint);
        else
            tex::wornText (g, l.text, l.area, l.font, l.colour, l.justification, l.wear, l.shadow);
    }

    FacePanel::PrintedLine lineOf (const Lettering& l, juce::Rectangle<float> surface, bool caption,
                                   const juce::String& text = {})
    {
        const auto font = l.mono ? ui::mono (l.size, l.bold) : ui::font (l.size, l.bold);
        const auto colour = l.colour == brightSilk ? bright (ui::silk) : juce::Colour (l.colour);
        const auto just = l.just == Just::left    ? juce::Justification::centredLeft
                          : l.just == Just::right ? juce::Justification::centredRight
                                                  : juce::Justification::centred;
        return lineOf (text.isEmpty() ? juce::String (juce::CharPointer_UTF8 (l.text)) : text, l.area, font, colour,
                       just, l.wear, l.shadow, surface, caption);
    }

    // The face's lettering, rows 2 to 19 (row 1, the device name, has a typeface of its own).
    const Lettering letters[] {
        /*  0 */ {},
        /*  1 */ {},
        /*  2 */
        { "\xd0\xa7\xd0\x95\xd0\xa2\xd0\xab\xd0\xa0\xd0\x81\xd0\xa5\xd0\x9f\xd0\x9e\xd0\x9b\xd0\x9e\xd0\xa1\xd0\x9d"
          "\xd0\xab\xd0\x99 \xd0\x98\xd0\xa1\xd0\x9a\xd0\x90\xd0\x96\xd0\x90\xd0\xa2\xd0\x95\xd0\x9b\xd0\xac",
          { 196, 38, 222, 18 },
          15.0f,
          true,
          false,
          inkArgb,
          Just::left,
          0.3f,
          true },
        /*  3 */
        { "4-BAND HARMONIC DISTORTION UNIT",
          { 196, 58, 222, 12 },
          9.5f,
          false,
          false,
          inkArgb,
          Just::left,
          0.3f,
          true },
        /*  4 */
        { "\xd0\x97\xd0\x90\xd0\x92\xd0\x9e\xd0\x94 \xe2\x84\x96"
          "417  \xc2\xb7  \xd0\xa1\xd0\x94\xd0\x95\xd0\x9b\xd0\x90\xd0\x9d"
          "\xd0\x9e \xd0\x92 \xd0\xa1\xd0\xa1\xd0\xa1\xd0\xa0  \xc2\xb7  1978",
          { 196, 73, 222, 12 },
          9.0f,
          false,
          false,
          inkFaded,
          Just::left,
          0.4f,
          true },
        /*  5 */ { "MODEL ZR-4", { 52, 76, 130, 12 }, 8.5f, false, false, inkFaded, Just::left, 0.3f, true },
        /*  6 */
        { "\xd0\x9e\xd0\xa2\xd0\x9a",
          { stampCentre.x - 10.4f, stampCentre.y - 6.11f, 20.8f, 9.1f },
          8.06f,
          true,
          false,
          0xD94B2F73,
          Just::centre,
          0.35f,
          false },
        /*  7 */
        { "7",
          { stampCentre.x - 6.5f, stampCentre.y + 2.86f, 13.0f, 5.2f },
          4.68f,
          true,
          false,
          0xCC4B2F73,
          Just::centre,
          0.3f,
          false },
        /*  8 */ { "PROGRAM", { 452, 20.8f, 446, 16.4f }, 14.16f, true, false, brightSilk, Just::left, 0.12f, true },
        /*  9 */ { "POWER", { 1020, 80.2f, 48, 17.6f }, 15.34f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 10 */ { "No. 004172", { 900, 99, 180, 14 }, 11.0f, true, true, silkFaded, Just::right, 0.45f, true },
        /* 11 */
        { "BAND SPLIT  -  DRAG THE EDGES",
          { 36, 104.8f, 560, 16.4f },
          14.16f,
          true,
          false,
          brightSilk,
          Just::left,
          0.12f,
          true },
        /* 12 */ { "CLIP", { 814, 334.2f, 100, 17.6f }, 15.34f, true, false, clipRed, Just::centre, 0.12f, true },
        /* 13 */ { "BAND ", { 34, 410, 206, 20 }, 17.7f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 14 */ { "MASTER", { 858, 410, 232, 20 }, 17.7f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 15 */ { "DRY", { 866, 563.1f, 60, 15.8f }, 13.57f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 16 */ { "WET", { 1024, 563.1f, 60, 15.8f }, 13.57f, true, false, brightSilk, Just::centre, 0.12f, true },
        /* 17 */
        { "SHAPE",
          { legendPlate.getX(), legendPlate.getY() + 7.0f, 212, 18 },
          16.0f,
          true,
          false,
          inkArgb,
          Just::centre,
          0.1f,
          true },
        /* 18 */
        { "",
          { legendPlate.getX() + 40.0f, 0, 18, legend::rowHeight },
          13.5f,
          true,
          true,
          inkArgb,
          Just::centre,
          0.1f,
          true },
        /* 19 */
        { "",
          { legendPlate.getX() + 66.0f, 0, 120, legend::rowHeight },
          15.0f,
          true,
          false,
          inkArgb,
          Just::left,
          0.1f,
          true },
    };

    // The plate or panel a line of the face's own stands on.
    juce::Rectangle<float> surfaceUnder (juce::Rectangle<float> area)
    {
        return lowerPlate.contains (area.getCentre()) ? lowerPlate : upperPanel;
    }

    FacePanel::PrintedLine lineOf (int row, bool caption = true)
    {
        return lineOf (letters[row], surfaceUnder (letters[row].area), caption);
    }

    void print (juce::Graphics& g, int row) { print (g, lineOf (row)); }

    // Row 1, the device name in a typeface of its own, then rows 2 to 5.
    std::vector<FacePanel::PrintedLine> namePlateLines()
    {
        std::vector<FacePanel::PrintedLine> lines {
            lineOf (juce::CharPointer_UTF8 ("\xd0\x97\xd0\xa0-4"), { 50, 32, 136, 50 },
                    juce::Font (juce::FontOptions ("Rubik Mono One", 34.0f, juce::Font::plain)), ui::ink,
                    juce::Justification::centredLeft, 0.35f, true, namePlate, false)
        };
        for (int row = 2; row <= 5; ++row)
            lines.push_back (lineOf (letters[row], namePlate, false));
        return lines;
    }

    // Rows 8 to 12; the serial number is the maker's mark, not a caption.
    std::vector<FacePanel::PrintedLine> faceLabelLines()
    {
        std::vector<FacePanel::PrintedLine> lines;
        for (int row = 8; row <= 12; ++row)
            lines.push_back (lineOf (row, row != 10));
        lines.back().paint = clipPaint;
        return lines;
    }

    FacePanel::PrintedLine bandTitle (int k)
    {
        auto title = letters[13];
        title.area = title.area.translated (206.0f * (float) k, 0.0f);
        return lineOf (title, lowerPlate, true, "BAND " + juce::String (k + 1));
    }

    // A legend row closed up with the rest when more models share the plate.
    void scaleRow (Lettering& row)
    {
        if (legend::textScale < 1.0f)
        {
            row.area.setHeight (row.area.getHeight() * legend::textScale);
            row.size *= legend::textScale;
        }
    }

    // The title, then each model's number and name.
    std::vector<FacePanel::PrintedLine> legendLines()
    {
        std::vector<FacePanel::PrintedLine> lines { lineOf (letters[17], legendPlate, true) };
        for (int i = 0; i < numShapeModels; ++i)
        {
            const float y = legend::rowTop (i);
            auto number = letters[18];
            number.area.setY (y);
            scaleRow (number);
            lines.push_back (lineOf (number, legendPlate, true, juce::String (i + 1)));
            auto name = letters[19];
            name.area.setY (y);
            scaleRow (name);
            lines.push_back (lineOf (name, legendPlate, true, juce::String::fromUTF8 (shapeModels[i].legend)));
        }
        return lines;
    }

    // In the strip each knob leaves free at its bottom.
    std::vector<FacePanel::PrintedLine> knobCaptionLines (const std::vector<std::unique_ptr<Knob>>& knobs)
    {
        std::vector<FacePanel::PrintedLine> lines;
        for (const auto& knob : knobs)
        {
            const auto b = knob->getBounds().toFloat();
            const float m = std::min (b.getHeight(), 26.0f);
            const juce::Rectangle<float> area { b.getX(), b.getBottom() - m + (m - 17.6f) / 2.0f, b.getWidth(), 17.6f };
            lines.push_back (lineOf (knob->captionEn, area, ui::font (15.34f, true), bright (ui::silk),
                                     juce::Justification::centred, 0.12f, true, surfaceUnder (area), true));
        }
        return lines;
    }

    // Centred in their areas.
    std::vector<FacePanel::PrintedLine> switchCaptionLines (const std::vector<FacePanel::Caption>& captions)
    {
        std::vector<FacePanel::PrintedLine> lines;
        for (const auto& caption : captions)
        {
            const juce::Rectangle<float> area { caption.area.getX(),
                                                caption.area.getY() + (caption.area.getHeight() - 16.4f) / 2.0f,
                                                caption.area.getWidth(), 16.4f };
            lines.push_back (lineOf (caption.text, area, ui::font (14.16f, true), bright (caption.colour),
                                     caption.justification, 0.12f, true, surfaceUnder (area), true));
        }
        return lines;
    }

    // What every drawing step draws with: the context at two pixels per unit, the textures
    // being made, and the face's knobs and switch labels, which it captions.
    struct Canvas
    {
        juce::Graphics& g;
        tex::PanelSet& textures;
        const std::vector<std::unique_ptr<Knob>>& knobs;
        const std::vector<FacePanel::Caption>& captions;
    };

    // An opaque underlay along the border: the stretched backdrop's filtering leaves its outer
    // pixels a little transparent there, and the face must be fully covered. Everywhere else
    // the opaque backdrop replaces whatever lies under it.
    void borderUnderlay (const Canvas& c)
    {
        auto& g = c.g;
        juce::RectangleList<float> border ({ 0.0f, 0.0f, (float) faceWidth, (float) faceHeight });
        // Taking the face less 2 units on each side out of the whole leaves a frame 2 units wide,
        // which is 4 pixels in the image.
        border.subtract (juce::Rectangle<float> (0.0f, 0.0f, (float) faceWidth, (float) faceHeight).reduced (2.0f));
        // Puts the context's initial colour back at the end of this step. The backdrop comes next
        // and sets no colour of its own, so it depends on that.
        const juce::Graphics::ScopedSaveState initialColour (g);
        g.setColour (juce::Colour (0xFF3D3F3A));
        g.fillRectList (border);
    }

    // 1. Backdrop, at the context's initial opaque colour.
    void backdrop (const Canvas& c)
    {
        // This texture is requested at one pixel per unit, unlike the others, and is stretched to
        // twice its size here.
        c.g.drawImage (c.textures.get (backdropSurface), { 0.0f, 0.0f, (float) faceWidth, (float) faceHeight });
    }

    // 2. Main panel inside the frame.
    void mainPanelInFrame (const Canvas& c)
    {
        auto& g = c.g;
        const auto& m = mainPanel;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        // Grown by 1.5 units on all sides, so a dark rim shows around the panel. 0x99 is 60
        // percent, for this fill and for the texture after it: where the texture is opaque, 0.4 x
        // 0.4 = 16 percent of the backdrop remains.
        g.fillRect (m.expanded (1.5f));
        g.drawImage (c.textures.get (mainSurface), m);
        bevel (g, m);

        struct Screw
        {
            juce::Point<float> centre;
            float angle;
            unsigned int seed;
        };
        // The screws sit midway in the 14-unit frame, 7 units from the main panel's edge. The
        // numbers follow from the centre: the angle is 0.013x + 0.007y and the seed 3x + y. For {
        // 1113, 7 } that gives 14.469 + 0.049 = 14.518 and 3339 + 7 = 3346.
        static constexpr Screw frameScrews[] {
            { { 7, 7 }, 0.14f, 28 },         { { 1113, 7 }, 14.518f, 3346 },   { { 7, 753 }, 5.362f, 774 },
            { { 1113, 753 }, 19.74f, 4092 }, { { 560, 7 }, 7.329f, 1687 },     { { 560, 753 }, 12.551f, 2433 },
            { { 7, 380 }, 2.751f, 401 },     { { 1113, 380 }, 17.129f, 3719 },
        };
        for (const auto& s : frameScrews)
            tex::rustyScrew (g, s.centre, 4.2f, s.angle, s.seed);

        tex::scratches (g, m, 150, 101, 1.0f);
        // The dents are centred above y 388, where the lower plate begins. That plate is drawn in
        // the next step and would largely hide anything placed further down.
        tex::dent (g, { 600, 70 }, 26.0f);
        tex::dent (g, { 1060, 330 }, 18.0f);
        tex::dent (g, { 470, 360 }, 14.0f);
    }

    // 3. Lower plate under the band columns.
    void lowerPlateUnderBands (const Canvas& c)
    {
        auto& g = c.g;
        const auto& l = lowerPlate;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
        // Shifted down and right, away from the light that bevel assumes. Along the top and left
        // edges the texture lands directly on the main panel, without the shadow beneath it.
        g.fillRect (l.translated (2.0f, 3.5f));
        g.drawImage (c.textures.get (lowerSurface), l);
        bevel (g, l);
        tex::scratches (g, l, 110, 202, 0.9f);
        tex::dent (g, { 300, 700 }, 20.0f);

        for (const auto& p : { juce::Point<float> (l.getX() + 10.0f, l.getY() + 10.0f),
                               juce::Point<float> (l.getRight() - 10.0f, l.getY() + 10.0f),
                               juce::Point<float> (l.getX() + 10.0f, l.getBottom() - 10.0f),
                               juce::Point<float> (l.getRight() - 10.0f, l.getBottom() - 10.0f) })
        {
            // Seeds and angle come from x alone, so the upper and lower screw on one side match.
            // On the left x is 24 + 10 = 34, giving drip seed 34, screw seed 41 and angle 0.68.
            tex::rustDrip (g, { p.x, p.y + 4.0f }, 30.0f, 6.0f, (unsigned int) (int) p.x);
            tex::rustyScrew (g, p, 4.5f, 0.02f * p.x, (unsigned int) (int) (p.x + 7.0f));
        }
    }

    // 4. Main panel screws, each weeping rust.
    void mainPanelScrews (const Canvas& c)
    {
        struct Screw
        {
            juce::Point<float> centre;
            unsigned int dripSeed;
            float angle;
            unsigned int screwSeed;
        };
        // Again worked out from the centre: drip seed 5x, angle 0.03y, screw seed 11x + y. For {
        // 26, 374 } that is 130, 11.22 and 286 + 374 = 660.
        static constexpr Screw panelScrews[] {
            { { 26, 26 }, 130, 0.78f, 312 },
            { { 1094, 26 }, 5470, 0.78f, 12060 },
            { { 26, 374 }, 130, 11.22f, 660 },
            { { 1094, 374 }, 5470, 11.22f, 12408 },
        };
        for (const auto& s : panelScrews)
        {
            // The drip goes first so that the screw covers its start. The lower drips begin at y
            // 378, 10 units above the lower plate, so this step follows the plate's: rust that
            // runs further lands on top of it.
            tex::rustDrip (c.g, { s.centre.x, s.centre.y + 4.0f }, 44.0f, 7.0f, s.dripSeed);
            tex::rustyScrew (c.g, s.centre, 4.8f, s.angle, s.screwSeed);
        }
    }

    // 5. Name plate: the device name, a divider, then the description.
    void namePlateWithName (const Canvas& c)
    {
        auto& g = c.g;
        metalPlate (g, namePlate, 21, c.textures.get (namePlateSurface));
        const auto lines = namePlateLines();
        print (g, lines.front());
        g.setColour (ui::ink.withAlpha ((juce::uint8) 0x99));
        g.fillRect (juce::Rectangle<float> (186, 38, 1.5f, 44));
        for (size_t i = 1; i < lines.size(); ++i)
            print (g, lines[i]);
    }

    // 6. Inspection stamp, turned as a whole; its lettering shares the ring colour's alpha.
    void inspectionStamp (const Canvas& c)
    {
        auto& g = c.g;
        // Restores the transform when the step ends; without it every later step would be drawn
        // turned as well. The rotation of -0.35 radians, about 20 degrees anticlockwise, adds to
        // the scale already set, so coordinates remain in face units.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::rotation (-0.35f, stampCentre.x, stampCentre.y));
        g.setColour (juce::Colour (stampRing));
        g.drawEllipse (stampCentre.x - 13.0f, stampCentre.y - 13.0f, 26.0f, 26.0f, 2.4f);
        // The inner ring has 0.8 of the outer radius, 10.4 against 13. Its diameter of 20.8 is
        // also the width of row 6, which keeps that text within the ring's sides.
        g.drawEllipse (stampCentre.x - 10.4f, stampCentre.y - 10.4f, 20.8f, 20.8f, 0.9f);
        print (g, 6);
        print (g, 7);
    }

    // 7. Face labels.
    void faceLabels (const Canvas& c)
    {
        for (const auto& line : faceLabelLines())
            print (c.g, line);
    }

    // 8. Band columns: colour stripe, title, and the groove before every column but the first.
    void bandColumns (const Canvas& c)
    {
        auto& g = c.g;
        for (int k = 0; k < numBands; ++k)
        {
            const float x0 = 206.0f * (float) k;
            g.setColour (ui::bandColours[(size_t) k].withAlpha ((juce::uint8) 0xD9));
            g.fillRect (juce::Rectangle<float> (50.0f + x0, 398.0f, 174.0f, 5.0f));

            print (g, bandTitle (k));

            if (k > 0)
            {
                g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
                g.fillRect (juce::Rectangle<float> (33.0f + x0, 402.0f, 1.0f, 322.0f));
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
                g.fillRect (juce::Rectangle<float> (34.0f + x0, 402.0f, 1.0f, 322.0f));
            }
        }
    }

    // 9. Master column.
    void masterColumn (const Canvas& c)
    {
        auto& g = c.g;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
        g.fillRect (juce::Rectangle<float> (854, 396, 1, 332));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
        g.fillRect (juce::Rectangle<float> (855, 396, 1, 332));
        g.setColour (ui::silk.withAlpha ((juce::uint8) 0xCC));
        g.fillRect (juce::Rectangle<float> (872, 398, 204, 5));
        for (int row = 14; row <= 16; ++row)
            print (g, row);
    }

    // 10. Shape legend: it explains the numbers around the shape selectors.
    void shapeLegend (const Canvas& c)
    {
        metalPlate (c.g, legendPlate, 33, c.textures.get (legendPlateSurface), legendPlateAlpha);
        for (const auto& line : legendLines())
            print (c.g, line);
    }

    // 11. Knob captions.
    void knobCaptions (const Canvas& c)
    {
        for (const auto& line : knobCaptionLines (c.knobs))
            print (c.g, line);
    }

    // 12. Switch labels.
    void switchCaptions (const Canvas& c)
    {
        for (const auto& line : switchCaptionLines (c.captions))
            print (c.g, line);
    }

    // 13. Grime over everything.
    void grime (const Canvas& c)
    {
        // The hash arguments are fixed, so the spots fall in the same places on each rendering;
        // the last argument gives every quantity its own number. A hash of 0.5 gives a radius of
        // 55 and an alpha of 0.16.
        for (juce::uint32 k = 0; k < 26; ++k)
        {
            const float cx = tex::hash01 (7, k, 1) * (float) faceWidth;
            const float cy = tex::hash01 (7, k, 2) * (float) faceHeight;
            const float r = tex::hash01 (7, k, 3) * 70.0f + 20.0f;
            const float a = tex::hash01 (7, k, 4) * 0.12f + 0.1f;
            // Fades to the same red, green and blue at zero alpha, so the tint does not shift on
            // the way out. The gradient ends at the ellipse's rim, which therefore shows no edge.
            c.g.setGradientFill (juce::ColourGradient (juce::Colour (0x2A2114u).withAlpha (a), cx, cy,
                                                       juce::Colour (0x002A2114u), cx + r, cy, true));
            c.g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
        }
    }

    // The background, drawn in this order.
    using Step = void (*) (const Canvas&);
    // Reordering changes the picture. Plates must precede what is printed on them, the stamp
    // overlaps the area of row 5 on the name plate, and grime comes last so that it dulls the
    // lettering too.
    constexpr Step steps[] {
        borderUnderlay,  backdrop,   mainPanelInFrame, lowerPlateUnderBands, mainPanelScrews, namePlateWithName,
        inspectionStamp, faceLabels, bandColumns,      masterColumn,         shapeLegend,     knobCaptions,
        switchCaptions,  grime,
    };
} // namespace

// A new surface needs an entry here and a value at the same position in Surface. The backdrop is
// written out by hand because panelFor always asks for two pixels per unit.
std::vector<tex::PanelSet::Request> FacePanel::panelSurfaces()
{
    // In the order of Surface.
    return {
        { faceWidth, faceHeight, 1.0f, { juce::Colour (0xFF3D3F3A), 0.7f, 0.75f, 12.0f, 0.8f, 3 } },
        panelFor (mainPanel, { ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5 }),
        panelFor (lowerPlate, { ui::paintDark, 0.45f, 0.18f, 20.0f, 0.6f, 9 }),
        panelFor (namePlate, metalSpec (21)),
        panelFor (legendPlate, metalSpec (33)),
    };
}

std::vector<FacePanel::PrintedLine> FacePanel::printedLines() const
{
    auto lines = namePlateLines();
    auto add = [&lines] (const std::vector<PrintedLine>& more) {
        lines.insert (lines.end(), more.begin(), more.end());
    };
    add (faceLabelLines());
    for (int k = 0; k < numBands; ++k)
        lines.push_back (bandTitle (k));
    for (int row = 14; row <= 16; ++row)
        lines.push_back (lineOf (row));
    add (legendLines());
    add (knobCaptionLines (knobs));
    add (switchCaptionLines (captions));
    return lines;
}

// hardware_concurrency may return 0 when the number of cores is unknown, so its result goes
// through panelWorkerCount instead of being used directly.
juce::Image FacePanel::renderBackground() const
{
    return renderBackground (tex::panelWorkerCount (std::thread::hardware_concurrency()));
}

juce::Image FacePanel::renderBackground (int threads) const
{
    // All five textures are made at once, every core taking bands of rows, while this thread
    // draws each surface as soon as its texture is complete.
    tex::PanelSet textures (panelSurfaces());
    textures.start (threads - 1);

    juce::Image image (juce::Image::ARGB, faceWidth * 2, faceHeight * 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    const Canvas canvas { g, textures, knobs, captions };
    for (const auto step : steps)
        step (canvas);

    return image;
}
} // namespace zr
