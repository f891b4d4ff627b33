#pragma once

#include "ui/toolkit/GifDecoder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ambiro
{

/** An animated GIF that paints one frame at a time, scaled to fit its bounds
    (centred, proportions kept).

    The file is decoded once into compact frames (colour indices and palette,
    clipped to the canvas); the picture of a frame is composed when it is
    shown, on one canvas, applying each frame's disposal (restore to
    background or to the previous picture) and transparency. So memory grows
    with the stored frames, never with frames x a full canvas in colour.

    The canvas is fitted on whole pixels (a canvas that keeps its size is
    copied, never resampled), and the fitted picture is kept at the
    component's size: a step fits again only the part of the canvas that
    changed, and painting copies the kept picture. Message thread only.
*/
class AnimatedGIF : public juce::Component
{
public:
    /** Decodes the file; data that is no GIF leaves it without frames and unsized. */
    explicit AnimatedGIF (juce::MemoryBlock gifFile);
    ~AnimatedGIF() override;

    /** Draws the current frame; never asks for a repaint itself. */
    void paint (juce::Graphics&) override;

    /** Moves to the following frame (after the last, the first) and repaints. */
    void nextFrame();

    /** Shows the frame with this index (taken modulo the frame count). */
    void setCurrentFrame (int64_t index);

    int64_t getCurrentFrame() const noexcept { return currentFrame; }
    int getNumFrames() const noexcept { return (int) frames.size(); }

    /** The canvas size of the file (empty without frames). */
    juce::Rectangle<int> getNaturalBounds() const { return canvas.getBounds(); }

    /** The delay of the frame in hundredths of a second, as stored in the file. */
    int getFrameDelay (int index) const;

    /** The picture of the current frame, composed now if it is not yet (for tests and the border's owner). */
    const juce::Image& getCurrentImage();

    /** The decoder's frame callback: keeps the frame. */
    static void addDecodedFrame (const GifFrameInfo&, void* context);

private:
    struct Frame
    {
        juce::Rectangle<int> area;  // within the canvas
        juce::Rectangle<int> drawn; // the part of area its opaque pixels cover
        int disposal = 0, delay = 0;
        std::vector<juce::PixelARGB> colours; // one per index; transparent for the transparent index
        std::vector<uint8_t> indices;         // area.getWidth() x area.getHeight()
    };

    void storeFrame (const GifFrameInfo&);
    void composeUpTo (int64_t index);
    void drawFrame (const Frame&);
    void dispose (const Frame&);
    juce::Rectangle<int> getFittedArea() const;
    void drawFitted (juce::Graphics&) const;
    void updateFitted();

    int64_t currentFrame = 0;
    std::vector<Frame> frames;
    juce::Image canvas, savedCanvas;
    int64_t composedFrame = -1;

    // The canvas fitted into the bounds, and the part of the canvas changed
    // since it was last brought up to date.
    juce::Image fitted;
    juce::Rectangle<int> changedArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedGIF)
};

/** Owns a copy of a GIF file and plays it with a timer, framed by an
    optional border. Message thread only.
*/
class AnimatedGIFComponent
    : public juce::Component
    , public juce::Timer
{
public:
    AnimatedGIFComponent (const void* data, size_t size);
    ~AnimatedGIFComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** True starts stepping at `framesPerSecond` and advances one frame now;
        false stops and goes back to the first frame.
    */
    void setPlaying (bool shouldPlay);

    bool isPlaying() const noexcept { return isTimerRunning(); }

    juce::MemoryBlock gifData;
    std::unique_ptr<AnimatedGIF> gif;
    int framesPerSecond = 12;
    juce::Colour borderColour { 0x00000000 };
    int borderThickness = 0;

    /** One step of the timer (public so that tests and benchmarks can step). */
    void timerCallback() override;
};

} // namespace ambiro
