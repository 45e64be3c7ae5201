// The meter scale as the face shows it, read back from a picture.
#include "face/Widgets.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr
{
namespace
{
    using pixeltest::redness;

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
            // Travel follows voltage rather than decibels: -20 dB gives 0 and +3 dB gives 1, as
            // 10^(3/20) - 0.1 = 1.3125. So 0 dB lands at 0.9 / 1.3125 = 0.686.
            const double pos = (std::pow (10.0, db / 20.0) - 0.1) / 1.3125399;
            // Travel 0.5 points straight up; 0 dB leans 0.24 rad to the right, which puts its
            // numeral near (140, 37).
            const double theta = (2.0 * pos - 1.0) * 0.6457718;
            const double r = 0.96 * 118.0 + 0.19 * 118.0;
            return juce::Point<float> ((float) (108.0 + r * std::sin (theta)), (float) (168.4 - r * std::cos (theta)));
        };
        auto redPixels = [&] (double db) {
            // The box is placed in meter units and then doubled, position and size alike, to match
            // the picture drawn at scale 2: about 20 x 24 pixels.
            const auto box =
                (juce::Rectangle<float> (10.0f, 12.0f).withCentre (numeralCentre (db)) * 2.0f).toNearestInt();
            int n = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    n += redness (image.getPixelAt (x, y)) > 60.0 ? 1 : 0;
            return n;
        };

        for (const double db : { 1.0, 2.0, 3.0 })
            EXPECT_GT (redPixels (db), 12) << "+" << db;
        // Zero belongs to the ink side; up to two reddish pixels are tolerated there.
        for (const double db : { -3.0, -1.0, 0.0 })
            EXPECT_LT (redPixels (db), 3) << db;
    }
} // namespace
} // namespace zr
