#pragma once

#include "MessageThreadId.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

namespace zr
{
// The processor's one listener for change gestures, added when the processor is made and
// removed when it goes. The framework walks a processor's listeners without a lock, on
// whatever thread sets a parameter (a host's audio thread included), so no editor may add
// or remove one of its own while the processor lives: an editor's history attaches here.
//
// Receivers hear every gesture on the message thread alone. One made there reaches them at
// once; one made on any other thread waits in a lock-free queue (which drops gestures
// beyond its capacity rather than wait) until the message thread empties it: at its next
// gesture, at a receiver's deliverPending(), or on a timer that runs while one is attached.
class GestureRelay : private juce::AudioProcessorListener, private juce::Timer
{
public:
    struct Gesture
    {
        int index;   // the parameter's index
        bool begins; // its start, or else its end
        float value; // the parameter's normalised value as the gesture came
    };

    struct Receiver
    {
        virtual ~Receiver() = default;
        virtual void gesture (const Gesture& g) = 0;
    };

    explicit GestureRelay (juce::AudioProcessor& processor);
    ~GestureRelay() override;

    // Message thread only. Gestures still queued when a receiver attaches came before it
    // and are dropped.
    void attach (Receiver& receiver);
    void detach (Receiver& receiver);
    void deliverPending();

    static constexpr std::size_t capacity = 256;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void timerCallback() override { deliverPending(); }

    void arrive (int index, bool begins);
    void deliver (const Gesture& g);

    // A bounded queue for any number of producing threads and the message thread as its
    // one consumer: each slot's sequence number says whether it is free to write (equal to
    // the writer's position) or holds a gesture (one past it).
    struct Slot
    {
        std::atomic<std::size_t> sequence { 0 };
        Gesture gesture {};
    };
    bool push (const Gesture& g) noexcept;
    bool pop (Gesture& g) noexcept;

    std::array<Slot, capacity> slots;
    std::atomic<std::size_t> writePosition { 0 };
    std::atomic<std::size_t> readPosition { 0 };
    // Gestures may arrive on the audio thread, where the framework's own check would lock.
    MessageThreadId messageThread;

    juce::AudioProcessor& processor;
    std::vector<Receiver*> receivers; // message thread only
};
} // namespace zr
