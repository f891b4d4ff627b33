#include "ui/toolkit/AnimatedGIF.h"

namespace ambiro
{
namespace
{
constexpr int disposeToBackground = 2;
constexpr int disposeToPrevious = 3;
} // namespace

AnimatedGIF::AnimatedGIF (juce::MemoryBlock gifFile)
{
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
    if (! canvas.isValid())
        canvas = juce::Image (juce::Image::ARGB, info.screenWidth, info.screenHeight, true);

    const juce::Rectangle<int> placed (info.frameX, info.frameY, info.frameWidth, info.frameHeight);
    const auto area = placed.getIntersection (canvas.getBounds());

    Frame frame;
    frame.area = area;
    frame.disposal = info.disposal;
    frame.delay = info.delay;

    // Indices past the palette stay transparent, like the transparent index.
    frame.colours.assign (256, juce::PixelARGB (0, 0, 0, 0));
    for (int i = 0; i < juce::jmin (info.paletteSize, 256); ++i)
        if (i != info.transparentIndex)
            frame.colours[(size_t) i]
                = juce::PixelARGB (255, info.palette[i * 3], info.palette[i * 3 + 1], info.palette[i * 3 + 2]);

    frame.indices.resize ((size_t) area.getWidth() * (size_t) area.getHeight());
    for (int r = 0; r < area.getHeight(); ++r)
    {
        const auto* source = info.pixels + (size_t) (area.getY() - info.frameY + r) * (size_t) info.frameWidth
                             + (area.getX() - info.frameX);
        std::copy (source, source + area.getWidth(), frame.indices.begin() + (ptrdiff_t) r * area.getWidth());
    }

    frames.push_back (std::move (frame));
}

int AnimatedGIF::getFrameDelay (int index) const
{
    return juce::isPositiveAndBelow (index, (int) frames.size()) ? frames[(size_t) index].delay : 0;
}

void AnimatedGIF::drawFrame (const Frame& frame)
{
    if (frame.area.isEmpty())
        return;

    const juce::Image::BitmapData bitmap (canvas, frame.area.getX(), frame.area.getY(), frame.area.getWidth(),
                                          frame.area.getHeight(), juce::Image::BitmapData::readWrite);
    const auto* index = frame.indices.data();
    for (int y = 0; y < frame.area.getHeight(); ++y)
    {
        auto* line = bitmap.getLinePointer (y);
        for (int x = 0; x < frame.area.getWidth(); ++x, ++index)
        {
            const auto& colour = frame.colours[*index];
            if (colour.getAlpha() != 0)
                reinterpret_cast<juce::PixelARGB*> (line + x * bitmap.pixelStride)->set (colour);
        }
    }
}

void AnimatedGIF::dispose (const Frame& frame)
{
    if (frame.disposal == disposeToBackground)
        canvas.clear (frame.area);
    else if (frame.disposal == disposeToPrevious && savedCanvas.isValid())
        canvas = savedCanvas.createCopy();
}

void AnimatedGIF::composeUpTo (int64_t index)
{
    if (index == composedFrame || frames.empty())
        return;

    if (composedFrame < 0 || index < composedFrame)
    {
        canvas.clear (canvas.getBounds());
        composedFrame = -1;
    }

    while (composedFrame < index)
    {
        if (composedFrame >= 0)
            dispose (frames[(size_t) composedFrame]);

        const auto& next = frames[(size_t) ++composedFrame];
        if (next.disposal == disposeToPrevious)
            savedCanvas = canvas.createCopy();
        drawFrame (next);
    }
}

const juce::Image& AnimatedGIF::getCurrentImage()
{
    composeUpTo (currentFrame);
    return canvas;
}

void AnimatedGIF::paint (juce::Graphics& g)
{
    if (frames.empty() || g.getClipBounds().isEmpty())
        return;

    g.drawImageWithin (getCurrentImage(), 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
}

void AnimatedGIF::setCurrentFrame (int64_t index)
{
    currentFrame = frames.empty() ? 0 : index % (int64_t) frames.size();
    repaint();
}

void AnimatedGIF::nextFrame()
{
    setCurrentFrame (currentFrame + 1);
}

AnimatedGIFComponent::AnimatedGIFComponent (const void* data, size_t size)
{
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

    if (framesPerSecond > 0)
        startTimer (1000 / framesPerSecond);
    else
        stopTimer();
    gif->nextFrame();
}

} // namespace ambiro
