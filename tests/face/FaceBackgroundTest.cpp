// What the rendered face background shows, read back from the picture: the engraved
// captions and labels and the shape legend.
#include "face/ShapeLegend.h"
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using pixeltest::dark;
    using pixeltest::light;
    using pixeltest::printed;
    using pixeltest::redness;
    using pixeltest::textScore;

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
                                     bool mono, juce::Justification just, double (*value) (juce::Colour),
                                     bool bold = true)
        {
            juce::String best;
            double bestScore = -1.0e9;
            for (const auto& c : candidates)
            {
                const auto font = ui::fittedToWidth (mono ? ui::mono (size, bold) : ui::font (size, bold), c,
                                                     area.getWidth());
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
        const char* expected[] = { "LOW CUT",   "X-OVER 1", "X-OVER 2",  "X-OVER 3", "HIGH CUT",  "INPUT",
                                   "OUTPUT",    "DRIVE",    "SHAPE",     "LEVEL",    "WET / DRY", "DRIVE",
                                   "SHAPE",     "LEVEL",    "WET / DRY", "DRIVE",    "SHAPE",     "LEVEL",
                                   "WET / DRY", "DRIVE",    "SHAPE",     "LEVEL",    "WET / DRY", "MASTER WET / DRY" };
        juce::StringArray candidates;
        for (auto* c : expected)
            candidates.addIfNotAlreadyThere (c);

        const auto& knobs = editor->face.widgets().knobs;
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
            // Under the power lamp, no wider than it and a little more, clear of the lever's "STD".
            { { "POWER", "PROGRAM" }, { 1020, 80.2f, 48, 17.6f }, 15.34f, false, centre, light },
            { { "BAND SPLIT  -  DRAG THE EDGES", "MASTER" }, { 36, 104.8f, 560, 16.4f }, 14.16f, false, left, light },
            { { "CLIP", "DRY", "WET" }, { 814, 334.2f, 100, 17.6f }, 15.34f, false, centre, redness },
            { { "MASTER", "BAND 1" }, { 858, 410, 232, 20 }, 17.7f, false, centre, light },
            { { "DRY", "WET" }, { 866, 563.1f, 60, 15.8f }, 13.57f, false, centre, light },
            { { "WET", "DRY" }, { 1024, 563.1f, 60, 15.8f }, 13.57f, false, centre, light },
            { { "SHAPE", "TUBE" }, { 868, 621, 212, 18 }, 16.0f, false, centre, dark },
            { { "4-BAND HARMONIC DISTORTION UNIT", "MODEL ZR-4" },
              { 196, 58, 222, 12 },
              9.5f,
              false,
              left,
              dark,
              false },
            { { "No. 004172", "MODEL ZR-4" }, serialArea, 11.0f, true, juce::Justification::centredRight, light },
            // The quality lever's labels: its name, and its two positions.
            { { "QUALITY", "PROGRAM", "POWER" }, { 914, 20.8f, 104, 16.4f }, 14.16f, false, left, light },
            { { "HIGH", "STD" }, { 977, 39.8f, 44, 16.4f }, 14.16f, false, left, light },
            { { "STD", "HIGH" }, { 977, 79.8f, 44, 16.4f }, 14.16f, false, left, light },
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
                const juce::StringArray words = g == 0 ? juce::StringArray { "SOLO", "MUTE" }
                                                       : juce::StringArray { "MUTE", "SOLO" };
                rows.push_back ({ words,
                                  { 206.0f * (float) k + 40.0f + (float) g + 54.0f, 701.8f, 44, 16.4f },
                                  14.16f,
                                  false,
                                  left,
                                  light });
            }

        for (const auto& r : rows)
            EXPECT_EQ (reading (r.candidates, r.area, r.size, r.mono, r.just, r.value, r.bold), r.candidates[0]);
    }

    TEST_F (FaceBackground, ShapeLegendNamesTheModelsInOrder)
    {
        // The selector numerals 1 to 5 stand for these models, in the order of the shape parameter.
        const char* const modelWords[] { "TUBE", "TAPE", "TRANSISTOR", "FUZZ", "FOLD" };
        static_assert (std::size (modelWords) == numShapeModels, "one legend word per model");
        const juce::StringArray models (modelWords, numShapeModels);
        juce::StringArray numbers;
        for (int i = 1; i <= numShapeModels; ++i)
            numbers.add (juce::String (i));
        // Five rows stand at full size from 642 down, 15.5 apart; more close up to fit.
        EXPECT_EQ (legend::rowTop (0), 642.0f);
        const auto k = legend::textScale;
        for (int i = 0; i < numShapeModels; ++i)
        {
            const float y = legend::rowTop (i);
            EXPECT_EQ (reading (models, { 934, y, 120, 15 * k }, 15.0f * k, false, juce::Justification::centredLeft,
                                dark),
                       models[i])
                << "legend row " << i;
            EXPECT_EQ (reading (numbers, { 908, y, 18, 15 * k }, 13.5f * k, true, juce::Justification::centred, dark),
                       numbers[i])
                << "legend row " << i;
        }
        // And the selectors' own parameter agrees with the legend.
        auto* shape = dynamic_cast<juce::AudioParameterChoice*> (processor->apvts.getParameter ("shape1"));
        ASSERT_NE (shape, nullptr);
        ASSERT_EQ (shape->choices.size(), numShapeModels);
        for (int i = 0; i < numShapeModels; ++i)
            EXPECT_EQ (shape->choices[i].toUpperCase(), models[i]);
    }

    TEST_F (FaceBackground, ShapeLegendRowsStayOnTheirPlate)
    {
        // Every row's box lies inside the plate, below its title, clear of the next row.
        const auto plate = legend::plate;
        const auto rowBox = legend::rowHeight * legend::textScale;
        EXPECT_GE (legend::rowTop (0), plate.getY() + 25.0f) << "the title's space";
        for (int i = 0; i + 1 < numShapeModels; ++i)
            EXPECT_LE (legend::rowTop (i) + rowBox, legend::rowTop (i + 1)) << "row " << i;
        EXPECT_LE (legend::rowTop (numShapeModels - 1) + rowBox, plate.getBottom() - 5.0f) << "the last row";
        // The plate itself stays clear of the master knob above it and inside the lower plate.
        EXPECT_GE (plate.getY(), 606.0f);
        EXPECT_LE (plate.getBottom(), 736.0f);
    }
} // namespace
} // namespace zr
