#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** A text button used as an on/off switch whose knob slides when its toggle
    state changes. An invisible proxy component carries the animation: its x
    runs from 0 (off) to 100 (on) through the framework's component animator,
    and the switch looks draw the knob at getKnobPosition. Message thread only.
*/
class AnimatedTextButton : public juce::TextButton
{
public:
    explicit AnimatedTextButton (const juce::String& componentName);
    ~AnimatedTextButton() override;

    /** Starts the knob's move when the toggle state differs from the one last
        animated to (the framework calls it on every press, release and hover
        change, and on every toggle change, notifying or not).
    */
    void buttonStateChanged() override;

    /** Draws the button, then keeps repainting while the knob moves. */
    void paint (juce::Graphics&) override;

    /** Where the knob is: 0 at rest (off), 1 toggled (on), in between while moving. */
    float getKnobPosition() const noexcept;

    int animationMs = 100;
    double startSpeed = 0.0, endSpeed = 0.0;
    juce::Component highlight;
    bool toggledShown = false;
    juce::Rectangle<int> restBounds { 0, 0, 1, 1 };
    juce::Rectangle<int> toggledBounds { 100, 0, 1, 1 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedTextButton)
};

} // namespace ambiro
