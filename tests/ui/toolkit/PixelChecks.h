#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ambiro::test
{

/** Pixels of the image for which the predicate holds. */
inline int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (predicate (data.getPixelColour (x, y)))
                ++count;

    return count;
}

/** Pixels that are fully or partly opaque. */
inline int countOpaquePixels (const juce::Image& image)
{
    return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

/** The smallest rectangle holding every pixel for which the predicate holds. */
inline juce::Rectangle<int> boundsOfPixels (const juce::Image& image,
                                            const std::function<bool (juce::Colour)>& predicate)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (predicate (data.getPixelColour (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }

    return bounds;
}

} // namespace ambiro::test
