/*
 * A toggle change sends the hidden highlight component towards its new bounds, and each paint
 * requests another until it arrives, while getKnobPosition reads the progress from its x.
 */
#include "ui/toolkit/AnimatedTextButton.h"

namespace ambiro
{
namespace
{
juce::ComponentAnimator& getAnimator()
{
    return juce::Desktop::getInstance().getAnimator();
}
} // namespace

AnimatedTextButton::AnimatedTextButton (const juce::String& componentName) : juce::TextButton (componentName)
{
    highlight.setBounds (restBounds);
}

AnimatedTextButton::~AnimatedTextButton()
{
    // The animator belongs to the desktop and outlives the button, so it must let go of this
    // member first.
    getAnimator().cancelAnimation (&highlight, false);
}

void AnimatedTextButton::buttonStateChanged()
{
    if (getToggleState() == toggledShown)
        return;

    toggledShown = getToggleState();
    getAnimator().animateComponent (&highlight, toggledShown ? toggledBounds : restBounds, 1.0f, animationMs, false,
                                    startSpeed, endSpeed);
}

void AnimatedTextButton::paint (juce::Graphics& g)
{
    juce::TextButton::paint (g);

    // The proxy is not a child component, so its movement alone would repaint nothing here.
    if (getAnimator().isAnimating (&highlight))
        repaint();
}

float AnimatedTextButton::getKnobPosition() const noexcept
{
    const auto travel = toggledBounds.getX() - restBounds.getX();
    // An x of 25 between 0 and 100 gives 0.25; equal rest and toggled positions give 0 instead of
    // a division by zero.
    return travel != 0 ? (float) (highlight.getX() - restBounds.getX()) / (float) travel : 0.0f;
}

} // namespace ambiro
