#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ambiro
{

/** The skin's pill-shaped text button: a rounded rectangle whose corner
    radius is half its height, filled and outlined in the colours of the
    button's state, with its caption in a state colour.

    State precedence: for the fill and outline, disabled, then pressed, then
    toggled on, then hovered, then normal; for the caption, disabled, then
    toggled on, then pressed, then normal (hovering does not change it).

    Every colour starts transparent; each derived look sets its own table
    and names its caption's face. Captions keep the Latin design's faces in
    every language. Message thread only (the colour fields are read at each
    draw).
*/
class QuenorBaseButtonLNF : public juce::LookAndFeel_V4
{
public:
    /** A caption face of the skin's: which of its fonts, at which height. */
    struct CaptionFont
    {
        enum class Face
        {
            regular,
            medium,
            bold,
        };

        Face face = Face::medium;
        float height = 12.0f;
    };

    /** With the family's default caption, medium at 12. */
    explicit QuenorBaseButtonLNF (const juce::ValueTree& tree);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    /** Sets the colour fields in their declared order (fills, texts,
        outlines), as many as there are values; the rest stay as they are.
    */
    void setColours (const std::vector<juce::uint32>& argbInFieldOrder);

    juce::Colour fillNormal, fillOver, fillDown, fillOn, fillDisabled;
    juce::Colour textNormal, textDown, textOn, textDisabled;
    juce::Colour outlineNormal, outlineOver, outlineDown, outlineOn, outlineDisabled;
    float outlineThickness = 2.0f;

    /** The state tree; kept for the family's views, not read by the drawing. */
    juce::ValueTree tree;

protected:
    QuenorBaseButtonLNF (const juce::ValueTree& tree, CaptionFont caption);

private:
    const CaptionFont caption;
};

/** Alert-window buttons and the users settings page: accent caption on grey. */
class QuenorPrimaryButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorPrimaryButtonLNF (const juce::ValueTree& tree);
};

/** First-time setup and audio settings: black caption on an accent pill. */
class QuenorPrimaryButtonFTUILNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorPrimaryButtonFTUILNF (const juce::ValueTree& tree);
};

/** As the first-time setup primary, with a smaller face and no theme operation. */
class QuenorPrimaryButtonSettingsLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorPrimaryButtonSettingsLNF (const juce::ValueTree& tree);
};

class QuenorSecondaryButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorSecondaryButtonLNF (const juce::ValueTree& tree);
};

/** The amber variant of the secondary look; made by applyQuenorTheme. */
class QuenorSecondaryButtonYellowLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorSecondaryButtonYellowLNF (const juce::ValueTree& tree);
};

class QuenorTertiaryButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorTertiaryButtonLNF (const juce::ValueTree& tree);

protected:
    QuenorTertiaryButtonLNF (const juce::ValueTree& tree, CaptionFont caption);
};

class QuenorTertiaryLargeFontButtonLNF : public QuenorTertiaryButtonLNF
{
public:
    explicit QuenorTertiaryLargeFontButtonLNF (const juce::ValueTree& tree);
};

class QuenorBackButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorBackButtonLNF (const juce::ValueTree& tree);
};

/** The store buttons of the settings pages: amber caption and outline. */
class QuenorWebStoreButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorWebStoreButtonLNF (const juce::ValueTree& tree);
};

class QuenorInAppMessageButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorInAppMessageButtonLNF (const juce::ValueTree& tree);
};

class QuenorFTUIWebStoreButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorFTUIWebStoreButtonLNF (const juce::ValueTree& tree);
};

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

/** The general settings page's text-entry style buttons: grey caption on black, thin outline. */
class QuenorTextEntryButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorTextEntryButtonLNF (const juce::ValueTree& tree);
};

/** Theme operations: each acts on theme 0 or 1 and leaves the colours as
    they are for any other value (the web-store ones still set the outline
    thickness). Message thread only.
*/
void applyQuenorPrimaryButtonThemeColours (QuenorBaseButtonLNF&, int theme);
void applyQuenorPrimaryButtonFTUIThemeColours (QuenorBaseButtonLNF&, int theme);
/** For the secondary, tertiary and large-font tertiary looks. */
void applyQuenorSecondaryButtonThemeColours (QuenorBaseButtonLNF&, int theme);
void applyQuenorSecondaryButtonYellowThemeColours (QuenorBaseButtonLNF&, int theme);
void applyQuenorBackButtonThemeColours (QuenorBaseButtonLNF&, int theme);
void applyQuenorWebStoreButtonThemeColours (QuenorBaseButtonLNF&, int theme);
void applyQuenorFTUIWebStoreButtonThemeColours (QuenorBaseButtonLNF&, int theme);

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
