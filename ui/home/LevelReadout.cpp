/*
 * Forwards a label's mouse gestures and finished edits to optional callbacks. For presses, drags,
 * releases and double clicks the label's own handling runs first, so a callback sees its result.
 */
#include "ui/home/LevelReadout.h"

namespace ambiro
{

LevelReadout::LevelReadout (const juce::String& componentName) : juce::Label (componentName)
{
    setComponentID (componentName);
}

void LevelReadout::mouseDown (const juce::MouseEvent& e)
{
    juce::Label::mouseDown (e);

    if (onMouseDown)
        onMouseDown (e);
}

void LevelReadout::mouseDrag (const juce::MouseEvent& e)
{
    juce::Label::mouseDrag (e);

    if (onMouseDrag)
        onMouseDrag (e);
}

void LevelReadout::mouseUp (const juce::MouseEvent& e)
{
    juce::Label::mouseUp (e);

    if (onMouseUp)
        onMouseUp (e);
}

void LevelReadout::mouseDoubleClick (const juce::MouseEvent& e)
{
    juce::Label::mouseDoubleClick (e);

    if (onDoubleClick)
        onDoubleClick (e);
}

void LevelReadout::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base handler is not called, so the wheel event does not travel on to a parent, even
    // without a callback.
    if (onWheel)
        onWheel (e, wheel);
}

void LevelReadout::textWasEdited()
{
    if (onTextTyped)
        onTextTyped (getText());
}

} // namespace ambiro
