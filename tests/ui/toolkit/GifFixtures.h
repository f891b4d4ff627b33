#pragma once

#include <gif_lib.h>
#include <juce_core/juce_core.h>

#include <algorithm>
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

/** One image of a hand-made GIF: its place, its colour indices and the LZW
    code size its data is written with (which bounds the indices, not the
    colour table).
*/
struct RawGifFrame
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;
    int codeSize = 8;
};

/** Writes a GIF89a file byte by byte, with a global colour table of
    2^tableBits entries (the fixtures' colours first, grey after), so that the
    file may say what giflib's encoder never writes: indices past the table, a
    code size larger than the table needs, images of no size or off the canvas.
    The data is coded without compression (a clear code before the table would
    grow), which every decoder reads.
*/
inline juce::MemoryBlock makeRawGif (int canvasWidth, int canvasHeight, int tableBits,
                                     const std::vector<RawGifFrame>& frames)
{
    juce::MemoryOutputStream out;
    const auto put16 = [&out] (int value)
    {
        out.writeByte ((char) (value & 0xff));
        out.writeByte ((char) ((value >> 8) & 0xff));
    };

    out.write ("GIF89a", 6);
    put16 (canvasWidth);
    put16 (canvasHeight);
    out.writeByte ((char) (0x80 | 0x70 | (tableBits - 1)));
    out.writeByte (0); // background index
    out.writeByte (0); // aspect
    for (int i = 0; i < (1 << tableBits); ++i)
    {
        const auto grey = (uint8_t) (64 + i % 128);
        const GifColorType colour = i < 4 ? fixtureColours[i] : GifColorType { grey, grey, grey };
        out.writeByte ((char) colour.Red);
        out.writeByte ((char) colour.Green);
        out.writeByte ((char) colour.Blue);
    }

    for (const auto& frame : frames)
    {
        out.writeByte (0x2c);
        put16 (frame.x);
        put16 (frame.y);
        put16 (frame.width);
        put16 (frame.height);
        out.writeByte (0); // no local table, not interlaced
        out.writeByte ((char) frame.codeSize);

        // Codes of codeSize + 1 bits, least significant bit first.
        const auto clear = 1 << frame.codeSize, end = clear + 1, bits = frame.codeSize + 1;
        const auto literalsPerClear = std::max (1, clear - 3);
        std::vector<uint8_t> packed;
        uint32_t accumulator = 0;
        int held = 0;
        const auto emit = [&] (int code)
        {
            accumulator |= (uint32_t) code << held;
            held += bits;
            while (held >= 8)
            {
                packed.push_back ((uint8_t) (accumulator & 0xff));
                accumulator >>= 8;
                held -= 8;
            }
        };

        for (size_t i = 0; i < frame.indices.size(); ++i)
        {
            if (i % (size_t) literalsPerClear == 0)
                emit (clear);
            emit (frame.indices[i]);
        }
        if (frame.indices.empty())
            emit (clear);
        emit (end);
        if (held > 0)
            packed.push_back ((uint8_t) (accumulator & 0xff));

        for (size_t offset = 0; offset < packed.size(); offset += 255)
        {
            const auto length = std::min<size_t> (255, packed.size() - offset);
            out.writeByte ((char) length);
            out.write (packed.data() + offset, length);
        }
        out.writeByte (0);
    }

    out.writeByte (0x3b);
    return out.getMemoryBlock();
}

} // namespace ambiro::test
