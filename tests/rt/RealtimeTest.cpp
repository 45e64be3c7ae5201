// The audio callback must not allocate or lock: every allocation made on this thread while
// processBlock runs is counted, through the global operator new/delete and through
// the C allocator that JUCE's heap blocks use directly, and so is every mutex it takes
// (the framework's critical sections and std::mutex alike end in pthread_mutex_lock).
#include "PluginProcessor.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool counting = false;
std::atomic<long> allocations { 0 };
std::atomic<long> releases { 0 };
std::atomic<long> locks { 0 };

void noteAllocation()
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void noteRelease (void* p)
{
    if (counting && p != nullptr)
        releases.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size)
{
    noteAllocation();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t align)
{
    noteAllocation();
    void* p = nullptr;
    if (posix_memalign (&p, juce::jmax (sizeof (void*), (std::size_t) align), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}

void release (void* p)
{
    noteRelease (p);
    __libc_free (p);
}
} // namespace

extern "C"
{
void* malloc (size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    noteRelease (p);
    __libc_free (p);
}

// The C library's own, found once (the first lock may come before any static constructor).
using MutexCall = int (*) (pthread_mutex_t*);
static MutexCall libraryCall (MutexCall& cached, const char* name)
{
    if (cached == nullptr)
        cached = reinterpret_cast<MutexCall> (dlsym (RTLD_NEXT, name));
    return cached;
}
static MutexCall libraryLock = nullptr, libraryTryLock = nullptr;

int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    if (counting)
        locks.fetch_add (1, std::memory_order_relaxed);
    return libraryCall (libraryLock, "pthread_mutex_lock") (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    if (counting)
        locks.fetch_add (1, std::memory_order_relaxed);
    return libraryCall (libraryTryLock, "pthread_mutex_trylock") (mutex);
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t align) { return allocateAligned (size, align); }
void* operator new[] (std::size_t size, std::align_val_t align) { return allocateAligned (size, align); }
#if ! defined(__cpp_sized_deallocation)
// Without sized deallocation (clang's default) <new> does not declare these four.
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace
{
struct Counts
{
    long allocations, releases, locks;

    Counts& operator+= (const Counts& more) noexcept
    {
        allocations += more.allocations;
        releases += more.releases;
        locks += more.locks;
        return *this;
    }
};

template <typename Fn>
Counts countDuring (Fn&& fn)
{
    allocations = 0;
    releases = 0;
    locks = 0;
    counting = true;
    fn();
    counting = false;
    return { allocations.load(), releases.load(), locks.load() };
}

void setParam (zr::ZR4Processor& p, const juce::String& paramId, float value)
{
    auto* param = p.apvts.getParameter (paramId);
    ASSERT_NE (param, nullptr);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.8f * (random.nextFloat() * 2.0f - 1.0f));
}

// Everything a host might do between callbacks; the callbacks themselves are counted.
class RealtimeRun
{
public:
    RealtimeRun (int channels, int preparedBlock) : buffer (3, 4 * preparedBlock)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }
        processor.prepareToPlay (48000.0, preparedBlock);
    }

    // One host callback of `samples` samples on `channels` buffer channels, with
    // `broken` written over a few of them when given.
    Counts process (int samples, int channels, std::optional<float> broken = {})
    {
        fillNoise (buffer, random);
        if (broken && samples > 0)
            for (int ch = 0; ch < channels; ++ch)
                for (int i = ch; i < samples; i += 7)
                    buffer.setSample (ch, i, *broken);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, 0, samples);
        return countDuring ([&] { processor.processBlock (block, midi); });
    }

    zr::ZR4Processor processor;
    juce::Random random { 99 };

private:
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

std::string describe (int channels, int samples)
{
    return std::to_string (channels) + " ch, " + std::to_string (samples) + " samples";
}
} // namespace

TEST (Realtime, TheCounterSeesAllocations)
{
    // Guards the guard: a plain allocation on this thread must show up.
    // The pointers escape so the compiler cannot drop the allocations.
    const auto escape = [] (void* p) { asm volatile("" : : "g"(p) : "memory"); };
    const auto counts = countDuring ([&] {
        auto* block = std::malloc (64);
        escape (block);
        auto vector = std::make_unique<std::vector<int>> (100);
        escape (vector->data());
        juce::HeapBlock<float> heap (256, true);
        escape (heap.get());
        std::free (block);
    });
    EXPECT_GE (counts.allocations, 3);
    EXPECT_GE (counts.releases, 3);

    // And a lock taken on this thread, the framework's and the standard library's alike.
    juce::CriticalSection section;
    std::mutex mutex;
    const auto locked = countDuring ([&] {
        const juce::ScopedLock hold (section);
        const std::lock_guard<std::mutex> guard (mutex);
    });
    EXPECT_GE (locked.locks, 2);
}

TEST (Realtime, ProcessBlockAllocatesNothingAtAnyBlockSize)
{
    // Sizes include blocks longer than the prepared one, which a careless host may send.
    const int sizes[] { 1, 2, 63, 64, 333, 512, 4095, 4096, 4097, 10000 };

    for (const int channels : { 1, 2 })
    {
        RealtimeRun run (channels, 4096);
        for (const int samples : sizes)
        {
            const auto counts = run.process (samples, channels);
            EXPECT_EQ (counts.allocations, 0) << describe (channels, samples);
            EXPECT_EQ (counts.releases, 0) << describe (channels, samples);
        }

        // A zero-length block and a buffer with a surplus channel.
        EXPECT_EQ (run.process (0, channels).allocations, 0);
        EXPECT_EQ (run.process (512, 3).allocations, 0);

        // After releaseResources the old set-up is used, still without allocating.
        run.processor.releaseResources();
        EXPECT_EQ (run.process (512, channels).allocations, 0);
    }
}

TEST (Realtime, FeedingTheSpectrumAllocatesNothingWhicheverSignalItTakes)
{
    // Blocks far longer than the feed holds wrap it several times.
    for (const auto source : { zr::SpectrumSource::input, zr::SpectrumSource::output, zr::SpectrumSource::off })
        for (const int channels : { 1, 2 })
        {
            RealtimeRun run (channels, 10000); // room in its buffer for the longest block
            run.processor.spectrumSource = source;
            for (const int samples : { 1, 512, 4097, 40000 })
            {
                const auto counts = run.process (samples, channels);
                EXPECT_EQ (counts.allocations, 0) << (int) source << ", " << describe (channels, samples);
                EXPECT_EQ (counts.releases, 0) << (int) source << ", " << describe (channels, samples);
            }
            const auto written = run.processor.spectrumFeed.written();
            EXPECT_EQ (written, source == zr::SpectrumSource::off ? 0u : 1u + 512u + 4097u + 40000u);
        }
}

TEST (Realtime, ProgramChangesAndAutomationAllocateNothingInTheCallback)
{
    for (const int channels : { 1, 2 })
    {
        RealtimeRun run (channels, 512);

        for (int program = 0; program < run.processor.getNumPrograms(); ++program)
        {
            run.processor.setCurrentProgram (program);
            for (const int samples : { 512, 64, 1 })
                EXPECT_EQ (run.process (samples, channels).allocations, 0)
                    << "program " << program << ", " << describe (channels, samples);
        }

        // Every parameter moved to random values between callbacks, solos and mutes included.
        auto& params = run.processor.getParameters();
        for (int round = 0; round < 60; ++round)
        {
            for (auto* param : params)
                if (run.random.nextInt (3) == 0)
                    param->setValueNotifyingHost (run.random.nextFloat());
            if (round % 10 == 0)
                setParam (run.processor, zr::id::mix, 0.0f);

            const auto counts = run.process (1 + run.random.nextInt (512), channels);
            EXPECT_EQ (counts.allocations, 0) << "automation round " << round;
            EXPECT_EQ (counts.releases, 0) << "automation round " << round;
        }
    }
}

TEST (Realtime, RecoveringFromBrokenInputAllocatesNothing)
{
    const float broken[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 1.0e30f, std::numeric_limits<float>::max() };

    for (const int channels : { 1, 2 })
    {
        RealtimeRun run (channels, 512);
        for (const auto value : broken)
            for (const int samples : { 512, 1, 4097 })
            {
                const auto counts = run.process (samples, channels, value);
                EXPECT_EQ (counts.allocations, 0) << value << ", " << describe (channels, samples);
                EXPECT_EQ (counts.releases, 0) << value << ", " << describe (channels, samples);
                EXPECT_EQ (run.process (samples, channels).allocations, 0) << "after " << value;
            }

        // A parameter a host set to NaN drives the signal path itself non-finite; the
        // block is silenced and the path cleared, still without allocating.
        auto* drive = run.processor.apvts.getParameter ("drive2");
        const auto good = drive->getValue();
        drive->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (run.process (512, channels).allocations, 0) << describe (channels, 512);
        drive->setValueNotifyingHost (good);
        EXPECT_EQ (run.process (512, channels).allocations, 0) << describe (channels, 512);
    }
}

TEST (Realtime, UnpreparedProcessorAllocatesNothing)
{
    zr::ZR4Processor processor;
    juce::AudioBuffer<float> buffer (3, 256);
    juce::MidiBuffer midi;
    const auto counts = countDuring ([&] { processor.processBlock (buffer, midi); });
    EXPECT_EQ (counts.allocations, 0);
}

TEST (Realtime, QualitySwitchesThroughTheProcessorAllocateNothing)
{
    // Switches in both directions, one turned round mid-fade and one flipped twice within
    // a block, at block sizes that cut the fades and the settling anywhere.
    for (const int channels : { 1, 2 })
    {
        RealtimeRun run (channels, 512);
        run.processor.setCurrentProgram (13); // the heavy program: every band driven
        const float modes[] { 1, 0, 1, 1, 0, 0, 1, 0, 1, 0 };
        for (size_t s = 0; s < std::size (modes); ++s)
        {
            setParam (run.processor, zr::id::quality, modes[s]);
            for (int block = 0; block < (s % 3 == 0 ? 3 : 40); ++block)
            {
                const int samples = block % 4 == 0 ? 1 + run.random.nextInt (512) : 512;
                const auto counts = run.process (samples, channels);
                EXPECT_EQ (counts.allocations, 0) << "switch " << s << ", " << describe (channels, samples);
                EXPECT_EQ (counts.releases, 0) << "switch " << s << ", " << describe (channels, samples);
            }
        }
    }
}

// The engine alone in both quality modes, switching between them, changing the bands'
// models and the channel count: nothing allocated, nothing released.
TEST (Realtime, QualitySwitchesAllocateNothing)
{
    zr::Engine engine;
    zr::EngineSettings settings;
    engine.prepare (48000.0, 512, settings);
    juce::AudioBuffer<float> buffer (2, 4097);
    juce::Random random (9);
    fillNoise (buffer, random);

    for (int round = 0; round < 12; ++round)
    {
        settings.quality = round % 2 == 0 ? zr::Quality::high : zr::Quality::standard;
        for (auto& band : settings.bands)
            band.model = static_cast<zr::ShapeModel> ((round / 2) % zr::numShapeModels);
        const auto channels = 1 + round % 3 / 2;
        for (const int samples : { 512, 1, 4097, 37 })
        {
            const auto counts = countDuring (
                [&] { engine.process (buffer.getArrayOfWritePointers(), channels, samples, settings); });
            EXPECT_EQ (counts.allocations, 0) << round << ", " << samples;
            EXPECT_EQ (counts.releases, 0) << round << ", " << samples;
        }
    }
}

// As a host runs it: processBlock on an audio thread of its own, the bypass and the
// quality mode set from that thread the way the plug-in wrappers set them, while the
// message thread tells the host of each new latency. No callback allocates or locks, and
// every switch completes: the processor ends in the mode last asked for, with the host told
// that mode's latency.
TEST (Realtime, BypassTogglesAndQualitySwitchesOnAnAudioThreadAllocateAndLockNothing)
{
    for (const int channels : { 1, 2 })
    {
        RealtimeRun run (channels, 512);
        run.processor.setCurrentProgram (13);
        auto* bypass = run.processor.getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        auto* quality = run.processor.apvts.getParameter (zr::id::quality);

        std::atomic<bool> done { false };
        Counts seen {};
        std::thread audio ([&] {
            for (int block = 0; block < 600; ++block)
            {
                if (block % 50 == 0)
                    bypass->setValueNotifyingHost ((block / 50) % 2 == 1 ? 1.0f : 0.0f);
                if (block % 75 == 10)
                    quality->setValueNotifyingHost ((block / 75) % 2 == 0 ? 1.0f : 0.0f);
                const int samples = block % 4 == 0 ? 1 + run.random.nextInt (512) : 512;
                seen += run.process (samples, channels);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            done = true;
        });
        while (! done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        audio.join();

        EXPECT_EQ (seen.allocations, 0) << channels << " ch";
        EXPECT_EQ (seen.releases, 0) << channels << " ch";
        EXPECT_EQ (seen.locks, 0) << channels << " ch";

        // The last switch asked for High (block 535); a few more blocks let it finish.
        quality->setValueNotifyingHost (1.0f);
        std::thread tail ([&] {
            for (int block = 0; block < 40; ++block)
            {
                run.process (512, channels);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
        for (int i = 0; i < 40; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        tail.join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (run.processor.getLatencySamples(), run.processor.latencyOf (zr::Quality::high)) << channels << " ch";
    }
}

// A/B switches made on the message thread, as the face makes them, while an audio thread of
// its own plays across them: every callback through a fade out, its silent bottom and the
// fade in, bypassed or not, allocates and locks nothing.
TEST (Realtime, ComparisonSwitchesAllocateAndLockNothingInTheCallback)
{
    for (const int channels : { 1, 2 })
    {
        RealtimeRun run (channels, 512);
        run.processor.setCurrentProgram (13);
        run.processor.comparison().switchSlots();
        run.processor.setCurrentProgram (4); // B differs from A in shapes, edges and gains
        auto* bypass = run.processor.getBypassParameter();

        std::atomic<bool> done { false };
        Counts seen {};
        std::thread audio ([&] {
            for (int block = 0; block < 500; ++block)
            {
                const int samples = block % 3 == 0 ? 1 + run.random.nextInt (512) : 64;
                seen += run.process (samples, channels);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            done = true;
        });
        int switches = 0;
        while (! done)
        {
            run.processor.comparison().switchSlots();
            if (++switches % 7 == 0)
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (3);
        }
        audio.join();

        EXPECT_GT (switches, 20) << channels << " ch";
        EXPECT_EQ (seen.allocations, 0) << channels << " ch";
        EXPECT_EQ (seen.releases, 0) << channels << " ch";
        EXPECT_EQ (seen.locks, 0) << channels << " ch";
    }
}
