#pragma once

#include <cstddef>
#include <cstdint>

namespace ambiro
{

/** What the decoder hands over for each image of a GIF file. */
struct GifFrameInfo
{
    int32_t screenWidth = 0, screenHeight = 0; // canvas size from the screen descriptor
    int32_t paletteSize = 0;                   // entries of the colour table this frame uses
    int32_t backgroundIndex = 0;               // background colour index from the header
    int32_t transparentIndex = -1;             // transparent colour index, -1 when none
    int32_t interlaced = 0;                    // 1 when the image was stored interlaced
    int32_t disposal = 0;                      // disposal method of the graphic control extension
    int32_t frameWidth = 0, frameHeight = 0, frameX = 0, frameY = 0;
    int32_t delay = 0;                // hundredths of a second; its one's complement when user input is awaited
    int32_t frameIndex = 0;           // index of this frame
    int32_t frameCount = 0;           // images found by the pre-pass; negative when the file lacks its trailer
    const uint8_t* pixels = nullptr;  // frameWidth x frameHeight colour indices, rows top to bottom
    const uint8_t* palette = nullptr; // paletteSize entries of red, green, blue
};

/** Called once per decoded image, on the decoding thread; the record's
    pointers are valid only during the call.
*/
using GifFrameCallback = void (*) (const GifFrameInfo&, void* context);

/** Limits that keep a hostile file from taking unbounded memory. */
namespace GifLimits
{
inline constexpr int maximumCanvasSide = 4096;
inline constexpr int64_t maximumCanvasPixels = 4096 * 2160;
/** Colour indices decoded over the whole file, all frames together. */
inline constexpr int64_t maximumDecodedBytes = 256 * 1024 * 1024;
} // namespace GifLimits

/** Decodes a GIF87a or GIF89a file held in memory (through giflib) and calls
    the callback for each image. Interlaced images are delivered in display
    order (`interlaced` still says how they were stored). Returns 0 for data
    that is not a GIF (or whose canvas exceeds the limits), the number of
    frames delivered when the file ends with its trailer, and minus that
    number when it does not: truncated or broken data ends decoding cleanly
    after the frames before it. Colour indices may exceed `paletteSize`; the
    caller treats those as transparent. Any thread; keeps no state.
*/
int loadGifFrames (const void* data, int size, GifFrameCallback callback, void* context);

} // namespace ambiro
