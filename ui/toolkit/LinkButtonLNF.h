#pragma once

#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ambiro
{

/** A text-only link button: no background, the caption centred in its
    colour, darker while pressed (1/1.2) or hovered (1/1.1), half transparent
    while disabled. The face is the regular one at the class's height and
    follows UILanguage. A link sized with getTextButtonWidthToFitText fits its
    caption with no margin. Message thread only.
*/
class QuenorBaseLinkButtonLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override { }
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** Gives the link its row's colour in the theme (0 or 1), when it has a row. */
    void followTheme (int theme) override;

    juce::ValueTree tree;
    juce::Colour textColour;

protected:
    /** A link whose colour is its row's (the light one until a theme switch),
        or, with no row, the given colour whatever the theme.
    */
    QuenorBaseLinkButtonLNF (const juce::ValueTree& tree, float fontHeight, std::optional<LinkRole> role,
                             juce::Colour fixedColour = {});

    /** The row a theme switch takes the colour from; none for links that keep theirs. */
    const std::optional<LinkRole> themeRole;

private:
    const float fontHeight;
};

/** Links of the PIN, ear-photo and head-tracking set-up pages (14 px, accent). */
class QuenorPrimaryLinkButtonLNF final : public QuenorBaseLinkButtonLNF
{
public:
    explicit QuenorPrimaryLinkButtonLNF (const juce::ValueTree& tree);
};

/** Links of the home screen's dialog boxes (14 px, accent). */
class QuenorSecondaryLinkButtonLNF final : public QuenorBaseLinkButtonLNF
{
public:
    explicit QuenorSecondaryLinkButtonLNF (const juce::ValueTree& tree);
};

/** The home screen's small links (12 px, white). */
class QuenorTertiaryLinkButtonLNF final : public QuenorBaseLinkButtonLNF
{
public:
    explicit QuenorTertiaryLinkButtonLNF (const juce::ValueTree& tree);
};

/** A small white link on a black pill filling the button; the home ribbon's link. */
class QuenorTertiaryLinkButtonWithBackgroundLNF final : public QuenorBaseLinkButtonLNF
{
public:
    explicit QuenorTertiaryLinkButtonWithBackgroundLNF (const juce::ValueTree& tree);
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
};

/** Links of the head-tracking pages (11 px, accent). */
class QuenorLinkButton11ptFontLNF final : public QuenorBaseLinkButtonLNF
{
public:
    explicit QuenorLinkButton11ptFontLNF (const juce::ValueTree& tree);
};

/** The settings pages' tab buttons: a caption only, top-left, in the Latin
    design's regular face at 18. A disabled tab is the page shown, drawn in
    selectedColour. Its font also serves the tray's pop-up menu.
*/
class QuenorTabNavButtonLNF final
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    explicit QuenorTabNavButtonLNF (const juce::ValueTree& tree);

    void followTheme (int theme) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override { }
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** The face of the tabs and of the tray menu. */
    static juce::Font getTabFont();

    juce::ValueTree tree;
    juce::Colour textColour;
    juce::Colour selectedColour;
};

/** Theme operations that applyQuenorTheme runs on the link and tab looks
    (theme 0 or 1; other values change nothing).
*/
void applyQuenorLinkButtonThemeColour (QuenorBaseLinkButtonLNF&, LinkRole role, int theme);
void applyQuenorTabNavButtonThemeColours (QuenorTabNavButtonLNF&, int theme);

QuenorPrimaryLinkButtonLNF* getQuenorPrimaryLinkButtonLNF (const juce::ValueTree& tree);
QuenorSecondaryLinkButtonLNF* getQuenorSecondaryLinkButtonLNF (const juce::ValueTree& tree);
QuenorTertiaryLinkButtonLNF* getQuenorTertiaryLinkButtonLNF (const juce::ValueTree& tree);
/** Made by the home screen's link set-up. */
QuenorTertiaryLinkButtonWithBackgroundLNF* getQuenorTertiaryLinkButtonWithBackgroundLNF (const juce::ValueTree& tree);
QuenorLinkButton11ptFontLNF* getQuenorLinkButton11ptFontLNF (const juce::ValueTree& tree);
QuenorTabNavButtonLNF* getQuenorTabNavButtonLNF (const juce::ValueTree& tree);

} // namespace ambiro
