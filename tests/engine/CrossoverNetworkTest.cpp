// The time-skewed band network against the framework's Linkwitz-Riley filters taken
// one sample at a time: every band bit for bit, over chunks of every length from one
// sample up, with the cuts switched on and off between chunks (a cut that is off must
// stand still and pick up where it left off).
#include "engine/CrossoverNetwork.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
using juce::dsp::LinkwitzRileyFilter;
using juce::dsp::LinkwitzRileyFilterType;

constexpr double rate = 192000.0;
constexpr float edges[5] { 136.0f, 742.0f, 4046.0f, 60.0f, 8975.0f }; // splits, low cut, high cut

// The network written out with the framework's filters, one channel at a time.
struct FrameworkNetwork
{
    LinkwitzRileyFilter<float> split1, split2, split3, allpass12, allpass13, allpass23, lowCut, highCut;

    FrameworkNetwork()
    {
        const std::array<std::pair<LinkwitzRileyFilter<float>*, float>, 8> setup { { { &split1, edges[0] },
                                                                                     { &split2, edges[1] },
                                                                                     { &split3, edges[2] },
                                                                                     { &allpass12, edges[1] },
                                                                                     { &allpass13, edges[2] },
                                                                                     { &allpass23, edges[2] },
                                                                                     { &lowCut, edges[3] },
                                                                                     { &highCut, edges[4] } } };
        for (auto [filter, cutoff] : setup)
        {
            filter->prepare ({ rate, 64, 2 });
            filter->setCutoffFrequency (cutoff);
        }
        for (auto* f : { &split1, &split2, &split3, &highCut })
            f->setType (LinkwitzRileyFilterType::lowpass);
        for (auto* f : { &allpass12, &allpass13, &allpass23 })
            f->setType (LinkwitzRileyFilterType::allpass);
        lowCut.setType (LinkwitzRileyFilterType::highpass);
    }

    // Bands 1-4 after the cuts, and bands 1 and 4 before them.
    std::array<float, 6> process (int channel, float x, bool lowOn, bool highOn)
    {
        float low1, high1, low2, high2, b3, b4;
        split1.processSample (channel, x, low1, high1);
        split2.processSample (channel, high1, low2, high2);
        split3.processSample (channel, high2, b3, b4);
        const auto b1 = allpass13.processSample (channel, allpass12.processSample (channel, low1));
        const auto b2 = allpass23.processSample (channel, low2);
        return { lowOn ? lowCut.processSample (channel, b1) : b1,   b2, b3,
                 highOn ? highCut.processSample (channel, b4) : b4, b1, b4 };
    }
};

template <int Channels>
int countMismatches()
{
    std::array<zr::lr4::Coefficients, 5> coefficients;
    for (size_t e = 0; e < 5; ++e)
        coefficients[e] = zr::lr4::uniform (edges[e], rate);

    zr::CrossoverNetwork network;
    FrameworkNetwork framework;
    juce::Random random (7);

    constexpr int maxChunk = 300;
    std::array<std::vector<float>, 2> input;
    std::array<std::vector<float>, 6> bands; // the order of FrameworkNetwork::process
    for (auto& v : input)
        v.resize (maxChunk);
    for (auto& v : bands)
        v.resize (maxChunk * Channels + 4);

    int mismatches = 0;
    for (int chunk = 0; chunk < 400; ++chunk)
    {
        // Lengths from 1 to beyond the network's depth, and cuts switched at random.
        const int length = chunk < 40 ? chunk % 12 + 1 : random.nextInt ({ 1, maxChunk + 1 });
        const bool lowOn = random.nextInt (3) != 0, highOn = random.nextInt (3) != 0;
        network.setEdges (
            { coefficients[0], coefficients[1], coefficients[2], coefficients[3], coefficients[4], lowOn, highOn });

        for (int ch = 0; ch < Channels; ++ch)
            for (int i = 0; i < length; ++i)
                input[(size_t) ch][(size_t) i] = (i % 97 == 0 ? 4.0f : 1.0f) * (2.0f * random.nextFloat() - 1.0f);

        network.process<Channels> (input[0].data(), input[1].data(), length,
                                   { bands[4].data(), bands[0].data(), bands[1].data(), bands[2].data(),
                                     bands[5].data(), bands[3].data() });

        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < Channels; ++ch)
            {
                const auto expected = framework.process (ch, input[(size_t) ch][(size_t) i], lowOn, highOn);
                for (size_t b = 0; b < 6; ++b)
                {
                    // A cut that is off leaves its output unwritten.
                    if ((b == 0 && ! lowOn) || (b == 3 && ! highOn))
                        continue;
                    const auto got = bands[b][(size_t) (i * Channels + ch)];
                    if (std::memcmp (&got, &expected[b], sizeof (float)) != 0)
                        ++mismatches;
                }
            }
    }
    return mismatches;
}
} // namespace

TEST (CrossoverNetwork, EveryBandIsTheFrameworkFiltersBitForBitAcrossChunksAndCutSwitches)
{
    EXPECT_EQ (countMismatches<2>(), 0) << "stereo";
    EXPECT_EQ (countMismatches<1>(), 0) << "mono";
}
