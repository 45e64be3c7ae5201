#pragma once

#include "face/texture/BatteredPanel.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zr::tex
{
// Several panels made together, each the image batteredPanel makes for its arguments. Their
// rows are cut into bands that the helper threads and any thread asking for a panel take in
// turn, the listed order first, so the first panels are ready first and every core keeps
// working while the asking thread draws what is already done.
class PanelSet
{
public:
    struct Request
    {
        int width, height;
        float scale;
        PanelSpec spec;
    };

    explicit PanelSet (const std::vector<Request>& requests);
    ~PanelSet(); // joins the helpers

    // Starts up to `helpers` threads that take bands until none are left; a thread that cannot
    // be started leaves its share to the others.
    void start (int helpers);

    // The complete panel (invalid for a request with nothing to paint): renders bands while
    // any are left, then waits for the ones still being rendered by others.
    juce::Image get (size_t index);

private:
    struct Panel;
    struct Worker; // a thread's scratch space, kept from band to band
    struct Band
    {
        size_t panel;
        int begin, end;
    };

    bool renderNextBand (Worker& worker);

    std::vector<std::unique_ptr<Panel>> panels;
    std::vector<Band> bands;
    std::atomic<size_t> nextBand { 0 };
    std::mutex doneLock;
    std::condition_variable done;
    std::vector<std::thread> helperThreads;
};
} // namespace zr::tex
