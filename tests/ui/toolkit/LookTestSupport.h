#pragma once

#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorTheme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro::test
{

/** A button state as a view would put it in. Pressed implies hovered, as the framework has it. */
struct ButtonState
{
    bool over = false, down = false, on = false, enabled = true;
};

inline const ButtonState normalState {}, overState { true }, downState { true, true }, onState { false, false, true },
    disabledState { false, false, false, false };

/** Puts the button into the state: enabled first (enabling resets the state), then toggle and mouse state. */
inline void setButtonState (juce::Button& button, ButtonState state)
{
    button.setEnabled (state.enabled);
    button.setToggleState (state.on, juce::dontSendNotification);
    button.setState (state.down   ? juce::Button::buttonDown
                     : state.over ? juce::Button::buttonOver
                                  : juce::Button::buttonNormal);
}

/** Paints the component (with its children) into a transparent image of its size. */
inline juce::Image paintComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Paints a button of the size, drawn by the look in the state. */
inline juce::Image paintButton (juce::Button& button, juce::LookAndFeel& look, int width, int height, ButtonState state)
{
    button.setLookAndFeel (&look);
    button.setSize (width, height);
    setButtonState (button, state);
    auto image = paintComponent (button);
    button.setLookAndFeel (nullptr);
    return image;
}

inline juce::Image paintTextButton (juce::LookAndFeel& look, const juce::String& text, int width, int height,
                                    ButtonState state)
{
    juce::TextButton button (text);
    return paintButton (button, look, width, height, state);
}

/** The most opaque pixel (the first found, scanning rows). */
inline juce::Colour strongestPixel (const juce::Image& image)
{
    juce::Colour best (0x00000000);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

/** True when every channel of the two colours is within the tolerance (premultiplied images round). */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    const auto close = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return close (a.getAlpha(), b.getAlpha()) && close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen())
           && close (a.getBlue(), b.getBlue());
}

/** Compares the colour with an ARGB value within a tolerance, saying both in hex on failure. */
#define EXPECT_COLOUR_NEAR(colour, argb)                                                \
    EXPECT_TRUE (::ambiro::test::near ((colour), juce::Colour ((juce::uint32) (argb)))) \
        << "got " << (colour).toDisplayString (true) << ", expected "                   \
        << juce::Colour ((juce::uint32) (argb)).toDisplayString (true)

/** Pixels whose colour is near the given one and fairly opaque. */
inline juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 24)
{
    return boundsOfPixels (image,
                           [colour, tolerance] (juce::Colour c)
                           {
                               return c.getAlpha() > 0x80 && std::abs (c.getRed() - colour.getRed()) <= tolerance
                                      && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                                      && std::abs (c.getBlue() - colour.getBlue()) <= tolerance;
                           });
}

/** A drawable that fills a rectangle of the size at the origin in one colour. */
inline std::unique_ptr<juce::Drawable> makeFilledDrawable (juce::Colour colour, float width = 10.0f,
                                                           float height = 10.0f)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, width, height);
    drawable->setPath (path);
    drawable->setFill (colour);
    return drawable;
}

/** Every test starts with no look made and the dark theme, as the program starts. */
struct LooksTest : ::testing::Test
{
    void TearDown() override
    {
        LookAndFeelSingletons::destroyAll();
        currentUITheme = UIThemes::dark;
    }
};

} // namespace ambiro::test
