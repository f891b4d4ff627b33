/*
 * Stores each decoded frame as palette indices, then builds the picture of the current frame only
 * when it is asked for. Stepping merely sets currentFrame and requests a repaint; paint and
 * getCurrentImage call composeUpTo, which replays frames onto canvas, and paint then lets
 * updateFitted refresh the copy at component size. These two stages are linked by changedArea, in
 * canvas coordinates: composing adds to it and only updateFitted empties it, so several steps
 * between two paints lose no change. AnimatedGIFComponent drives the steps with a timer.
 */
#include "ui/toolkit/AnimatedGIF.h"

#include <cstring>

namespace ambiro
{
namespace
{
constexpr int disposeToBackground = 2;
constexpr int disposeToPrevious = 3;

/** Copies an area of one image to a place in another of the same format. */
void copyArea (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area, juce::Point<int> place)
{
    // BitmapData expects at least one pixel, and frames that draw nothing do pass an empty area
    // here.
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const juce::Image::BitmapData target (to, place.x, place.y, area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::writeOnly);
    // Rows are copied one by one because an image's line stride may be longer than the area's
    // bytes. Nothing is clipped here: the area must lie inside both images.
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (target.getLinePointer (y), source.getLinePointer (y),
                     (size_t) (area.getWidth() * source.pixelStride));
}

void copyArea (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area)
{
    copyArea (from, to, area, area.getPosition());
}
} // namespace

AnimatedGIF::AnimatedGIF (juce::MemoryBlock gifFile)
{
    // The decoder takes an int, so the size is capped to keep a huge block from turning negative.
    // The canvas check below relies on storeFrame having run for the frames by then.
    loadGifFrames (gifFile.getData(), (int) juce::jmin<size_t> (gifFile.getSize(), 0x7ffffffe), addDecodedFrame, this);

    if (canvas.isValid())
        setSize (canvas.getWidth(), canvas.getHeight());
}

AnimatedGIF::~AnimatedGIF() = default;

void AnimatedGIF::addDecodedFrame (const GifFrameInfo& info, void* context)
{
    static_cast<AnimatedGIF*> (context)->storeFrame (info);
}

void AnimatedGIF::storeFrame (const GifFrameInfo& info)
{
    // The first frame fixes the canvas size; the screen size given with later frames is not looked
    // at.
    if (! canvas.isValid())
        canvas = juce::Image (juce::Image::ARGB, info.screenWidth, info.screenHeight, true);

    const juce::Rectangle<int> placed (info.frameX, info.frameY, info.frameWidth, info.frameHeight);
    // Later code indexes the canvas by area and drawn without range checks, so this clipping is
    // what keeps those accesses in bounds.
    const auto area = placed.getIntersection (canvas.getBounds());

    Frame frame;
    frame.area = area;
    frame.disposal = info.disposal;
    frame.delay = info.delay;

    // Indices past the palette stay transparent, like the transparent index.
    frame.colours.assign (256, juce::PixelARGB (0, 0, 0, 0));
    // From here on zero alpha is the mark of a transparent pixel, not the index. With a palette of
    // 4 and transparent index 2, entries 0, 1 and 3 become opaque and the other 253 stay clear;
    // the full 256 entries give every byte index a slot.
    for (int i = 0; i < juce::jmin (info.paletteSize, 256); ++i)
        if (i != info.transparentIndex)
            frame.colours[(size_t) i]
                = juce::PixelARGB (255, info.palette[i * 3], info.palette[i * 3 + 1], info.palette[i * 3 + 2]);

    frame.indices.resize ((size_t) area.getWidth() * (size_t) area.getHeight());
    // The edges start inverted, so the first opaque pixel replaces all four; right still at -1
    // after the loop means there was none.
    int left = area.getWidth(), right = -1, top = area.getHeight(), bottom = -1;
    for (int r = 0; r < area.getHeight(); ++r)
    {
        // Source rows are as long as the unclipped frame. A frame 20 wide at x 90 on a canvas 100
        // wide steps 20 indices per row but keeps only 10.
        const auto* source = info.pixels + (size_t) (area.getY() - info.frameY + r) * (size_t) info.frameWidth
                             + (area.getX() - info.frameX);
        std::copy (source, source + area.getWidth(), frame.indices.begin() + (ptrdiff_t) r * area.getWidth());

        for (int x = 0; x < area.getWidth(); ++x)
        {
            if (frame.colours[source[x]].getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, r);
                bottom = juce::jmax (bottom, r);
            }
        }
    }
    // Many frames are mostly transparent (an overlay over the last picture):
    // only the part they cover changes the canvas.
    if (right >= 0)
        frame.drawn = juce::Rectangle<int> (area.getX() + left, area.getY() + top, right - left + 1, bottom - top + 1);

    // A frame that draws nothing is kept too, since its delay and disposal still count in the
    // sequence.
    frames.push_back (std::move (frame));
}

int AnimatedGIF::getFrameDelay (int index) const
{
    return juce::isPositiveAndBelow (index, (int) frames.size()) ? frames[(size_t) index].delay : 0;
}

void AnimatedGIF::drawFrame (const Frame& frame)
{
    const auto& drawn = frame.drawn;
    if (drawn.isEmpty())
        return;

    // Opened for reading and writing because the pixels under transparent ones are skipped and
    // must survive.
    const juce::Image::BitmapData bitmap (canvas, drawn.getX(), drawn.getY(), drawn.getWidth(), drawn.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    for (int y = 0; y < drawn.getHeight(); ++y)
    {
        // The indices cover area while the loop covers only drawn. With area at x 10, 50 wide, and
        // drawn at x 15, each row starts 5 indices in and rows lie 50 apart.
        const auto* index = frame.indices.data()
                            + (size_t) (drawn.getY() - frame.area.getY() + y) * (size_t) frame.area.getWidth()
                            + (size_t) (drawn.getX() - frame.area.getX());
        auto* line = bitmap.getLinePointer (y);
        for (int x = 0; x < drawn.getWidth(); ++x, ++index)
        {
            const auto& colour = frame.colours[*index];
            if (colour.getAlpha() != 0)
                reinterpret_cast<juce::PixelARGB*> (line + x * bitmap.pixelStride)->set (colour);
        }
    }
}

// Undoes a frame just before the next one is drawn. Disposal values other than the two tested
// leave the canvas as it is.
void AnimatedGIF::dispose (const Frame& frame)
{
    if (frame.disposal == disposeToBackground)
    {
        // The whole area goes, not just drawn: older pixels showing through the frame's
        // transparent parts are cleared as well.
        canvas.clear (frame.area);
        changedArea = changedArea.getUnion (frame.area);
    }
    else if (frame.disposal == disposeToPrevious && savedCanvas.isValid())
    {
        // The saved picture differs from the canvas only where the frame drew.
        copyArea (savedCanvas, canvas, frame.drawn);
        changedArea = changedArea.getUnion (frame.drawn);
    }
}

// Going from frame 3 to 5 disposes 3, draws 4, disposes 4 and draws 5. The index must be below the
// frame count, which the modulo in setCurrentFrame ensures.
void AnimatedGIF::composeUpTo (int64_t index)
{
    if (index == composedFrame || frames.empty())
        return;

    // Drawn frames cannot be taken back in general, so an earlier index restarts from a clear
    // canvas. Wrapping from the last frame to the first therefore replays just one frame.
    if (composedFrame < 0 || index < composedFrame)
    {
        canvas.clear (canvas.getBounds());
        changedArea = canvas.getBounds();
        composedFrame = -1;
    }

    while (composedFrame < index)
    {
        if (composedFrame >= 0)
            dispose (frames[(size_t) composedFrame]);

        const auto& next = frames[(size_t) ++composedFrame];
        // The saving must come before drawFrame. One saved image is enough because dispose
        // restores it before another frame can save, and only its part inside this frame's drawn
        // is current.
        if (next.disposal == disposeToPrevious)
        {
            // Only what the frame will cover needs keeping.
            if (! savedCanvas.isValid())
                savedCanvas = juce::Image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
            copyArea (canvas, savedCanvas, next.drawn);
        }
        drawFrame (next);
        changedArea = changedArea.getUnion (next.drawn);
    }
}

const juce::Image& AnimatedGIF::getCurrentImage()
{
    // The returned reference is to the live canvas, so its content changes with the next
    // composition.
    composeUpTo (currentFrame);
    return canvas;
}

juce::Rectangle<int> AnimatedGIF::getFittedArea() const
{
    // Fitted and centred, on whole pixels: a picture that keeps its size is
    // copied pixel for pixel rather than resampled half a pixel off.
    return juce::RectanglePlacement (juce::RectanglePlacement::centred)
        .appliedTo (canvas.getBounds(), getLocalBounds());
}

// Maps the whole canvas to the whole fitted area even for a partial update; the caller narrows it
// by clipping, which keeps the sampling the same as in a full draw.
void AnimatedGIF::drawFitted (juce::Graphics& g) const
{
    const auto area = getFittedArea();
    g.drawImage (canvas, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, canvas.getWidth(),
                 canvas.getHeight());
}

void AnimatedGIF::updateFitted()
{
    // A new size starts with an empty picture, so the whole canvas counts as changed.
    if (fitted.getWidth() != getWidth() || fitted.getHeight() != getHeight())
    {
        fitted = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        changedArea = canvas.getBounds();
    }
    if (changedArea.isEmpty())
        return;

    const auto area = getFittedArea();
    if (area.getWidth() == canvas.getWidth() && area.getHeight() == canvas.getHeight())
    {
        // Without scaling only the offset matters: a 100 x 80 canvas in a 100 x 100 component lies
        // at y 10, so a change at (5, 5) lands at (5, 15).
        copyArea (canvas, fitted, changedArea, changedArea.getPosition() + area.getPosition());
        changedArea = {};
        return;
    }

    // The rows where the changed part lands, widened by what resampling
    // reads around a pixel; outside them the fitted picture cannot have
    // changed. Whole rows: the renderer steps through the source along each
    // row from where the row starts, so a row begun elsewhere could round
    // differently.
    const auto scaleX = (float) area.getWidth() / (float) canvas.getWidth();
    const auto scaleY = (float) area.getHeight() / (float) canvas.getHeight();
    // When shrinking, one target pixel draws on several source pixels: 4 at scale 0.25. The lower
    // limit on the scale avoids a division by zero.
    const auto reach = juce::jmax (1.0f, 1.0f / juce::jmax (juce::jmin (scaleX, scaleY), 0.001f));
    const auto rows
        = changedArea.toFloat()
              .expanded (reach + 1.0f)
              .transformedBy (
                  juce::AffineTransform::scale (scaleX, scaleY).translated ((float) area.getX(), (float) area.getY()))
              .getSmallestIntegerContainer()
              .expanded (1);
    // At scale 0.5 a change in rows 40 to 60 is widened by 3 to 37 to 63, lands on 18.5 to 31.5,
    // and becomes 17 to 33 after rounding outwards and the extra pixel, plus the area's y.
    const auto target = area.withY (rows.getY()).withBottom (rows.getBottom()).getIntersection (area);
    changedArea = {};
    if (target.isEmpty())
        return;

    // Drawing blends, so old pixels would show through transparent parts unless cleared first. The
    // clip keeps the rows outside from being blended a second time.
    fitted.clear (target);
    juce::Graphics g (fitted);
    g.reduceClipRegion (target);
    drawFitted (g);
}

void AnimatedGIF::paint (juce::Graphics& g)
{
    if (frames.empty() || g.getClipBounds().isEmpty())
        return;

    composeUpTo (currentFrame);

    // A context that draws at a finer pixel scale gets the canvas scaled
    // straight into it, at that resolution.
    if (! juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
    {
        // changedArea is left pending here, so a later paint at scale 1 still brings the fitted
        // picture up to date.
        drawFitted (g);
        return;
    }

    updateFitted();
    // Only where the canvas lands: the rest of the fitted picture stays clear.
    const auto shown = getFittedArea().getIntersection (fitted.getBounds());
    g.drawImage (fitted, shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight(), shown.getX(), shown.getY(),
                 shown.getWidth(), shown.getHeight());
}

void AnimatedGIF::setCurrentFrame (int64_t index)
{
    // With 10 frames, index 10 gives 0 and 23 gives 3; without frames the modulo would divide by
    // zero.
    currentFrame = frames.empty() ? 0 : index % (int64_t) frames.size();
    repaint();
}

void AnimatedGIF::nextFrame()
{
    setCurrentFrame (currentFrame + 1);
}

AnimatedGIFComponent::AnimatedGIFComponent (const void* data, size_t size)
{
    // Null or empty data still leads to a gif object, one without frames, so the other methods use
    // it without a null check.
    if (data != nullptr && size > 0)
        gifData.append (data, size);

    gif = std::make_unique<AnimatedGIF> (gifData);
    addAndMakeVisible (*gif);
    gif->setBounds (getLocalBounds());
}

AnimatedGIFComponent::~AnimatedGIFComponent()
{
    stopTimer();
}

void AnimatedGIFComponent::paint (juce::Graphics& g)
{
    g.setColour (borderColour);
    g.drawRect (getLocalBounds(), borderThickness);
}

void AnimatedGIFComponent::resized()
{
    const auto inset = borderThickness / 2;
    // The inset is half the border, rounded down: a border of 5 in a width of 100 leaves the
    // picture 96 wide at x 2, over the border's inner part. A changed borderThickness takes effect
    // here only at the next resize.
    gif->setBounds (inset, inset, juce::jmax (getWidth() - 2 * inset, 0), juce::jmax (getHeight() - 2 * inset, 0));
}

void AnimatedGIFComponent::timerCallback()
{
    gif->nextFrame();
}

void AnimatedGIFComponent::setPlaying (bool shouldPlay)
{
    if (! shouldPlay)
    {
        gif->setCurrentFrame (0);
        stopTimer();
        return;
    }

    // Integer division: 12 frames a second gives 83 ms. The delays stored in the file play no
    // part, and a new rate applies from the next call with true.
    if (framesPerSecond > 0)
        startTimer (1000 / framesPerSecond);
    else
        stopTimer();
    // This step also happens when the rate is not positive and no timer runs.
    gif->nextFrame();
}

} // namespace ambiro
