#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** The volume that a label's mouse wheel controls: two percentages (the
    headphone output and the virtual device), a flag choosing the headphone
    one, and the calls that apply a gain and mute state to each endpoint
    (the screens bind them to the audio engine's endpoint control). A call
    that fails makes the label restore the percentage it showed.
*/
struct WheelVolumeBinding
{
    using ApplyVolume = std::function<bool (float gain, bool muted)>;

    int headphonePercentage = 0;
    int virtualDevicePercentage = 0;
    bool headphone = true;
    ApplyVolume applyHeadphone;
    ApplyVolume applyVirtualDevice;
};

/** A label that reports its mouse events to optional callbacks and, when
    bound to a volume, turns it in steps of 3 % with the mouse wheel.
    Message thread only.
*/
class ClickableLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void mouseUp (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    static constexpr int wheelStepPercent = 3;

    std::function<void (const juce::MouseEvent&)> onMouseUp, onMouseDown, onMouseDrag, onDoubleClick;
    WheelVolumeBinding* wheelVolume = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableLabel)
};

/** A read-only text (a promo code, an id) that copies the word under the
    pointer to the clipboard on a double click. Message thread only.
*/
class DoubleClickCopyTextEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleClickCopyTextEditor)
};

} // namespace ambiro
