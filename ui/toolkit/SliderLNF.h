#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The home screen's level slider: a thin accent track running on past
    both ends, a teal thumb stroked in the accent carrying the slider's value
    text (taken from valueLabel). Disabled, the thumb darkens and the text
    fades. Owned by the view that uses it. Message thread only.
*/
class QuenorLevelSliderLNF : public juce::LookAndFeel_V4
{
public:
    explicit QuenorLevelSliderLNF (const juce::ValueTree& tree);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

    /** The label whose text the thumb shows (not owned); no text while null. */
    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::Colour thumbColour, trackColour, textColour;
    float trackThickness = 2.0f;
    juce::ValueTree tree;
};

/** The settings pages' slider: a thicker track filled in the accent up to
    the thumb, a hollow accent thumb carrying the value text. Owned by the
    view that uses it. Message thread only.
*/
class QuenorSettingsLevelSliderLNF : public juce::LookAndFeel_V4
{
public:
    explicit QuenorSettingsLevelSliderLNF (const juce::ValueTree& tree);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::Colour thumbColour, trackColour, thumbOutlineColour, textColour, filledTrackColour;
    float trackThickness = 4.0f;
    juce::ValueTree tree;

protected:
    /** The end caps and the track, the part left of the thumb filled at the given alpha (the left cap stays opaque). */
    void drawTrack (juce::Graphics&, int x, int y, int width, float sliderPos, float filledAlpha) const;
    /** The hollow thumb, darker while disabled. */
    void drawThumb (juce::Graphics&, float sliderPos, int y, bool enabled) const;
    /** The value text at (left, top) in a 30 x 17 box, top-left, shortened with an ellipsis. */
    void drawValueText (juce::Graphics&, const juce::Font&, juce::Colour, float left, float top) const;
    /** Ticks at both ends of the slider and at middleX; an end's tick is left out while the thumb is at that end. */
    void drawTicks (juce::Graphics&, const juce::Slider&, int x, int width, float sliderPos, float middleX) const;
};

/** The audio settings page's distance slider: ticks at both ends and the
    middle and a caption under each end; faded while disabled.
*/
class QuenorDistanceSliderLNF final : public QuenorSettingsLevelSliderLNF
{
public:
    explicit QuenorDistanceSliderLNF (const juce::ValueTree& tree);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    juce::String leftText, rightText;
    juce::Font labelFont;
};

/** The head-tracking settings page's sensitivity slider: as the distance
    slider, with its middle tick at 35 % and a third caption there.
*/
class QuenorLambdaSliderLNF final : public QuenorSettingsLevelSliderLNF
{
public:
    explicit QuenorLambdaSliderLNF (const juce::ValueTree& tree);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    juce::String leftText, rightText, middleText;
    juce::Font labelFont;
};

/** Theme operations: read UITheme from the tree (0 when absent) and, for 0
    or 1, write the look's colours (the same in both); other values change
    nothing. The owning views call them when built and when the theme changes.
*/
void applyQuenorLevelSliderThemeColours (QuenorLevelSliderLNF&, const juce::ValueTree& tree);
void applyQuenorSettingsSliderThemeColours (QuenorSettingsLevelSliderLNF&, const juce::ValueTree& tree);
void applyQuenorDistanceSliderThemeColours (QuenorSettingsLevelSliderLNF&, const juce::ValueTree& tree);

} // namespace ambiro
