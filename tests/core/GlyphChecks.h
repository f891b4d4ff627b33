#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambiro::test
{

/** The text drawn in black on a white strip. */
inline juce::Image render (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::RGB, 600, 60, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (font);
    g.drawSingleLineText (text, 4, 40);
    return image;
}

inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** True when every character draws a glyph of its own, never the face's box (or
    nothing) for a character it lacks.
*/
inline bool drawsRealGlyphs (const juce::Font& font, const juce::String& text)
{
    juce::String unmapped;
    for (int i = 0; i < text.length(); ++i)
        unmapped += juce::String::charToString ((juce::juce_wchar) 0x10fffd);

    for (int i = 0; i < text.length(); ++i)
        if (sameImages (render (font, text.substring (i, i + 1)), render (font, unmapped.substring (i, i + 1))))
            return false;
    return true;
}

/** Pixels that the text leaves on a white image. */
inline int countInk (const juce::Font& font, const juce::String& text)
{
    const auto image = render (font, text);
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                ++ink;
    return ink;
}

} // namespace ambiro::test
