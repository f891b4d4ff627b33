#pragma once

#include "ui/toolkit/DirectionWheel.h"

namespace ambiro
{

/** A button showing a small wheel of one channel layout with all its
    speakers lit, under a text label. Clicks, toggling and radio grouping are
    the framework button's and the owner's; after construction the owner calls
    wheel.setChannelLayout (2, 6 or 8, false) and replaces the label with a
    localised one. Message thread only.
*/
class SurroundConfigButton : public juce::Button
{
public:
    explicit SurroundConfigButton (const juce::String& componentName);

    void enablementChanged() override;
    void resized() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

    juce::String label;
    juce::Colour outlineToggledColour { 0xffffffff };
    juce::Colour outlineDownColour { 0xffffffff };
    juce::Colour outlineOverColour { 0xffffffff };
    juce::Colour outlineNormalColour { 0xffffffff };
    juce::Colour fillDownColour { 0x3fffffff };
    juce::Colour fillOverColour { 0x19ffffff };
    juce::Colour overlayToggledColour { 0x00000000 };
    juce::Colour ringToggledColour { 0xffffffff };
    juce::Colour ringNormalColour { 0xffffffff };
    juce::Colour textActiveColour { 0xffffffff };
    juce::Colour textNormalColour { 0xffffffff };
    int inset = 15;
    float wheelAlphaOn = 1.0f;
    float wheelAlphaOff = 1.0f;
    float outlineThickness = 2.0f;
    float cornerSize = 24.0f;
    juce::Font font { 14.0f, juce::Font::plain };
    DirectionWheel wheel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SurroundConfigButton)
};

} // namespace ambiro
