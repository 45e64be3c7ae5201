// What the face shows, read back from rendered pictures: the engraved captions and labels, the
// shape legend, the band display's tags, edge read-outs and cut zones, the meter numerals, and
// the knob read-out that real pointer events bring up.
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr
{
namespace
{
    using pixeltest::bestReading;
    using pixeltest::luminance;
    using pixeltest::textScore;

    // Light print on dark enamel, dark print on metal, and red paint.
    double light (juce::Colour c) { return luminance (c); }
    double dark (juce::Colour c) { return -luminance (c); }
    double redness (juce::Colour c) { return (double) c.getRed() - 0.5 * (c.getGreen() + c.getBlue()); }

    // Clearly printed text scores this far above its surroundings (in 0..255 units); a blank
    // area scores near 0.
    constexpr double printed = 15.0;

    // One rendered background shared by the tests that read it: rendering takes a while.
    class FaceBackground : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            processor = new ZR4Processor();
            editor = new ZR4Editor (*processor);
            image = *processor->backgroundCache;
        }
        static void TearDownTestSuite()
        {
            delete editor;
            delete processor;
            image = {};
        }

        // The reading of an area against a set of candidate texts, in the font the face prints
        // with (squeezed where a substitute typeface would not fit).
        static juce::String reading (const juce::StringArray& candidates, juce::Rectangle<float> area, float size,
                                     bool mono, juce::Justification just, double (*value) (juce::Colour), bool bold = true)
        {
            juce::String best;
            double bestScore = -1.0e9;
            for (const auto& c : candidates)
            {
                const auto font = ui::fittedToWidth (mono ? ui::mono (size, bold) : ui::font (size, bold), c, area.getWidth());
                if (const auto s = textScore (image, 2.0f, c, area, font, just, value); s > bestScore)
                {
                    bestScore = s;
                    best = c;
                }
            }
            return bestScore > printed ? best : juce::String ("(nothing legible: " + juce::String (bestScore) + ")");
        }

        static inline ZR4Processor* processor = nullptr;
        static inline ZR4Editor* editor = nullptr;
        static inline juce::Image image;
    };

    TEST_F (FaceBackground, EveryKnobCaptionIsPrintedInItsOwnStrip)
    {
        // Captions in creation order, written out here rather than read from the face.
        const char* expected[] = { "LOW CUT", "X-OVER 1", "X-OVER 2", "X-OVER 3", "HIGH CUT", "INPUT", "OUTPUT",
                                   "DRIVE", "SHAPE", "LEVEL", "WET / DRY", "DRIVE", "SHAPE", "LEVEL", "WET / DRY",
                                   "DRIVE", "SHAPE", "LEVEL", "WET / DRY", "DRIVE", "SHAPE", "LEVEL", "WET / DRY",
                                   "MASTER WET / DRY" };
        juce::StringArray candidates;
        for (auto* c : expected)
            candidates.addIfNotAlreadyThere (c);

        const auto& knobs = editor->face.knobs;
        ASSERT_EQ (knobs.size(), std::size (expected));
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            // The 17.6-unit line centred in the bottom 26 units of the knob's bounds.
            const auto b = knobs[i]->getBounds().toFloat();
            const juce::Rectangle<float> line { b.getX(), b.getBottom() - 21.8f, b.getWidth(), 17.6f };
            EXPECT_EQ (reading (candidates, line, 15.34f, false, juce::Justification::centred, light), expected[i])
                << "knob " << i;
        }
    }

    TEST_F (FaceBackground, FaceLabelsAreWhereTheyBelong)
    {
        struct Row
        {
            juce::StringArray candidates; // the first is the one expected
            juce::Rectangle<float> area;
            float size;
            bool mono;
            juce::Justification just;
            double (*value) (juce::Colour);
            bool bold = true;
        };
        const auto left = juce::Justification::centredLeft, centre = juce::Justification::centred;
        // The serial number sits clear of the output meter's case (its top at y = 116).
        const juce::Rectangle<float> serialArea { 900, 99, 180, 14 };
        std::vector<Row> rows {
            { { "PROGRAM", "POWER" }, { 452, 20.8f, 446, 16.4f }, 14.16f, false, left, light },
            { { "POWER", "PROGRAM" }, { 994, 80.2f, 100, 17.6f }, 15.34f, false, centre, light },
            { { "BAND SPLIT  -  DRAG THE EDGES", "MASTER" }, { 36, 104.8f, 560, 16.4f }, 14.16f, false, left, light },
            { { "CLIP", "DRY", "WET" }, { 814, 334.2f, 100, 17.6f }, 15.34f, false, centre, redness },
            { { "MASTER", "BAND 1" }, { 858, 410, 232, 20 }, 17.7f, false, centre, light },
            { { "DRY", "WET" }, { 866, 563.1f, 60, 15.8f }, 13.57f, false, centre, light },
            { { "WET", "DRY" }, { 1024, 563.1f, 60, 15.8f }, 13.57f, false, centre, light },
            { { "SHAPE", "TUBE" }, { 868, 621, 212, 18 }, 16.0f, false, centre, dark },
            { { "4-BAND HARMONIC DISTORTION UNIT", "MODEL ZR-4" }, { 196, 58, 222, 12 }, 9.5f, false, left, dark, false },
            { { "No. 004172", "MODEL ZR-4" }, serialArea, 11.0f, true, juce::Justification::centredRight, light },
        };

        // The band titles, each with its own number.
        for (int k = 0; k < 4; ++k)
        {
            juce::StringArray titles { "BAND " + juce::String (k + 1) };
            for (int other = 1; other <= 4; ++other)
                titles.addIfNotAlreadyThere ("BAND " + juce::String (other));
            rows.push_back ({ titles, { 34.0f + 206.0f * (float) k, 410, 206, 20 }, 17.7f, false, centre, light });
        }

        // Solo and mute labels beside their switches: 16.4-unit lines centred in 26-unit areas.
        for (int k = 0; k < 4; ++k)
            for (const int g : { 0, 100 })
            {
                const juce::StringArray words = g == 0 ? juce::StringArray { "SOLO", "MUTE" } : juce::StringArray { "MUTE", "SOLO" };
                rows.push_back ({ words, { 206.0f * (float) k + 40.0f + (float) g + 54.0f, 701.8f, 44, 16.4f }, 14.16f,
                                  false, left, light });
            }

        for (const auto& r : rows)
            EXPECT_EQ (reading (r.candidates, r.area, r.size, r.mono, r.just, r.value, r.bold), r.candidates[0]);
    }

    TEST_F (FaceBackground, ShapeLegendNamesTheModelsInOrder)
    {
        // The selector numerals 1 to 5 stand for these models, in the order of the shape parameter.
        const juce::StringArray models { "TUBE", "TAPE", "TRANSISTOR", "FUZZ", "FOLD" };
        const juce::StringArray numbers { "1", "2", "3", "4", "5" };
        for (int i = 0; i < 5; ++i)
        {
            const float y = 642.0f + 15.5f * (float) i;
            EXPECT_EQ (reading (models, { 934, y, 120, 15 }, 15.0f, false, juce::Justification::centredLeft, dark),
                       models[i]) << "legend row " << i;
            EXPECT_EQ (reading (numbers, { 908, y, 18, 15 }, 13.5f, true, juce::Justification::centred, dark), numbers[i])
                << "legend row " << i;
        }
        // And the selectors' own parameter agrees with the legend.
        auto* shape = dynamic_cast<juce::AudioParameterChoice*> (processor->apvts.getParameter ("shape1"));
        ASSERT_NE (shape, nullptr);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (shape->choices[i].toUpperCase(), models[i]);
    }

    //==============================================================================
    // The band display, drawn at twice its size.

    struct Display
    {
        ZR4Processor processor;
        BandDisplay display { processor.apvts };

        Display() { display.setSize (590, 156); }

        void set (const juce::String& id, float raw) { editortest::setParam (processor, id, raw); }

        juce::Image render()
        {
            juce::Image image (juce::Image::ARGB, 2 * 590, 2 * 156, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            display.paint (g);
            return image;
        }
    };

    // The face's display: the plot runs from x = 36 over 518 units, 20 Hz to 22 kHz, y 34 to 124.
    float plotX (double hz) { return (float) (36.0 + 518.0 * std::log (hz / 20.0) / std::log (1100.0)); }

    TEST (FaceBandDisplay, EachBandTagCarriesItsOwnShapeNumber)
    {
        Display d;
        const float edges[] { 20.0f, 150.0f, 1000.0f, 6000.0f, 22000.0f };
        const char* ids[] { "lowCut", "xover1", "xover2", "xover3", "highCut" };
        for (int e = 0; e < 5; ++e)
            d.set (ids[e], edges[e]);

        // Every band a different model, none in its own band's position.
        const int shapes[] { 3, 0, 4, 1 };
        for (int b = 0; b < 4; ++b)
            d.set ("shape" + juce::String (b + 1), (float) shapes[b]);
        const auto image = d.render();

        for (int b = 0; b < 4; ++b)
        {
            juce::StringArray tags;
            for (int s = 1; s <= 5; ++s)
                tags.add (juce::String (b + 1) + "/" + juce::String (s));
            const auto xa = plotX (edges[b]), xb = plotX (edges[b + 1]);
            EXPECT_EQ (bestReading (image, 2.0f, tags, { xa, 21, xb - xa, 12 }, ui::mono (10.5f, true),
                                    juce::Justification::centred, light),
                       juce::String (b + 1) + "/" + juce::String (shapes[b] + 1))
                << "band " << b + 1;
        }
    }

    TEST (FaceBandDisplay, LitEdgesReadOffAtTheirLimitsAndTheirFrequencyElsewhere)
    {
        struct Case
        {
            const char* id;
            int edge;
            float hz;
            const char* expected;
        };
        const Case cases[] { { "lowCut", 0, 20.0f, "OFF" },
                             { "highCut", 4, 22000.0f, "OFF" },
                             { "lowCut", 0, 100.0f, "100 Hz" },
                             { "highCut", 4, 12000.0f, "12.0 kHz" } };
        for (const auto& c : cases)
        {
            Display d;
            d.set (c.id, c.hz);
            d.display.hoverEdge = c.edge;
            const auto image = d.render();

            // The 66 x 14 read-out box at the top of the plot, kept inside it.
            const auto centre = juce::jlimit (36.0f + 33.0f, 554.0f - 33.0f, plotX (c.hz));
            const juce::StringArray candidates { "OFF", "20 Hz", "22.0 kHz", "100 Hz", "12.0 kHz" };
            EXPECT_EQ (bestReading (image, 2.0f, candidates, { centre - 33.0f, 41, 66, 14 }, ui::mono (11.0f, true),
                                    juce::Justification::centred, light),
                       c.expected)
                << c.id << " at " << c.hz;
        }
    }

    TEST (FaceBandDisplay, ZonesOutsideActiveCutsAreDarkerThanInside)
    {
        // The same stretch of screen, once inside the pass band and once cut away. The blocks are
        // kept at their lowest so the stretch above them shows only the screen itself.
        auto render = [] (float lowCut, float highCut) {
            Display d;
            d.set ("input", -24.0f);
            for (int b = 1; b <= 4; ++b)
                d.set ("drive" + juce::String (b), -24.0f);
            d.set ("lowCut", lowCut);
            d.set ("highCut", highCut);
            return d.render();
        };
        auto meanLuminance = [] (const juce::Image& image, float x0, float x1) {
            double sum = 0.0;
            int n = 0;
            for (int y = 2 * 40; y < 2 * 110; ++y)
                for (int x = (int) (2 * x0); x < (int) (2 * x1); ++x, ++n)
                    sum += luminance (image.getPixelAt (x, y));
            return sum / n;
        };

        const auto open = render (20.0f, 22000.0f);
        const auto cut = render (400.0f, 4000.0f);
        // Between 25 and 300 Hz, and between 6 and 20 kHz: clear of the cut edges' own lines.
        const float lowZone[] { plotX (25.0), plotX (300.0) };
        const float highZone[] { plotX (6000.0), plotX (20000.0) };
        for (const auto* zone : { lowZone, highZone })
        {
            const auto inside = meanLuminance (open, zone[0], zone[1]);
            const auto outside = meanLuminance (cut, zone[0], zone[1]);
            EXPECT_LT (outside, 0.75 * inside) << "zone from x = " << zone[0];
        }
    }

    //==============================================================================
    // The meter scale.

    TEST (FaceMeter, NumeralsAboveZeroArePrintedRedTheRestInInk)
    {
        VUMeter meter ("OUTPUT", "OUTPUT", false);
        meter.setSize (216, 148);
        juce::Image image (juce::Image::ARGB, 2 * 216, 2 * 148, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            meter.paint (g);
        }

        // Worked out from the meter's geometry: window (18, 15, 180, 118), pivot (108, 168.4),
        // numerals on radius 0.96 * 118 + 0.19 * 118.
        auto numeralCentre = [] (double db) {
            const double pos = (std::pow (10.0, db / 20.0) - 0.1) / 1.3125399;
            const double theta = (2.0 * pos - 1.0) * 0.6457718;
            const double r = 0.96 * 118.0 + 0.19 * 118.0;
            return juce::Point<float> ((float) (108.0 + r * std::sin (theta)), (float) (168.4 - r * std::cos (theta)));
        };
        auto redPixels = [&] (double db) {
            const auto box = (juce::Rectangle<float> (10.0f, 12.0f).withCentre (numeralCentre (db)) * 2.0f).toNearestInt();
            int n = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    n += redness (image.getPixelAt (x, y)) > 60.0 ? 1 : 0;
            return n;
        };

        for (const double db : { 1.0, 2.0, 3.0 })
            EXPECT_GT (redPixels (db), 12) << "+" << db;
        for (const double db : { -3.0, -1.0, 0.0 })
            EXPECT_LT (redPixels (db), 3) << db;
    }

    //==============================================================================
    // The editor in a real window, driven through the framework's pointer events.

    class FaceOnScreen : public editortest::EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        void TearDown() override
        {
            moveTo ({ 2000, 2000 });
            editor->removeFromDesktop();
            EditorFixture::TearDown();
        }

        // A pointer move to a point of the face, in face units: the pointer itself goes there,
        // and the window system reports the move.
        void moveTo (juce::Point<float> facePoint)
        {
            juce::Desktop::setMousePosition (editor->localPointToGlobal (editor->getLocalPoint (&face(), facePoint)).toInt());
            if (auto* peer = editor->getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        editor->getLocalPoint (&face(), facePoint), juce::ModifierKeys(),
                                        juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        }

        juce::String tipUnderPointer()
        {
            // What the tooltip window asks, less its check that the application is in front.
            auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
            auto* client = dynamic_cast<juce::TooltipClient*> (under);

            return client != nullptr ? client->getTooltip() : juce::String();
        }

        juce::Image renderFace()
        {
            juce::Image image (juce::Image::ARGB, 2240, 1520, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            face().paintEntireComponent (g, false);
            return image;
        }
    };

    TEST_F (FaceOnScreen, HoveringAKnobShowsItsValueInPlaceOfTheCaption)
    {
        auto& knob = *face().knobs[7]; // band 1 drive
        editortest::setParam (processor, "drive1", 7.5f);
        const auto strip = juce::Rectangle<float> (knob.getX() + 22.0f, knob.getBottom() - 22.0f, knob.getWidth() - 44.0f, 18.0f);
        const juce::StringArray candidates { "+7.5 dB", "+0.0 dB", "+12.0 dB", "DRIVE" };
        auto amber = [] (juce::Colour c) { return (double) c.getRed() + c.getGreen() - 2.0 * c.getBlue(); };
        auto readoutScore = [&] (const juce::Image& image) {
            return textScore (image, 2.0f, "+7.5 dB", strip, ui::mono (12.5f, true), juce::Justification::centred, amber);
        };

        moveTo ({ 700.0f, 40.0f }); // the bare face first
        const auto before = renderFace();
        EXPECT_LT (readoutScore (before), printed);

        moveTo (knob.getBounds().toFloat().getCentre().translated (0.0f, -20.0f)); // over the dial
        const auto hovered = renderFace();
        EXPECT_GT (readoutScore (hovered), printed);
        EXPECT_EQ (bestReading (hovered, 2.0f, candidates, strip, ui::mono (12.5f, true), juce::Justification::centred, amber),
                   "+7.5 dB");

        moveTo ({ 700.0f, 40.0f });
        EXPECT_LT (readoutScore (renderFace()), printed);
    }

    TEST_F (FaceOnScreen, TooltipsAnswerWhereverThePointerRests)
    {
        const auto hint = juce::String ("  (double-click to reset)");
        for (size_t i = 0; i < face().knobs.size(); ++i)
        {
            auto& knob = *face().knobs[i];
            const auto tip = processor.apvts.getParameter (knob.slider.getName())->getName (64) + hint;
            const auto b = knob.getBounds().toFloat();
            moveTo ({ b.getCentreX(), b.getY() + 0.4f * (b.getHeight() - 26.0f) }); // on the dial
            EXPECT_EQ (tipUnderPointer(), tip) << "dial of knob " << i;
            moveTo ({ b.getCentreX(), b.getBottom() - 8.0f }); // on the caption
            EXPECT_EQ (tipUnderPointer(), tip) << "caption of knob " << i;
        }

        struct Spot
        {
            juce::Point<float> at;
            const char* tip;
        };
        const Spot spots[] {
            { { 543, 73 }, "Previous program" },       { { 881, 73 }, "Next program" },
            { { 700, 73 }, "Factory program" },        { { 748, 190 }, "Input level" },
            { { 984, 190 }, "Output level" },          { { 864, 310 }, "Clip: output reached 0 dBFS" },
            { { 1044, 52 }, "Power" },                 { { 484, 71 }, "Program number" },
            { { 52, 710 }, "Band 1 soloed" },          { { 152 + 618, 710 }, "Band 4 muted" },
            { { 77, 700 }, "Band 1 Solo" },            { { 1000, 500 }, "Mix  (double-click to reset)" },
            { { 300, 740 }, "" },
        };
        for (const auto& s : spots)
        {
            moveTo (s.at);
            EXPECT_EQ (tipUnderPointer(), s.tip) << s.at.toString();
        }
    }
} // namespace
} // namespace zr
