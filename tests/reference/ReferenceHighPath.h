#pragma once

// High quality's curve path for one band and one channel, written plainly in double
// precision from its description: the driven band, at four times the host rate, goes
// up through 2x stages (zero stuffing, a gain of 2 and a maximally flat half-band
// lowpass, whose taps are the weights of 2n-point Lagrange interpolation half way
// between the middle points, n = 5, 3, then 2 from the lowest stage up), through the curve
// at the top rate, and down the same stages (the lowpass, then every other sample).
// The path is padded at the top rate to a whole number of samples at four times the
// host rate, then at that rate to the band delay: the longest path of any model at
// this host rate, rounded up to whole host samples. One sample at a time, direct
// convolution, nothing shared with the engine's filters or curves.
#include "reference/ShaperCurves.h"

#include "engine/ShapeModel.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace zr::test
{
class ReferenceHighPath
{
public:
    // How high a band drives its curve hard: 1.41 times its upper edge (band 4 without
    // the high cut: all the way, as a band with no upper edge).
    static double reachOf (double upperEdgeHz) { return 1.41 * upperEdgeHz; }

    // The 2x stages a model's curve gets at a host rate in a band reaching reachHz: the
    // fewest (at most 4) whose top rate, four times the host rate doubled per stage,
    // reaches the rate the band needs (to within 0.1 %). That is the rate in the
    // model's row for a band reaching 15 kHz or more; a band reaching less needs 22 kHz
    // plus the row's rate beyond 22 kHz in proportion to its reach over 15 kHz.
    static int stagesFor (ShapeModel model, double hostRate, double reachHz = 1.0e30)
    {
        const auto row = infoOf (model).highCurveHz;
        const auto wanted = 22000.0 + (row - 22000.0) * std::min (1.0, reachHz / 15000.0);
        for (int stages = 0; stages < 4; ++stages)
            if (4.0 * hostRate * std::pow (2.0, stages) >= 0.999 * wanted)
                return stages;
        return 4;
    }

    // The half-band lowpass of a stage with n Lagrange pairs, causal, 4n - 1 taps.
    static std::vector<double> halfBand (int n)
    {
        std::vector<double> h ((size_t) (4 * n - 1), 0.0);
        const auto centre = 2 * n - 1;
        h[(size_t) centre] = 0.5;
        for (int k = 1; k <= n; ++k)
        {
            // Lagrange weight of the node at k - 1/2 for the point 0, nodes at +-1/2 .. +-(n - 1/2).
            const double node = k - 0.5;
            double weight = 1.0;
            for (int j = -n + 1; j <= n; ++j)
            {
                const double other = j - 0.5;
                if (j != k)
                    weight *= (0.0 - other) / (node - other);
            }
            h[(size_t) (centre + 2 * k - 1)] = 0.5 * weight;
            h[(size_t) (centre - 2 * k + 1)] = 0.5 * weight;
        }
        return h;
    }

    static constexpr int pairsOfStage (int s) { return s == 0 ? 5 : s == 1 ? 3 : 2; }

    // A path's delay in samples at four times the host rate, before the band pad.
    static double roundTrip (int stages)
    {
        double samples = 0.0;
        for (int s = 0; s < stages; ++s)
            samples += (2.0 * pairsOfStage (s) - 1.0) / (double) (1 << s); // 2n - 1 at the stage's lower rate
        return samples;
    }

    static int bandDelay (double hostRate)
    {
        int longest = 0;
        for (int m = 0; m < numShapeModels; ++m)
            longest = std::max (longest, (int) std::ceil (roundTrip (stagesFor ((ShapeModel) m, hostRate))));
        return (longest + 3) / 4 * 4;
    }

    void prepare (ShapeModel shapeModel, double hostRate, double reachHz = 1.0e30)
    {
        model = shapeModel;
        numStages = stagesFor (model, hostRate, reachHz);
        stages.clear();
        for (int s = 0; s < numStages; ++s)
        {
            Stage stage;
            stage.h = halfBand (pairsOfStage (s));
            stage.upHistory.assign (stage.h.size(), 0.0);
            stage.downHistory.assign (stage.h.size(), 0.0);
            stages.push_back (stage);
        }
        const auto path = roundTrip (numStages);
        const auto top = 1 << numStages;
        topPad.assign ((size_t) std::lround ((std::ceil (path) - path) * top), 0.0);
        bandPad.assign ((size_t) (bandDelay (hostRate) - (int) std::ceil (path)), 0.0);
    }

    int stageCount() const { return numStages; }

    // One driven sample at four times the host rate in, the path's output out.
    double process (double x)
    {
        std::vector<double> values { x };
        for (auto& stage : stages)
        {
            std::vector<double> up;
            for (const auto v : values)
            {
                up.push_back (stage.filterUp (2.0 * v));
                up.push_back (stage.filterUp (0.0));
            }
            values = up;
        }
        for (auto& v : values)
            v = delayed (topPad, shaper_curves::curves[(int) model](v));
        for (auto s = stages.rbegin(); s != stages.rend(); ++s)
        {
            std::vector<double> down;
            for (size_t i = 0; i < values.size(); ++i)
            {
                const auto y = s->filterDown (values[i]);
                if (i % 2 == 0)
                    down.push_back (y);
            }
            values = down;
        }
        return delayed (bandPad, values[0]);
    }

private:
    struct Stage
    {
        std::vector<double> h, upHistory, downHistory; // histories: newest first

        static double convolve (std::vector<double>& history, const std::vector<double>& taps, double x)
        {
            history.pop_back();
            history.insert (history.begin(), x);
            double sum = 0.0;
            for (size_t i = 0; i < taps.size(); ++i)
                sum += taps[i] * history[i];
            return sum;
        }

        double filterUp (double x) { return convolve (upHistory, h, x); }
        double filterDown (double x) { return convolve (downHistory, h, x); }
    };

    static double delayed (std::vector<double>& line, double x)
    {
        if (line.empty())
            return x;
        const auto out = line.back();
        line.pop_back();
        line.insert (line.begin(), x);
        return out;
    }

    ShapeModel model = ShapeModel::tube;
    int numStages = 0;
    std::vector<Stage> stages;
    std::vector<double> topPad, bandPad;
};
} // namespace zr::test
