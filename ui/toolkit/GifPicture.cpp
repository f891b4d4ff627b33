/*
 * Turns the first image of a GIF into a juce::Image by giving loadGifFrames a callback that paints
 * into the caller's image.
 */
#include "ui/toolkit/GifPicture.h"

#include "ui/toolkit/GifDecoder.h"

namespace ambiro
{

namespace
{
void drawFirstFrame (const GifFrameInfo& info, void* context)
{
    auto& picture = *static_cast<juce::Image*> (context);

    // The decoder offers no way to stop early, so later frames still arrive and are ignored here.
    if (info.frameIndex != 0 || info.screenWidth <= 0 || info.screenHeight <= 0)
        return;

    picture = juce::Image (juce::Image::ARGB, info.screenWidth, info.screenHeight, true);
    // A frame may reach past the canvas: one 20 wide at x 90 on a canvas of 100 is drawn for x 90
    // to 99, while its rows stay 20 indices apart.
    const auto area = juce::Rectangle<int> (info.frameX, info.frameY, info.frameWidth, info.frameHeight)
                          .getIntersection (picture.getBounds());
    const juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::writeOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const int index
                = info.pixels[(size_t) (y - info.frameY) * (size_t) info.frameWidth + (size_t) (x - info.frameX)];

            // Must come before the palette access, which an index past the table would overrun.
            if (index == info.transparentIndex || index >= info.paletteSize)
                continue;

            const auto* rgb = info.palette + index * 3;
            bitmap.setPixelColour (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
        }
    }
}
} // namespace

juce::Image decodeFirstGifPicture (const juce::MemoryBlock& data)
{
    juce::Image image;
    // The frame count is ignored, so a file that breaks after its first image still gives a
    // picture.
    loadGifFrames (data.getData(), (int) data.getSize(), drawFirstFrame, &image);
    return image;
}

} // namespace ambiro
