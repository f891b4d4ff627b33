/*
 * Walks the GIF data twice through giflib, which reads forward only. The first pass, countImages,
 * steps over compressed data just to learn how many images there are; the second decodes each
 * image and hands it to the callback. Each pass has its own MemoryReader and giflib handle, so
 * neither disturbs the other's position. In the second pass a graphic control block is kept in a
 * ControlExtension until the next image uses it, and FrameReader counts what was delivered. A
 * negative result marks a walk that stopped before the trailer.
 */
#include "ui/toolkit/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ambiro
{
namespace
{
// The read position within the caller's bytes. giflib keeps this object's address in UserData, so
// it must outlive the handle opened on it; both callers declare it first for that reason.
struct MemoryReader
{
    const GifByteType* data;
    int remaining;
};

int readFromMemory (GifFileType* file, GifByteType* destination, int wanted)
{
    auto* reader = static_cast<MemoryReader*> (file->UserData);
    // Near the end giflib gets fewer bytes than it asked for and treats that as a read error: with
    // 3 bytes left and 10 wanted, 3 are copied and remaining becomes 0. A negative request copies
    // nothing.
    const auto count = std::clamp (wanted, 0, reader->remaining);
    std::memcpy (destination, reader->data, (size_t) count);
    reader->data += count;
    reader->remaining -= count;
    return count;
}

struct GifCloser
{
    void operator() (GifFileType* file) const
    {
        // DGifCloseFile reports through this variable; nothing is left to do about a failure while
        // closing, so it is ignored.
        int error = 0;
        DGifCloseFile (file, &error);
    }
};

using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

GifHandle openGif (MemoryReader& reader)
{
    int error = 0;
    // DGifOpen already consumes the header and screen descriptor, so the canvas size can be read
    // from the handle at once. A failed open gives a null handle, for which the deleter does not
    // run.
    return GifHandle (DGifOpen (&reader, readFromMemory, &error));
}

bool hasGifSignature (const void* data, int size)
{
    // The size test comes first, so memcmp has its six bytes to read.
    return data != nullptr && size >= 14
           && (std::memcmp (data, "GIF87a", 6) == 0 || std::memcmp (data, "GIF89a", 6) == 0);
}

/** Steps over the rest of an extension's sub-blocks. */
bool skipExtension (GifFileType* file, GifByteType* block)
{
    // giflib sets the block to null at the terminating empty sub-block. An extension without data
    // starts with null and needs no step.
    while (block != nullptr)
        if (DGifGetExtensionNext (file, &block) == GIF_ERROR)
            return false;
    return true;
}

/** Steps over an image's compressed data without decoding it. */
bool skipImageData (GifFileType* file)
{
    // giflib insists on returning the code size, but skipping has no use for it.
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode (file, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block != nullptr)
        if (DGifGetCodeNext (file, &block) == GIF_ERROR)
            return false;
    return true;
}

/** The number of images, negated when the walk does not reach the trailer. */
int countImages (const void* data, int size)
{
    MemoryReader reader { static_cast<const GifByteType*> (data), size };
    auto file = openGif (reader);
    if (file == nullptr)
        return 0;

    int images = 0;
    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        // Two whole images followed by a cut third one give -2. A break before the first image
        // gives 0, the same as a file that does not open.
        if (DGifGetRecordType (file.get(), &record) == GIF_ERROR)
            return -images;

        switch (record)
        {
            case IMAGE_DESC_RECORD_TYPE:
                // An image is counted only after its data has been passed completely, so one cut
                // short in the middle is left out.
                if (DGifGetImageDesc (file.get()) == GIF_ERROR || ! skipImageData (file.get()))
                    return -images;
                ++images;
                break;

            case EXTENSION_RECORD_TYPE:
            {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension (file.get(), &code, &block) == GIF_ERROR || ! skipExtension (file.get(), block))
                    return -images;
                break;
            }

            case TERMINATE_RECORD_TYPE:
                return images;

            default:
                return -images;
        }
    }
}

/** Rows of an interlaced image in the order they are stored. */
std::vector<int> storedRowOrder (int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve ((size_t) height);
    if (! interlaced)
    {
        for (int r = 0; r < height; ++r)
            rows.push_back (r);
        return rows;
    }

    // Four passes fill in ever finer gaps. For a height of 10 they store rows 0, 8, then 4, then
    // 2, 6, then 1, 3, 5, 7, 9, so each row appears exactly once.
    constexpr int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
        for (int r = starts[pass]; r < height; r += steps[pass])
            rows.push_back (r);
    return rows;
}

// The control block waiting for its image; block means something only while present is true.
struct ControlExtension
{
    bool present = false;
    GraphicsControlBlock block {};
};

// Decodes one image per call and keeps the running totals of the pass. The pixel and palette
// buffers are reused from image to image, which is why the pointers in GifFrameInfo expire. The
// giflib handle is borrowed, not owned.
class FrameReader
{
public:
    FrameReader (GifFileType* fileToRead, int frameCountFound) : file (fileToRead), frameCount (frameCountFound) { }

    /** Decodes the image whose descriptor comes next; false ends the pass. */
    bool readImage (const ControlExtension& control, GifFrameCallback callback, void* context)
    {
        if (DGifGetImageDesc (file) == GIF_ERROR)
            return false;

        const auto& desc = file->Image;
        // An image's own colour table wins over the file's shared one. With neither there are no
        // colours to deliver, and the pass ends.
        const auto* colours = desc.ColorMap != nullptr ? desc.ColorMap : file->SColorMap;
        if (colours == nullptr || colours->Colors == nullptr || colours->ColorCount <= 0)
            return false;

        // The product is taken in 64 bits because two 16-bit sides can overflow an int. The total
        // grows over all images and is tested before the buffer is allocated: thirty images of
        // 4096 x 2160 make 265,420,800 and fit, the thirty-first exceeds 268,435,456. An image may
        // be larger than the canvas, so the canvas limits do not bound it.
        const auto pixelCount = (int64_t) desc.Width * desc.Height;
        decodedBytes += pixelCount;
        if (desc.Width <= 0 || desc.Height <= 0 || decodedBytes > GifLimits::maximumDecodedBytes)
            return false;

        pixels.assign ((size_t) pixelCount, 0);
        // giflib returns rows in stored order; writing each to its display position undoes the
        // interlacing without a second buffer.
        for (const auto row : storedRowOrder (desc.Height, desc.Interlace))
            if (DGifGetLine (file, pixels.data() + (size_t) row * (size_t) desc.Width, desc.Width) == GIF_ERROR)
                return false;

        palette.resize ((size_t) colours->ColorCount * 3);
        for (int i = 0; i < colours->ColorCount; ++i)
        {
            palette[(size_t) i * 3] = colours->Colors[i].Red;
            palette[(size_t) i * 3 + 1] = colours->Colors[i].Green;
            palette[(size_t) i * 3 + 2] = colours->Colors[i].Blue;
        }

        GifFrameInfo info;
        info.screenWidth = file->SWidth;
        info.screenHeight = file->SHeight;
        info.paletteSize = colours->ColorCount;
        info.backgroundIndex = file->SBackGroundColor;
        info.interlaced = desc.Interlace ? 1 : 0;
        info.frameWidth = desc.Width;
        info.frameHeight = desc.Height;
        info.frameX = desc.Left;
        info.frameY = desc.Top;
        info.frameIndex = delivered;
        info.frameCount = frameCount;
        info.pixels = pixels.data();
        info.palette = palette.data();

        if (control.present)
        {
            info.transparentIndex = control.block.TransparentColor;
            info.disposal = control.block.DisposalMode;
            // The complement keeps the two cases apart even for a delay of zero: 10 becomes -11
            // and 0 becomes -1, so a negative value means that user input is awaited.
            info.delay = control.block.UserInputFlag ? ~control.block.DelayTime : control.block.DelayTime;
        }

        callback (info, context);
        // Raised after the callback, so frameIndex starts at 0 and the count covers only images
        // handed over.
        ++delivered;
        return true;
    }

    int delivered = 0;

private:
    GifFileType* file;
    int frameCount;
    int64_t decodedBytes = 0;
    std::vector<GifByteType> pixels;
    std::vector<uint8_t> palette;
};

/** Reads one extension, keeping a graphic control block for the next image. */
bool readExtension (GifFileType* file, ControlExtension& control)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension (file, &code, &block) == GIF_ERROR)
        return false;

    // The first byte of a giflib block is its length and the payload follows. A control block that
    // giflib rejects leaves present false, which also drops an earlier one; other extensions leave
    // the waiting block as it is.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr)
        control.present = DGifExtensionToGCB ((size_t) block[0], block + 1, &control.block) != GIF_ERROR;

    // The remaining sub-blocks must be consumed even when their content is of no interest, or the
    // next record type would be read from the middle of them.
    return skipExtension (file, block);
}
} // namespace

int loadGifFrames (const void* data, int size, GifFrameCallback callback, void* context)
{
    if (! hasGifSignature (data, size) || callback == nullptr)
        return 0;

    MemoryReader reader { static_cast<const GifByteType*> (data), size };
    auto file = openGif (reader);
    // Both the sides and the area are checked: 4096 x 4096 passes the side limit, but its
    // 16,777,216 pixels exceed the 8,847,360 allowed.
    if (file == nullptr || file->SWidth <= 0 || file->SHeight <= 0 || file->SWidth > GifLimits::maximumCanvasSide
        || file->SHeight > GifLimits::maximumCanvasSide
        || (int64_t) file->SWidth * file->SHeight > GifLimits::maximumCanvasPixels)
        return 0;

    // The counting pass runs to its end before the first callback, so each frame can carry the
    // total.
    FrameReader frames (file.get(), countImages (data, size));
    ControlExtension control;

    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType (file.get(), &record) == GIF_ERROR)
            return -frames.delivered;

        switch (record)
        {
            case IMAGE_DESC_RECORD_TYPE:
                if (! frames.readImage (control, callback, context))
                    return -frames.delivered;
                // A control block applies to one image only; without this reset the next image
                // would inherit its transparency and delay.
                control = {};
                break;

            case EXTENSION_RECORD_TYPE:
                if (! readExtension (file.get(), control))
                    return -frames.delivered;
                break;

            case TERMINATE_RECORD_TYPE:
                return frames.delivered;

            default:
                return -frames.delivered;
        }
    }
}

} // namespace ambiro
