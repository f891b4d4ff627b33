#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace ambiro
{

/** The picture formats the camera layer reads. */
enum class CameraPixelFormat
{
    yuyv, ///< packed 4:2:2, two pixels in four bytes Y0 U Y1 V
    mjpeg ///< one JPEG picture per frame (Huffman tables may be left out)
};

/** Decodes one captured frame into a 24-bit RGB image of the expected size.

    A frame that is too short for its size, a JPEG that is damaged or of
    another size, or an odd or non-positive size gives a null image: the
    caller drops that frame and goes on. Any thread.
*/
juce::Image decodeCameraFrame (CameraPixelFormat format, const void* data, size_t numBytes, int width, int height,
                               int bytesPerLine);

/** Writes the image as packed YUYV (BT.601, limited range), width × 2 bytes
    per row, into the buffer, resized to fit. An odd last column repeats the
    pixel before it. Any thread.
*/
void encodeYuyv (const juce::Image& image, std::vector<uint8_t>& destination);

/** Copies the image's pixels as rows of three bytes per pixel (the image's
    own byte order) without the padding the framework keeps at the end of each
    row. The image must be 24-bit RGB. Any thread.
*/
void copyPackedRgb (const juce::Image& image, std::vector<uint8_t>& destination);

} // namespace ambiro
