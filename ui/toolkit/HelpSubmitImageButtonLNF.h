#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** The ear-photo page's help picture button: the picture stretched over the
    whole button inside a 1-px frame, white normally, greyer while hovered
    (unless toggled on) and greyer still, shrunk by a pixel on every side,
    while pressed. The picture is made on the first draw. No caption.
    Message thread only.
*/
class HelpSubmitImageButtonLNF final : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

private:
    std::unique_ptr<juce::Drawable> picture;
};

/** The process-wide instance; the ear-photo page makes it on its first construction. */
HelpSubmitImageButtonLNF* getHelpSubmitImageButtonLNF();

} // namespace ambiro
