/*
 * Walks the chunk list of a WAV or AIFF file to learn the sample encoding and where the audio
 * lies, without reading any samples. AudioHeader::scan picks a walker from the first twelve bytes;
 * scanWav or scanAiff then steps from chunk to chunk, handing the format chunk to readWavFormat or
 * readAiffFormat and noting the audio's start and length. All of them fill the same AudioHeader,
 * and an encoding they refuse leaves as an Error. foundBytes later weighs the recorded lengths
 * against the file's size.
 */
#include "AudioHeader.h"

#include "Cli.h"

#include <cmath>

namespace zr::cli
{
namespace
{
    using juce::int64;
    using juce::uint8;

    // These helpers assemble numbers byte by byte, so the result does not depend on the host's
    // byte order or on how p is aligned. The caller must have enough bytes behind p.
    uint32_t le16 (const uint8* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8); }
    uint32_t le32 (const uint8* p) { return le16 (p) | (le16 (p + 2) << 16); }
    uint64_t le64 (const uint8* p) { return (uint64_t) le32 (p) | ((uint64_t) le32 (p + 4) << 32); }
    uint32_t be16 (const uint8* p) { return ((uint32_t) p[0] << 8) | (uint32_t) p[1]; }
    uint32_t be32 (const uint8* p) { return (be16 (p) << 16) | be16 (p + 2); }
    juce::String fourcc (const uint8* p) { return juce::String::fromUTF8 ((const char*) p, 4); }

    // An 80-bit IEEE extended float, as AIFF stores its sample rate.
    double extended80 (const uint8* p)
    {
        // The exponent is biased by 16383, and the mantissa is taken as a whole number whose
        // leading one sits at bit 63, hence the further 63. For 44100 Hz the stored exponent is
        // 16398, giving -48, and the mantissa is 44100 shifted up by 48 bits. The mask drops the
        // sign bit.
        const auto exponent = (int) (be16 (p) & 0x7fff) - 16383 - 63;
        const auto mantissa = ((uint64_t) be32 (p + 2) << 32) | be32 (p + 6);
        return std::ldexp ((double) mantissa, exponent);
    }

    // Reads a chunk's first bytes (at most 64); fewer when the file ends first.
    juce::MemoryBlock readAt (juce::FileInputStream& in, int64 pos, int64 wanted)
    {
        // The clamp keeps a huge or bogus chunk size from deciding how much memory is allocated.
        juce::MemoryBlock block ((size_t) juce::jlimit ((int64) 0, (int64) 64, wanted), true);
        in.setPosition (pos);
        const auto got = in.read (block.getData(), (int) block.getSize());
        // Shrinking the block to what was read lets callers detect a truncated chunk by its size
        // alone.
        block.setSize ((size_t) juce::jmax (0, got));
        return block;
    }

    juce::String pcmRefusal (int bits)
    {
        return juce::String (bits)
               + "-bit PCM is not supported (zr4 reads 8, 16, 24 and 32-bit PCM and 32 or 64-bit float)";
    }

    // The encoding named by a WAV fmt chunk; throws for what zr4 cannot read.
    void readWavFormat (AudioHeader& h, const juce::MemoryBlock& fmt, const juce::String& name)
    {
        // Sixteen bytes reach to the end of the bits-per-sample field at offset 14, the last one
        // that is needed.
        if (fmt.getSize() < 16)
            throw Error (name + " has a damaged WAV format chunk");
        const auto* p = (const uint8*) fmt.getData();
        auto tag = le16 (p);
        if (tag == 0xfffe && fmt.getSize() >= 26) // extensible: the sub-format GUID starts with the tag
            tag = le16 (p + 24);
        h.channels = (int) le16 (p + 2);
        h.sampleRate = (double) le32 (p + 4);
        h.bitsPerSample = (int) le16 (p + 14);
        h.isFloat = tag == 3;

        if (tag == 1
            && ! (h.bitsPerSample == 8 || h.bitsPerSample == 16 || h.bitsPerSample == 24 || h.bitsPerSample == 32))
            throw Error (name + ": " + pcmRefusal (h.bitsPerSample));
        if (tag == 3 && h.bitsPerSample != 32 && h.bitsPerSample != 64)
            throw Error (name + ": " + juce::String (h.bitsPerSample) + "-bit float is not supported");
        if (tag != 1 && tag != 3)
            throw Error (name + ": compressed WAV audio (format tag 0x"
                         + juce::String::toHexString ((int) tag).paddedLeft ('0', 4) + ") is not supported");

        h.littleEndian = true;
        // The reader of the samples needs this because 8-bit WAV has its silence at 128, while the
        // wider PCM sizes are signed.
        h.unsignedBytes = h.bitsPerSample == 8;
        // Stereo 24-bit gives 2 * 24 / 8 = 6. The division is exact because the tests above let
        // through only multiples of 8.
        h.bytesPerFrame = h.channels * h.bitsPerSample / 8;
        // Zero channels with a stored frame size of zero would agree with each other, so the
        // channel count is tested too. Past this point bytesPerFrame is positive.
        if ((int) le16 (p + 12) != h.bytesPerFrame || h.channels < 1)
            throw Error (name + ": the WAV header's frame size (" + juce::String ((int) le16 (p + 12))
                         + " bytes) does not match " + juce::String (h.channels) + " channel(s) of "
                         + juce::String (h.bitsPerSample) + " bits");
    }

    void scanWav (AudioHeader& h, juce::FileInputStream& in, bool rf64, const juce::String& name)
    {
        bool haveFormat = false;
        uint64_t rf64DataBytes = 0;
        // The first chunk follows the 12-byte outer header. The walk goes on only while a whole
        // 8-byte chunk header fits in the file.
        for (int64 pos = 12; pos + 8 <= h.fileSize;)
        {
            const auto head = readAt (in, pos, 8);
            const auto* p = (const uint8*) head.getData();
            const auto id = fourcc (p);
            uint64_t size = le32 (p + 4);

            if (id == "fmt ")
            {
                readWavFormat (h, readAt (in, pos + 8, (int64) size), name);
                haveFormat = true;
            }
            else if (id == "ds64" && size >= 16)
                rf64DataBytes = le64 ((const uint8*) readAt (in, pos + 8, 16).getData() + 8);
            else if (id == "data")
            {
                // RF64 puts this marker in the 32-bit field and keeps the real length in the ds64
                // chunk, which has to come earlier in the walk; otherwise the length counts as 0.
                // In plain RIFF the same value is taken literally.
                if (rf64 && size == 0xffffffffu)
                    size = rf64DataBytes;
                h.dataStart = pos + 8;
                // A 64-bit length may exceed what int64 holds. Capping at half the maximum keeps
                // it positive and leaves room for later sums.
                h.claimedBytes = (int64) juce::jmin (size, (uint64_t) std::numeric_limits<int64>::max() / 2);
                break; // the audio comes last that matters; its claimed length is not trusted for a walk
            }
            // Chunks start on even offsets, so an odd size has a pad byte: size 5 advances by 8 +
            // 5 + 1 = 14. The step is at least 8, so the loop ends even on empty chunks.
            pos += 8 + (int64) size + (int64) (size & 1);
        }
        if (! haveFormat)
            throw Error (name + " has no WAV format chunk before its audio");
    }

    // The encoding named by an AIFF/AIFC COMM chunk; throws for what zr4 cannot read.
    void readAiffFormat (AudioHeader& h, const juce::MemoryBlock& comm, bool aifc, const juce::String& name,
                         int64& frames)
    {
        // Channels, frame count, bits and the 10-byte rate fill 18 bytes; AIFC adds a 4-byte
        // compression code.
        if (comm.getSize() < 18 || (aifc && comm.getSize() < 22))
            throw Error (name + " has a damaged AIFF COMM chunk");
        const auto* p = (const uint8*) comm.getData();
        h.channels = (int) be16 (p);
        frames = (int64) be32 (p + 2);
        h.bitsPerSample = (int) be16 (p + 6);
        h.sampleRate = extended80 (p + 8);

        const auto compression = aifc ? fourcc (p + 18) : juce::String ("NONE");
        h.isFloat = compression.equalsIgnoreCase ("fl32") || compression.equalsIgnoreCase ("fl64");
        // For float the compression code settles the width, replacing the bits field read above.
        if (h.isFloat)
            h.bitsPerSample = compression.endsWith ("32") ? 32 : 64;
        if (! h.isFloat && compression != "NONE" && compression != "twos" && compression != "sowt")
            throw Error (name + ": AIFF compression '" + compression + "' is not supported");
        if (! h.isFloat
            && ! (h.bitsPerSample == 8 || h.bitsPerSample == 16 || h.bitsPerSample == 24 || h.bitsPerSample == 32))
            throw Error (name + ": " + pcmRefusal (h.bitsPerSample));
        // AIFF is big-endian, float included, so this overrides the default of true unless the
        // code is "sowt".
        h.littleEndian = compression == "sowt";
        h.bytesPerFrame = h.channels * h.bitsPerSample / 8;
    }

    void scanAiff (AudioHeader& h, juce::FileInputStream& in, bool aifc, const juce::String& name)
    {
        // COMM and SSND may come in either order, so the walk runs until both are found. A frame
        // count read from the file is never negative, which leaves -1 free to mean "no COMM yet".
        int64 frames = -1, chunkBytes = 0;
        for (int64 pos = 12; pos + 8 <= h.fileSize && (frames < 0 || h.dataStart < 0);)
        {
            const auto head = readAt (in, pos, 8);
            const auto* p = (const uint8*) head.getData();
            const auto id = fourcc (p);
            const auto size = (int64) be32 (p + 4);

            if (id == "COMM")
                readAiffFormat (h, readAt (in, pos + 8, size), aifc, name, frames);
            else if (id == "SSND" && size >= 8)
            {
                const auto offset = (int64) be32 ((const uint8*) readAt (in, pos + 8, 8).getData());
                // The sound chunk's body opens with two 4-byte fields, offset and block size, so
                // the audio starts 8 + 8 + offset bytes after the chunk does. With pos 54 and
                // offset 0 that is byte 70.
                h.dataStart = pos + 16 + offset;
                // The chunk's size counts those 8 bytes and the offset as well; an offset larger
                // than the chunk leaves 0 bytes of audio.
                chunkBytes = juce::jmax ((int64) 0, size - 8 - offset);
            }
            pos += 8 + size + (size & 1);
        }
        if (frames < 0)
            throw Error (name + " has no AIFF COMM chunk");
        // The frame count is the claim; a sound chunk shorter than it is read no further.
        h.claimedBytes = frames * h.bytesPerFrame;
        h.chunkBytes = chunkBytes;
    }
} // namespace

juce::int64 AudioHeader::foundBytes() const
{
    // An AIFF offset can put dataStart beyond the end of the file, which counts as no audio. With
    // 1000 bytes claimed, 800 in the chunk and 600 left in the file, the result is 600.
    const auto inFile = juce::jmax ((juce::int64) 0, fileSize - dataStart);
    return juce::jmin (claimedBytes, chunkBytes, inFile);
}

AudioHeader AudioHeader::scan (const juce::File& file)
{
    AudioHeader h;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        throw Error ("cannot read " + file.getFullPathName() + ": " + in.getStatus().getErrorMessage());
    h.fileSize = in.getTotalLength();

    // The outer size in bytes 4 to 7 is ignored. A file too short for these twelve bytes returns
    // with an empty kind, as unrecognised.
    const auto start = readAt (in, 0, 12);
    if (start.getSize() < 12)
        return h;
    const auto* p = (const uint8*) start.getData();
    const auto outer = fourcc (p), inner = fourcc (p + 8);
    const auto name = file.getFileName();

    if ((outer == "RIFF" || outer == "RF64") && inner == "WAVE")
    {
        h.kind = "WAV";
        scanWav (h, in, outer == "RF64", name);
        // WAV states a single length. Without this copy chunkBytes would stay 0 and foundBytes
        // would report no audio.
        h.chunkBytes = h.claimedBytes;
    }
    else if (outer == "FORM" && (inner == "AIFF" || inner == "AIFC"))
    {
        h.kind = "AIFF";
        scanAiff (h, in, inner == "AIFC", name);
    }
    else
        return h;

    // Both walkers leave dataStart at -1 when they meet no audio chunk, so one test serves both
    // formats.
    if (h.dataStart < 0)
        throw Error (name + " has no audio data chunk");
    return h;
}
} // namespace zr::cli
