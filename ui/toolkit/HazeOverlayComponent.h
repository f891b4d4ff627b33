#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** A translucent black veil over part of a view (60 % by default) that also
    swallows the clicks on the area it covers; its owner sets its bounds and
    visibility. Message thread only.
*/
class HazeOverlayComponent final : public juce::Component
{
public:
    explicit HazeOverlayComponent (const juce::String& name);

    void paint (juce::Graphics&) override;

    float opacity = 0.6f;

private:
    std::unique_ptr<juce::Drawable> haze;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HazeOverlayComponent)
};

} // namespace ambiro
