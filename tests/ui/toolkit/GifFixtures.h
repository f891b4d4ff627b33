#pragma once

#include <gif_lib.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace ambiro::test
{

/** One image of a fixture GIF: its place on the canvas, its colour indices
    (row by row, in display order) and its graphic control values.
*/
struct GifFixtureFrame
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    int delay = 10;
    bool interlaced = false;
    bool withControl = true;
};

/** A frame of one colour index. */
inline GifFixtureFrame solidFrame (int x, int y, int width, int height, uint8_t index)
{
    GifFixtureFrame frame;
    frame.x = x;
    frame.y = y;
    frame.width = width;
    frame.height = height;
    frame.indices.assign ((size_t) (width * height), index);
    return frame;
}

/** The fixtures' palette: 0 black, 1 red, 2 green, 3 blue. */
inline constexpr GifColorType fixtureColours[4] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };

/** Writes a GIF89a file with giflib's encoder (the test's own fixture maker). */
inline juce::MemoryBlock makeGif (int canvasWidth, int canvasHeight, const std::vector<GifFixtureFrame>& frames)
{
    juce::MemoryBlock out;
    const auto write = [] (GifFileType* file, const GifByteType* data, int size)
    {
        static_cast<juce::MemoryBlock*> (file->UserData)->append (data, (size_t) size);
        return size;
    };

    int error = 0;
    auto* file = EGifOpen (&out, write, &error);
    EGifSetGifVersion (file, true);
    auto* map = GifMakeMapObject (4, fixtureColours);
    EGifPutScreenDesc (file, canvasWidth, canvasHeight, 8, 0, map);

    for (const auto& frame : frames)
    {
        if (frame.withControl)
        {
            GraphicsControlBlock control {};
            control.DisposalMode = frame.disposal;
            control.TransparentColor = frame.transparentIndex;
            control.DelayTime = frame.delay;
            GifByteType extension[4];
            const auto length = EGifGCBToExtension (&control, extension);
            EGifPutExtension (file, GRAPHICS_EXT_FUNC_CODE, (int) length, extension);
        }

        EGifPutImageDesc (file, frame.x, frame.y, frame.width, frame.height, frame.interlaced, nullptr);
        // An interlaced image is written in its stored row order: every 8th
        // row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
        std::vector<int> rows;
        if (frame.interlaced)
        {
            const int starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass)
                for (int r = starts[pass]; r < frame.height; r += steps[pass])
                    rows.push_back (r);
        }
        else
            for (int r = 0; r < frame.height; ++r)
                rows.push_back (r);

        auto pixels = frame.indices;
        for (const auto r : rows)
            EGifPutLine (file, pixels.data() + r * frame.width, frame.width);
    }

    EGifCloseFile (file, &error);
    GifFreeMapObject (map);
    return out;
}

} // namespace ambiro::test
