/*
 * Mouse events reach the optional callbacks first; release, double click and wheel then go on to
 * the framework, while press and drag end here. With a volume bound, the wheel changes it too.
 */
#include "ui/toolkit/ClickableLabel.h"

namespace ambiro
{

void ClickableLabel::mouseUp (const juce::MouseEvent& event)
{
    if (onMouseUp)
        onMouseUp (event);
    juce::Label::mouseUp (event);
}

void ClickableLabel::mouseDown (const juce::MouseEvent& event)
{
    if (onMouseDown)
        onMouseDown (event);
}

void ClickableLabel::mouseDrag (const juce::MouseEvent& event)
{
    if (onMouseDrag)
        onMouseDrag (event);
}

void ClickableLabel::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (onDoubleClick)
        onDoubleClick (event);
    juce::Label::mouseDoubleClick (event);
}

void ClickableLabel::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (wheelVolume != nullptr)
    {
        auto& binding = *wheelVolume;
        auto& percentage = binding.headphone ? binding.headphonePercentage : binding.virtualDevicePercentage;
        const auto& apply = binding.headphone ? binding.applyHeadphone : binding.applyVirtualDevice;
        const auto shown = percentage;
        const auto step = wheel.deltaY > 0.0f ? wheelStepPercent : -wheelStepPercent;

        // The new value is stored first and taken back if applying fails or no call is set. At 99
        // a step up gives 102, held to 100; at 2 a step down gives 0, sent as gain 0 with mute on.
        percentage = juce::jlimit (0, 100, percentage + step);
        // Both the gain and the mute state must land; otherwise the label
        // keeps showing what the endpoint still has.
        if (! (apply && apply ((float) percentage / 100.0f, percentage == 0)))
            percentage = shown;
    }

    juce::Component::mouseWheelMove (event, wheel);
}

void DoubleClickCopyTextEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The base class selects the word; copying before it would take the previous selection.
    juce::TextEditor::mouseDoubleClick (event);
    juce::SystemClipboard::copyTextToClipboard (getHighlightedText());
}

} // namespace ambiro
