/*
 * Lets one button both move its window and act as a button, driven by three inputs: tree changes
 * set the flags, hovering runs a one-second timer that hides the pointer, and presses either drag
 * or click.
 */
#include "ui/toolkit/SonarModeButton.h"

#include "core/StateKeys.h"

namespace ambiro
{
namespace Keys = StateKeys;

SonarModeButton::SonarModeButton (const juce::String& componentName) : juce::TextButton (componentName) { }

SonarModeButton::~SonarModeButton()
{
    stopTimer();
}

void SonarModeButton::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key)
{
    // The flag is inverted: parked true stores unlocked false, which mouseDown and mouseDrag both
    // test.
    if (key == Keys::TEMP_Parked)
        unlocked = ! (bool) changed.getProperty (key);
    else if (key == Keys::EdgePanelShow)
        edgePanelShown = (bool) changed.getProperty (key);
    else
        return;

    repaint();
}

void SonarModeButton::mouseEnter (const juce::MouseEvent&)
{
    hoverTicks = 0;
    startTimer (1000);
}

void SonarModeButton::timerCallback()
{
    // With the default limit of 2, the third tick hides the pointer, about three seconds after
    // entry.
    if (++hoverTicks > hideCursorAfterTicks)
        setMouseCursor (juce::MouseCursor::NoCursor);
}

void SonarModeButton::mouseExit (const juce::MouseEvent&)
{
    hoverTicks = 0;
    stopTimer();
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SonarModeButton::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! unlocked)
        return;

    if (event.getNumberOfClicks() > 1)
    {
        triggerClick();
        return;
    }

    // Records where the window was grabbed; mouseDrag needs this offset to keep the window under
    // the pointer.
    if (auto* window = getTopLevelComponent())
        dragger.startDraggingComponent (window, event.getEventRelativeTo (window));
}

void SonarModeButton::mouseDrag (const juce::MouseEvent& event)
{
    if (! unlocked)
        return;

    if (auto* window = getTopLevelComponent())
        dragger.dragComponent (window, event.getEventRelativeTo (window), &constrainer);
}

} // namespace ambiro
