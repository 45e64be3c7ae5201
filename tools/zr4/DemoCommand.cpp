/*
 * Synthesises a short drum, bass and chord loop, saves it as dry.wav and renders it through each
 * factory program, with a picture of the editor beside each result. LoopSynth mixes its voices
 * additively into one buffer and then scales the whole to a fixed peak. runDemo writes that buffer
 * first, because renderFile takes the dry file as its input, and then passes the levels each
 * render reports to the editor picture and to a printed table row.
 */
#include "AudioFile.h"
#include "Commands.h"
#include "Snapshot.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>

namespace zr::cli
{
namespace
{
    constexpr double demoRate = 48000.0;
    constexpr double tempo = 120.0;
    constexpr int bars = 4;
    constexpr double twoPi = 2.0 * std::numbers::pi;

    // At 120 BPM this is 0.125 s, or 6000 samples at 48 kHz.
    double stepSeconds() { return 60.0 / tempo / 4.0; } // sixteenth notes
    // Equal temperament around note 69 at 440 Hz: note 57 is an octave lower at 220 Hz, and note
    // 33 gives 55 Hz.
    double noteHz (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }

    // A fixed-seed loop: four bars of drums, bass and chords at 120 BPM, 8 s of
    // 48 kHz stereo. Same samples on every run and every machine.
    class LoopSynth
    {
    public:
        // 4 bars * 16 steps * 0.125 s * 48000 = 384000 samples. The buffer must start cleared
        // because the voices add to what is already there.
        LoopSynth() : audio (2, (int) std::lround (bars * 16 * stepSeconds() * demoRate)) { audio.clear(); }

        // Meant for one call per object: a second call would mix the loop over the first result
        // and continue the random sequence.
        juce::AudioBuffer<float> render()
        {
            // A minor, F, C, G: roots for the bass, triads for the chords.
            const int roots[bars] { 33, 29, 36, 31 };
            const int chords[bars][3] { { 57, 60, 64 }, { 53, 57, 60 }, { 60, 64, 67 }, { 55, 59, 62 } };

            for (int bar = 0; bar < bars; ++bar)
            {
                for (int step = 0; step < 16; ++step)
                {
                    // Steps count from the start of the loop, so bar 1, step 4 falls at 20 * 0.125
                    // = 2.5 s.
                    const auto t = (bar * 16 + step) * stepSeconds();
                    if (step == 0 || step == 8 || step == 10 || (bar == 3 && step == 14))
                        kick (t);
                    if (step == 4 || step == 12)
                        snare (t, 1.0f);
                    if (bar % 2 == 1 && step == 15)
                        snare (t, 0.35f); // ghost note into the next bar
                    // Step 14 of bars 1 and 3 is an open hat with a long decay; the others are
                    // short. Hits on the beat are louder than those between.
                    if (step % 2 == 0)
                        hat (t, step == 14 && bar % 2 == 1 ? 0.22 : 0.035, step % 4 == 0 ? 0.5f : 0.3f);

                    // Eighth-note bass with an octave jump on the off-beats of beat 3.
                    if (step % 2 == 0)
                        bass (t, noteHz (roots[bar] + (step == 10 || step == 14 ? 12 : 0)), 2 * stepSeconds() * 0.85);
                }

                // Each chord note is a separate pad lasting the whole bar, 2 s.
                for (const int note : chords[bar])
                    pad (bar * 16 * stepSeconds(), noteHz (note), 16 * stepSeconds());
            }

            // Normalised to -6 dBFS so every program has headroom to work with.
            const auto peak = juce::jmax (audio.getMagnitude (0, 0, audio.getNumSamples()),
                                          audio.getMagnitude (1, 0, audio.getNumSamples()));
            // A silent buffer would mean dividing by zero. Both channels get the same gain, so the
            // stereo balance stays as mixed.
            if (peak > 0.0f)
                audio.applyGain (0.5f / peak);
            return audio;
        }

    private:
        juce::AudioBuffer<float> audio;
        // Snares and hats draw from this one sequence, so changing the order or length of their
        // calls changes the noise in all later hits.
        juce::Random random { 0x5A4234 };

        int at (double seconds) const { return (int) std::lround (seconds * demoRate); }

        void add (int i, float left, float right)
        {
            // Tails that run past the end of the loop are dropped, not wrapped to the start. The
            // last open hat starts at 7.75 s and would otherwise write beyond the buffer.
            if (juce::isPositiveAndBelow (i, audio.getNumSamples()))
            {
                audio.addSample (0, i, left);
                audio.addSample (1, i, right);
            }
        }

        void kick (double start)
        {
            double phase = 0.0;
            const auto begin = at (start);
            for (int i = 0; i < at (0.45); ++i)
            {
                const auto t = i / demoRate;
                // The pitch falls from 158 Hz towards 48 Hz within a few tens of milliseconds.
                // Since the frequency moves, the phase is summed sample by sample; multiplying the
                // current frequency by t would give the wrong pitch.
                phase += twoPi * (48.0 + 110.0 * std::exp (-t / 0.03)) / demoRate;
                // The second term is a 2 ms click that gives the drum its attack.
                const auto v = (float) (0.9 * std::sin (phase) * std::exp (-t / 0.16) + 0.3 * std::exp (-t / 0.002));
                add (begin + i, v, v);
            }
        }

        void snare (double start, float gain)
        {
            float previous = 0.0f;
            double phase = 0.0;
            const auto begin = at (start);
            for (int i = 0; i < at (0.3); ++i)
            {
                const auto t = i / demoRate;
                const auto white = random.nextFloat() * 2.0f - 1.0f;
                const auto bright = white - 0.6f * previous; // tilt the noise upwards
                // Keeps the raw noise, not the filtered value, so the filter looks back exactly
                // one input sample.
                previous = white;
                phase += twoPi * 185.0 / demoRate;
                // The noise fades a little more slowly than the 185 Hz tone, leaving a noisy tail.
                const auto v = gain
                               * (float) (0.45 * bright * std::exp (-t / 0.07)
                                          + 0.4 * std::sin (phase) * std::exp (-t / 0.05));
                add (begin + i, v * 0.9f, v);
            }
        }

        void hat (double start, double decay, float gain)
        {
            float previous = 0.0f;
            const auto begin = at (start);
            // After six decay times the level is about 0.25 percent, low enough to stop. A closed
            // hat thus takes 0.21 s and an open one 1.32 s.
            for (int i = 0; i < at (decay * 6.0); ++i)
            {
                const auto white = random.nextFloat() * 2.0f - 1.0f;
                const auto high = white - previous; // first difference: mostly top end
                previous = white;
                // The difference of two samples can reach 2 in size, which the factor 0.25 brings
                // back down.
                const auto v = gain * 0.25f * high * (float) std::exp (-(i / demoRate) / decay);
                add (begin + i, v * 0.7f, v);
            }
        }

        // Band-limited saw by additive synthesis, through a one-pole low-pass.
        static double saw (double phase, int harmonics)
        {
            double v = 0.0;
            for (int h = 1; h <= harmonics; ++h)
                v += std::sin (h * phase) / h;
            // The harmonics sum to a peak well above 1; this factor brings it back to roughly 1.
            return v * 0.55;
        }

        void bass (double start, double hz, double length)
        {
            double phase = 0.0, low = 0.0;
            const auto begin = at (start);
            // One-pole coefficient for a 700 Hz cutoff, about 0.088 at this rate.
            const auto coeff = 1.0 - std::exp (-twoPi * 700.0 / demoRate);
            // Harmonics stop at 45 percent of the sample rate, 21600 Hz, to avoid aliasing. At 55
            // Hz that would allow 392, so the cap of 24 decides.
            const auto harmonics = juce::jmin (24, (int) (demoRate * 0.45 / hz));
            // The extra 20 ms holds the release, four of its 5 ms time constants. An eighth note
            // lasts 0.2125 s of its 0.25 s slot, so the release ends before the next note.
            for (int i = 0; i < at (length + 0.02); ++i)
            {
                const auto t = i / demoRate;
                // A 4 ms rise avoids a click at the start, the level then settles towards 0.6, and
                // past the note's length it fades out.
                const auto env = juce::jmin (1.0, t / 0.004) * (0.6 + 0.4 * std::exp (-t / 0.08))
                                 * (t > length ? std::exp (-(t - length) / 0.005) : 1.0);
                phase += twoPi * hz / demoRate;
                low += coeff * (saw (phase, harmonics) - low);
                const auto v = (float) (0.5 * env * low);
                add (begin + i, v, v);
            }
        }

        void pad (double start, double hz, double length)
        {
            // Two voices per note, detuned by +-6 cents and spread left and right.
            const double detune[2] { std::pow (2.0, -6.0 / 1200.0), std::pow (2.0, 6.0 / 1200.0) };
            // The second voice starts at a different phase so that the pair does not begin in
            // step.
            double phase[2] { 0.0, 1.3 };
            const auto begin = at (start);
            const auto harmonics = juce::jmin (12, (int) (demoRate * 0.45 / hz));
            // The 50 ms tail runs into the next bar, so one chord fades while the next one rises.
            for (int i = 0; i < at (length + 0.05); ++i)
            {
                const auto t = i / demoRate;
                const auto env = juce::jmin (1.0, t / 0.03) * (0.7 + 0.3 * std::exp (-t / 0.4))
                                 * (t > length ? std::exp (-(t - length) / 0.015) : 1.0);
                double v[2];
                for (int k = 0; k < 2; ++k)
                {
                    // At 220 Hz the detuned voices lie about 0.76 Hz either side of the note and
                    // beat about 1.5 times a second.
                    phase[k] += twoPi * hz * detune[k] / demoRate;
                    // Three notes of two voices put six saws on top of each other, hence the low
                    // level.
                    v[k] = saw (phase[k], harmonics) * env * 0.07;
                }
                add (begin + i, (float) (0.8 * v[0] + 0.2 * v[1]), (float) (0.2 * v[0] + 0.8 * v[1]));
            }
        }
    };

    // "Drums Of Doom" -> "drums-of-doom".
    juce::String slug (const juce::String& name)
    {
        juce::String out;
        for (auto c : name.toLowerCase())
        {
            // A run of other characters gives a single dash, and none at the start: "A & B"
            // becomes "a-b". A trailing dash is trimmed on return.
            if (juce::CharacterFunctions::isLetterOrDigit (c))
                out << juce::String::charToString (c);
            else if (out.isNotEmpty() && ! out.endsWithChar ('-'))
                out << "-";
        }
        return out.trimCharactersAtEnd ("-");
    }

    void printRow (const juce::String& index, const juce::String& name, const Levels& levels, const juce::String& clip)
    {
        auto number = [] (float gain) {
            // Silence has no finite level in decibels, so it prints as text. A gain of 0.5 prints
            // as -6.0.
            return gain > 0.0f ? juce::String (20.0 * std::log10 ((double) gain), 1) : juce::String ("-inf");
        };
        std::printf ("%3s  %-18s %9s %9s  %s\n", index.toRawUTF8(), name.toRawUTF8(), number (levels.peak).toRawUTF8(),
                     number (levels.rms()).toRawUTF8(), clip.toRawUTF8());
    }
} // namespace

int runDemo (const Args& args)
{
    // The arguments are checked before anything is created on disk.
    if (args.size() > 1)
        throw Error ("expected at most one directory, got " + juce::String ((int) args.size()) + " arguments");
    if (! args.empty() && args[0].startsWith ("--"))
        throw Error ("unknown option " + args[0]);

    const auto dir = fileArgument (args.empty() ? juce::String ("demo") : args[0]);
    if (dir.existsAsFile())
        throw Error (dir.getFullPathName() + " is a file, not a directory");
    if (! dir.isDirectory() && ! dir.createDirectory())
        throw Error ("cannot create " + dir.getFullPathName());

    const auto dryFile = dir.getChildFile ("dry.wav");
    const auto dry = LoopSynth().render();
    // This must be on disk before the loop below, since each render opens it as input.
    writeAudioFile (dryFile, dry, demoRate, 24);

    Levels dryLevels;
    dryLevels.add (dry, 0, dry.getNumSamples());

    // The column widths match those in printRow; change them together.
    std::printf ("%3s  %-18s %9s %9s  %s\n", "#", "program", "peak dBFS", "RMS dBFS", "clip");
    printRow ("", "dry", dryLevels, "");

    ZR4Processor faceProcessor; // one for every face: the background renders once
    for (int program = 0; program < numFactoryPresets; ++program)
    {
        const juce::String name (factoryPresets[(size_t) program].name);
        // Fresh options on each pass, so nothing carries over from the previous program.
        RenderOptions options;
        options.settings.program = program;
        options.bits = 24;

        // The two-digit number keeps the files in program order when sorted, and keeps names apart
        // even if two slugs are equal. Program 3 called "Drums Of Doom" becomes
        // "03-drums-of-doom.wav".
        const auto fileName = juce::String (program).paddedLeft ('0', 2) + "-" + slug (name) + ".wav";
        // The progress label counts from 1, while the file name and the table use the program's
        // index from 0.
        const auto report = renderFile (dryFile, dir.getChildFile (fileName), options,
                                        "program " + juce::String (program + 1) + "/"
                                            + juce::String (numFactoryPresets));
        // Comes after the render because the picture takes its measured levels and clip flag. It
        // shares the render's base name.
        writeEditorFace (faceProcessor, program, report.input.rms(), report.output.rms(), report.clipped,
                         dir.getChildFile (fileName.replace (".wav", ".png")));
        printRow (juce::String (program), name, report.output, report.clipped ? "yes" : "no");
        // Shows each row as soon as its render is done, even when stdout is a pipe and would
        // otherwise be buffered.
        std::fflush (stdout);
    }

    std::cout << "wrote dry.wav and " << numFactoryPresets << " renders, each with its face, to "
              << dir.getFullPathName() << std::endl;
    return 0;
}
} // namespace zr::cli
