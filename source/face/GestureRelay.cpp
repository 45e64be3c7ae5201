/*
 * Carries gesture starts and ends from the thread that makes them to the attached receivers.
 * arrive() takes a snapshot of the parameter and either delivers it at once or pushes it into a
 * ring of slots that deliverPending() empties later. The slots must be numbered before the
 * constructor starts listening, and a receiver must detach before it is destroyed, as only its
 * pointer is kept.
 */
#include "face/GestureRelay.h"

#include <algorithm>

namespace zr
{
namespace
{
    // Often enough that a gesture made on another thread is in the history before a user
    // could reach for undo.
    constexpr int deliveryPollMs = 50;
} // namespace

GestureRelay::GestureRelay (juce::AudioProcessor& p) : processor (p)
{
    for (std::size_t i = 0; i < capacity; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
    messageThread.noteIfMessageThread();
    processor.addListener (this);
}

GestureRelay::~GestureRelay()
{
    stopTimer();
    processor.removeListener (this);
}

void GestureRelay::attach (Receiver& receiver)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    messageThread.noteIfMessageThread();
    if (receivers.empty())
    {
        Gesture stale {};
        while (pop (stale))
        {
        }
        startTimer (deliveryPollMs);
    }
    receivers.push_back (&receiver);
}

void GestureRelay::detach (Receiver& receiver)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    receivers.erase (std::remove (receivers.begin(), receivers.end(), &receiver), receivers.end());
    if (receivers.empty())
        stopTimer();
}

void GestureRelay::deliverPending()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    Gesture g {};
    while (pop (g))
        deliver (g);
}

void GestureRelay::deliver (const Gesture& g)
{
    // A receiver may detach another while hearing a gesture (an undo that closes nothing
    // today, but the copy keeps the walk safe).
    const auto listening = receivers;
    // The copy may still hold a receiver detached during this walk, perhaps already destroyed, so
    // the live list is searched before the pointer is used.
    for (auto* receiver : listening)
        if (std::find (receivers.begin(), receivers.end(), receiver) != receivers.end())
            receiver->gesture (g);
}

void GestureRelay::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    arrive (index, true);
}

void GestureRelay::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) { arrive (index, false); }

void GestureRelay::arrive (int index, bool begins)
{
    const auto& all = processor.getParameters();
    if (! juce::isPositiveAndBelow (index, all.size()))
        return;
    // The value is read now, since the parameter may have moved on by the time a queued gesture is
    // delivered.
    const Gesture g { index, begins, all[index]->getValue() };

    if (messageThread.isCurrent())
    {
        // What came from other threads first, so receivers hear gestures in order.
        deliverPending();
        deliver (g);
    }
    else
    {
        push (g);
    }
}

bool GestureRelay::push (const Gesture& g) noexcept
{
    auto position = writePosition.load (std::memory_order_relaxed);
    for (;;)
    {
        auto& slot = slots[position % capacity];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        // Position 256 uses slot 0: its sequence is 256 once pop() has freed it (lag 0), still 1
        // while gesture 0 waits unread (lag -255, full), and 257 if another writer has just filled
        // it (lag 1).
        const auto lag = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;
        if (lag == 0)
        {
            // Claims the position for this thread; a failed exchange loads the current one and the
            // loop tries again.
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                slot.gesture = g;
                // Stored after the gesture: the release pairs with the acquire in pop(), which
                // must not see the number before the data.
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lag < 0)
        {
            return false; // full: the message thread has fallen a whole queue behind
        }
        else
        {
            position = writePosition.load (std::memory_order_relaxed);
        }
    }
}

bool GestureRelay::pop (Gesture& g) noexcept
{
    const auto position = readPosition.load (std::memory_order_relaxed);
    auto& slot = slots[position % capacity];
    // A slot claimed but not yet filled also counts as empty, so later gestures wait behind it and
    // the order holds.
    if (slot.sequence.load (std::memory_order_acquire) != position + 1)
        return false;
    g = slot.gesture;
    slot.sequence.store (position + capacity, std::memory_order_release);
    readPosition.store (position + 1, std::memory_order_relaxed);
    return true;
}
} // namespace zr
