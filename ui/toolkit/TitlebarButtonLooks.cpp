/*
 * Draws title-bar buttons in two styles: one swaps glyph and background colours under the mouse,
 * the other only darkens the glyph. Each final class builds its glyph once, in its constructor,
 * from line segments in a unit square; painting picks a colour from the button's state and fits
 * that path to the button's height, so one shared look serves buttons of different sizes. In the
 * second style a theme change replaces only the colour.
 */
#include "ui/toolkit/TitlebarButtonLooks.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{
namespace
{
bool isDisabled (const juce::Button& button)
{
    const auto* parent = button.getParentComponent();
    return ! button.isEnabled() || (parent != nullptr && ! parent->isEnabled());
}

/** Fills the glyph fitted, centred and in proportion, into the square of the
    given side whose corner is at (x, y); nothing for an empty clip or glyph.
*/
void fillGlyph (juce::Graphics& g, const juce::Path& glyph, float x, float y, float side)
{
    if (g.isClipEmpty() || glyph.isEmpty() || side <= 0.0f)
        return;

    // The fit goes by the path's own bounds, so where a glyph sits in the unit square does not
    // matter. A bar of 1 by 0.15 fitted into a side of 8 comes out 8 wide and 1.2 high, centred.
    g.fillPath (glyph, glyph.getTransformToScaleToFit (x, y, side, side, true, juce::Justification::centred));
}

void addSegment (juce::Path& glyph, float x1, float y1, float x2, float y2, float thickness)
{
    glyph.addLineSegment ({ x1, y1, x2, y2 }, thickness);
}
} // namespace

//==============================================================================
TitlebarButtonBaseLNF::TitlebarButtonBaseLNF() : glyphColour (QuenorPalette::grey99)
{
    // The two strokes of a cross overlap; even-odd winding would leave a hole where they meet.
    glyph.setUsingNonZeroWinding (true);
}

juce::Colour TitlebarButtonBaseLNF::getHoverBackground (const juce::Button& button)
{
    if (auto* window = button.findParentComponentOfClass<juce::ResizableWindow>())
        if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&window->getLookAndFeel()))
            return v4->getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground);

    return QuenorPalette::grey80;
}

void TitlebarButtonBaseLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool isMouseOverButton, bool isButtonDown)
{
    const auto background = getHoverBackground (button);
    auto colour = (isDisabled (button) || isButtonDown) ? QuenorPalette::pressedVariant (glyphColour) : glyphColour;

    // The state colour moves from the glyph to the square, so a button pressed under the mouse is
    // filled with the pressed variant.
    if (isMouseOverButton)
    {
        g.setColour (colour);
        g.fillRect (button.getLocalBounds());
        colour = background;
    }

    const auto w = button.getWidth();
    const auto h = (float) button.getHeight();
    g.setColour (colour);
    // Two margins of 0.3 and a side of 0.4 make up the height. At 30 by 20 the glyph's square
    // starts at x = 5 + 6 = 11, y = 6, with side 8.
    fillGlyph (g, glyph, (float) ((w - button.getHeight()) / 2) + 0.3f * h, 0.3f * h, juce::jmax (0.0f, 0.4f * h));
}

CloseWindowButtonLNF::CloseWindowButtonLNF()
{
    addSegment (glyph, 0.0f, 0.0f, 1.0f, 1.0f, glyphThickness);
    addSegment (glyph, 1.0f, 0.0f, 0.0f, 1.0f, glyphThickness);
}

MinimizeWindowButtonLNF::MinimizeWindowButtonLNF()
{
    addSegment (glyph, 0.0f, 0.5f, 1.0f, 0.5f, glyphThickness);
}

//==============================================================================
QuenorTitlebarButtonBaseLNF::QuenorTitlebarButtonBaseLNF() : glyphColour (QuenorPalette::grey99)
{
    glyph.setUsingNonZeroWinding (true);
}

void QuenorTitlebarButtonBaseLNF::applyTheme (int)
{
    buildGlyph();
}

void QuenorTitlebarButtonBaseLNF::takeGlyphColour (int theme)
{
    if (const auto* row = findTitleBarColours (theme))
        glyphColour = row->glyph;
}

void QuenorTitlebarButtonBaseLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool isMouseOverButton, bool isButtonDown)
{
    // Holds only without hover: the step below starts again from glyphColour, so a hovered button
    // looks the same pressed or not.
    auto colour = (isDisabled (button) || isButtonDown) ? QuenorPalette::pressedVariant (glyphColour) : glyphColour;

    // Hovered, also while pressed, the glyph darkens at its own alpha.
    if (isMouseOverButton)
        colour = QuenorPalette::scaledChannels (glyphColour, 0.7692308f);

    const auto w = button.getWidth();
    const auto h = (float) button.getHeight();
    g.setColour (colour);
    // At 30 by 20 this gives x = 5 + 4.2 = 9.2, y = 4.2 and side 11.6.
    fillGlyph (g, glyph, (float) ((w - button.getHeight()) / 2) + 0.21f * h, 0.21f * h, juce::jmax (0.0f, 0.58f * h));
}

QuenorCloseWindowButtonLNF::QuenorCloseWindowButtonLNF()
{
    takeGlyphColour (0);
    // Called here and not in the base constructor, where the virtual call would reach the empty
    // base version.
    buildGlyph();
}

void QuenorCloseWindowButtonLNF::buildGlyph()
{
    addSegment (glyph, 0.0f, 0.0f, 1.0f, 1.0f, glyphThickness);
    addSegment (glyph, 1.0f, 0.0f, 0.0f, 1.0f, glyphThickness);
}

void QuenorCloseWindowButtonLNF::applyTheme (int theme)
{
    // The glyph is not rebuilt: buildGlyph appends to the path, so each theme change would add the
    // same segments again.
    takeGlyphColour (theme);
}

QuenorMinimizeWindowButtonLNF::QuenorMinimizeWindowButtonLNF()
{
    takeGlyphColour (0);
    buildGlyph();
}

void QuenorMinimizeWindowButtonLNF::buildGlyph()
{
    // Height 0 draws just as 0.5 would, since the fit centres the bar.
    addSegment (glyph, 0.0f, 0.0f, 1.0f, 0.0f, glyphThickness);
}

void QuenorMinimizeWindowButtonLNF::applyTheme (int theme)
{
    takeGlyphColour (theme);
}

//==============================================================================
CloseWindowButtonLNF* getCloseWindowButtonLNF()
{
    return &LookAndFeelSingletons::get<CloseWindowButtonLNF>();
}

MinimizeWindowButtonLNF* getMinimizeWindowButtonLNF()
{
    return &LookAndFeelSingletons::get<MinimizeWindowButtonLNF>();
}

QuenorCloseWindowButtonLNF* getQuenorCloseWindowButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorCloseWindowButtonLNF>();
}

QuenorMinimizeWindowButtonLNF* getQuenorMinimizeWindowButtonLNF()
{
    return &LookAndFeelSingletons::get<QuenorMinimizeWindowButtonLNF>();
}

} // namespace ambiro
