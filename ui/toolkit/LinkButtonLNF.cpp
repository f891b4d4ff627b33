/*
 * Draws text-only buttons in two families: links, which share one base class and differ by font
 * height and colour source, and tabs, which have a selected colour as well. Each look takes its
 * colours from the table behind findLinkColours at construction, using theme 0, and again in
 * followTheme; links without a role keep a fixed colour. Colour changes are only stored here, so
 * buttons already on screen show them at their next repaint. The getters at the end fetch one look
 * per class through LookAndFeelSingletons.
 */
#include "ui/toolkit/LinkButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

#include <cmath>

namespace ambiro
{
namespace
{
int widthOf (const juce::Font& font, const juce::String& text)
{
    // Rounds up so that a box of this width is never narrower than the text: 57.2 becomes 58.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** Pressed 1/1.2, hovered 1/1.1, else the colour itself. */
juce::Colour stateShade (juce::Colour colour, bool isHighlighted, bool isDown)
{
    // Pressed is tested first because a pressed button is normally hovered too. A channel of 240
    // becomes 200 when pressed; the alpha is kept.
    if (isDown)
        return colour.darker (0.2f);
    if (isHighlighted)
        return colour.darker (0.1f);
    return colour;
}
} // namespace

QuenorBaseLinkButtonLNF::QuenorBaseLinkButtonLNF (const juce::ValueTree& t, float height, std::optional<LinkRole> role,
                                                  juce::Colour fixedColour)
    : tree (t), textColour (fixedColour), themeRole (role), fontHeight (height)
{
    // With a role, fixedColour is only a placeholder that the row for theme 0 replaces. A look
    // made while another theme is active therefore needs a followTheme call to catch up.
    if (themeRole.has_value())
        applyQuenorLinkButtonThemeColour (*this, *themeRole, 0);
}

juce::Font QuenorBaseLinkButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    // The language is read from the tree on each call and nothing is cached, so a language change
    // reaches both drawing and measuring without further work. The button height plays no part in
    // the font size.
    return getQuenorRegularFont (fontHeight, getFontLanguage (tree));
}

int QuenorBaseLinkButtonLNF::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    return widthOf (getTextButtonFont (button, buttonHeight), button.getButtonText());
}

void QuenorBaseLinkButtonLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = stateShade (textColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // The disabled colour applies only when the button is neither hovered nor pressed. withAlpha
    // replaces the alpha rather than scaling it, so the result is 127 of 255 whatever textColour
    // had.
    if (! shouldDrawButtonAsDown && ! shouldDrawButtonAsHighlighted && ! button.isEnabled())
        colour = textColour.withAlpha ((juce::uint8) 0x7f);

    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    // The caption may wrap onto two lines. A minimum scale of 0 selects JUCE's default limit for
    // squeezing text, not unlimited squeezing.
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred,
                      2, 0.0f);
}

void QuenorBaseLinkButtonLNF::followTheme (int theme)
{
    // Links built without a role ignore theme switches and keep the colour given to their
    // constructor.
    if (themeRole.has_value())
        applyQuenorLinkButtonThemeColour (*this, *themeRole, theme);
}

QuenorPrimaryLinkButtonLNF::QuenorPrimaryLinkButtonLNF (const juce::ValueTree& t)
    : QuenorBaseLinkButtonLNF (t, 14.0f, LinkRole::accent)
{
}

// Same settings as the primary link, but a type of its own, so LookAndFeelSingletons can hold a
// separate instance for it.
QuenorSecondaryLinkButtonLNF::QuenorSecondaryLinkButtonLNF (const juce::ValueTree& t)
    : QuenorBaseLinkButtonLNF (t, 14.0f, LinkRole::accent)
{
}

QuenorTertiaryLinkButtonLNF::QuenorTertiaryLinkButtonLNF (const juce::ValueTree& t)
    : QuenorBaseLinkButtonLNF (t, 12.0f, LinkRole::white)
{
}

// No role: the pill behind the caption is black in both themes, so the caption has to stay white.
QuenorTertiaryLinkButtonWithBackgroundLNF::QuenorTertiaryLinkButtonWithBackgroundLNF (const juce::ValueTree& t)
    : QuenorBaseLinkButtonLNF (t, 12.0f, std::nullopt, QuenorPalette::white)
{
}

void QuenorTertiaryLinkButtonWithBackgroundLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                      const juce::Colour&, bool, bool)
{
    // The button's own rectangle, wherever it sits in its parent.
    const auto area = button.getLocalBounds().toFloat();
    // Half the height as radius makes the ends semicircles: a button 24 high gets a radius of 12.
    // JUCE paints this before the caption.
    LookDrawing::fillRounded (g, area, area.getHeight() * 0.5f, QuenorPalette::black);
}

QuenorLinkButton11ptFontLNF::QuenorLinkButton11ptFontLNF (const juce::ValueTree& t)
    : QuenorBaseLinkButtonLNF (t, 11.0f, std::nullopt, QuenorPalette::accent)
{
}

void applyQuenorLinkButtonThemeColour (QuenorBaseLinkButtonLNF& look, LinkRole role, int theme)
{
    // A theme without a row leaves the previous colour in place.
    if (const auto* row = findLinkColours (role, theme))
        look.textColour = row->text;
}

//==============================================================================
QuenorTabNavButtonLNF::QuenorTabNavButtonLNF (const juce::ValueTree& t) : tree (t)
{
    applyQuenorTabNavButtonThemeColours (*this, 0);
}

juce::Font QuenorTabNavButtonLNF::getTabFont()
{
    // The language argument is fixed here, so unlike the links, tabs keep one face whatever the
    // tree says. Being static, the method can serve callers that have no instance of this look.
    return getQuenorRegularFont (18.0f, 1);
}

juce::Font QuenorTabNavButtonLNF::getTextButtonFont (juce::TextButton&, int)
{
    return getTabFont();
}

void QuenorTabNavButtonLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The page shown disables its own tab, which then wears the selected colour.
    const auto colour = ! button.isEnabled()
                            ? selectedColour
                            : stateShade (textColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto font = getTabFont();
    // The text box is as wide as the caption, not the button, so the caption is not squeezed to
    // fit a narrow button but cut off at its edge. An empty caption has width 0 and draws nothing.
    const int width = widthOf (font, button.getButtonText());

    if (width <= 0 || button.getHeight() <= 0)
        return;

    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), 0, 0, width, button.getHeight(), juce::Justification::topLeft, 1, 0.0f);
}

void QuenorTabNavButtonLNF::followTheme (int theme)
{
    applyQuenorTabNavButtonThemeColours (*this, theme);
}

void applyQuenorTabNavButtonThemeColours (QuenorTabNavButtonLNF& look, int theme)
{
    // Both colours come from the same row and change together, so the selected tab never mixes
    // themes with the others.
    if (const auto* row = findLinkColours (LinkRole::tab, theme))
    {
        look.textColour = row->text;
        look.selectedColour = row->selected;
    }
}

//==============================================================================
QuenorPrimaryLinkButtonLNF* getQuenorPrimaryLinkButtonLNF (const juce::ValueTree& tree)
{
    // The result is the address of an object that LookAndFeelSingletons hands out by reference;
    // callers must not delete it.
    return &LookAndFeelSingletons::get<QuenorPrimaryLinkButtonLNF> (tree);
}

QuenorSecondaryLinkButtonLNF* getQuenorSecondaryLinkButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorSecondaryLinkButtonLNF> (tree);
}

QuenorTertiaryLinkButtonLNF* getQuenorTertiaryLinkButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTertiaryLinkButtonLNF> (tree);
}

QuenorTertiaryLinkButtonWithBackgroundLNF* getQuenorTertiaryLinkButtonWithBackgroundLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTertiaryLinkButtonWithBackgroundLNF> (tree);
}

QuenorLinkButton11ptFontLNF* getQuenorLinkButton11ptFontLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorLinkButton11ptFontLNF> (tree);
}

QuenorTabNavButtonLNF* getQuenorTabNavButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTabNavButtonLNF> (tree);
}

} // namespace ambiro
