#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** Draws an icon button: the drawable fitted, centred and in proportion, into
    the button; pressed it is inset by a quarter pixel at 60 % opacity, hovered
    at 80 %, idle at 100 %. Nothing when there is no drawable.
*/
void drawIconButton (juce::Graphics& g, const juce::Button& button, const juce::Drawable* icon, bool isMouseOverButton,
                     bool isButtonDown);

/** The driver skin's Sonar button: the white sonar symbol, drawn as an icon
    button; no text. Made by the view base. Message thread only.
*/
class SonarButtonLNF final : public juce::LookAndFeel_V4
{
public:
    SonarButtonLNF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOverButton,
                               bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    std::unique_ptr<juce::Drawable> icon;
};

/** The process-wide instance, made on first use. Message thread. */
SonarButtonLNF* getSonarButtonLNF();

} // namespace ambiro
