// The four-lane Linkwitz-Riley filter against the framework's filter it stands in for.
#include "engine/LinkwitzRiley4.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstring>

namespace
{
//==============================================================================
// Filters: each lane its own cut-off and signal, compared bit for bit.

enum class Kind
{
    lowpass,
    highpass,
    allpass,
    // The one kind with two outputs per sample, so the one for which the high result is compared
    // too.
    split
};

TEST (EngineFilters, FourLaneFilterIsTheFrameworksFilterBitForBit)
{
    const double rates[] { 176400.0, 192000.0, 384000.0 };
    const float cutoffs[] { 20.0f, 136.0f, 4046.0f, 21000.0f }; // one per lane
    const Kind kinds[] { Kind::lowpass, Kind::highpass, Kind::allpass, Kind::split };

    for (const auto rate : rates)
        for (const auto kind : kinds)
        {
            zr::lr4::Coefficients coefficients;
            // One mono filter per lane, each with its own state, as a lane of the four-lane filter
            // must behave.
            std::array<juce::dsp::LinkwitzRileyFilter<float>, 4> framework;
            for (int lane = 0; lane < 4; ++lane)
            {
                zr::lr4::setLane (coefficients, lane, cutoffs[lane], rate);
                auto& f = framework[(size_t) lane];
                // Split falls through to lowpass here; the framework's two-output processSample
                // gives both bands whatever the type.
                f.setType (kind == Kind::highpass  ? juce::dsp::LinkwitzRileyFilterType::highpass
                           : kind == Kind::allpass ? juce::dsp::LinkwitzRileyFilterType::allpass
                                                   : juce::dsp::LinkwitzRileyFilterType::lowpass);
                // The rate goes in first because the cut-off's coefficients are worked out from
                // it; one channel, hence channel 0 below.
                f.prepare ({ rate, 64, 1 });
                f.setCutoffFrequency (cutoffs[lane]);
            }

            zr::lr4::Filter filter;
            // A fixed seed gives every rate and kind the same noise, so a mismatch can be
            // reproduced.
            juce::Random random (42);
            int mismatches = 0;
            for (int i = 0; i < 20000; ++i)
            {
                zr::simd::F4 x {};
                // Samples lie in -1 to 1, and in -8 to 8 at i = 0, 997, up to 19940: 21 spikes in
                // each lane.
                for (int lane = 0; lane < 4; ++lane) // noise with an occasional spike
                    x[lane] = (i % 997 == 0 ? 8.0f : 1.0f) * (2.0f * random.nextFloat() - 1.0f);

                zr::simd::F4 low {}, high {};
                switch (kind)
                {
                    case Kind::lowpass: low = filter.lowpass (coefficients, x); break;
                    // A single output goes into low whatever the kind, so one comparison below
                    // serves all three.
                    case Kind::highpass: low = filter.highpass (coefficients, x); break;
                    case Kind::allpass: low = filter.allpass (coefficients, x); break;
                    case Kind::split: filter.split (coefficients, x, low, high); break;
                }

                for (int lane = 0; lane < 4; ++lane)
                {
                    float expectLow = 0.0f, expectHigh = 0.0f;
                    if (kind == Kind::split)
                        framework[(size_t) lane].processSample (0, x[lane], expectLow, expectHigh);
                    else
                        expectLow = framework[(size_t) lane].processSample (0, x[lane]);

                    const float gotLow = low[lane], gotHigh = high[lane];
                    // Comparing bytes tells 0.0 from -0.0, which == would call equal.
                    if (std::memcmp (&gotLow, &expectLow, sizeof (float)) != 0
                        || (kind == Kind::split && std::memcmp (&gotHigh, &expectHigh, sizeof (float)) != 0))
                        ++mismatches;
                }
            }
            // One check per rate and kind, instead of up to 80000 failure messages (20000 samples
            // in 4 lanes).
            EXPECT_EQ (mismatches, 0) << "kind " << (int) kind << " at " << rate << " Hz";
        }
}
} // namespace
