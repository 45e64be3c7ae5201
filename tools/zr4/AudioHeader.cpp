/*
 * Walks the chunks of a WAV or AIFF file to learn its encoding, where its audio starts and how
 * many bytes of it are claimed and present, without decoding a sample. scan picks the container
 * from the first 12 bytes and hands over to scanWav or scanAiff, which fill one AudioHeader as
 * they meet each chunk. Header bytes are fetched through HeaderStream, which refuses short reads,
 * and decoded by the small byte-order helpers. Damaged or unsupported files throw an Error, while
 * an unrecognised container returns a header with no kind set by the scan. foundBytes then weighs
 * the claim against what is there.
 */
#include "AudioHeader.h"

#include "Cli.h"

#include <array>
#include <cmath>
#include <limits>

namespace zr::cli
{
namespace
{
    using juce::int64;
    using juce::uint8;

    // These helpers build values byte by byte, so the result does not depend on the machine's byte
    // order or on alignment. Each byte is widened to unsigned before its shift. The bytes 44 AC 00
    // 00 read by le32 give 0xAC44, or 44100.
    uint32_t le16 (const uint8* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8); }
    uint32_t le32 (const uint8* p) { return le16 (p) | (le16 (p + 2) << 16); }
    uint64_t le64 (const uint8* p) { return (uint64_t) le32 (p) | ((uint64_t) le32 (p + 4) << 32); }
    uint32_t be16 (const uint8* p) { return ((uint32_t) p[0] << 8) | (uint32_t) p[1]; }
    uint32_t be32 (const uint8* p) { return (be16 (p) << 16) | be16 (p + 2); }
    juce::String fourcc (const uint8* p) { return juce::String::fromUTF8 ((const char*) p, 4); }

    // An 80-bit IEEE extended float, as AIFF stores its sample rate.
    double extended80 (const uint8* p)
    {
        // The mask drops the sign bit, 16383 is the exponent bias, and 63 more comes off because
        // the mantissa is taken as a whole 64-bit integer. For 44100 the exponent field is 0x400E,
        // giving -48, and the mantissa is 44100 shifted left by 48, so ldexp returns 44100.
        const auto exponent = (int) (be16 (p) & 0x7fff) - 16383 - 63;
        const auto mantissa = ((uint64_t) be32 (p + 2) << 32) | be32 (p + 6);
        return std::ldexp ((double) mantissa, exponent);
    }

    // The most of a chunk's body any header field lies in (WAV's extensible format).
    constexpr int maxFieldBytes = 40;

    // Header bytes read for one chunk: every field decoded from them lies inside `size`,
    // which is exactly what was asked for.
    struct Fields
    {
        std::array<uint8, maxFieldBytes> bytes {};
        int size = 0;
        const uint8* data() const { return bytes.data(); }
    };

    // The file's bytes as a header reader needs them: every read is checked, and a file
    // that ends inside a header is refused naming where.
    class HeaderStream
    {
    public:
        HeaderStream (juce::InputStream& s, const juce::String& n) : in (s), name (n), size (s.getTotalLength()) {}

        // Exactly `count` bytes (at most maxFieldBytes) at `pos`; an Error naming `what`
        // when the file holds fewer.
        Fields read (int64 pos, int count, const juce::String& what)
        {
            // The caller must bound `count`, since it is also the size of the fixed array being
            // filled.
            jassert (count >= 0 && count <= maxFieldBytes);
            Fields f;
            int got = 0;
            // A position outside the file or a failed seek leaves `got` at 0, and a negative
            // result from read counts as 0, so each of these ends in the same "cut short" error.
            if (pos >= 0 && pos <= size && in.setPosition (pos))
                got = juce::jmax (0, in.read (f.bytes.data(), count));
            if (got < count)
                throw Error (name + " is cut short inside its " + what + " (" + juce::String (got) + " of "
                             + juce::String (count) + " bytes)");
            f.size = count;
            return f;
        }

        juce::InputStream& in;
        // A reference, so the name passed in must outlive this object.
        const juce::String& name;
        const int64 size;
    };

    // Shared by the WAV and AIFF readers, so both refuse a bit depth in the same words.
    juce::String pcmRefusal (int bits)
    {
        return juce::String (bits)
               + "-bit PCM is not supported (zr4 reads 8, 16, 24 and 32-bit PCM and 32 or 64-bit float)";
    }

    // The encoding named by a WAV fmt chunk of `size` bytes at `body`; throws for what
    // zr4 cannot read.
    void readWavFormat (AudioHeader& h, HeaderStream& file, int64 body, uint64_t size)
    {
        const auto& name = file.name;
        if (size < 16)
            throw Error (name + " has a damaged WAV format chunk (" + juce::String ((int64) size)
                         + " bytes, at least 16 needed)");
        // Takes the whole chunk up to 40 bytes, so fmt.size tells the extensible branch below how
        // much is really there. An 18-byte chunk reads 18 bytes; a longer one than 40 is cut to
        // fit Fields.
        const auto fmt = file.read (body, (int) juce::jmin (size, (uint64_t) maxFieldBytes), "WAV format chunk");
        const auto* p = fmt.data();
        auto tag = le16 (p);
        if (tag == 0xfffe) // extensible: the sub-format GUID starts with the tag
        {
            if (fmt.size < 26)
                throw Error (name + " has a damaged WAV format chunk (extensible, " + juce::String (fmt.size)
                             + " bytes, at least 26 needed)");
            // The tag fills bytes 24 and 25, hence the minimum of 26. From here on an extensible
            // file is judged like a plain one with the same tag.
            tag = le16 (p + 24);
        }
        h.channels = (int) le16 (p + 2);
        h.sampleRate = (double) le32 (p + 4);
        h.bitsPerSample = (int) le16 (p + 14);
        h.isFloat = tag == 3;

        // The depth checks come before the frame size is worked out: the accepted depths are all
        // whole bytes, so the division by 8 there is exact.
        if (tag == 1
            && ! (h.bitsPerSample == 8 || h.bitsPerSample == 16 || h.bitsPerSample == 24 || h.bitsPerSample == 32))
            throw Error (name + ": " + pcmRefusal (h.bitsPerSample));
        if (tag == 3 && h.bitsPerSample != 32 && h.bitsPerSample != 64)
            throw Error (name + ": " + juce::String (h.bitsPerSample) + "-bit float is not supported");
        if (tag != 1 && tag != 3)
            throw Error (name + ": compressed WAV audio (format tag 0x"
                         + juce::String::toHexString ((int) tag).paddedLeft ('0', 4) + ") is not supported");

        h.littleEndian = true;
        // 8-bit WAV samples are unsigned, with silence at 128; the wider PCM depths are signed.
        h.unsignedBytes = h.bitsPerSample == 8;
        h.bytesPerFrame = h.channels * h.bitsPerSample / 8;
        // Stereo 24-bit must state 2 * 24 / 8 = 6 bytes. A mismatch is refused, because every
        // frame position is a multiple of this number. The channel test catches zero channels,
        // where a stated size of 0 would agree.
        if ((int) le16 (p + 12) != h.bytesPerFrame || h.channels < 1)
            throw Error (name + ": the WAV header's frame size (" + juce::String ((int) le16 (p + 12))
                         + " bytes) does not match " + juce::String (h.channels) + " channel(s) of "
                         + juce::String (h.bitsPerSample) + " bits");
    }

    // RF64's true audio size, from its ds64 chunk of `size` bytes at `body`.
    uint64_t readDs64 (HeaderStream& file, int64 body, uint64_t size)
    {
        if (size < 16)
            throw Error (file.name + " has a damaged RF64 ds64 chunk (" + juce::String ((int64) size)
                         + " bytes, at least 16 needed)");
        // The first 8 bytes hold the size of the whole RIFF form; the audio size is the 64-bit
        // value after them.
        return le64 (file.read (body, 16, "RF64 ds64 chunk").data() + 8);
    }

    // Expects the format chunk before the audio, as it stops at the first data chunk. dataStart
    // stays unset when there is no data chunk, which scan reports.
    void scanWav (AudioHeader& h, HeaderStream& file, bool rf64)
    {
        const auto& name = file.name;
        bool haveFormat = false, haveDs64 = false;
        uint64_t rf64DataBytes = 0;
        // Chunks start after the 12-byte file header. Fewer than 8 bytes left at the end cannot
        // hold a chunk header and are ignored.
        for (int64 pos = 12; pos + 8 <= h.fileSize;)
        {
            const auto head = file.read (pos, 8, "chunk header at byte " + juce::String (pos));
            const auto id = fourcc (head.data());
            uint64_t size = le32 (head.data() + 4);

            // Ids are compared as four characters, so the trailing space matters.
            if (id == "fmt ")
            {
                readWavFormat (h, file, pos + 8, size);
                haveFormat = true;
            }
            else if (rf64 && id == "ds64")
            {
                rf64DataBytes = readDs64 (file, pos + 8, size);
                haveDs64 = true;
            }
            else if (id == "data")
            {
                // Leaving the loop here reaches the missing-format error below.
                if (! haveFormat)
                    break;
                if (rf64 && size == 0xffffffffu)
                {
                    // The placeholder: the true size is in ds64, which must come first.
                    if (! haveDs64)
                        throw Error (name
                                     + " is an RF64 file without a ds64 chunk before its audio, so the"
                                       " size of its audio is unknown");
                    size = rf64DataBytes;
                }
                h.dataStart = pos + 8;
                // A ds64 size can use all 64 bits. The cap keeps it positive as an int64 and
                // leaves room to add a file offset without overflow.
                h.claimedBytes = (int64) juce::jmin (size, (uint64_t) std::numeric_limits<int64>::max() / 2);
                break; // the audio comes last that matters; its claimed length is not trusted for a walk
            }
            // Chunk bodies are padded to an even length, and the size does not include the pad
            // byte. A chunk at 12 with size 5 puts the next one at 12 + 8 + 5 + 1 = 26.
            pos += 8 + (int64) size + (int64) (size & 1);
        }
        if (! haveFormat)
            throw Error (name + " has no WAV format chunk before its audio");
    }

    // The encoding named by an AIFF/AIFC COMM chunk of `size` bytes at `body`; throws
    // for what zr4 cannot read.
    void readAiffFormat (AudioHeader& h, HeaderStream& file, int64 body, int64 size, bool aifc, int64& frames)
    {
        const auto& name = file.name;
        // AIFC adds a four-character compression id at byte 18, which makes the minimum 22; plain
        // AIFF ends its fields at 18.
        const auto needed = aifc ? 22 : 18;
        if (size < needed)
            throw Error (name + " has a damaged AIFF COMM chunk (" + juce::String (size) + " bytes, at least "
                         + juce::String (needed) + " needed)");
        const auto comm = file.read (body, needed, "AIFF COMM chunk");
        const auto* p = comm.data();
        h.channels = (int) be16 (p);
        frames = (int64) be32 (p + 2);
        h.bitsPerSample = (int) be16 (p + 6);
        h.sampleRate = extended80 (p + 8);

        const auto compression = aifc ? fourcc (p + 18) : juce::String ("NONE");
        h.isFloat = compression.equalsIgnoreCase ("fl32") || compression.equalsIgnoreCase ("fl64");
        // For float the id decides the width, and the bit depth stored in the chunk is overridden.
        if (h.isFloat)
            h.bitsPerSample = compression.endsWith ("32") ? 32 : 64;
        if (! h.isFloat && compression != "NONE" && compression != "twos" && compression != "sowt")
            throw Error (name + ": AIFF compression '" + compression + "' is not supported");
        if (! h.isFloat
            && ! (h.bitsPerSample == 8 || h.bitsPerSample == 16 || h.bitsPerSample == 24 || h.bitsPerSample == 32))
            throw Error (name + ": " + pcmRefusal (h.bitsPerSample));
        // "sowt" is "twos" with its bytes reversed, and marks little-endian PCM; the other
        // accepted ids are big-endian.
        h.littleEndian = compression == "sowt";
        h.bytesPerFrame = h.channels * h.bitsPerSample / 8;
    }

    void scanAiff (AudioHeader& h, HeaderStream& file, bool aifc)
    {
        const auto& name = file.name;
        // -1 means no COMM chunk yet. The stored count is unsigned 32-bit, so a real one, even 0,
        // is never negative.
        int64 frames = -1, chunkBytes = 0;
        // COMM and SSND may come in either order, so the walk goes on until both are seen or the
        // file ends.
        for (int64 pos = 12; pos + 8 <= h.fileSize && (frames < 0 || h.dataStart < 0);)
        {
            const auto head = file.read (pos, 8, "chunk header at byte " + juce::String (pos));
            const auto id = fourcc (head.data());
            const auto size = (int64) be32 (head.data() + 4);

            if (id == "COMM")
                readAiffFormat (h, file, pos + 8, size, aifc, frames);
            else if (id == "SSND")
            {
                if (size < 8)
                    throw Error (name + " has a damaged AIFF SSND chunk (" + juce::String (size)
                                 + " bytes, at least 8 needed)");
                const auto offset = (int64) be32 (file.read (pos + 8, 8, "AIFF SSND chunk header").data());
                // The body opens with 8 bytes of offset and block size, so size - 8 is the most
                // the offset may skip. Refusing more keeps chunkBytes from going negative.
                if (offset > size - 8)
                    throw Error (name + ": the AIFF SSND chunk's audio offset (" + juce::String (offset)
                                 + " bytes) lies beyond the chunk's " + juce::String (size) + " bytes");
                // 8 bytes of chunk header plus those 8 bytes precede the offset. With SSND at 38,
                // size 1008 and offset 0, the audio starts at 54 and chunkBytes is 1000.
                h.dataStart = pos + 16 + offset;
                chunkBytes = size - 8 - offset;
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

// The smallest of three limits. An AIFF that claims 4000 bytes, with 3000 in its chunk and 2500
// left in the file after dataStart, gives 2500.
juce::int64 AudioHeader::foundBytes() const
{
    // A file that ends before its audio starts counts as 0 bytes, not a negative number.
    const auto inFile = juce::jmax ((juce::int64) 0, fileSize - dataStart);
    return juce::jmin (claimedBytes, chunkBytes, inFile);
}

// Opens the file just for the scan. A failed open is reported with the full path; later errors
// carry the file name alone.
AudioHeader AudioHeader::scan (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        throw Error ("cannot read " + file.getFullPathName() + ": " + in.getStatus().getErrorMessage());
    return scan (in, file.getFileName());
}

AudioHeader AudioHeader::scan (juce::InputStream& in, const juce::String& name)
{
    AudioHeader h;
    h.fileSize = in.getTotalLength();
    HeaderStream file (in, name);

    // Too short to hold a file header. Like an unknown container below, this returns instead of
    // throwing, so a caller can tell an unrecognised file from a damaged one.
    if (h.fileSize < 12)
        return h;
    const auto start = file.read (0, 12, "file header");
    const auto* p = start.data();
    const auto outer = fourcc (p), inner = fourcc (p + 8);

    if ((outer == "RIFF" || outer == "RF64") && inner == "WAVE")
    {
        h.kind = "WAV";
        scanWav (h, file, outer == "RF64");
        // WAV has no frame count apart from its data chunk, so the claim and the chunk size are
        // the same, and only the end of the file can lower foundBytes.
        h.chunkBytes = h.claimedBytes;
    }
    else if (outer == "FORM" && (inner == "AIFF" || inner == "AIFC"))
    {
        h.kind = "AIFF";
        scanAiff (h, file, inner == "AIFC");
    }
    else
        return h;

    // Catches a recognised file whose walk ended without a data or SSND chunk.
    if (h.dataStart < 0)
        throw Error (name + " has no audio data chunk");
    return h;
}
} // namespace zr::cli
