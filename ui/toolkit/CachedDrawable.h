#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** A drawable that paints another one through a picture of it, made at the
    size in device pixels it is drawn at and kept until it is drawn at another
    size. A full-screen gradient SVG costs milliseconds to render and a cached
    picture a fraction of one, and the skin's backgrounds are repainted often.
    Recolouring goes to the drawable beneath and drops the picture. Message
    thread only.
*/
class CachedDrawable final : public juce::Drawable
{
public:
    explicit CachedDrawable (std::unique_ptr<juce::Drawable> source);

    std::unique_ptr<juce::Drawable> createCopy() const override;
    juce::Rectangle<float> getDrawableBounds() const override;
    juce::Path getOutlineAsPath() const override;
    bool replaceColour (juce::Colour original, juce::Colour replacement) override;
    void paint (juce::Graphics&) override;

    /** Largest side of a cached picture; larger draws go to the drawable itself. */
    static constexpr int maximumCachedSide = 4096;

private:
    std::unique_ptr<juce::Drawable> source;
    juce::Image cache;
};

} // namespace ambiro
