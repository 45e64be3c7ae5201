// Loads the built VST3 bundle through the framework's VST3 hosting, the way a DAW
// does, and talks to it only through the host interface: no plug-in code is linked.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "../support/WindowManagerAtoms.h"

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#ifndef ZR4_VST3_BUNDLE
    #error "ZR4_VST3_BUNDLE must name the built .vst3 bundle"
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The string IDs the plug-in gives its 35 parameters, with the names a host shows.
const std::vector<std::pair<juce::String, juce::String>>& expectedParameters()
{
    static const auto table = [] {
        std::vector<std::pair<juce::String, juce::String>> t {
            { "lowCut", "Low Cut" },     { "xover1", "Crossover 1" }, { "xover2", "Crossover 2" },
            { "xover3", "Crossover 3" }, { "highCut", "High Cut" },
        };
        for (int b = 1; b <= 4; ++b)
        {
            const auto n = juce::String (b);
            const auto prefix = "Band " + n;
            t.push_back ({ "drive" + n, prefix + " Drive" });
            t.push_back ({ "level" + n, prefix + " Level" });
            t.push_back ({ "shape" + n, prefix + " Shape" });
            t.push_back ({ "bmix" + n, prefix + " Mix" });
            t.push_back ({ "solo" + n, prefix + " Solo" });
            t.push_back ({ "mute" + n, prefix + " Mute" });
        }
        t.push_back ({ "input", "Input" });
        t.push_back ({ "output", "Output" });
        t.push_back ({ "mix", "Mix" });
        t.push_back ({ "quality", "Quality" });
        t.push_back ({ "bypass", "Bypass" });
        t.push_back ({ "delta", "Delta" });
        return t;
    }();
    return table;
}

struct Loaded
{
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error;
};

// The bundle under test: the build's own, or another copy (an installed one) named by
// the environment variable ZR4_VST3_BUNDLE.
juce::String bundlePath()
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("ZR4_VST3_BUNDLE", {});
    return named.isNotEmpty() ? named : juce::String (ZR4_VST3_BUNDLE);
}

std::unique_ptr<Loaded> loadBundle()
{
    auto loaded = std::make_unique<Loaded>();
    loaded->formats.addFormat (new juce::VST3PluginFormat());
    auto& format = *loaded->formats.getFormat (0);

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());
    if (found.size() != 1)
    {
        loaded->error = "expected one plug-in type in " + bundlePath() + ", found " + juce::String (found.size());
        return loaded;
    }

    loaded->description = *found[0];
    loaded->instance = loaded->formats.createPluginInstance (loaded->description, sampleRate, blockSize, loaded->error);
    return loaded;
}

// A hosted parameter found by the plug-in's own string ID, through the VST3 ID mapping
// every host sees.
juce::AudioProcessorParameter* parameterFor (juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto vstId = juce::String ((juce::int64) juce::VST3ClientExtensions::convertJuceParameterId (id));
    for (auto* p : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == vstId)
                return p;
    return nullptr;
}

juce::AudioProcessorParameter* programParameter (juce::AudioPluginInstance& instance)
{
    for (auto* p : instance.getParameters())
        if (p != instance.getBypassParameter() && p->getName (64) == "Program")
            return p;
    return nullptr;
}

void setHostValue (juce::AudioProcessorParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

// Lets window events go through. Parameter edits made on the message thread reach the
// plug-in's controller at once, so only the editor needs this.
void pumpMessages (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// The framework's X11 embedding answers a configure event from the plug-in's window
// with an asynchronous callback on itself, so deleting the hosted editor while such a
// callback is queued makes it run on freed memory. Before deleting, let the windows
// settle and then run everything already queued: a marker posted last has run once
// everything before it has.
void drainBeforeClosingEditor()
{
    pumpMessages (200);
    for (int round = 0; round < 2; ++round)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([done] { done->store (true); });
        for (int i = 0; i < 500 && ! done->load(); ++i)
            pumpMessages (10);
    }
}

// Reproducible noise between 2 and 8 kHz: clear of the oversampler's transition band
// above, and of the crossovers' all-pass phase turn below.
std::vector<float> bandLimitedNoise (int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::IIRFilter lowPass, highPass;
    lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 8000.0));
    highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, 2000.0));
    std::vector<float> out ((size_t) numSamples);
    for (auto& s : out)
        s = highPass.processSingleSampleRaw (lowPass.processSingleSampleRaw (random.nextFloat() * 2.0f - 1.0f));
    return out;
}

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loaded = loadBundle();
        ASSERT_NE (loaded->instance, nullptr) << loaded->error;
        plugin = loaded->instance.get();
    }

    void TearDown() override
    {
        if (plugin != nullptr)
        {
            if (auto* editor = plugin->getActiveEditor())
                delete editor;
            plugin->releaseResources();
        }
        loaded.reset();
    }

    std::unique_ptr<Loaded> loaded;
    juce::AudioPluginInstance* plugin = nullptr;
};

TEST_F (Vst3Host, ReportsIdentityAndBuses)
{
    EXPECT_EQ (loaded->description.pluginFormatName, "VST3");
    EXPECT_EQ (loaded->description.name, "ZR-4 Veredovid Azuz");
    EXPECT_EQ (plugin->getName(), "ZR-4 Veredovid Azuz");
    EXPECT_EQ (loaded->description.manufacturerName, "Veredovid");
    EXPECT_EQ (loaded->description.category, "Fx|Distortion");
    EXPECT_EQ (loaded->description.version, "1.2.0");
    EXPECT_EQ (juce::File (loaded->description.fileOrIdentifier), juce::File (bundlePath()));
    EXPECT_FALSE (loaded->description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // The filters' ring and the latency (ProcessorTail measures it through the processor).
    EXPECT_GT (plugin->getTailLengthSeconds(), 0.169);
    EXPECT_LT (plugin->getTailLengthSeconds(), 0.172);
    EXPECT_TRUE (plugin->hasEditor());

    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };
    const Case cases[] {
        { "stereo/stereo", Set::stereo(), Set::stereo(), true },
        { "mono/mono", Set::mono(), Set::mono(), true },
        { "stereo in, mono out", Set::stereo(), Set::mono(), false },
        { "mono in, stereo out", Set::mono(), Set::stereo(), false },
        { "5.1/5.1", Set::create5point1(), Set::create5point1(), false },
        { "quad/quad", Set::quadraphonic(), Set::quadraphonic(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

TEST_F (Vst3Host, ExposesThe35ParametersAndNothingElseButTheWrapperControls)
{
    std::map<juce::AudioProcessorParameter*, juce::String> seen;
    for (const auto& [id, name] : expectedParameters())
    {
        auto* p = parameterFor (*plugin, id);
        ASSERT_NE (p, nullptr) << "no hosted parameter for " << id;
        EXPECT_EQ (p->getName (64), name) << id;
        // Every one, the quality mode, the bypass and delta listen included.
        EXPECT_TRUE (p->isAutomatable()) << id;
        EXPECT_TRUE (seen.emplace (p, id).second) << id << " maps onto another parameter";
    }
    EXPECT_EQ (seen.size(), 35u);
    // The host's bypass is the plug-in's own, flagged as such, not the wrapper's.
    EXPECT_EQ (plugin->getBypassParameter(), parameterFor (*plugin, "bypass"));

    // Beyond the plug-in's own parameters, VST3 wrappers add only their program-change control.
    std::vector<juce::String> extras;
    for (auto* p : plugin->getParameters())
        if (seen.count (p) == 0)
            extras.push_back (p->getName (64));
    EXPECT_EQ (plugin->getParameters().size(), 35 + (int) extras.size());
    for (const auto& name : extras)
        EXPECT_TRUE (name == "Program") << "unexpected parameter " << name;
    EXPECT_NE (programParameter (*plugin), nullptr);

    // Value texts come from the plug-in, not the host's numeric fallback.
    auto* lowCut = parameterFor (*plugin, "lowCut");
    EXPECT_EQ (lowCut->getText (0.0f, 32), "Off");
    auto* shape = parameterFor (*plugin, "shape2");
    EXPECT_EQ (shape->getNumSteps(), 5);
    EXPECT_EQ (shape->getText (1.0f, 32), "Fold");
    auto* quality = parameterFor (*plugin, "quality");
    EXPECT_EQ (quality->getNumSteps(), 2);
    EXPECT_EQ (quality->getText (0.0f, 32), "Standard");
    EXPECT_EQ (quality->getText (1.0f, 32), "High");
}

TEST_F (Vst3Host, ListsSeventeenFactoryProgramsAndSwitchesThem)
{
    ASSERT_EQ (plugin->getNumPrograms(), 17);
    juce::StringArray names;
    for (int i = 0; i < 17; ++i)
    {
        const auto name = plugin->getProgramName (i);
        EXPECT_TRUE (name.isNotEmpty()) << "program " << i;
        names.addIfNotAlreadyThere (name);
    }
    EXPECT_EQ (names.size(), 17) << "program names repeat: " << names.joinIntoString (", ");
    EXPECT_EQ (plugin->getProgramName (0), "Init");
    EXPECT_EQ (plugin->getProgramName (16), "60s Lead");
    EXPECT_EQ (plugin->getCurrentProgram(), 0);

    // A program chosen by the host moves the parameters and is reported back.
    auto* drive1 = parameterFor (*plugin, "drive1");
    ASSERT_NE (drive1, nullptr);
    const auto initDrive = drive1->getValue();
    plugin->setCurrentProgram (12);
    EXPECT_EQ (plugin->getCurrentProgram(), 12);
    EXPECT_NE (drive1->getValue(), initDrive) << "\"Power Chord\" drives band 1 hard";
    EXPECT_EQ (drive1->getText (drive1->getValue(), 32), "+20.0 dB");
}

TEST_F (Vst3Host, ProcessesStereoAndMonoWithTheReportedLatency)
{
    struct Case
    {
        const char* what;
        juce::AudioChannelSet set;
    };
    for (const auto& c :
         { Case { "stereo", juce::AudioChannelSet::stereo() }, Case { "mono", juce::AudioChannelSet::mono() } })
    {
        SCOPED_TRACE (c.what);
        plugin->releaseResources();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.set);
        layout.outputBuses.add (c.set);
        ASSERT_TRUE (plugin->setBusesLayout (layout));
        const auto channels = c.set.size();

        // Dry output: the phase-matched band sum, which carries the signal through
        // unchanged but for the latency. Crossovers sit low so their all-pass phase
        // turn stays out of the way of the noise's broad band.
        plugin->prepareToPlay (sampleRate, blockSize);
        for (const auto& [id, value] : { std::pair<const char*, float> { "mix", 0.0f },
                                         { "xover1", 0.0f },
                                         { "xover2", 0.0f },
                                         { "xover3", 0.0f },
                                         { "drive1", 1.0f } })
            setHostValue (*parameterFor (*plugin, id), value);

        const auto latency = plugin->getLatencySamples();
        EXPECT_GE (latency, 0);
        EXPECT_LT (latency, 4096);

        constexpr int numBlocks = 96;
        const auto input = bandLimitedNoise (numBlocks * blockSize, 7);
        std::vector<std::vector<float>> output ((size_t) channels);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        bool finite = true;
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, input.data() + b * blockSize, blockSize);
            plugin->processBlock (buffer, midi);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto s = buffer.getSample (ch, i);
                    finite = finite && std::isfinite (s);
                    output[(size_t) ch].push_back (s);
                }
        }
        ASSERT_TRUE (finite);
        EXPECT_EQ (plugin->getLatencySamples(), latency) << "latency moved while playing";

        // The delay at which output best matches input must be the delay the host was told.
        const int start = numBlocks * blockSize / 2;
        const int length = numBlocks * blockSize - start;
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto& out = output[(size_t) ch];
            int bestLag = -1;
            double best = 0.0, inEnergyAtBest = 0.0;
            for (int lag = 0; lag < 2048; ++lag)
            {
                double cross = 0.0, inEnergy = 0.0;
                for (int i = start; i < start + length; ++i)
                {
                    cross += (double) out[(size_t) i] * input[(size_t) (i - lag)];
                    inEnergy += (double) input[(size_t) (i - lag)] * input[(size_t) (i - lag)];
                }
                if (cross > best)
                {
                    best = cross;
                    bestLag = lag;
                    inEnergyAtBest = inEnergy;
                }
            }
            double outEnergy = 0.0;
            for (int i = start; i < start + length; ++i)
                outEnergy += (double) out[(size_t) i] * out[(size_t) i];

            ASSERT_GT (outEnergy, 0.0) << "channel " << ch << " is silent";
            const auto correlation = best / std::sqrt (outEnergy * inEnergyAtBest);
            EXPECT_GT (correlation, 0.9) << "channel " << ch << " does not carry the input";
            EXPECT_NEAR (bestLag, latency, 1) << "channel " << ch;
            std::cout << "[ NOTE     ] " << c.what << " channel " << ch << ": reported latency " << latency
                      << ", measured delay " << bestLag << ", correlation " << correlation << "\n";
        }
        plugin->releaseResources();
    }
}

namespace
{
    // Counts the latency changes the plug-in reports to its host.
    struct LatencyWatcher : juce::AudioProcessorListener
    {
        std::atomic<int> changes { 0 };
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++changes;
        }
    };

    // The delay of a click through the plug-in as it stands, in samples: where the output peaks.
    int clickDelay (juce::AudioPluginInstance& plugin)
    {
        constexpr int clickAt = 6000; // past any fade a mode switch has left running
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int peakAt = -1;
        float peak = 0.0f;
        for (int start = 0; start < 24 * blockSize; start += blockSize)
        {
            buffer.clear();
            if (clickAt >= start && clickAt < start + blockSize)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, clickAt - start, 0.5f);
            plugin.processBlock (buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                if (std::abs (buffer.getSample (0, i)) > peak)
                {
                    peak = std::abs (buffer.getSample (0, i));
                    peakAt = start + i;
                }
        }
        return peak > 0.2f ? peakAt - clickAt : -1;
    }
} // namespace

TEST_F (Vst3Host, AQualitySwitchReachesTheHostAsTheLatencyItThenHears)
{
    LatencyWatcher watcher;
    plugin->addListener (&watcher);
    plugin->prepareToPlay (sampleRate, blockSize);
    // The clean band sum with the crossovers low: a click comes out a click, delayed.
    for (const auto& [id, value] :
         { std::pair<const char*, float> { "mix", 0.0f }, { "xover1", 0.0f }, { "xover2", 0.0f }, { "xover3", 0.0f } })
        setHostValue (*parameterFor (*plugin, id), value);
    auto* quality = parameterFor (*plugin, "quality");
    ASSERT_NE (quality, nullptr);

    const auto standard = plugin->getLatencySamples();
    EXPECT_EQ (clickDelay (*plugin), standard);

    // The mode changes from the host's side; the plug-in tells the host of the new latency
    // from its message thread, and the host prepares again, as a DAW does on that news.
    for (const float mode : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (mode > 0.5f ? "to High" : "back to Standard");
        const auto changesBefore = watcher.changes.load();
        const auto latencyBefore = plugin->getLatencySamples();
        setHostValue (*quality, mode);
        // The plug-in reports the new latency once its audio has gone silent, and plays the
        // new mode only after that.
        juce::AudioBuffer<float> silence (2, blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < 50; ++i)
        {
            silence.clear();
            plugin->processBlock (silence, midi);
            pumpMessages (2);
        }

        const auto reported = plugin->getLatencySamples();
        if (mode < 0.5f)
        {
            EXPECT_EQ (reported, standard);
        }
        else
        {
            EXPECT_NE (reported, standard) << "the modes' latencies no longer differ";
        }
        EXPECT_EQ (watcher.changes.load() - changesBefore, reported != latencyBefore ? 1 : 0);
        EXPECT_EQ (clickDelay (*plugin), reported) << "without a re-prepare";

        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
        EXPECT_EQ (plugin->getLatencySamples(), reported) << "the re-prepare lost the latency";
        EXPECT_EQ (clickDelay (*plugin), reported);
        std::cout << "[ NOTE     ] " << (mode > 0.5f ? "High" : "Standard") << ": reported latency " << reported
                  << " (Standard " << standard << ")\n";
    }
    plugin->removeListener (&watcher);
}

namespace
{
    using Stereo = std::array<std::vector<float>, 2>;

    // Both channels through the hosted plug-in in blocks of 256; `beforeBlock (start)` sets
    // parameters between callbacks, as a host's automation does.
    Stereo runThrough (juce::AudioPluginInstance& plugin, const Stereo& input,
                       const std::function<void (int)>& beforeBlock)
    {
        constexpr int block = 256;
        Stereo output;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start + block <= (int) input[0].size(); start += block)
        {
            beforeBlock (start);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, block);
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                output[(size_t) ch].insert (output[(size_t) ch].end(), buffer.getReadPointer (ch),
                                            buffer.getReadPointer (ch) + block);
        }
        return output;
    }

    float largestStep (const std::vector<float>& x, size_t from, size_t to)
    {
        float step = 0.0f;
        for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
            step = std::max (step, std::abs (x[i] - x[i - 1]));
        return step;
    }
} // namespace

TEST_F (Vst3Host, ItsBypassKeepsTimeFadesAndLeavesNothingStaleAtEveryRateInBothModes)
{
    constexpr double pi = 3.14159265358979323846;
    auto* bypass = parameterFor (*plugin, "bypass");
    auto* quality = parameterFor (*plugin, "quality");
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (quality, nullptr);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float mode : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + (mode > 0.5f ? "High" : "Standard"));
            plugin->releaseResources();
            setHostValue (*bypass, 0.0f);
            setHostValue (*quality, mode);
            for (int b = 1; b <= 4; ++b)
                setHostValue (*parameterFor (*plugin, "drive" + juce::String (b)), 0.75f);
            plugin->prepareToPlay (rate, 256);
            const auto latency = plugin->getLatencySamples();
            const auto at = [rate] (double seconds) { return (int) (seconds * rate) / 256 * 256; };

            // Different sines per channel, a click 30 samples before the first bypass-on.
            Stereo input;
            for (int i = 0; i < at (1.4); ++i)
            {
                const auto t = (double) i / rate;
                input[0].push_back ((float) (0.5 * std::sin (2.0 * pi * 701.0 * t)));
                input[1].push_back ((float) (0.3 * std::sin (2.0 * pi * 1130.0 * t + 1.0)));
            }
            input[0][(size_t) at (0.2) - 30] += 0.4f;
            input[1][(size_t) at (0.2) - 30] -= 0.4f;

            std::vector<std::pair<double, float>> moves { { 0.2, 1.0f }, { 0.4, 0.0f }, { 0.5, 1.0f }, { 0.6, 0.0f } };
            const auto output = runThrough (*plugin, input, [&] (int start) {
                for (const auto& [t, value] : moves)
                    if (start == at (t))
                        setHostValue (*bypass, value);
                if (start == at (0.8) || start == at (1.1))
                    setHostValue (*quality, start == at (0.8) ? 1.0f - mode : mode);
                pumpMessages (1);
            });
            EXPECT_EQ (plugin->getLatencySamples(), latency);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                SCOPED_TRACE ("channel " + std::to_string (ch));
                // Bypassed and settled: the input, delayed by exactly the reported latency.
                for (auto i = (size_t) at (0.25); i < (size_t) at (0.4); ++i)
                    ASSERT_EQ (output[ch][i], input[ch][i - (size_t) latency]) << "sample " << i;
                // The click played just before bypass-on never comes out after bypass-off:
                // the processed sine alone is there (its steps stay the steady signal's).
                const auto steadyStep = largestStep (output[ch], (size_t) at (0.1), (size_t) at (0.19));
                const auto dryStep = largestStep (input[ch], (size_t) at (0.25), (size_t) at (0.39));
                EXPECT_LE (largestStep (output[ch], (size_t) at (0.4), (size_t) at (0.5)), steadyStep + 0.01f);
                // Every toggle and the quality switch and back: no step beyond the signals' own.
                EXPECT_LE (largestStep (output[ch], (size_t) at (0.4), output[ch].size()),
                           std::max (steadyStep, dryStep) + 0.01f);
            }
        }
    setHostValue (*bypass, 0.0f);
}

TEST_F (Vst3Host, OpensAndClosesItsEditor)
{
    plugin->prepareToPlay (sampleRate, blockSize);

    // Without a window first, as hosts that build the editor before showing it do.
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin->getActiveEditor(), editor.get());
        EXPECT_EQ (plugin->createEditorIfNeeded(), editor.get()) << "a second editor was made";
    }
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // Then twice inside a real top-level window, closing it in between: the first opens at
    // the design size, the second at the size the first was left at.
    juce::Rectangle<int> leftAt { 1120, 760 };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("ZR-4 host test", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor, true);
        window.setVisible (true);
        pumpMessages (300);

        EXPECT_TRUE (editor->isShowing());
        EXPECT_GT (editor->getWidth(), 100);
        EXPECT_GT (editor->getHeight(), 100);

        EXPECT_EQ (editor->getWidth(), leftAt.getWidth());
        EXPECT_EQ (editor->getHeight(), leftAt.getHeight());
        EXPECT_TRUE (editor->isResizable());

        // The host asks the plug-in's view to constrain every size it proposes.
        struct Proposal
        {
            int w, h, minW, maxW;
        };
        for (const auto& p : { Proposal { 300, 200, 784, 784 }, Proposal { 3000, 2000, 1680, 1680 },
                               Proposal { 1400, 600, 784, 1680 } })
        {
            auto* constrainer = editor->getConstrainer();
            ASSERT_NE (constrainer, nullptr);
            constrainer->setBoundsForComponent (editor, { 0, 0, p.w, p.h }, false, false, true, true);
            pumpMessages (50);
            EXPECT_GE (editor->getWidth(), p.minW) << p.w << "x" << p.h;
            EXPECT_LE (editor->getWidth(), p.maxW) << p.w << "x" << p.h;
            EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1120.0 / 760.0, 0.01)
                << editor->getWidth() << "x" << editor->getHeight();
        }

        leftAt = editor->getLocalBounds();
        EXPECT_NE (leftAt, juce::Rectangle<int> (1120, 760));
        window.setVisible (false);
        drainBeforeClosingEditor();
        window.clearContentComponent();
        drainBeforeClosingEditor();
        delete editor;
        pumpMessages (50);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }
}

TEST_F (Vst3Host, StateRoundTripsThroughTheHostIntoAFreshInstance)
{
    plugin->prepareToPlay (sampleRate, blockSize);

    plugin->setCurrentProgram (7);
    ASSERT_EQ (plugin->getCurrentProgram(), 7);

    // Edits after the program change, to values no program uses.
    const std::pair<const char*, float> edits[] { { "drive1", 0.9f }, { "shape3", 1.0f },  { "mute2", 1.0f },
                                                  { "xover2", 0.3f }, { "output", 0.25f }, { "bmix4", 0.4f },
                                                  { "quality", 1.0f } };
    for (const auto& [id, value] : edits)
        setHostValue (*parameterFor (*plugin, id), value);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto other = loadBundle();
    ASSERT_NE (other->instance, nullptr) << other->error;
    auto& fresh = *other->instance;
    fresh.prepareToPlay (sampleRate, blockSize);

    // The fresh instance starts elsewhere, so equality afterwards proves the restore.
    EXPECT_EQ (fresh.getCurrentProgram(), 0);
    for (const auto& [id, value] : edits)
        EXPECT_GT (std::abs (parameterFor (fresh, id)->getValue() - value), 0.05f) << id;

    fresh.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (fresh.getCurrentProgram(), 7);
    for (const auto& [id, name] : expectedParameters())
        EXPECT_NEAR (parameterFor (fresh, id)->getValue(), parameterFor (*plugin, id)->getValue(), 1.0e-4f) << id;
    for (const auto& [id, value] : edits)
        EXPECT_NEAR (parameterFor (fresh, id)->getValue(), value, 1.0e-4f) << id;

    // Restoring into the instance that saved it changes nothing either.
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (plugin->getCurrentProgram(), 7);
    for (const auto& [id, value] : edits)
        EXPECT_NEAR (parameterFor (*plugin, id)->getValue(), value, 1.0e-4f) << id;

    // Junk from the host is ignored.
    const char junk[] = "not a state chunk at all";
    fresh.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (fresh.getCurrentProgram(), 7);
    for (const auto& [id, value] : edits)
        EXPECT_NEAR (parameterFor (fresh, id)->getValue(), value, 1.0e-4f) << id;

    fresh.releaseResources();
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const testsupport::WindowManagerAtoms atoms;
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
