#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zr::test
{
// Ends the test run with a message naming the case when one case takes longer than a
// generous limit: a restore that never returns fails the suite instead of stalling it.
// Nothing is timed; the limit is orders of magnitude above a case's normal run.
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds limitPerCase) : limit (limitPerCase), thread ([this] { watch(); }) {}

    ~Watchdog()
    {
        {
            const std::lock_guard lock (mutex);
            finished = true;
        }
        wake.notify_one();
        thread.join();
    }

    // Starts the clock again for the case now running.
    void enter (std::string caseName)
    {
        const std::lock_guard lock (mutex);
        current = std::move (caseName);
        deadline = std::chrono::steady_clock::now() + limit;
    }

private:
    void watch()
    {
        std::unique_lock lock (mutex);
        while (! finished)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                std::fprintf (stderr, "Watchdog: \"%s\" still running after %lld s, a hang\n", current.c_str(),
                              (long long) limit.count());
                std::fflush (stderr);
                std::abort();
            }
            wake.wait_for (lock, std::chrono::milliseconds (100));
        }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::string current = "start";
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + limit;
    std::thread thread;
};
} // namespace zr::test
