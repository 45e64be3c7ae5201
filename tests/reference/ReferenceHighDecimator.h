#pragma once

// High quality's way down from four times the host rate, written plainly in double
// precision from its description: a linear-phase lowpass at four times the host rate,
// every fourth output kept. The lowpass is a sinc windowed by Kaiser's window for an
// 100 dB stopband (beta = 0.1102 (A - 8.7), length from Kaiser's estimate
// (A - 7.95) / (2.285 dw) + 1, rounded up, then up to odd), cut midway between the
// passband edge and the stopband edge and scaled to unit gain at DC. Below 80 kHz the
// passband reaches 20 kHz (0.46 of the host rate where that is lower) and the stopband
// starts at 0.54 of the host rate; from 80 kHz they are 0.4 and 0.5 of it. One sample
// at a time, direct convolution over a history, nothing shared with the engine.
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

namespace zr::test
{
// Kaiser's estimate of the length for a transition from pass to stop Hz at `rate`.
inline int kaiserLength (double rate, double pass, double stop, double attenuation)
{
    const auto dw = 2.0 * std::numbers::pi * (stop - pass) / rate;
    int length = (int) std::ceil ((attenuation - 7.95) / (2.285 * dw) + 1.0);
    if (length % 2 == 0)
        ++length;
    return length;
}

inline double passbandEdge (double hostRate)
{
    return hostRate < 80000.0 ? std::min (20000.0, 0.46 * hostRate) : 0.4 * hostRate;
}

class ReferenceHighDecimator
{
public:
    static std::vector<double> lowpass (double hostRate)
    {
        const auto pass = passbandEdge (hostRate);
        const auto stop = hostRate < 80000.0 ? 0.54 * hostRate : 0.5 * hostRate;
        return kaiser (4.0 * hostRate, pass, stop, 100.0);
    }

    // The Kaiser-windowed sinc for those edges and that depth.
    static std::vector<double> kaiser (double rate, double pass, double stop, double attenuation)
    {
        const int length = kaiserLength (rate, pass, stop, attenuation);
        const auto beta = 0.1102 * (attenuation - 8.7);
        const auto fc = (pass + stop) / 2.0 / rate;
        const auto half = (length - 1) / 2;

        std::vector<double> h;
        double dc = 0.0;
        for (int n = -half; n <= half; ++n)
        {
            const auto ideal = n == 0 ? 2.0 * fc : std::sin (2.0 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
            const auto ratio = (double) n / half;
            h.push_back (ideal * i0 (beta * std::sqrt (1.0 - ratio * ratio)) / i0 (beta));
            dc += h.back();
        }
        for (auto& v : h)
            v /= dc;
        return h;
    }

    // The lowpass's own delay in samples at four times the host rate.
    static int ownDelay (double hostRate) { return ((int) lowpass (hostRate).size() - 1) / 2; }

    // skip: how many of the newest samples at four times the rate each output leaves
    // out (0 to 3), which sets the whole path's delay to whole host samples.
    void prepare (double hostRate, int skip)
    {
        h = lowpass (hostRate);
        history.assign (h.size() + (size_t) skip, 0.0);
    }

    // Four samples at four times the rate in, one host sample out.
    double process (const double* four)
    {
        for (int i = 0; i < 4; ++i)
        {
            history.pop_back();
            history.push_front (four[i]);
        }
        const auto skip = history.size() - h.size();
        double y = 0.0;
        for (size_t k = 0; k < h.size(); ++k)
            y += h[k] * history[skip + k];
        return y;
    }

    static double i0 (double x)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 200; ++k)
        {
            term *= (x * x) / (4.0 * k * k);
            sum += term;
        }
        return sum;
    }

private:
    std::vector<double> h;
    std::deque<double> history; // newest first
};

// High quality's way up, from its description: each host sample followed by three
// zeros, times 4, through a Kaiser-windowed sinc at four times the host rate whose
// passband is the decimator's and whose stopband starts at the host rate less that
// edge (where the passband's images start), as deep as keeps its own delay within
// `delay` (120 dB at most, in 0.5 dB steps), then delayed up to `delay` in all.
class ReferenceHighInterpolator
{
public:
    void prepare (double hostRate, int delay)
    {
        const auto pass = passbandEdge (hostRate);
        double depth = 120.0;
        while (depth > 20.0 && kaiserLength (4.0 * hostRate, pass, hostRate - pass, depth) > 2 * delay + 1)
            depth -= 0.5;
        h = ReferenceHighDecimator::kaiser (4.0 * hostRate, pass, hostRate - pass, depth);
        history.assign (h.size() + (size_t) (delay - ((int) h.size() - 1) / 2), 0.0);
    }

    // One host sample in, four out.
    void process (double x, double* four)
    {
        for (int i = 0; i < 4; ++i)
        {
            history.pop_back();
            history.push_front (i == 0 ? 4.0 * x : 0.0);
            const auto skip = history.size() - h.size();
            double y = 0.0;
            for (size_t k = 0; k < h.size(); ++k)
                y += h[k] * history[skip + k];
            four[i] = y;
        }
    }

private:
    std::vector<double> h;
    std::deque<double> history; // newest first
};
} // namespace zr::test
