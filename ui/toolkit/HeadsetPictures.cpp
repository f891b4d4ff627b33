/*
 * Turns headset and brand picture bytes into images, with an empty image for whatever can't be
 * read. The size is read from the header first, so an oversized picture is turned down before its
 * pixels are decoded; the first byte then picks the decoder. PNG and JPEG both deliver straight
 * RGBA rows to one shared conversion. The cache keeps the scaled picture by uid and decodes again
 * only after a forget or a change of length.
 */
#include "ui/toolkit/HeadsetPictures.h"

#include "ui/toolkit/GifPicture.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

namespace ambiro
{

namespace
{
// Takes 64-bit values, so the libraries' unsigned sizes can't turn negative on the way in. The
// empty rectangle of an unreadable header fails here too.
bool withinCap (juce::int64 width, juce::int64 height)
{
    return width > 0 && height > 0 && width <= HeadsetPictures::maximumPictureSide
           && height <= HeadsetPictures::maximumPictureSide;
}

/** Fills a premultiplied ARGB image from rows of straight RGBA bytes. */
juce::Image imageFromRgba (const std::vector<juce::uint8>& rgba, int width, int height)
{
    // The image is not cleared, because the loops below write every pixel.
    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = rgba.data() + (size_t) y * (size_t) width * 4;
        // Source rows are packed at four bytes a pixel, but the image may pad its rows, so each
        // destination row is asked for.
        auto* dest = data.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += 4, dest += data.pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
            // Alpha comes first in this call and last in the source. After premultiplying, a red
            // of 255 at alpha 128 is stored as about half.
            pixel->setARGB (src[3], src[0], src[1], src[2]);
            pixel->premultiply();
        }
    }

    return image;
}

/** libpng's simplified reader keeps its own error handling: a corrupt or
    short file ends in a failed read, never in a jump through a stale buffer.
*/
juce::Image decodePng (const juce::MemoryBlock& bytes)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (png_image_begin_read_from_memory (&png, bytes.getData(), bytes.getSize()) == 0)
        return {};

    // Checked again on libpng's own numbers, before they set the size of the buffer.
    if (! withinCap (png.width, png.height))
    {
        png_image_free (&png);
        return {};
    }

    // libpng converts grey, palette and 16-bit files to this format, so one layout is enough
    // below.
    png.format = PNG_FORMAT_RGBA;
    std::vector<juce::uint8> rgba (PNG_IMAGE_SIZE (png));

    // A row stride of 0 means tightly packed rows, which is what imageFromRgba expects.
    if (png_image_finish_read (&png, nullptr, rgba.data(), 0, nullptr) == 0)
    {
        png_image_free (&png);
        return {};
    }

    return imageFromRgba (rgba, (int) png.width, (int) png.height);
}

// The manager must stay the first member: libjpeg hands back a pointer to it, which jpegErrorExit
// casts to the whole struct.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

extern "C" void jpegErrorExit (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Drops warnings and trace messages; a warning alone does not stop the decoding.
extern "C" void jpegQuiet (j_common_ptr, int) { }

/** libjpeg's errors must not return to it: they jump back here. Only plain
    data lives in this frame, so the jump skips no destructor.
*/
bool decodeJpegInto (const juce::MemoryBlock& bytes, std::vector<juce::uint8>& rgba, int& width, int& height)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegQuiet;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (bytes.getData()), (unsigned long) bytes.getSize());
    jpeg_read_header (&info, TRUE);

    if (! withinCap (info.image_width, info.image_height))
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    // RGB output gives three bytes a pixel, the size that the line buffer and the copy below rely
    // on.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&info);
    width = (int) info.output_width;
    height = (int) info.output_height;
    // The fill of 255 supplies an opaque alpha, since only the three colour bytes of each pixel
    // are overwritten.
    rgba.assign ((size_t) width * (size_t) height * 4, 255);
    std::vector<juce::uint8> line ((size_t) width * 3);

    while (info.output_scanline < info.output_height)
    {
        auto* row = line.data();
        // Read before the call, because jpeg_read_scanlines moves output_scanline on.
        const auto y = (size_t) info.output_scanline;
        jpeg_read_scanlines (&info, &row, 1);

        for (size_t x = 0; x < (size_t) width; ++x)
            std::memcpy (rgba.data() + (y * (size_t) width + x) * 4, line.data() + x * 3, 3);
    }

    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return true;
}

juce::Image decodeJpeg (const juce::MemoryBlock& bytes)
{
    std::vector<juce::uint8> rgba;
    int width = 0, height = 0;

    if (! decodeJpegInto (bytes, rgba, width, height))
        return {};

    return imageFromRgba (rgba, width, height);
}

int bigEndian16 (const juce::uint8* p)
{
    return (p[0] << 8) | p[1];
}

// The top byte is widened before its shift, so 0x80000000 gives 2147483648 and not a negative
// number.
juce::int64 bigEndian32 (const juce::uint8* p)
{
    return ((juce::int64) p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

juce::Rectangle<int> jpegDimensions (const juce::uint8* data, size_t size)
{
    // Walk the markers up to the first start-of-frame, which holds the size.
    size_t pos = 2;

    while (pos + 4 <= size)
    {
        if (data[pos] != 0xff)
            return {};

        const auto marker = data[pos + 1];

        // Extra 0xff bytes may come before a marker; moving by one keeps the last of them as its
        // prefix.
        if (marker == 0xff)
        {
            ++pos;
            continue;
        }

        // These markers stand alone and have no length field to skip.
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
        {
            pos += 2;
            continue;
        }

        const auto length = (size_t) bigEndian16 (data + pos + 2);

        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
            return {};

        // The three excluded codes lie in the same range but don't start a frame.
        const bool startOfFrame
            = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;

        if (startOfFrame)
        {
            // After the length come one precision byte, the height at pos + 5 and the width at pos
            // + 7, so nine bytes are needed.
            if (pos + 9 > size)
                return {};
            return { bigEndian16 (data + pos + 7), bigEndian16 (data + pos + 5) };
        }

        // A segment at 2 with length 16 leads to the next marker at 20.
        pos += 2 + length;
    }

    return {};
}
} // namespace

juce::Rectangle<int> HeadsetPictures::readDimensions (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    // The GIF branch reads up to the tenth byte, the furthest of the tests that have no size check
    // of their own.
    if (data == nullptr || size < 10)
        return {};

    static const juce::uint8 pngSignature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    if (size >= 24 && std::memcmp (data, pngSignature, sizeof (pngSignature)) == 0)
    {
        const auto w = bigEndian32 (data + 16), h = bigEndian32 (data + 20);
        if (w > 0 && h > 0 && w <= 0x7fffffff && h <= 0x7fffffff)
            return { (int) juce::jmin<juce::int64> (w, 1 << 30), (int) juce::jmin<juce::int64> (h, 1 << 30) };
        return {};
    }

    // GIF stores its sizes low byte first: 0x40 0x01 is 320.
    if (std::memcmp (data, "GIF87a", 6) == 0 || std::memcmp (data, "GIF89a", 6) == 0)
        return { data[6] | (data[7] << 8), data[8] | (data[9] << 8) };

    if (data[0] == 0xff && data[1] == 0xd8)
        return jpegDimensions (data, size);

    return {};
}

juce::Image HeadsetPictures::decode (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty() || bytes.getSize() > maximumPictureBytes)
        return {};

    const auto dimensions = readDimensions (bytes);

    if (! withinCap (dimensions.getWidth(), dimensions.getHeight()))
        return {};

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    // The framework's PNG and JPEG readers do not survive a corrupt file
    // (their error handlers return into the libraries), and its GIF reader
    // reads outside its tables on some valid files: the libraries are called
    // directly instead.
    juce::Image image;

    // readDimensions has already matched a known signature, so the first byte is enough to tell
    // the three formats apart.
    if (data[0] == 0x89)
        image = decodePng (bytes);
    else if (data[0] == 0xff)
        image = decodeJpeg (bytes);
    else
        image = decodeFirstGifPicture (bytes);

    // The decoded size need not agree with the header, so the limit is applied to the result as
    // well.
    if (! image.isValid() || ! withinCap (image.getWidth(), image.getHeight()))
        return {};

    return image;
}

juce::Image HeadsetPictures::decodeForTile (const juce::MemoryBlock& bytes)
{
    const auto image = decode (bytes);

    if (! image.isValid())
        return {};

    // A 200 by 100 picture becomes 170 by 85, and neither side can end below one pixel.
    const auto w = juce::jmax (1, juce::roundToInt (0.85 * image.getWidth()));
    const auto h = juce::jmax (1, juce::roundToInt (0.85 * image.getHeight()));
    return image.rescaled (w, h, juce::Graphics::highResamplingQuality);
}

// Takes no lock itself; the headset list calls it with tileMutex held. Empty bytes give an empty
// image and leave no entry behind.
juce::Image HeadsetPictureCache::get (const juce::String& uid, const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return {};

    auto [entry, isNew] = entries.try_emplace (uid);

    // Bytes of another size for the same uid were stored without a forget.
    if (isNew || entry->second.byteCount != bytes.getSize())
    {
        entry->second.byteCount = bytes.getSize();
        // A failed decode is stored as well, so unreadable bytes are not decoded again at each
        // request.
        entry->second.picture = HeadsetPictures::decodeForTile (bytes);
    }

    return entry->second.picture;
}

} // namespace ambiro
