#pragma once

#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace ambiro
{

/** The skin's pill-shaped text button: a rounded rectangle whose corner
    radius is half its height, filled and outlined in the colours of the
    button's state, with its caption in a state colour.

    State precedence: for the fill and outline, disabled, then pressed, then
    toggled on, then hovered, then normal; for the caption, disabled, then
    toggled on, then pressed, then normal (hovering does not change it).

    Each look of the family is this class configured by a Style row: its
    caption face and its colour role, whose light colours it starts in. A
    look made without a row starts transparent with the medium face at 12.
    Captions keep the Latin design's faces in every language. Message thread
    only (the colour fields are read at each draw).
*/
class QuenorBaseButtonLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    /** A caption face of the skin's: which of its fonts, at which height. */
    struct CaptionFont
    {
        QuenorFace face = QuenorFace::medium;
        float height = 12.0f;
    };

    /** What sets one look of the family apart. */
    struct Style
    {
        CaptionFont caption;
        /** The colour role: the look starts in its light colours. */
        std::optional<ButtonRole> role;
        /** Whether a theme switch gives the look its role's colours of that theme. */
        bool followsTheme = false;
        float outlineThickness = 2.0f;
        /** Whether a theme switch (of any value) sets the outline thickness again. */
        bool themeSetsThickness = false;
    };

    /** With the family's default caption, medium at 12, and every colour transparent. */
    explicit QuenorBaseButtonLNF (const juce::ValueTree& tree);
    QuenorBaseButtonLNF (const juce::ValueTree& tree, const Style& style);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** Sets every colour field from the state sets. */
    void setColours (const ButtonColours& colours);

    /** Sets the colour fields in their declared order (fills, texts,
        outlines), as many as there are values; the rest stay as they are.
    */
    void setColours (const std::vector<juce::uint32>& argbInFieldOrder);

    /** The role's colours of theme 0 or 1, when the style follows the theme. */
    void followTheme (int theme) override;

    juce::Colour fillNormal, fillOver, fillDown, fillOn, fillDisabled;
    juce::Colour textNormal, textDown, textOn, textDisabled;
    juce::Colour outlineNormal, outlineOver, outlineDown, outlineOn, outlineDisabled;
    float outlineThickness = 2.0f;

    /** The state tree; kept for the family's views, not read by the drawing. */
    juce::ValueTree tree;

private:
    const Style style;
};

/** The rows of the push-button family, one a look. */
enum class PushButtonStyle
{
    primary,         // alert-window buttons and the users settings page: accent caption on grey
    setupPrimary,    // first-time setup and audio settings: black caption on an accent pill
    settingsPrimary, // as the set-up primary, with a smaller face and no theme
    secondary,
    amberSecondary, // made by applyQuenorTheme
    tertiary,
    largeTertiary,
    back,
    webStore, // the store buttons of the settings pages: amber caption and outline
    inAppMessage,
    setupWebStore,
    textEntry, // the general settings page's text-entry style buttons: grey caption on black, thin outline
};

/** The row of the look. Constant table: any thread. */
const QuenorBaseButtonLNF::Style& getPushButtonStyle (PushButtonStyle);

/** One look of the family: a distinct type per row, so that each has its own
    process-wide instance.
*/
template <PushButtonStyle rowId>
class QuenorPushButtonLNF final : public QuenorBaseButtonLNF
{
public:
    explicit QuenorPushButtonLNF (const juce::ValueTree& tree) : QuenorBaseButtonLNF (tree, getPushButtonStyle (rowId))
    {
    }
};

using QuenorPrimaryButtonLNF = QuenorPushButtonLNF<PushButtonStyle::primary>;
using QuenorPrimaryButtonFTUILNF = QuenorPushButtonLNF<PushButtonStyle::setupPrimary>;
using QuenorPrimaryButtonSettingsLNF = QuenorPushButtonLNF<PushButtonStyle::settingsPrimary>;
using QuenorSecondaryButtonLNF = QuenorPushButtonLNF<PushButtonStyle::secondary>;
using QuenorSecondaryButtonYellowLNF = QuenorPushButtonLNF<PushButtonStyle::amberSecondary>;
using QuenorTertiaryButtonLNF = QuenorPushButtonLNF<PushButtonStyle::tertiary>;
using QuenorTertiaryLargeFontButtonLNF = QuenorPushButtonLNF<PushButtonStyle::largeTertiary>;
using QuenorBackButtonLNF = QuenorPushButtonLNF<PushButtonStyle::back>;
using QuenorWebStoreButtonLNF = QuenorPushButtonLNF<PushButtonStyle::webStore>;
using QuenorInAppMessageButtonLNF = QuenorPushButtonLNF<PushButtonStyle::inAppMessage>;
using QuenorFTUIWebStoreButtonLNF = QuenorPushButtonLNF<PushButtonStyle::setupWebStore>;
using QuenorTextEntryButtonLNF = QuenorPushButtonLNF<PushButtonStyle::textEntry>;

/** The home screen's personalise button: a yellow pill whose hue moves a
    little each day the generic HRTF is in use, stopping after a week.
*/
class QuenorPersonalizeButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorPersonalizeButtonLNF (const juce::ValueTree& tree);

    /** Stores the theme; for 0 or 1 computes the fills from hueShift and
        makes every caption white. Other values change no colour.
    */
    void applyTheme (int newTheme);
    void followTheme (int newTheme) override { applyTheme (newTheme); }

    /** Sets hueShift for the number of days on the generic HRTF (the state
        key GenericHRTFdayCounter) and re-applies the stored theme.
    */
    void applyGenericHrtfDays (int days);

    /** Added to the hue of the yellow, in turns (1.0 is a full turn). */
    float hueShift = 0.0f;
    float hueShiftLimit = -0.2f;
    float hueShiftPerDay = -0.2f / 7.0f;
    int theme = 0;
};

/** Gives any look of the family a role's colours of theme 0 or 1; other
    values change nothing. Message thread only.
*/
void applyQuenorButtonRoleColours (QuenorBaseButtonLNF&, ButtonRole role, int theme);

/** The theme operation of a look's row: its role's colours of theme 0 or 1
    (other values change none), and, for the store buttons, the row's outline
    thickness whatever the value. Message thread only.
*/
void applyQuenorPushButtonThemeColours (QuenorBaseButtonLNF&, PushButtonStyle row, int theme);

/** The process-wide instances, made on first use with the given tree (later
    calls ignore it). Message thread.
*/
QuenorPrimaryButtonLNF* getQuenorPrimaryButtonLNF (const juce::ValueTree& tree);
QuenorPrimaryButtonFTUILNF* getQuenorPrimaryButtonFTUILNF (const juce::ValueTree& tree);
QuenorPrimaryButtonSettingsLNF* getQuenorPrimaryButtonSettingsLNF (const juce::ValueTree& tree);
QuenorSecondaryButtonLNF* getQuenorSecondaryButtonLNF (const juce::ValueTree& tree);
QuenorTertiaryButtonLNF* getQuenorTertiaryButtonLNF (const juce::ValueTree& tree);
QuenorTertiaryLargeFontButtonLNF* getQuenorTertiaryLargeFontButtonLNF (const juce::ValueTree& tree);
QuenorBackButtonLNF* getQuenorBackButtonLNF (const juce::ValueTree& tree);
QuenorWebStoreButtonLNF* getQuenorWebStoreButtonLNF (const juce::ValueTree& tree);
QuenorInAppMessageButtonLNF* getQuenorInAppMessageButtonLNF (const juce::ValueTree& tree);
QuenorFTUIWebStoreButtonLNF* getQuenorFTUIWebStoreButtonLNF (const juce::ValueTree& tree);
QuenorPersonalizeButtonLNF* getQuenorPersonalizeButtonLNF (const juce::ValueTree& tree);
QuenorTextEntryButtonLNF* getQuenorTextEntryButtonLNF (const juce::ValueTree& tree);

} // namespace ambiro
