#pragma once

#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** The look of every alert window (the default look-and-feel of the main
    component): the skin's view background (over grey1A where the picture is
    missing or ends: the window is opaque), the title and message in the
    Latin design's faces (which also draw Japanese), a 1-px accent frame and
    no icon. A button named "PRIMARY_BUTTON" is drawn as the primary pill,
    every other one as the tertiary pill. Also draws tooltips.
    Message thread only.
*/
class QuenorAlertWindowLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    QuenorAlertWindowLNF();
    ~QuenorAlertWindowLNF() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** Theme 1 makes the scheme's default text white, theme 0 its default
        fill; either sets the text and frame colours and re-enters the scheme
        into the colour table. Other values change nothing.
    */
    void applyTheme (int theme);
    void followTheme (int theme) override { applyTheme (theme); }

    /** The skin's current view background (it swaps it with the theme);
        asked at each draw, nothing drawn while it gives none.
    */
    LookDrawing::DrawableSource backgroundSource;

    juce::Colour textColour;
    juce::Colour frameColour;
    juce::LookAndFeel_V4::ColourScheme scheme;

protected:
    /** The title and message clipped inside the frame, then the frame. */
    void drawTextAndFrame (juce::Graphics&, const juce::AlertWindow&, juce::TextLayout&) const;

private:
    void enterScheme();

    std::unique_ptr<QuenorTertiaryButtonLNF> secondaryButtons;
};

/** The shortcut editor's alert: a black box (the whole window) with a grey frame and no background picture. */
class QuenorKeyMapAlertWindowLNF final : public QuenorAlertWindowLNF
{
public:
    QuenorKeyMapAlertWindowLNF();

    /** Keeps the colours it was made with whatever the theme. */
    void followTheme (int) override { }

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    juce::Colour boxFill;
};

/** The "!" badge beside an item that needs attention (settings pages).
    Invisible until the theme gives it its colour.
*/
class QuenorAlertIconLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    explicit QuenorAlertIconLNF (const juce::ValueTree& tree);

    void followTheme (int theme) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    juce::Font font;
    juce::ValueTree tree;
    juce::Colour badgeColour;

protected:
    QuenorAlertIconLNF (const juce::ValueTree& tree, float fontHeight, juce::Colour badge);
};

/** The home screen's large "!" badge: always the accent, faded while disabled. */
class QuenorAlertIconLargeLNF final : public QuenorAlertIconLNF
{
public:
    explicit QuenorAlertIconLargeLNF (const juce::ValueTree& tree);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
};

/** A picture button of the home screen: the picture fitted inside an 8-px
    margin, centred and standing on the bottom; 1 px smaller while pressed.
*/
class QuenorAlertButtonLNF final : public juce::LookAndFeel_V4
{
public:
    explicit QuenorAlertButtonLNF (std::unique_ptr<juce::Drawable> picture);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    std::unique_ptr<juce::Drawable> picture;
};

/** The round close button floating over the home screen's overlays: a filled
    disc and a glyph half its size; brighter while hovered, fainter while
    pressed or disabled.
*/
class QuenorFloatingCloseButtonLNF final : public juce::LookAndFeel_V4
{
public:
    QuenorFloatingCloseButtonLNF (juce::Colour glyphColour, juce::Colour fillColour, juce::Path glyph);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    juce::Colour glyphColour;
    juce::Colour fillColour;
    juce::Path glyph;
};

/** A colour choice of the Sonar settings page: the colour's swatch over a
    shadow, with an accent bar under it while chosen (dimmer while pressed
    or hovered).
*/
class QuenorColorButtonLNF final : public juce::LookAndFeel_V4
{
public:
    explicit QuenorColorButtonLNF (juce::Colour swatchColour);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    juce::Colour swatchColour;
    juce::Colour barColour;
};

/** Sets the badge colour of theme 0 or 1 (the accent); other values change nothing. */
void applyQuenorAlertIconThemeColour (QuenorAlertIconLNF&, int theme);

/** A cross for the floating close button, on a unit square. */
juce::Path createCloseGlyph();

/** The process-wide instances, made on first use. Message thread. */
QuenorAlertWindowLNF* getQuenorAlertWindowLNF();
QuenorKeyMapAlertWindowLNF* getQuenorKeyMapAlertWindowLNF();
QuenorAlertIconLNF* getQuenorAlertIconLNF (const juce::ValueTree& tree);
QuenorAlertIconLargeLNF* getQuenorAlertIconLargeLNF (const juce::ValueTree& tree);

} // namespace ambiro
