// The engine's cost in the cases its goals name, 48 kHz stereo in 512-sample blocks:
// Standard Init, High Init, and High with every band on one model at +24 dB, for each
// model. Each run times every case once over a second of noise (after a quarter second
// to settle) and prints one line per case, "case<TAB>ms of CPU per second of audio".
// It uses only the engine's plain interface, so scripts/cost-compare builds the same
// file against an older engine and runs both in alternating rounds; the curve set is
// the processor's best unless ZR4_SIMD=sse2.
#include "engine/Engine.h"
#include "state/FactoryPresets.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Case
{
    std::string name;
    zr::EngineSettings settings;
};

std::vector<Case> cases()
{
    const auto init = zr::engineSettingsOf (zr::factoryPresets[0]);
    std::vector<Case> all { { "Standard Init", init } };
    auto high = init;
    high.quality = zr::Quality::high;
    all.push_back ({ "High Init", high });
    // The models in the shape parameter's order, named here (older engines have no table).
    const char* const models[] { "Tube", "Tape", "Transistor", "Fuzz", "Fold" };
    for (int m = 0; m < 5; ++m)
    {
        auto hot = high;
        for (auto& band : hot.bands)
        {
            band.model = static_cast<zr::ShapeModel> (m);
            band.driveDb = 24.0f;
        }
        all.push_back ({ std::string ("High ") + models[m] + " +24", hot });
    }
    return all;
}

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Noise at -6 dBFS, different in each channel.
juce::AudioBuffer<float> noise (int samples)
{
    juce::Random random (1);
    juce::AudioBuffer<float> source (2, samples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            source.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return source;
}

double msPerSecond (const zr::EngineSettings& settings, const juce::AudioBuffer<float>& source)
{
    zr::Engine engine;
    engine.prepare (rate, blockSize, settings);
    juce::AudioBuffer<float> block (2, blockSize);
    const auto run = [&] (int blocks) {
        const juce::ScopedNoDenormals noDenormals;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, (b * blockSize) % (source.getNumSamples() - blockSize), blockSize);
            engine.process (block.getArrayOfWritePointers(), 2, blockSize, settings);
        }
    };
    const int blocksPerSecond = (int) rate / blockSize;
    run (blocksPerSecond / 4);
    const auto begin = threadSeconds();
    run (blocksPerSecond);
    return 1000.0 * (threadSeconds() - begin) * rate / (blocksPerSecond * blockSize);
}
} // namespace

int main()
{
    const auto source = noise ((int) rate);
    for (const auto& c : cases())
        std::printf ("%s\t%.3f\n", c.name.c_str(), msPerSecond (c.settings, source));
    return 0;
}
