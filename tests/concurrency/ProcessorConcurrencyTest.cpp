// The processor as a host drives it from two threads at once: parameters set and gestures
// made on the audio thread, as the plug-in wrappers make them between and during blocks,
// while the message thread opens and closes editors, sets states and programs and switches
// and copies the A/B settings.
// scripts/sanitize --thread runs this binary under ThreadSanitizer.
#include "PluginProcessor.h"
#include "face/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
constexpr double pi = 3.14159265358979323846;

// A host's audio thread: blocks of a stereo signal, and before each a parameter moved
// inside a gesture the way a wrapper moves it (setValueNotifyingHost on this thread).
struct AudioThread
{
    explicit AudioThread (zr::ZR4Processor& p) : processor (p) {}

    void start()
    {
        worker = std::thread ([this] { run(); });
    }
    void stop()
    {
        running.store (false);
        worker.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        const auto& params = processor.getParameters();
        double phase = 0.0;
        while (running.load())
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 2.0 * pi * 110.0 / 48000.0)
            {
                buffer.setSample (0, i, (float) (0.5 * std::sin (phase)));
                buffer.setSample (1, i, (float) (0.3 * std::sin (3.1 * phase)));
            }
            auto* param = params[random.nextInt (params.size())];
            param->beginChangeGesture();
            param->setValueNotifyingHost (random.nextFloat());
            processor.processBlock (buffer, midi);
            param->endChangeGesture();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite.fetch_add (1);
            blocks.fetch_add (1);
        }
    }

    zr::ZR4Processor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> nonFinite { 0 };
    std::thread worker;
};

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace

TEST (ProcessorConcurrency, AutomationOnTheAudioThreadWhileEditorsComeAndGoAndStatesAndProgramsAreSet)
{
    zr::ZR4Processor p;
    p.prepareToPlay (48000.0, 256);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    AudioThread audio (p);
    audio.start();
    // At least two seconds and a dozen editors; the first editor of the process draws the
    // face's picture, which takes seconds of its own under a sanitizer.
    int editors = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [started] { return std::chrono::steady_clock::now() - started; };
    while ((editors < 12 || elapsed() < std::chrono::seconds (2)) && elapsed() < std::chrono::seconds (60))
    {
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            pump (5);
        }
        ++editors;
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        p.setCurrentProgram (editors % p.getNumPrograms());
        p.comparison().switchSlots();
        if (editors % 3 == 0)
            p.comparison().copyToOther();
        juce::MemoryBlock state;
        p.getStateInformation (state);
        pump (1);
    }
    audio.stop();

    EXPECT_GE (editors, 12);
    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_EQ (audio.nonFinite.load(), 0);
}

TEST (ProcessorConcurrency, AGestureMadeOnTheAudioThreadBecomesOneUndoStepOnTheMessageThread)
{
    zr::ZR4Processor p;
    p.prepareToPlay (48000.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    auto& face = dynamic_cast<zr::ZR4Editor&> (*editor).face;
    auto* drive = p.apvts.getParameter ("drive1");
    const auto before = drive->getValue();

    std::thread host ([drive] {
        drive->beginChangeGesture();
        drive->setValueNotifyingHost (0.9f);
        drive->endChangeGesture();
    });
    host.join();
    // The history holds nothing until the message thread has taken the gesture.
    pump (200);

    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE (face.keyPressed (undo));
    EXPECT_EQ (drive->getValue(), before);
}
