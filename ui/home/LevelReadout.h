#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** A label that hands its mouse gestures to callbacks: the home screen's
    volume readouts, which change a volume by dragging, the wheel, clicks and
    typing. The label's own editing (double click opens the editor when the
    label is editable that way) still happens. Message thread only.
*/
class LevelReadout : public juce::Label
{
public:
    explicit LevelReadout (const juce::String& componentName);

    std::function<void (const juce::MouseEvent&)> onMouseDown, onMouseDrag, onMouseUp, onDoubleClick;
    std::function<void (const juce::MouseEvent&, const juce::MouseWheelDetails&)> onWheel;

    /** The text the user typed, after the editor closed. */
    std::function<void (const juce::String&)> onTextTyped;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    void textWasEdited() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelReadout)
};

} // namespace ambiro
