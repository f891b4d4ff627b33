#pragma once

#include "ui/toolkit/PushButtonLNF.h"

namespace ambiro
{

/** The choice buttons of the Sonar and tutorials settings pages: a pill as
    the push buttons draw it, always stroked at 2 px, whose outline stays the
    normal one except while chosen (toggled on). Pressing a chosen button
    keeps the chosen fill. Message thread only.
*/
class QuenorRadioButtonLNF : public QuenorBaseButtonLNF
{
public:
    explicit QuenorRadioButtonLNF (const juce::ValueTree& tree);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The outline of a chosen button. */
    juce::Colour selectedOutline;
};

/** Sets the radio colours of theme 0 or 1; other values change nothing. */
void applyQuenorRadioButtonThemeColours (QuenorBaseButtonLNF&, int theme);

QuenorRadioButtonLNF* getQuenorRadioButtonLNF (const juce::ValueTree& tree);

/** The home screen's headset picture button: the picture stretched into the
    button over a pill-shaped frame, and a caption label of the home view
    shown while the button is hovered or pressed.

    Drawing never changes a component: the caption follows the button's
    state through followButtonState, which the view calls once for its
    button after setting hoverLabel. Message thread only.
*/
class QuenorHeadsetImageButtonLNF : public juce::LookAndFeel_V4
{
public:
    explicit QuenorHeadsetImageButtonLNF (const juce::ValueTree& tree);

    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    /** Shows hoverLabel (in front, without taking the focus) while the button
        is hovered or pressed and hides it otherwise, now and at each change
        of the button's state. Takes over the button's onStateChange.
    */
    void followButtonState (juce::Button&);

    /** Shows or hides hoverLabel for the button's current state; nothing while hoverLabel is null. */
    void updateHoverLabel (const juce::Button&);

    juce::ValueTree tree;
    /** A label of the home view (not owned; it outlives every draw). */
    juce::Component::SafePointer<juce::Component> hoverLabel;
    juce::Colour frameOutline;
    juce::Colour frameFill;
};

QuenorHeadsetImageButtonLNF* getQuenorHeadsetImageButtonLNF (const juce::ValueTree& tree);

} // namespace ambiro
