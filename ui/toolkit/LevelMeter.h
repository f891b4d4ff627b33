#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** A row of segments in two levels: `level` segments in the first colours,
    followed by `secondLevel` in the second ones. A level of 0 shows the text
    "0" instead. Levels run from 0 to 20. Message thread only.
*/
class LevelMeter
    : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    static constexpr int maximumLevel = 20;

    explicit LevelMeter (const juce::String& componentName);

    /** Stores the level clamped to 0..20 and repaints. */
    void setLevel (int newLevel);
    void setSecondLevel (int newLevel);

    void paint (juce::Graphics&) override;

    juce::Colour outlineColour { 0xff808080 };
    juce::Colour fillColour { 0xffffffff };
    juce::Colour secondFillColour { 0x00ffffff };
    juce::Colour secondOutlineColour { 0x00ffffff };
    juce::Colour textColour { 0xffffffff };
    juce::Font font { 14.0f, juce::Font::plain };
    int gap = 2;
    bool squareSegments = false;
    int level = 3;
    int secondLevel = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

} // namespace ambiro
