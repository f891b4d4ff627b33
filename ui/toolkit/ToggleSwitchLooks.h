#pragma once

#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The colours a switch look draws with, taken from its role's row. */
struct SwitchLookColours
{
    juce::Colour captionColour, trackOffColour, outlineOffColour, knobOffColour, trackOnColour, outlineOnColour,
        knobOnColour;
    float outlineThickness = 2.0f;

    /** Takes the row's track, outline and knob colours (and its caption when
        asked), and the outline thickness every switch has.
    */
    void setSwitchColours (const SwitchColours& row, bool withCaption);
};

/** The home screen's head-tracking switch: the skin's on or off picture,
    fitted into the button, at an opacity that shows the state, with two
    upper-cased captions (the texts of two labels of the home view) near the
    bottom. Message thread only.
*/
class QuenorHeadTrackingButtonLNF final
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    explicit QuenorHeadTrackingButtonLNF (const juce::ValueTree& tree);

    void followTheme (int theme) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOverButton,
                               bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    /** Set by the home view before its first paint; not owned. */
    juce::Label* lowerCaptionLabel = nullptr;
    juce::Label* upperCaptionLabel = nullptr;
    juce::ValueTree tree;
    juce::Colour captionColour;
};

/** The home screen's main on/off switch: an upper-cased caption above a 50 x 20
    pill whose knob slides (the position of an AnimatedTextButton). The caption
    follows UILanguage. Message thread only.
*/
class QuenorToggleSwitchMainLNF final
    : public juce::LookAndFeel_V4
    , public ThemeFollower
    , public SwitchLookColours
{
public:
    explicit QuenorToggleSwitchMainLNF (const juce::ValueTree& tree);

    void followTheme (int theme) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    void drawSwitch (juce::Graphics&, float x, float y, float w, float h, juce::Button&) const;

    juce::ValueTree tree;
};

/** The settings pages' switches: the caption on the left, a 36 x 22 switch on
    the right. Message thread only.
*/
class QuenorBaseToggleSwitchRightLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
    , public SwitchLookColours
{
public:
    void followTheme (int theme) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    void drawSwitch (juce::Graphics&, float x, float y, float w, float h, juce::Button&) const;

    juce::Font captionFont;
    juce::ValueTree tree;

protected:
    explicit QuenorBaseToggleSwitchRightLNF (const juce::ValueTree& tree);
};

/** Caption in the skin's medium face at 16 (Latin design in every language). */
class QuenorPrimaryToggleSwitchRightLNF final : public QuenorBaseToggleSwitchRightLNF
{
public:
    explicit QuenorPrimaryToggleSwitchRightLNF (const juce::ValueTree& tree);
};

/** Caption in the skin's regular face at 16 (Latin design in every language). */
class QuenorSecondaryToggleSwitchRightLNF final : public QuenorBaseToggleSwitchRightLNF
{
public:
    explicit QuenorSecondaryToggleSwitchRightLNF (const juce::ValueTree& tree);
};

/** The process-wide instances, made on first use with the state tree (later
    calls ignore their argument). Message thread.
*/
QuenorHeadTrackingButtonLNF* getQuenorHeadTrackingButtonLNF (const juce::ValueTree& tree);
QuenorToggleSwitchMainLNF* getQuenorToggleSwitchMainLNF (const juce::ValueTree& tree);
QuenorPrimaryToggleSwitchRightLNF* getQuenorPrimaryToggleSwitchRightLNF (const juce::ValueTree& tree);
QuenorSecondaryToggleSwitchRightLNF* getQuenorSecondaryToggleSwitchRightLNF (const juce::ValueTree& tree);

/** Theme operations: for theme 0 or 1 they set the colours of the switch's
    row and the outline thickness (the same in both themes); other values
    change nothing. The main switch keeps the caption colour it was made with.
*/
void applyQuenorToggleSwitchMainThemeColours (QuenorToggleSwitchMainLNF& look, int theme);
void applyQuenorToggleSwitchRightThemeColours (QuenorBaseToggleSwitchRightLNF& look, int theme);

/** The head-tracking look's theme step: white captions for theme 0 or 1. */
void applyQuenorHeadTrackingButtonThemeColours (QuenorHeadTrackingButtonLNF& look, int theme);

} // namespace ambiro
