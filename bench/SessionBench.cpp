// A session of many instances, as a producer builds one: N processors (default 50) prepared and
// processing 64-sample blocks, each one's editor opened (to the end of its first paint) and
// closed once, then eight editors open at once. Prints, side by side from one run, the memory
// per instance before and after the editors, the first open of the first and of a later
// instance, the session's CPU per block against the sum of every instance alone, and the cost
// of the eight open faces' frames. Usage: SessionBench [instances]
#include "face/PluginEditor.h"
#include "support/PixelTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int blockSize = 64;
constexpr double sampleRate = 48000.0;
constexpr int openAtOnce = 8;

double cpuMs (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
}
// The whole process's CPU: the first open's texture workers count too.
double processCpuMs() { return cpuMs (CLOCK_PROCESS_CPUTIME_ID); }
double threadCpuMs() { return cpuMs (CLOCK_THREAD_CPUTIME_ID); }
double wallMs()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

// Resident memory with the allocator's free pages given back, and the heap in use.
struct Memory
{
    double residentMb = 0.0;
    double heapMb = 0.0;

    Memory operator- (const Memory& o) const { return { residentMb - o.residentMb, heapMb - o.heapMb }; }
    Memory operator/ (double n) const { return { residentMb / n, heapMb / n }; }
};

Memory measureMemory()
{
    malloc_trim (0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    const auto info = mallinfo2();
    constexpr double mb = 1024.0 * 1024.0;
    return { (double) resident * (double) sysconf (_SC_PAGESIZE) / mb, (double) (info.uordblks + info.hblkhd) / mb };
}

void printLoad (const char* when)
{
    double load[3] {};
    if (getloadavg (load, 3) == 3)
        std::printf ("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

// The instances, each on a program of its own and fed its own stereo block of noise.
struct Session
{
    explicit Session (int n) : source (2, (int) sampleRate)
    {
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < source.getNumSamples(); ++i)
                source.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        for (int i = 0; i < n; ++i)
        {
            auto& p = *processors.emplace_back (std::make_unique<zr::ZR4Processor>());
            p.setCurrentProgram (i % p.getNumPrograms());
            p.prepareToPlay (sampleRate, blockSize);
            blocks.emplace_back (2, blockSize);
        }
        for (int k = 0; k < 50; ++k)
            processRound();
    }

    // One block of instance i, at the session's position in the noise.
    void process (size_t i)
    {
        for (int ch = 0; ch < 2; ++ch)
            blocks[i].copyFrom (ch, 0, source, ch, position, blockSize);
        processors[i]->processBlock (blocks[i], midi);
    }

    void advance() { position = (position + blockSize) % (source.getNumSamples() - blockSize); }

    void processRound()
    {
        for (size_t i = 0; i < processors.size(); ++i)
            process (i);
        advance();
    }

    std::vector<std::unique_ptr<zr::ZR4Processor>> processors;
    std::vector<juce::AudioBuffer<float>> blocks;
    juce::AudioBuffer<float> source;
    juce::MidiBuffer midi;
    int position = 0;
};

// An editor opened, painted whole once, as a host's window first shows it, and closed.
struct Open
{
    double cpu, wall, constructionCpu;
    long pageFaults; // minor faults: memory the process touched for the first time
};

long minorFaults()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

Open openPaintClose (zr::ZR4Processor& processor)
{
    // The host's window surface is there, and in memory, before the editor: neither its making
    // nor the first touch of its pages is the editor's.
    const auto size = processor.editorSize();
    juce::Image window (juce::Image::ARGB, size.x, size.y, false);
    window.clear (window.getBounds(), juce::Colours::black);

    const long faults0 = minorFaults();
    const double cpu0 = processCpuMs(), wall0 = wallMs();
    auto editor = std::make_unique<zr::ZR4Editor> (processor);
    const double built = processCpuMs();
    {
        juce::Graphics g (window);
        editor->paintEntireComponent (g, false);
    }
    const Open done { processCpuMs() - cpu0, wallMs() - wall0, built - cpu0, minorFaults() - faults0 };
    editor.reset();
    return done;
}

// The session's CPU per round of blocks (every instance one block) against the sum of every
// instance's CPU per block when it runs alone, its state warm. Interleaved, so both see the
// same machine; one ratio per repetition.
std::vector<double> sessionOverAlone (Session& session, int repetitions)
{
    constexpr int blocks = 100;
    std::vector<double> ratios;
    for (int r = 0; r < repetitions; ++r)
    {
        double alone = 0.0;
        for (size_t i = 0; i < session.processors.size(); ++i)
        {
            for (int k = 0; k < 10; ++k)
                session.process (i);
            const double t0 = threadCpuMs();
            for (int k = 0; k < blocks; ++k)
            {
                session.process (i);
                session.advance();
            }
            alone += (threadCpuMs() - t0) / blocks;
        }
        const double t0 = threadCpuMs();
        for (int k = 0; k < blocks; ++k)
            session.processRound();
        const double together = (threadCpuMs() - t0) / blocks;
        ratios.push_back (together / alone);
        std::printf ("  round of %zu blocks: %.4f ms together, %.4f ms as the sum alone: %.3fx\n",
                     session.processors.size(), together, alone, together / alone);
    }
    return ratios;
}

// Eight editors open at once, each in a window that repaints what its tick asks for.
struct OpenFaces
{
    OpenFaces (Session& session, size_t count)
    {
        for (size_t i = 0; i < count && i < session.processors.size(); ++i)
        {
            auto& p = *session.processors[i];
            p.inputLevel = 0.0f;
            p.outputLevel = 0.0f;
            p.clipFlag = false;
            editors.push_back (std::make_unique<zr::ZR4Editor> (p));
            windows.push_back (std::make_unique<pixeltest::HostWindow> (*editors.back()));
        }
    }

    ~OpenFaces()
    {
        windows.clear();
        editors.clear();
    }

    // One tick and its repaint of face i; returns the window pixels repainted.
    double frame (size_t i)
    {
        const auto areas = windows[i]->repaintAfter ([&] { editors[i]->face.tick (0.033f); });
        double pixels = 0.0;
        for (const auto& r : areas)
            pixels += (double) r.getWidth() * (double) r.getHeight();
        return pixels;
    }

    std::vector<std::unique_ptr<zr::ZR4Editor>> editors;
    std::vector<std::unique_ptr<pixeltest::HostWindow>> windows;
};

struct Frames
{
    double idlePixels = 0.0, idleCpuMs = 0.0, busyCpuMs = 0.0, busyWorstMs = 0.0, busyPixels = 0.0;
};

// Idle: no audio, needles settled. Busy: both needles swinging and the pointer moving between
// two band edges on every face, as EditorBench's busy frame.
Frames animate (OpenFaces& faces)
{
    constexpr int frames = 150;
    const auto n = faces.editors.size();
    Frames result;
    for (int k = 0; k < 200; ++k)
        for (size_t i = 0; i < n; ++i)
            faces.frame (i);

    const double idle0 = threadCpuMs();
    for (int k = 0; k < frames; ++k)
        for (size_t i = 0; i < n; ++i)
            result.idlePixels += faces.frame (i);
    result.idleCpuMs = (threadCpuMs() - idle0) / (frames * (double) n);

    std::vector<double> busy;
    for (int k = 0; k < frames; ++k)
        for (size_t i = 0; i < n; ++i)
        {
            auto& editor = *faces.editors[i];
            auto& processor = static_cast<zr::ZR4Processor&> (editor.processor);
            processor.inputLevel = (k / 10) % 2 == 0 ? 0.05f : 0.3f;
            processor.outputLevel = (k / 7) % 2 == 0 ? 0.1f : 0.02f;
            editor.face.widgets().bandDisplay.hoverEdge = 2 + k % 2;
            const double t0 = threadCpuMs();
            result.busyPixels += faces.frame (i);
            busy.push_back (threadCpuMs() - t0);
        }
    double sum = 0.0;
    for (const double b : busy)
        sum += b;
    result.busyCpuMs = sum / (double) busy.size();
    std::sort (busy.begin(), busy.end());
    result.busyWorstMs = busy[busy.size() * 95 / 100];
    result.busyPixels /= (double) busy.size();
    return result;
}
} // namespace

namespace
{
struct Result
{
    Memory base, before, after, withEight;
    std::vector<Open> opens; // the first open of each instance, in order
    Open reopen {};          // a second editor on the first instance
    std::vector<double> ratios;
    Frames frames, oneFace;
};

Result run (int n)
{
    Result r;
    r.base = measureMemory();
    Session session (n);
    r.before = measureMemory();

    for (auto& p : session.processors)
    {
        r.opens.push_back (openPaintClose (*p));
        session.processRound(); // the audio goes on between the user's clicks
    }
    r.reopen = openPaintClose (*session.processors.front());
    r.after = measureMemory();

    r.ratios = sessionOverAlone (session, 5);
    {
        OpenFaces face (session, 1);
        r.oneFace = animate (face);
    }
    {
        OpenFaces faces (session, openAtOnce);
        r.frames = animate (faces);
        r.withEight = measureMemory();
    }
    return r;
}

void printMemory (const char* what, const Memory& m, const Memory& base, int n)
{
    const auto per = (m - base) / n;
    std::printf ("%-44s %9.1f %9.1f %12.3f %12.3f\n", what, m.residentMb, m.heapMb, per.residentMb, per.heapMb);
}

void printResult (const Result& r, int n)
{
    std::printf ("\n%-44s %9s %9s %12s %12s\n", "memory, MB", "resident", "heap", "res./inst.", "heap/inst.");
    printMemory ("no processor", r.base, r.base, 1);
    printMemory ("processors prepared, no editor yet", r.before, r.base, n);
    printMemory ("every editor opened and closed once", r.after, r.base, n);
    printMemory ("eight editors open", r.withEight, r.base, n);
    const auto grown = (r.after - r.before) / n;
    std::printf ("per instance, after the editors - before: resident %.3f MB, heap %.3f MB (target <= 1)\n",
                 grown.residentMb, grown.heapMb);

    std::vector<double> laterCpu, laterWall, laterBuilt;
    for (size_t i = 1; i < r.opens.size(); ++i)
    {
        laterCpu.push_back (r.opens[i].cpu);
        laterWall.push_back (r.opens[i].wall);
        laterBuilt.push_back (r.opens[i].constructionCpu);
    }
    const auto worstAt = std::max_element (laterCpu.begin(), laterCpu.end());
    const double worstLater = laterCpu.empty() ? 0.0 : *worstAt;
    auto sortedLater = laterCpu;
    std::sort (sortedLater.begin(), sortedLater.end());
    const double p90Later = sortedLater.empty() ? 0.0 : sortedLater[sortedLater.size() * 9 / 10];
    std::printf ("\n%-44s %9s %9s %12s\n", "first open to the end of its first paint", "CPU ms", "wall ms",
                 "of it built");
    std::printf ("%-44s %9.2f %9.2f %12.2f\n", "first instance", r.opens.front().cpu, r.opens.front().wall,
                 r.opens.front().constructionCpu);
    std::printf ("%-44s %9.2f %9.2f %12.2f   (worst %.2f; target <= 5)\n", "later instances, median", median (laterCpu),
                 median (laterWall), median (laterBuilt), worstLater);
    if (! laterCpu.empty())
    {
        const auto worst = (size_t) (worstAt - laterCpu.begin()) + 1;
        std::vector<double> laterFaults;
        for (size_t i = 1; i < r.opens.size(); ++i)
            laterFaults.push_back ((double) r.opens[i].pageFaults);
        std::printf ("%-44s %9.2f   (the worst: instance %zu)\n", "later instances, 90th percentile", p90Later,
                     worst + 1);
        std::printf ("%-44s %9ld %9.0f %12ld\n", "page faults: first, later median, the worst's",
                     r.opens.front().pageFaults, median (laterFaults), r.opens[worst].pageFaults);
    }
    std::printf ("%-44s %9.2f %9.2f %12.2f\n", "second editor of the first instance", r.reopen.cpu, r.reopen.wall,
                 r.reopen.constructionCpu);
    if (median (laterCpu) > 0.0)
        std::printf ("first instance / later instance: %.1fx\n", r.opens.front().cpu / median (laterCpu));

    std::printf ("\nCPU per block, %d instances together / the sum of each alone: median %.3fx, best %.3fx "
                 "(target <= 1.1)\n",
                 n, median (r.ratios), *std::min_element (r.ratios.begin(), r.ratios.end()));

    std::printf ("\nper face and frame at scale 1%32s %12s\n", "one editor open", "eight open");
    std::printf ("%-44s %14.0f %12.0f   (target 0)\n", "idle: px repainted over all idle frames", r.oneFace.idlePixels,
                 r.frames.idlePixels);
    std::printf ("%-44s %14.4f %12.4f\n", "idle: CPU ms", r.oneFace.idleCpuMs, r.frames.idleCpuMs);
    std::printf ("%-44s %14.3f %12.3f   (target <= 2.5)\n", "busy: CPU ms, mean", r.oneFace.busyCpuMs,
                 r.frames.busyCpuMs);
    std::printf ("%-44s %14.3f %12.3f\n", "busy: CPU ms, 95th percentile", r.oneFace.busyWorstMs, r.frames.busyWorstMs);
    std::printf ("%-44s %14.0f %12.0f\n", "busy: px repainted", r.oneFace.busyPixels, r.frames.busyPixels);
}
} // namespace

int main (int argc, char** argv)
{
    const int n = argc > 1 ? std::max (1, std::atoi (argv[1])) : 50;
    const juce::ScopedJuceInitialiser_GUI juce;
    std::printf ("SessionBench: %d instances, %d-sample blocks at %.0f Hz\n", n, blockSize, sampleRate);
    printLoad ("at the start");
    const auto result = run (n);
    printResult (result, n);
    printLoad ("at the end");
    return 0;
}
