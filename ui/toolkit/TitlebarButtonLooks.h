#pragma once

#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The driver skin's title-bar button look: a thin-stroke glyph, inverted
    (glyph colour square, background-coloured glyph) while the mouse is over
    it. Draws no button text. Message thread only.
*/
class TitlebarButtonBaseLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    /** The colour behind the glyph while hovered: the widget background of the
        window's look when that is a LookAndFeel_V4, else grey80.
    */
    static juce::Colour getHoverBackground (const juce::Button& button);

    juce::Colour glyphColour;
    juce::Path glyph;
    float glyphThickness = 0.15f;

protected:
    TitlebarButtonBaseLNF();
};

/** The driver skin's close glyph: a cross. Made by the view base. */
class CloseWindowButtonLNF final : public TitlebarButtonBaseLNF
{
public:
    CloseWindowButtonLNF();
};

/** The driver skin's minimise glyph: a horizontal bar at mid-height. */
class MinimizeWindowButtonLNF final : public TitlebarButtonBaseLNF
{
public:
    MinimizeWindowButtonLNF();
};

/** The Quenor title-bar button look: the glyph only, darker while hovered;
    no background in any state. Message thread only.
*/
class QuenorTitlebarButtonBaseLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    /** Adds the class's segments to the glyph; nothing in the base. */
    virtual void buildGlyph() { }

    /** Sets the colours of the theme (0 or 1; other values change nothing). */
    virtual void applyTheme (int theme);
    void followTheme (int theme) override { applyTheme (theme); }

    juce::Colour glyphColour;
    juce::Path glyph;
    float glyphThickness = 0.15f;

protected:
    QuenorTitlebarButtonBaseLNF();

    /** The glyph colour of the theme's title-bar row (0 or 1; other values change nothing). */
    void takeGlyphColour (int theme);
};

class QuenorCloseWindowButtonLNF final : public QuenorTitlebarButtonBaseLNF
{
public:
    QuenorCloseWindowButtonLNF();
    void buildGlyph() override;
    void applyTheme (int theme) override;
};

class QuenorMinimizeWindowButtonLNF final : public QuenorTitlebarButtonBaseLNF
{
public:
    QuenorMinimizeWindowButtonLNF();
    void buildGlyph() override;
    void applyTheme (int theme) override;
};

/** The process-wide instances (made on first use). Message thread. */
CloseWindowButtonLNF* getCloseWindowButtonLNF();
MinimizeWindowButtonLNF* getMinimizeWindowButtonLNF();
QuenorCloseWindowButtonLNF* getQuenorCloseWindowButtonLNF();
QuenorMinimizeWindowButtonLNF* getQuenorMinimizeWindowButtonLNF();

} // namespace ambiro
