/*
 * Converts between camera bytes and JUCE images: YUYV or JPEG data becomes an RGB image, and an
 * image becomes packed YUYV or unpadded RGB rows. decodeCameraFrame rejects a null pointer or an
 * implausible size first, so the decoders behind it can do their size arithmetic without further
 * range checks. Each decoder then tests the bytes themselves and answers bad input with a null
 * image. No state is kept between calls.
 */
#include "platform/CameraFrames.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace ambiro
{
namespace
{
// Larger pictures than any camera delivers are refused before anything is allocated.
constexpr int maxSide = 16384;
// Applies on top of maxSide: 16384 × 4096 is exactly 67,108,864 pixels and passes, 16384 × 4097
// does not.
constexpr juce::int64 maxPixels = 64 * 1024 * 1024;

// The decoders depend on the lower bound too: with a height of at least 1, the (height - 1) in
// decodeYuyv cannot wrap round when it is cast to size_t.
bool isPlausibleSize (int width, int height) noexcept
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide
           && (juce::int64) width * height <= maxPixels;
}

inline uint8_t clampToByte (int value) noexcept
{
    return (uint8_t) juce::jlimit (0, 255, value);
}

inline void writeRgb (uint8_t* pixel, int r, int g, int b) noexcept
{
    pixel[juce::PixelRGB::indexR] = clampToByte (r);
    pixel[juce::PixelRGB::indexG] = clampToByte (g);
    pixel[juce::PixelRGB::indexB] = clampToByte (b);
}

juce::Image decodeYuyv (const uint8_t* data, size_t numBytes, int width, int height, int bytesPerLine)
{
    const auto rowBytes = (size_t) width * 2;

    // The last row may come without its padding. For 640 × 480 with 1300 bytes per line, 479 ×
    // 1300 + 1280 = 623,980 bytes are enough. A negative bytesPerLine fails the signed comparison
    // before it is ever cast to size_t.
    if (width % 2 != 0 || bytesPerLine < (int) rowBytes
        || numBytes < (size_t) (height - 1) * (size_t) bytesPerLine + rowBytes)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* source = data + (size_t) y * (size_t) bytesPerLine;
        auto* row = pixels.getLinePointer (y);

        for (int x = 0; x < width; x += 2, source += 4)
        {
            // BT.601 limited range, in fixed point.
            const auto d = source[1] - 128, e = source[3] - 128;
            // Both pixels of a pair share one U and one V, so the colour terms are worked out once
            // per four bytes. The + 128 rounds the later shift by 8. White (Y 235, U and V 128)
            // gives 298 × 219 + 128 = 65,390, which shifts down to 255.
            const auto red = 409 * e + 128, green = -100 * d - 208 * e + 128, blue = 516 * d + 128;

            for (int half = 0; half < 2; ++half)
            {
                const auto c = 298 * (source[half * 2] - 16);
                writeRgb (row + (x + half) * pixels.pixelStride, (c + red) >> 8, (c + green) >> 8, (c + blue) >> 8);
            }
        }
    }

    return image;
}

// The manager must stay the first member: libjpeg only knows a pointer to it, and leaveOnJpegError
// casts that pointer back to the whole struct.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its standard handler ends the process.
// Jumping back to decodeJpegInto costs only the one frame.
[[noreturn]] void leaveOnJpegError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Silences the text only. The standard manager still counts warnings in num_warnings, which
// decides the result of decodeJpegInto.
void ignoreJpegMessage (j_common_ptr) { }

// No C++ object is created or destroyed between setjmp and a longjmp back
// to it: the image and its pixel access exist before, and libjpeg's own
// memory is released by jpeg_destroy_decompress on every path.
bool decodeJpegInto (const uint8_t* data, size_t numBytes, int width, int height, const juce::Image::BitmapData& pixels)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = leaveOnJpegError;
    errors.manager.output_message = ignoreJpegMessage;

    // Must be set before the first libjpeg call that can fail, because the error handler jumps
    // here. The info struct starts zeroed, so destroying it is valid even when its creation
    // failed.
    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, data, (unsigned long) numBytes);

    // The image was allocated for the expected size, so a picture with other dimensions has to be
    // turned away before any row is written.
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || (int) info.image_width != width
        || (int) info.image_height != height)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    // Straight into the image's own byte order.
    info.out_color_space = juce::PixelRGB::indexB == 0 ? JCS_EXT_BGR : JCS_EXT_RGB;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress (&info);

    // libjpeg writes three adjacent bytes per pixel straight into the image row, which only fits a
    // pixel stride of 3.
    if ((int) info.output_width != width || (int) info.output_height != height || info.output_components != 3
        || pixels.pixelStride != 3)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    while (info.output_scanline < info.output_height)
    {
        // The row address is looked up for every line, as image rows can be padded at the end.
        JSAMPROW row = pixels.getLinePointer ((int) info.output_scanline);

        if (jpeg_read_scanlines (&info, &row, 1) != 1)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }
    }

    jpeg_finish_decompress (&info);

    // A truncated or damaged stream is patched up with warnings: drop it.
    const auto clean = errors.manager.num_warnings == 0;
    jpeg_destroy_decompress (&info);
    return clean;
}

juce::Image decodeMjpeg (const uint8_t* data, size_t numBytes, int width, int height)
{
    // Every JPEG stream starts with the bytes FF D8; testing them first avoids allocating an image
    // for data that cannot be one.
    if (numBytes < 4 || data[0] != 0xff || data[1] != 0xd8)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    {
        // The inner scope ends the pixel access before the image is handed to the caller.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        if (! decodeJpegInto (data, numBytes, width, height, pixels))
            return {};
    }
    return image;
}

// Rows are rowBytes apart; an odd last column pairs with itself.
template <typename Pixel>
void encodeRowsAsYuyv (const juce::Image::BitmapData& pixels, uint8_t* destination, size_t rowBytes)
{
    const auto width = pixels.width;

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = pixels.getLinePointer (y);
        auto* out = destination + (size_t) y * rowBytes;

        for (int x = 0; x < width; x += 2, out += 4)
        {
            const auto* first = reinterpret_cast<const Pixel*> (row + x * pixels.pixelStride);
            const auto* second
                = x + 1 < width ? reinterpret_cast<const Pixel*> (row + (x + 1) * pixels.pixelStride) : first;
            const int r0 = first->getRed(), g0 = first->getGreen(), b0 = first->getBlue();
            const int r1 = second->getRed(), g1 = second->getGreen(), b1 = second->getBlue();
            // Brightness is kept per pixel, but the pair has only one U and one V, taken from its
            // average colour.
            const auto r = (r0 + r1) / 2, g = (g0 + g1) / 2, b = (b0 + b1) / 2;

            // White gives (220 × 255 + 128) >> 8 = 219, plus 16 = 235, the top of the limited
            // range. For greys the U and V weights add up to zero, leaving 128.
            out[0] = clampToByte (((66 * r0 + 129 * g0 + 25 * b0 + 128) >> 8) + 16);
            out[1] = clampToByte (((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            out[2] = clampToByte (((66 * r1 + 129 * g1 + 25 * b1 + 128) >> 8) + 16);
            out[3] = clampToByte (((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
}
} // namespace

juce::Image decodeCameraFrame (CameraPixelFormat format, const void* data, size_t numBytes, int width, int height,
                               int bytesPerLine)
{
    if (data == nullptr || ! isPlausibleSize (width, height))
        return {};

    const auto* bytes = static_cast<const uint8_t*> (data);

    switch (format)
    {
        case CameraPixelFormat::yuyv:
            return decodeYuyv (bytes, numBytes, width, height, bytesPerLine);
        case CameraPixelFormat::mjpeg:
            return decodeMjpeg (bytes, numBytes, width, height);
    }

    return {};
}

void encodeYuyv (const juce::Image& image, std::vector<uint8_t>& destination)
{
    // Emptying the buffer keeps the pixels of an earlier picture from passing as this one.
    if (! image.isValid())
    {
        destination.clear();
        return;
    }

    // Two bytes per pixel, an odd last column rounded up to a whole pair.
    const auto rowBytes = (size_t) (image.getWidth() + image.getWidth() % 2) * 2;
    // A 5 × 3 image takes 6 × 2 = 12 bytes per row, 36 in all.
    destination.resize (rowBytes * (size_t) image.getHeight());

    // Read directly, without a converted copy. Alpha is ignored and JUCE stores premultiplied
    // colours, so half-transparent white is encoded as mid-grey.
    if (image.getFormat() == juce::Image::ARGB)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        encodeRowsAsYuyv<juce::PixelARGB> (pixels, destination.data(), rowBytes);
        return;
    }

    // An RGB image is only shared here, not copied; other formats, such as single-channel ones,
    // are converted first.
    const auto rgb = image.getFormat() == juce::Image::RGB ? image : image.convertedToFormat (juce::Image::RGB);
    const juce::Image::BitmapData pixels (rgb, juce::Image::BitmapData::readOnly);
    encodeRowsAsYuyv<juce::PixelRGB> (pixels, destination.data(), rowBytes);
}

void copyPackedRgb (const juce::Image& image, std::vector<uint8_t>& destination)
{
    // Checked in debug builds only, so callers must make sure of the format: the row length below
    // assumes three bytes per pixel.
    jassert (image.getFormat() == juce::Image::RGB);
    const auto rowBytes = (size_t) image.getWidth() * 3;
    destination.resize (rowBytes * (size_t) image.getHeight());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        std::memcpy (destination.data() + (size_t) y * rowBytes, pixels.getLinePointer (y), rowBytes);
}

} // namespace ambiro
