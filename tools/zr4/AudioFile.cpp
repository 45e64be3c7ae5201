/*
 * Reads WAV and AIFF input, writes audio files and renders one file through a ZR4Processor.
 * Reading goes through HeaderAudioReader, whose header supplies the claimed and found byte counts.
 * Both writing paths check the name with formatFor, then build the writer with makeWriter inside
 * the writeAtomically callback, so the writer is gone before that callback returns its stream.
 * renderFile joins the two halves: it configures and prepares the processor, pulls blocks from the
 * reader, drops the latency from the output and gathers levels and counts in a RenderReport.
 * Failures leave as exceptions.
 */
#include "AudioFile.h"

#include "HeaderAudioReader.h"

#include <cmath>

namespace zr::cli
{
namespace
{
    // The output format follows the file name.
    std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& target, int bits)
    {
        // Lower-cased first, so "TAKE.WAV" is accepted like "take.wav". Callers that only want the
        // check call this for its exception and drop the result.
        const auto ext = target.getFileExtension().toLowerCase();
        if (ext == ".wav" || ext == ".wave")
            return std::make_unique<juce::WavAudioFormat>();
        if (ext == ".aif" || ext == ".aiff")
        {
            if (bits == 32)
                throw Error ("AIFF output is 16 or 24-bit; use --bits 16|24 or a .wav name for 32-bit float");
            return std::make_unique<juce::AiffAudioFormat>();
        }
        throw Error ("cannot tell the output format of " + target.getFileName() + ": name it .wav or .aiff");
    }

    // Hands the writer a stream it may own and delete while the real one stays with
    // writeAtomically.
    class BorrowedStream : public juce::OutputStream
    {
    public:
        // Holds a reference only, so `s` must outlive this object and the writer that owns it.
        explicit BorrowedStream (juce::OutputStream& s) : target (s) {}
        void flush() override { target.flush(); }
        // Seeking has to reach the real stream: a WAV or AIFF writer goes back to fill in the
        // sizes in its header once the length is known.
        bool setPosition (juce::int64 pos) override { return target.setPosition (pos); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

    private:
        juce::OutputStream& target;
    };

    // Builds a writer over `out` without giving `out` away. The returned writer must be destroyed
    // while `out` is still open, because its destructor finishes the header.
    std::unique_ptr<juce::AudioFormatWriter> makeWriter (juce::OutputStream& out, const juce::File& target,
                                                         double sampleRate, int channels, int bits)
    {
        const auto format = formatFor (target, bits);
        auto stream = std::make_unique<BorrowedStream> (out);
        // createWriterFor takes ownership of the stream only when it succeeds. Until then the
        // unique_ptr keeps the wrapper, so the throw below frees it and leaves `out` alone.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
        if (writer == nullptr)
            throw Error ("cannot write " + juce::String (bits) + "-bit " + format->getFormatName() + " at "
                         + juce::String (sampleRate) + " Hz");
        (void) stream.release(); // now the writer's
        return writer;
    }

    // Turns the writer's bool result into an exception, so a failed write leaves the
    // writeAtomically callback by throwing instead of returning normally.
    void checkWrite (bool ok, const juce::File& target)
    {
        if (! ok)
            throw Error ("cannot write " + target.getFullPathName() + " (disk full or file too large?)");
    }

    // Output names are checked before any work starts, so a bad one costs nothing.
    void checkOutputName (const juce::File& output, const juce::File& input, int bits)
    {
        formatFor (output, bits);
        if (sameFile (output, input))
            throw Error ("refusing to overwrite the input " + input.getFullPathName());
    }

    // Replaces every NaN and infinity in the range with silence; returns how many there were.
    juce::int64 silenceNonFinite (juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        // Counts single samples, not frames: a stereo frame with NaN in both channels adds 2.
        juce::int64 count = 0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch, start);
            for (int i = 0; i < numSamples; ++i)
            {
                if (! std::isfinite (data[i]))
                {
                    data[i] = 0.0f;
                    ++count;
                }
            }
        }
        return count;
    }
} // namespace

// Checks run from the outside in: the path, then the open, then the header, so the message names
// the first thing that is wrong.
OpenedAudio openAudioFile (const juce::File& file)
{
    requireRegularFile (file);
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        throw Error ("cannot read " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage());
    auto reader = HeaderAudioReader::open (std::move (stream), file.getFileName());

    OpenedAudio opened;
    // The byte counts are copied before the move below: that move empties `reader`, and
    // OpenedAudio keeps it as a plain AudioFormatReader, which has no getHeader.
    opened.claimedBytes = reader->getHeader().claimedBytes;
    opened.foundBytes = reader->getHeader().foundBytes();
    opened.reader = std::move (reader);
    return opened;
}

// Can be called block after block; the totals carry on. Samples must be finite, since one NaN
// would stay in sumSquares for good, which is why renderFile runs silenceNonFinite on a range
// before adding it.
void Levels::add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch, start);
        for (int i = 0; i < numSamples; ++i)
        {
            peak = juce::jmax (peak, std::abs (data[i]));
            sumSquares += (double) data[i] * (double) data[i];
        }
    }
    // Frames times channels, matching the samples summed above: 512 stereo frames add 1024.
    count += (juce::int64) numSamples * buffer.getNumChannels();
}

// Nothing fed in gives 0 instead of a division by zero. Two samples, 0.5 and -0.5, sum to 0.5 over
// a count of 2, so the result is 0.5.
float Levels::rms() const { return count > 0 ? (float) std::sqrt (sumSquares / (double) count) : 0.0f; }

juce::String dbfs (float gain)
{
    // Written as a negation so that NaN, like zero and negative gains, ends here and not in the
    // logarithm. A gain of 0.5 passes and gives "-6.0 dBFS".
    if (! (gain > 0.0f))
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 ((double) gain), 1) + " dBFS";
}

// Accepts 32 whatever the output name; formatFor refuses it later for AIFF.
int parseBits (const juce::String& text)
{
    const auto bits = parseInt (text, "--bits");
    if (bits != 16 && bits != 24 && bits != 32)
        throw Error ("--bits must be 16, 24 or 32, got " + text);
    return bits;
}

void writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    // Called for its exception alone, so a bad name or depth is refused before writeAtomically is
    // entered.
    formatFor (target, bits);
    writeAtomically (target, [&] (juce::OutputStream& out) {
        auto writer = makeWriter (out, target, sampleRate, audio.getNumChannels(), bits);
        checkWrite (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()), target);
    });
}

RenderReport renderFile (const juce::File& input, const juce::File& output, const RenderOptions& options,
                         const juce::String& progressLabel)
{
    checkOutputName (output, input, options.bits);
    auto opened = openAudioFile (input);
    auto& reader = opened.reader;

    RenderReport report;
    report.claimedBytes = opened.claimedBytes;
    report.foundBytes = opened.foundBytes;
    report.channels = (int) reader->numChannels;
    report.sampleRate = reader->sampleRate;
    report.length = reader->lengthInSamples;

    ZR4Processor processor;
    // openAudioFile admits mono and stereo only, so whatever is not mono is stereo.
    const auto set = report.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        throw Error ("the engine refused a " + set.getDescription() + " layout");

    // The state goes in before the settings, so an explicit setting wins over the value in the
    // chunk.
    if (options.stateFile != juce::File())
        loadStateFile (processor, options.stateFile);
    options.settings.applyTo (processor);

    // Settings first, then preparation: every smoother starts at its value, as it
    // does when a host loads a session before starting playback.
    const auto blockSize = options.blockSize;
    processor.prepareToPlay (report.sampleRate, blockSize);
    // Read after prepareToPlay, as a processor may set its latency there.
    report.latency = processor.getLatencySamples();

    const auto length = report.length;
    const auto latency = (juce::int64) report.latency;
    const auto total = length + latency; // the last `latency` samples flush the tail

    writeAtomically (
        output,
        [&] (juce::OutputStream& out) {
            auto writer = makeWriter (out, output, report.sampleRate, report.channels, options.bits);
            juce::AudioBuffer<float> buffer (report.channels, blockSize);
            juce::MidiBuffer midi;
            Progress progress (progressLabel);

            // With length 1000, latency 100 and blocks of 512, total is 1100 and the blocks are
            // 512, 512 and 76 long. They take 512, 488 and 0 samples from the file and write 412,
            // 512 and 76, which is 1000 again. blockSize must be above zero, since the loop
            // advances by it.
            for (juce::int64 pos = 0; pos < total; pos += blockSize)
            {
                const auto n = (int) juce::jmin ((juce::int64) blockSize, total - pos);
                const auto fromFile = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length - pos);

                // The buffer still holds the previous block's output. Clearing it makes everything
                // past the end of the file silence, which pushes the delayed tail out.
                buffer.clear();
                if (fromFile > 0)
                {
                    if (! reader->read (&buffer, 0, fromFile, pos, true, true))
                        throw Error ("cannot read " + input.getFullPathName());
                    // A damaged file must not reach the engine, nor its levels.
                    report.nonFiniteInput += silenceNonFinite (buffer, 0, fromFile);
                    report.input.add (buffer, 0, fromFile);
                }

                // A view of the first n samples, not a copy: the processor works in place, sees a
                // short last block at its true length, and its output is read back from `buffer`.
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), report.channels, 0, n);
                processor.processBlock (block, midi);

                // Output sample i belongs to input time pos + i - latency.
                const auto first = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, latency - pos);
                const auto last = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length + latency - pos);
                // A latency longer than a block makes first and last equal, so that block writes
                // nothing: with latency 600 and blocks of 512, the first write starts at sample 88
                // of the second block.
                if (last > first)
                {
                    // Only the range about to be written is repaired and counted, so the skipped
                    // latency samples affect neither the count nor the output levels.
                    report.nonFiniteOutput += silenceNonFinite (buffer, first, last - first);
                    report.output.add (buffer, first, last - first);
                    checkWrite (writer->writeFromAudioSampleBuffer (buffer, first, last - first), output);
                }

                progress.update ((double) (pos + n) / (double) juce::jmax ((juce::int64) 1, total));
            }
        },
        input);

    report.clipped = processor.clipFlag.load();
    return report;
}
} // namespace zr::cli
