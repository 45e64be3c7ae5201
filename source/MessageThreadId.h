#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace zr
{
// Whether the calling thread is the message thread, asked without a lock: the framework's
// own check takes a mutex, which the audio thread must never do. The id is noted on the
// message thread (whenever it passes by) and only compared anywhere else.
class MessageThreadId
{
public:
    // Notes the calling thread when it is the message thread. Takes the framework's lock:
    // never call it on the audio thread.
    void noteIfMessageThread()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            id.store (juce::Thread::getCurrentThreadId());
    }

    // True on the thread last noted. No lock, no allocation.
    bool isCurrent() const noexcept
    {
        const auto noted = id.load();
        return noted != nullptr && noted == juce::Thread::getCurrentThreadId();
    }

private:
    std::atomic<juce::Thread::ThreadID> id { nullptr };
};
} // namespace zr
