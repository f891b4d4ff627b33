/*
 * Turns the visible pixels of an image or path into one-pixel-high rectangles and hands them to
 * the X server as a window's outline. A path is first drawn into an image, so both sources share
 * the same row scan. The outline is used only where real transparency is unavailable.
 */
#include "ui/toolkit/WindowShapes.h"

namespace ambiro::WindowShapes
{

bool canUseTransparency()
{
    // Both a compositing manager and windows with an alpha channel: the
    // framework makes those only where it can (its XRender support).
    return juce::Desktop::canUseSemiTransparentWindows() && isCompositorRunning();
}

std::vector<ShapeRectangle> fromImage (const juce::Image& image)
{
    std::vector<ShapeRectangle> rows;

    if (! image.isValid())
        return rows;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        int runStart = -1;

        // Runs one step past the last column, which counts as not opaque and so closes a run
        // touching the right edge. In a row 5 wide with pixels 2 to 4 opaque, x = 5 yields { 2, y,
        // 3, 1 }.
        for (int x = 0; x <= image.getWidth(); ++x)
        {
            const bool opaque = x < image.getWidth() && pixels.getPixelColour (x, y).getAlpha() > 0;

            if (opaque && runStart < 0)
                runStart = x;

            if (! opaque && runStart >= 0)
            {
                rows.push_back ({ runStart, y, x - runStart, 1 });
                runStart = -1;
            }
        }
    }

    return rows;
}

std::vector<ShapeRectangle> fromPath (const juce::Path& path, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};

    // Starts cleared, so only pixels the path touches gain alpha; faint antialiased edge pixels
    // count as inside.
    juce::Image mask (juce::Image::ARGB, width, height, true);
    juce::Graphics g (mask);
    g.setColour (juce::Colours::black);
    g.fillPath (path);
    return fromImage (mask);
}

void apply (juce::Component& window, const std::vector<ShapeRectangle>& shape)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return;

    if (canUseTransparency())
        setWindowBoundingShape (peer->getNativeHandle(), {});
    else
        setWindowBoundingShape (peer->getNativeHandle(), shape);
}

void clear (juce::Component& window)
{
    if (auto* peer = window.getPeer())
        setWindowBoundingShape (peer->getNativeHandle(), {});
}

} // namespace ambiro::WindowShapes
