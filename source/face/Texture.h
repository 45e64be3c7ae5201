#pragma once

#include "face/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Procedural surfaces and wear: painted steel panels, scratches, rust runs, dents,
// screws, rivets and worn lettering. Every random choice is seeded, so a face
// painted twice looks the same.
namespace zr::tex
{
// What a generated panel looks like.
struct PanelSpec
{
    juce::Colour base; // enamel colour; alpha ignored
    float wear = 0.0f;  // paint chipped off, everywhere and towards the border
    float rust = 0.0f;  // rust grown, everywhere and towards the border
    float edge = 0.0f;  // width of the border zone (logical pixels)
    float grime = 0.0f; // darkening near the border and in blotches
    uint32_t seed = 0;  // noise pattern
};

// An opaque ARGB image of roundToInt(width * scale) x roundToInt(height * scale)
// pixels showing a chipped, rusted and grimy enamelled panel. Rows are spread over
// worker threads; the result never depends on how many.
juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec);

// The same with an explicit worker count (clamped to 1 ... 8).
juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int workers);

// How many workers batteredPanel uses on a machine reporting this many hardware threads.
int panelWorkerCount (unsigned int hardwareThreads) noexcept;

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

// Scratched metal grooves wandering across an area. Draws nothing for count < 1.
void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, unsigned int seed, float strength);

// Three rust runs hanging from a point.
void rustDrip (juce::Graphics& g, juce::Point<float> top, float length, float spread, unsigned int seed);

// A shallow hollow: a shaded upper-left wall and a lit lower-right one.
void dent (juce::Graphics& g, juce::Point<float> centre, float radius);

// A rust-spotted screw head with a slot or a cross, turned by angle (radians).
void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, unsigned int seed);

// A domed rivet head with its shadow; shaped for radius 3.2 and scaled with the radius.
void rivet (juce::Graphics& g, juce::Point<float> centre, float radius);

// A silk-screened caption with seeded wear (blotches, pits, grain) and optionally an
// unworn dark shadow copy. With shadow on, g keeps the shadow's font and colour.
void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow);

// The random choices behind the seeded painters, exposed so their draw order can be checked.
namespace detail
{
struct Scratch
{
    juce::Path path;
    int segments = 0;
    float width = 0.0f;
    float opacity = 0.0f;
};

// One scratch, taking 6 + segments draws from rng.
Scratch nextScratch (juce::Random& rng, juce::Rectangle<float> area, float strength);

struct Drip
{
    float x = 0.0f;
    float length = 0.0f;
    float width = 0.0f;
};

// One rust run, taking 3 draws from rng.
Drip nextDrip (juce::Random& rng, juce::Point<float> top, float length, float spread);

struct ScrewSpot
{
    juce::Point<float> centre;
    float diameter = 0.0f;
    float opacity = 0.0f;
};

struct ScrewHead
{
    std::array<ScrewSpot, 10> spots;
    bool cross = false;
};

// A screw head's rust spots and slot choice, taking 41 draws from rng.
ScrewHead nextScrewHead (juce::Random& rng, juce::Point<float> centre, float radius);

// The worn print of wornText: the text at three times the area's size with its opacity
// eaten away; no image for an empty text or area.
juce::Image wornMask (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour,
                      juce::Justification justification, float wear);

// Starts one panel worker; may throw std::system_error like std::thread does.
using ThreadStarter = std::function<std::thread (std::function<void()>)>;

// batteredPanel with the thread start replaceable, so a failing start can be exercised.
juce::Image batteredPanel (int width, int height, float scale, const PanelSpec& spec, int workers,
                           const ThreadStarter& startThread);
} // namespace detail
} // namespace zr::tex
