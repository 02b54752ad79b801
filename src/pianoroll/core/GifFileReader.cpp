// Reading a GIF file for the roll's overlay, with the reason for a refusal.
#include "pianoroll/core/GifFileReader.h"

#include "platform/BoundedDocuments.h"

namespace
{
    constexpr std::size_t kHeaderBytes = 13;   // signature, version, logical screen descriptor

    int read16 (const std::uint8_t* p) { return p[0] | (p[1] << 8); }

    /** Why GifImageDecoder::decode produced no frame from these bytes: the checks it makes before
        the first frame, in its order; a file that passes them all held no readable image. */
    juce::String refusalOf (const std::uint8_t* data, std::size_t size)
    {
        if (data == nullptr || size < kHeaderBytes || data[0] != 'G' || data[1] != 'I' || data[2] != 'F')
            return "The file is not a GIF image.";

        const int width = read16 (data + 6);
        const int height = read16 (data + 8);
        if (width <= 0 || height <= 0)
            return "The GIF's picture has no size.";
        if (width > GifImageDecoder::maxScreenSide || height > GifImageDecoder::maxScreenSide
            || (std::int64_t) width * height > GifImageDecoder::maxScreenPixels)
            return "The GIF's picture is larger than 4096 x 4096 pixels.";

        const int flags = data[10];
        if ((flags & 0x80) != 0 && size < kHeaderBytes + (std::size_t) (3 << ((flags & 7) + 1)))
            return "The GIF file ends inside its colour table.";

        if ((std::int64_t) width * height * 4 > GifImageDecoder::maxDecodedFrameBytes)
            return "One frame of the GIF needs more memory than its frames may take.";

        return "The GIF holds no picture that can be read.";
    }
}

bool GifFileReader::readFile (const juce::File& file, std::vector<GifFrame>& frames, juce::String& refusal)
{
    juce::String shortened;
    return readFile (file, frames, refusal, shortened);
}

bool GifFileReader::readFile (const juce::File& file, std::vector<GifFrame>& frames, juce::String& refusal,
                              juce::String& shortened)
{
    shortened.clear();
    if (file.getSize() > kMaxFileBytes)
    {
        refusal = "The GIF file is larger than " + juce::String (kMaxFileBytes / (1024 * 1024)) + " MB.";
        return false;
    }

    juce::MemoryBlock data;
    if (juce::String unread; ! BoundedDocuments::readFileBytes (file, data, kMaxFileBytes, unread))
    {
        // The reader's own reason: missing (a link to nothing too), no permission, a folder, a pipe...
        refusal = (unread.isNotEmpty() ? unread : juce::String ("The file cannot be read")) + ".";
        return false;
    }

    const auto* bytes = static_cast<const std::uint8_t*> (data.getData());
    const auto framesBefore = frames.size();
    int leftOut = 0;
    if (GifImageDecoder::decode (frames, bytes, data.getSize(), GifImageDecoder::maxDecodedFrameBytes, &leftOut))
    {
        if (leftOut > 0)
        {
            const auto kept = (int) (frames.size() - framesBefore);
            shortened = "Its frames would take more than " + juce::String ((int) (GifImageDecoder::maxDecodedFrameBytes >> 20))
                        + " MB: the first " + juce::String (kept) + " of its " + juce::String (kept + leftOut) + " frames were kept.";
        }
        return true;
    }

    refusal = refusalOf (bytes, data.getSize());
    return false;
}
