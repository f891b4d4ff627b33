/*
 * Builds small GIF files in memory and checks what the decoder reports, how the player composes,
 * paints and steps its frames, and how damaged or odd files end. Fixture bytes go to
 * loadGifFrames, whose callback copies each record and its pixels into a Collected, or straight
 * into an AnimatedGIF that is read back pixel by pixel. The decoder's result is the number of
 * frames delivered, made negative when the file broke off after them, so its absolute value
 * matches the records collected. A player holds one current frame, so a frame has to be selected
 * before its image is read or painted.
 */
#include "tests/ui/toolkit/GifFixtures.h"
#include "ui/toolkit/AnimatedGIF.h"
#include "ui/toolkit/GifDecoder.h"
#include "ui/toolkit/GifPicture.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace ambiro
{
using namespace test;

namespace
{
/** The fixtures' header: the 13-byte screen descriptor and a 4-entry table. */
constexpr size_t headerSize = 13 + 4 * 3;

// The first four match the fixture palette with full alpha. The last has no alpha, which tells a
// pixel never drawn from one drawn with the black palette entry.
const auto red = juce::Colour (0xffff0000), green = juce::Colour (0xff00ff00), blue = juce::Colour (0xff0000ff),
           black = juce::Colour (0xff000000), clear = juce::Colour (0x00000000);

// Gathers what the decoder hands over, one entry in both vectors per callback, so the same index
// finds a frame's record and its pixels.
struct Collected
{
    // These records are plain copies, so their pixel and palette pointers still refer to the
    // decoder's memory. Compare pixels through the vector below instead.
    std::vector<GifFrameInfo> infos;
    std::vector<std::vector<uint8_t>> pixels;
};

// Appends to the given Collected without clearing it, so each decode needs a new one for the
// counts to agree.
int decode (const juce::MemoryBlock& gif, Collected& collected)
{
    return loadGifFrames (
        gif.getData(), (int) gif.getSize(),
        [] (const GifFrameInfo& info, void* context)
        {
            auto& c = *static_cast<Collected*> (context);
            c.infos.push_back (info);
            // The indices are copied during the callback, one byte per pixel, width times height,
            // so the checks do not depend on how long the decoder's buffer lives.
            c.pixels.emplace_back (info.pixels, info.pixels + info.frameWidth * info.frameHeight);
        },
        &collected);
}

// Moves the player to the given frame and leaves it there, so a later read of the current image
// sees this frame.
juce::Colour pixelOf (AnimatedGIF& gif, int frame, int x, int y)
{
    gif.setCurrentFrame (frame);
    return gif.getCurrentImage().getPixelAt (x, y);
}

/** A 4 x 4 canvas: frame 0 red everywhere, frame 1 green in the 2 x 2 top-left corner. */
std::vector<GifFixtureFrame> redThenGreenCorner (int firstDisposal)
{
    // The first frame's disposal decides what lies under the green corner once frame 1 is shown,
    // so callers vary only that.
    auto first = solidFrame (0, 0, 4, 4, 1);
    first.disposal = firstDisposal;
    return { first, solidFrame (0, 0, 2, 2, 2) };
}
} // namespace

TEST (GifDecoder, DeliversFrameRecordsFromTheFile)
{
    // Position, size, disposal and delay all differ from the canvas and from the defaults, so a
    // field that is mixed up or left unset shows in the checks.
    auto second = solidFrame (1, 2, 3, 2, 3);
    second.transparentIndex = 0;
    second.disposal = DISPOSE_BACKGROUND;
    second.delay = 7;
    const auto gif = makeGif (6, 5, { solidFrame (0, 0, 6, 5, 1), second });

    Collected c;
    ASSERT_EQ (decode (gif, c), 2);
    // An assertion, not an expectation, because the lines below index the second record.
    ASSERT_EQ (c.infos.size(), 2u);

    const auto& info = c.infos[1];
    EXPECT_EQ (info.screenWidth, 6);
    EXPECT_EQ (info.screenHeight, 5);
    EXPECT_EQ (info.paletteSize, 4);
    EXPECT_EQ (info.frameX, 1);
    EXPECT_EQ (info.frameY, 2);
    EXPECT_EQ (info.frameWidth, 3);
    EXPECT_EQ (info.frameHeight, 2);
    EXPECT_EQ (info.transparentIndex, 0);
    EXPECT_EQ (info.disposal, DISPOSE_BACKGROUND);
    EXPECT_EQ (info.delay, 7);
    EXPECT_EQ (info.frameIndex, 1);
    EXPECT_EQ (info.frameCount, 2);
    // No transparency is reported as -1, since 0 is a valid transparent index, as the second frame
    // shows.
    EXPECT_EQ (c.infos[0].transparentIndex, -1);
    // Six pixels, 3 x 2, each of index 3; the arguments are count, then value.
    EXPECT_EQ (c.pixels[1], std::vector<uint8_t> (6, 3));
}

TEST (GifDecoder, InterlacedRowsArriveInDisplayOrder)
{
    // Eleven rows touch all four interlace passes: they are stored as rows 0, 8, then 4, then 2,
    // 6, 10, then 1, 3, 5, 7, 9. One pixel per row makes a misplaced row show up as a wrong value.
    auto frame = solidFrame (0, 0, 1, 11, 0);
    frame.indices.clear();
    for (uint8_t r = 0; r < 11; ++r)
        frame.indices.push_back ((uint8_t) (r % 4));
    frame.interlaced = true;

    Collected c;
    ASSERT_EQ (decode (makeGif (1, 11, { frame }), c), 1);
    // The flag still tells how the file stored the rows, although the pixels arrive already
    // sorted.
    EXPECT_EQ (c.infos[0].interlaced, 1);
    EXPECT_EQ (c.pixels[0], frame.indices);
}

TEST (GifDecoder, UserInputFlagGivesTheDelaysComplement)
{
    auto gif = makeGif (2, 2, { solidFrame (0, 0, 2, 2, 1) });
    // The graphic control extension follows the header: 21 F9 04 <flags> ...;
    // bit 1 of the flags asks for user input.
    auto* bytes = static_cast<uint8_t*> (gif.getData());
    // Offset 25, straight after the 13 bytes of signature and screen descriptor and the 12 bytes
    // of colour table. The two assertions below confirm it before a byte is changed.
    const auto extension = headerSize;
    ASSERT_EQ (bytes[extension], 0x21);
    ASSERT_EQ (bytes[extension + 1], 0xf9);
    // Setting the bit with an or keeps the disposal and transparency bits in the same byte.
    bytes[extension + 3] |= 0x02;

    Collected c;
    ASSERT_EQ (decode (gif, c), 1);
    // The complement of 10 is -11. A negative delay thus carries the flag without losing the
    // value, and it works for a delay of 0 too, which becomes -1.
    EXPECT_EQ (c.infos[0].delay, ~10);
}

// Each case derives from a valid file or a small literal, so the named defect is what ends the
// decoding. The expected value also fixes how many frames must have been delivered before that.
TEST (GifDecoder, MalformedInputEndsCleanly)
{
    const auto good = makeGif (4, 4, redThenGreenCorner (DISPOSE_DO_NOT));
    // Keeps the first count bytes; count must not exceed the size of the good file, as the block
    // is copied from its memory.
    const auto bytes = [&good] (size_t count) { return juce::MemoryBlock (good.getData(), count); };
    const auto patched = [&good] (size_t offset, uint8_t value)
    {
        // Works on a copy, so the good file stays intact for the other cases.
        auto copy = good;
        static_cast<uint8_t*> (copy.getData())[offset] = value;
        return copy;
    };
    const auto withVersion = [&good] (const char* version)
    {
        auto copy = good;
        // The three version characters follow the three letters of the signature, hence offset 3.
        std::memcpy (static_cast<char*> (copy.getData()) + 3, version, 3);
        return copy;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        int expected;
    };
    // The 1 x 1 image itself is valid and lies on the canvas, so only the canvas width can cause
    // the refusal.
    const auto hugeCanvas = makeGif (5000, 10, { solidFrame (0, 0, 1, 1, 1) });
    const auto wideEmpty = makeGif (4096, 2160, {});

    // The cut in the first image falls at byte 45: 25 of header, 8 of graphic control extension,
    // 10 of image descriptor, then the code size and the first block's length, with no data after
    // them. Without its trailer the file still delivers both frames, hence -2 and not 2. The
    // unknown block replaces the 0x21 that opens the first extension.
    const Case cases[] = {
        { "empty", {}, 0 },
        { "13 bytes", bytes (13), 0 },
        { "other version", withVersion ("88a"), 0 },
        { "not a GIF", juce::MemoryBlock ("PNG-and-more-bytes-here", 23), 0 },
        { "header only", bytes (headerSize), 0 },
        { "cut inside the colour table", bytes (20), 0 },
        { "cut inside the first image", bytes (headerSize + 8 + 10 + 2), 0 },
        { "no trailer", bytes (good.getSize() - 1), -2 },
        { "canvas above the cap", hugeCanvas, 0 },
        { "largest canvas, no image", wideEmpty, 0 },
        { "unknown block", patched (headerSize, 0x55), 0 },
    };

    for (const auto& c : cases)
    {
        Collected collected;
        EXPECT_EQ (decode (c.data, collected), c.expected) << c.what;
        EXPECT_EQ ((int) collected.infos.size(), std::abs (c.expected)) << c.what;
    }

    // The size is positive here, so the null pointer itself has to be noticed.
    EXPECT_EQ (loadGifFrames (
                   nullptr, 100, [] (const GifFrameInfo&, void*) {}, nullptr),
               0);
}

TEST (GifDecoder, FramesBeforeABrokenOneAreKept)
{
    const auto good = makeGif (4, 4, redThenGreenCorner (DISPOSE_DO_NOT));
    // Cut the file inside the second image's data.
    const juce::MemoryBlock cut (good.getData(), good.getSize() - 4);
    Collected c;
    // One frame was complete before the cut, so the result is -1: the count is kept and the sign
    // tells of the broken end.
    EXPECT_EQ (decode (cut, c), -1);
    ASSERT_EQ (c.infos.size(), 1u);
    EXPECT_LT (c.infos[0].frameCount, 0) << "the pre-pass saw no trailer";

    // The player takes the same cut file and keeps the complete frame, so a damaged end does not
    // cost the whole animation.
    AnimatedGIF gif (cut);
    ASSERT_EQ (gif.getNumFrames(), 1);
    EXPECT_EQ (pixelOf (gif, 0, 3, 3), red);
}

TEST (AnimatedGif, ComposesFramesWithDisposalAndTransparency)
{
    // Index 0 is transparent here, although the palette has black at that place; only pixel (0, 0)
    // draws something.
    auto transparentSecond = solidFrame (0, 0, 4, 4, 0);
    transparentSecond.transparentIndex = 0;
    transparentSecond.indices[0] = 3; // one blue pixel, the rest see through

    // Used as the middle frame of three: its green 2 x 2 square covers the bottom-right corner
    // while shown and must be gone at the next frame.
    auto previousThird = solidFrame (2, 2, 2, 2, 2);
    previousThird.disposal = DISPOSE_PREVIOUS;

    struct Case
    {
        const char* what;
        std::vector<GifFixtureFrame> frames;
        int frame, x, y;
        juce::Colour expected;
    };
    // Each case reads one pixel of one frame. Restoring to the background has to give a clear
    // pixel, not the black of background index 0. The 9 x 9 frame placed at (2, 2) keeps only its
    // 2 x 2 part on the 4 x 4 canvas.
    const Case cases[] = {
        { "outside a corner update the previous picture stays", redThenGreenCorner (DISPOSE_DO_NOT), 1, 3, 3, red },
        { "inside the corner update", redThenGreenCorner (DISPOSE_DO_NOT), 1, 1, 1, green },
        { "unspecified disposal keeps the picture", redThenGreenCorner (DISPOSAL_UNSPECIFIED), 1, 3, 3, red },
        { "restore to background clears the area", redThenGreenCorner (DISPOSE_BACKGROUND), 1, 3, 3, clear },
        { "transparent index shows the previous picture",
          { solidFrame (0, 0, 4, 4, 1), transparentSecond },
          1,
          2,
          2,
          red },
        { "opaque pixel of a transparent frame", { solidFrame (0, 0, 4, 4, 1), transparentSecond }, 1, 0, 0, blue },
        { "restore to previous undoes the frame",
          { solidFrame (0, 0, 4, 4, 1), previousThird, solidFrame (0, 0, 1, 1, 3) },
          2,
          3,
          3,
          red },
        { "the frame before restoring shows itself",
          { solidFrame (0, 0, 4, 4, 1), previousThird, solidFrame (0, 0, 1, 1, 3) },
          1,
          3,
          3,
          green },
        { "a frame reaching past the canvas is clipped", { solidFrame (2, 2, 9, 9, 3) }, 0, 3, 3, blue },
        { "black palette entry is drawn opaque", { solidFrame (0, 0, 4, 4, 0) }, 0, 1, 1, black },
    };

    for (const auto& c : cases)
    {
        AnimatedGIF gif (makeGif (4, 4, c.frames));
        ASSERT_EQ (gif.getNumFrames(), (int) c.frames.size()) << c.what;
        EXPECT_EQ (pixelOf (gif, c.frame, c.x, c.y), c.expected) << c.what;
    }
}

TEST (AnimatedGif, IndicesPastThePaletteStayTransparent)
{
    // A frame whose table has 2 entries is given index 3.
    auto gif = makeGif (2, 1, { solidFrame (0, 0, 2, 1, 1) });
    Collected c;
    ASSERT_EQ (decode (gif, c), 1);

    // The copied record supplies valid sizes and flags; pixels, palette and palette size are
    // replaced together, so the decoder's own buffers are not used again.
    GifFrameInfo info = c.infos[0];
    const uint8_t indices[] = { 3, 1 };
    // Two entries of three bytes each, red, green, blue: index 1 is red, while index 3 would start
    // at byte 9 of a 6-byte table.
    const uint8_t palette[] = { 0, 0, 0, 255, 0, 0 };
    info.pixels = indices;
    info.palette = palette;
    info.paletteSize = 2;

    // An empty block gives a player without frames, so the one added by hand becomes frame 0 and
    // is current without being selected.
    AnimatedGIF animated (juce::MemoryBlock {});
    AnimatedGIF::addDecodedFrame (info, &animated);
    ASSERT_EQ (animated.getNumFrames(), 1);
    EXPECT_EQ (animated.getCurrentImage().getPixelAt (0, 0), clear);
    EXPECT_EQ (animated.getCurrentImage().getPixelAt (1, 0), red);
}

// Crafted files from the web, read by both decoders: the picture of a
// headset tile (the first picture) and the animated player. Pixels whose
// index lies past the colour table stay transparent; the table is never read
// past its end (the sanitizer build checks the reads).
TEST (GifDecoders, CraftedFilesDecodeCleanlyInBothDecoders)
{
    // Makes an image one pixel high whose width is the number of indices, so the two always agree
    // unless a caller changes the size afterwards.
    const auto row = [] (int x, int y, std::vector<uint8_t> indices, int codeSize)
    {
        RawGifFrame frame;
        frame.x = x;
        frame.y = y;
        frame.width = (int) indices.size();
        frame.height = 1;
        frame.indices = std::move (indices);
        frame.codeSize = codeSize;
        return frame;
    };
    const auto empty = [] (int x, int y) { return RawGifFrame { x, y, 0, 0, {}, 2 }; };

    struct Pixel
    {
        int x, y;
        juce::Colour colour;
    };
    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        int animatedFrames;              // frames the player keeps
        std::vector<Pixel> firstPicture; // empty: no picture at all
        std::vector<Pixel> lastFrame;    // the player's picture at its last frame
    };

    // A zero-size image ends the animation: nothing is kept if it comes first, and images after it
    // are dropped, so the later black row never covers the red pixel. An image wholly off the
    // canvas still counts as a frame but draws nothing. Offsets of 65535 are the largest a 16-bit
    // field holds, so adding the width goes beyond that range.
    const Case cases[] = {
        { "index just past a table of two",
          makeRawGif (4, 1, 1, { row (0, 0, { 1, 2, 3, 0 }, 2) }),
          1,
          { { 0, 0, red }, { 1, 0, clear }, { 2, 0, clear }, { 3, 0, black } },
          { { 0, 0, red }, { 1, 0, clear }, { 2, 0, clear }, { 3, 0, black } } },
        { "table of two with code size 8",
          makeRawGif (5, 1, 1, { row (0, 0, { 255, 1, 128, 2, 0 }, 8) }),
          1,
          { { 0, 0, clear }, { 1, 0, red }, { 2, 0, clear }, { 3, 0, clear }, { 4, 0, black } },
          { { 0, 0, clear }, { 1, 0, red }, { 2, 0, clear }, { 3, 0, clear }, { 4, 0, black } } },
        { "every index of code size 8 over a table of four",
          makeRawGif (16, 16, 2,
                      { [&]
                        {
                            std::vector<uint8_t> all (256);
                            // The indices run down from 255 to 0, so the four valid ones end the
                            // last row: pixel (12, 15) is number 15 * 16 + 12 = 252 and holds 255
                            // - 252 = 3, blue.
                            for (int i = 0; i < 256; ++i)
                                all[(size_t) i] = (uint8_t) (255 - i);
                            auto frame = row (0, 0, all, 8);
                            // The helper made a 256 x 1 row; 16 x 16 holds the same number of
                            // pixels, so the data still fits the image.
                            frame.width = frame.height = 16;
                            return frame;
                        }() }),
          1,
          { { 0, 0, clear }, { 12, 15, blue }, { 13, 15, green }, { 14, 15, red }, { 15, 15, black } },
          { { 0, 0, clear }, { 12, 15, blue }, { 15, 15, black } } },
        { "zero-size first image", makeRawGif (2, 1, 1, { empty (0, 0), row (0, 0, { 1, 1 }, 2) }), 0, {}, {} },
        { "zero-size image after a picture",
          makeRawGif (2, 1, 1, { row (0, 0, { 1, 0 }, 2), empty (1, 0), row (0, 0, { 0, 0 }, 2) }),
          1,
          { { 0, 0, red }, { 1, 0, black } },
          { { 0, 0, red }, { 1, 0, black } } },
        { "first image outside the canvas",
          makeRawGif (2, 2, 2, { row (2, 0, { 3, 3 }, 2), row (0, 5, { 3 }, 2) }),
          2,
          { { 0, 0, clear }, { 1, 1, clear } },
          { { 0, 0, clear }, { 1, 1, clear } } },
        { "image at the largest offsets",
          makeRawGif (2, 2, 2, { row (0, 0, { 1, 1 }, 2), row (65535, 65535, { 3, 3 }, 2) }),
          2,
          { { 0, 0, red }, { 1, 0, red }, { 1, 1, clear } },
          { { 0, 0, red }, { 1, 0, red }, { 1, 1, clear } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Collected collected;
        decode (c.file, collected);
        for (const auto& info : collected.infos)
            EXPECT_LE (info.paletteSize, 256);

        const auto picture = decodeFirstGifPicture (c.file);
        // An empty list of expected pixels stands for no picture at all, so validity is checked
        // against it before any pixel is read.
        EXPECT_EQ (picture.isValid(), ! c.firstPicture.empty());
        for (const auto& p : c.firstPicture)
            if (picture.isValid())
                EXPECT_EQ (picture.getPixelAt (p.x, p.y), p.colour) << "first picture at " << p.x << ", " << p.y;

        AnimatedGIF animated (c.file);
        ASSERT_EQ (animated.getNumFrames(), c.animatedFrames);
        // Without frames there is no last frame to select, so the case ends once the size is known
        // to be empty.
        if (c.animatedFrames == 0)
        {
            EXPECT_TRUE (animated.getNaturalBounds().isEmpty());
            continue;
        }
        animated.setCurrentFrame (c.animatedFrames - 1);
        const auto& image = animated.getCurrentImage();
        for (const auto& p : c.lastFrame)
            EXPECT_EQ (image.getPixelAt (p.x, p.y), p.colour) << "animated at " << p.x << ", " << p.y;
    }
}

TEST (AnimatedGif, LoopsAndReplaysFromTheFirstFrame)
{
    AnimatedGIF gif (makeGif (4, 4, redThenGreenCorner (DISPOSE_DO_NOT)));
    EXPECT_EQ (gif.getWidth(), 4);
    EXPECT_EQ (gif.getHeight(), 4);

    gif.nextFrame();
    EXPECT_EQ (gif.getCurrentFrame(), 1);
    EXPECT_EQ (gif.getCurrentImage().getPixelAt (0, 0), green);

    // The second step goes past the last of two frames and wraps to 0, where the green corner must
    // no longer show.
    gif.nextFrame();
    EXPECT_EQ (gif.getCurrentFrame(), 0);
    EXPECT_EQ (gif.getCurrentImage().getPixelAt (0, 0), red) << "the loop starts from a fresh canvas";
}

TEST (AnimatedGif, PaintsTheFrameScaledIntoItsBounds)
{
    AnimatedGIF gif (makeGif (4, 4, redThenGreenCorner (DISPOSE_DO_NOT)));
    gif.setBounds (0, 0, 40, 20);
    gif.setCurrentFrame (1);

    // The image starts fully transparent, so a pixel with alpha 0 after painting is one the player
    // left alone, here in the margin beside the square.
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    gif.paintEntireComponent (g, false);

    // Fitted and centred: a 20 x 20 square from x 10; the green corner is its top-left quarter.
    EXPECT_EQ (image.getPixelAt (2, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (13, 3), green);
    EXPECT_EQ (image.getPixelAt (27, 15), red);
}

// A playing GIF keeps its fitted picture and redraws only what changed: on
// every step, through disposals and loops, at its natural size and scaled,
// what it paints must equal what a fresh one paints for that frame.
TEST (AnimatedGif, PaintsEachStepAsAFreshOneWould)
{
    // Everything but one blue pixel at column 5, row 3 is transparent, so a step to or from this
    // frame changes the picture in a single place.
    auto overlay = solidFrame (0, 0, 12, 8, 0);
    overlay.transparentIndex = 0;
    overlay.indices[3 * 12 + 5] = 3;
    overlay.disposal = DISPOSE_PREVIOUS;
    // Reaches exactly to the right and bottom edges of the 12 x 8 canvas, 7 + 5 and 4 + 4, and
    // leaves a cleared area for the following frame.
    auto corner = solidFrame (7, 4, 5, 4, 2);
    corner.disposal = DISPOSE_BACKGROUND;
    const juce::MemoryBlock files[] = {
        juce::MemoryBlock (BinaryData::tutorial_animation_gif, (size_t) BinaryData::tutorial_animation_gifSize),
        makeGif (12, 8, { solidFrame (0, 0, 12, 8, 1), overlay, corner, solidFrame (2, 1, 3, 3, 3), overlay }),
    };

    for (const auto& file : files)
    {
        // One player lives through all the boxes and steps, so anything it keeps from an earlier
        // frame or size can show up as a difference.
        AnimatedGIF played (file);
        const auto natural = played.getNaturalBounds();
        ASSERT_FALSE (natural.isEmpty());
        // For the 12 x 8 file the boxes are 12 x 15, 6 x 7 and 30 x 16. The first leaves 7 spare
        // rows, 3.5 above the picture; the second shrinks it; the third doubles it, as the height
        // allows only 2 where the width would allow 2.5.
        const juce::Rectangle<int> boxes[] = {
            { natural.getWidth(), natural.getHeight() * 7 / 4 + 1 }, // natural size, centred on a half row
            { natural.getWidth() * 3 / 7 + 1, natural.getHeight() / 2 + 3 },
            { natural.getWidth() * 5 / 2, natural.getHeight() * 2 },
        };
        for (const auto& box : boxes)
        {
            played.setBounds (box);
            // Runs past twice the frame count, so the step goes round the loop more than once: 12
            // steps, 0 to 11, for the five-frame file.
            for (int step = 0; step < played.getNumFrames() * 2 + 2; ++step)
            {
                played.setCurrentFrame (step);
                // A new player has nothing kept from earlier painting, which makes its picture the
                // reference for this step.
                AnimatedGIF fresh (file);
                fresh.setBounds (box);
                fresh.setCurrentFrame (step);

                juce::Image kept (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
                juce::Image expected (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
                {
                    // Both graphics contexts end with this block, before the pixels are compared,
                    // so no drawing is still held back in them.
                    juce::Graphics g (kept);
                    played.paintEntireComponent (g, false);
                    juce::Graphics h (expected);
                    fresh.paintEntireComponent (h, false);
                }
                // Counting first gives one failure per step, not one for each wrong pixel.
                int differing = 0;
                for (int y = 0; y < box.getHeight(); ++y)
                    for (int x = 0; x < box.getWidth(); ++x)
                        differing += kept.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                ASSERT_EQ (differing, 0) << "step " << step << " in " << box.toString();
            }
        }
    }
}

TEST (AnimatedGif, NoGifGivesNoFramesAndNoSize)
{
    // Only the signature is present, with no screen descriptor behind it, so neither a size nor a
    // frame can be read.
    AnimatedGIF gif (juce::MemoryBlock ("GIF89a", 6));
    EXPECT_EQ (gif.getNumFrames(), 0);
    EXPECT_EQ (gif.getWidth(), 0);
    // There is no frame to step to, so the current frame has to stay 0.
    gif.nextFrame();
    EXPECT_EQ (gif.getCurrentFrame(), 0);

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    gif.setBounds (0, 0, 4, 4);
    gif.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
}

TEST (AnimatedGifComponent, PlayingStepsAndStoppingRewinds)
{
    const auto file
        = makeGif (4, 4, { solidFrame (0, 0, 4, 4, 1), solidFrame (0, 0, 4, 4, 2), solidFrame (0, 0, 4, 4, 3) });
    AnimatedGIFComponent component (file.getData(), file.getSize());
    EXPECT_EQ (component.gifData, file) << "the component keeps its own copy";

    component.setPlaying (true);
    // Starting steps at once, from frame 0 to 1, without waiting for the first timer tick.
    EXPECT_EQ (component.gif->getCurrentFrame(), 1);
    EXPECT_TRUE (component.isPlaying());
    // In milliseconds. The fixture's delay of 10 hundredths would be 100 ms, so the interval does
    // not follow the file's own timing.
    EXPECT_EQ (component.getTimerInterval(), 83);

    // Called directly, so the step is tested without a running message loop or real time passing.
    component.timerCallback();
    EXPECT_EQ (component.gif->getCurrentFrame(), 2);

    component.setPlaying (false);
    EXPECT_EQ (component.gif->getCurrentFrame(), 0);
    EXPECT_FALSE (component.isPlaying());

    component.setPlaying (true);
    EXPECT_EQ (component.gif->getCurrentFrame(), 1) << "stop rewinds, start advances once";

    // The component is still playing from the call above; asking it to play again with no rate
    // steps from 1 to 2 and stops the timer, without the rewind that stopping does.
    component.framesPerSecond = 0;
    component.setPlaying (true);
    EXPECT_EQ (component.gif->getCurrentFrame(), 2);
    EXPECT_FALSE (component.isPlaying()) << "no rate: one step, then still";
}

TEST (AnimatedGifComponent, BorderInsetsTheAnimation)
{
    const auto file = makeGif (4, 4, { solidFrame (0, 0, 4, 4, 1) });
    AnimatedGIFComponent component (file.getData(), file.getSize());
    component.borderThickness = 5;
    component.borderColour = juce::Colours::white;
    component.setBounds (0, 0, 30, 20);
    // The inset is half the thickness in whole pixels, 5 / 2 = 2, on every side: 30 - 4 = 26 wide
    // and 20 - 4 = 16 high.
    EXPECT_EQ (component.gif->getBounds(), juce::Rectangle<int> (2, 2, 26, 16));

    component.setBounds (0, 0, 3, 3);
    // Here 3 - 4 would give -1, so the size has to stop at 0.
    EXPECT_EQ (component.gif->getBounds(), juce::Rectangle<int> (2, 2, 0, 0));
}

TEST (GifDecoder, SurvivesMutatedFiles)
{
    // Byte flips, truncations and splices of valid files: every outcome must
    // be a clean return (AddressSanitizer checks the reads in its build).
    std::vector<juce::MemoryBlock> seeds;
    seeds.push_back (makeGif (4, 4, redThenGreenCorner (DISPOSE_PREVIOUS)));
    auto interlaced = solidFrame (0, 0, 3, 9, 2);
    interlaced.interlaced = true;
    // The second image starts at (1, 1) and is 5 x 5 on a canvas 3 wide, so this seed mixes
    // interlaced rows with clipping.
    seeds.push_back (makeGif (3, 9, { interlaced, solidFrame (1, 1, 5, 5, 3) }));

    // A fixed seed repeats the same 3000 files on every run, so a failing round can be reproduced.
    juce::Random random (1234);
    int decodedSomething = 0;
    for (int round = 0; round < 3000; ++round)
    {
        auto data = seeds[(size_t) round % seeds.size()];
        auto* bytes = static_cast<uint8_t*> (data.getData());
        const auto flips = 1 + random.nextInt (4);
        // One to four bytes are overwritten, from offset 6 on: the signature stays valid, so files
        // are not turned away at the first check. This has to come before the resize, which may
        // move the memory that bytes points to.
        for (int f = 0; f < flips; ++f)
            bytes[6 + random.nextInt ((int) data.getSize() - 6)] = (uint8_t) random.nextInt (256);
        // About half the files are also cut, to a length from 6 up to one byte less than the
        // whole.
        if (random.nextBool())
            data.setSize ((size_t) (6 + random.nextInt ((int) data.getSize() - 6)));

        Collected c;
        const auto result = decode (data, c);
        EXPECT_EQ ((int) c.infos.size(), std::abs (result));
        AnimatedGIF gif (data);
        // Selecting every frame makes the player compose it, so damaged positions, sizes and
        // disposals reach the drawing code as well.
        for (int i = 0; i < gif.getNumFrames(); ++i)
            pixelOf (gif, i, 0, 0);
        decodedSomething += gif.getNumFrames() > 0 ? 1 : 0;
    }
    // Guards the test itself: if nearly every damaged file were refused early, the rounds would
    // pass without exercising the composing of frames.
    EXPECT_GT (decodedSomething, 100);
}

} // namespace ambiro
