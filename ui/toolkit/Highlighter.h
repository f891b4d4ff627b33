#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** A glowing frame that tutorial steps lay over a screen element: a rounded
    outline inset 20 px into the component. It takes no clicks itself, so the
    element under it stays usable; its children still get theirs. The owner
    may attach `glow` as the component's effect. Message thread only.
*/
class Highlighter : public juce::Component
{
public:
    explicit Highlighter (const juce::String& componentName);

    /** Draws `outline`, recomputed from the current size. */
    void paint (juce::Graphics&) override;

    juce::GlowEffect glow;
    juce::Rectangle<float> outline;
    float cornerSize = 1.0f;
    float lineThickness = 1.0f;
    juce::Colour colour { 0xffffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Highlighter)
};

} // namespace ambiro
