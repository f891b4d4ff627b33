#pragma once

#include "audio/eq/SixBandEqualiser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace ambiro
{

/** The six-band equaliser's editing view: a frequency plot with the overall
    response, one curve and drag handle per band and the input and output
    spectra, above a row of band editors and an output-gain knob.

    Dragging a handle moves the band's frequency (and its gain when the handle
    itself was grabbed), a double click toggles the bands under the mouse, the
    right button picks a band's filter type. While it exists the equaliser feeds
    its spectrum analysers.

    It paints with the software renderer: an OpenGL context gains nothing for a
    plot this size, and the framework's context leaks a visual description on
    every attach (and the software GL driver more at exit).
*/
class EqualiserEditor
    : public juce::AudioProcessorEditor
    , public juce::ChangeListener
    , private juce::Timer
{
public:
    explicit EqualiserEditor (SixBandEqualiser& equaliserToEdit);
    ~EqualiserEditor() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* sender) override;

    /** The plot spans ten octaves from 20 Hz: position 0 to 1 across its width. */
    static float frequencyAtPosition (float position);
    static float positionOfFrequency (float frequency);

    /** The plot shows -24 dB at `bottom` and +24 dB at `top`. */
    static float yOfGain (float gain, float top, float bottom);
    static float gainAtY (float y, float top, float bottom);

    juce::Rectangle<int> getPlotArea() const noexcept { return plotFrame; }

    /** Where band `index`'s drag handle is drawn, in editor coordinates. */
    juce::Point<int> getHandlePosition (int index) const;

    int getHoveredBand() const noexcept { return hoveredBand; }

private:
    class BandEditor;

    void timerCallback() override;
    void refreshCurves();
    void paintGrid (juce::Graphics& g);
    void paintSpectra (juce::Graphics& g);
    void paintBands (juce::Graphics& g);
    bool isNearHandleX (int index, int x) const;
    void showTypeMenu (int index, juce::Point<int> screenPosition);

    juce::LookAndFeel_V4 lookAndFeel;
    SixBandEqualiser& equaliser;

    std::vector<std::unique_ptr<BandEditor>> bandEditors;

    juce::Rectangle<int> plotFrame;
    juce::Path frequencyResponse;
    juce::Path analyserPath;

    juce::GroupComponent outputFrame;
    juce::Slider outputKnob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    juce::TextButton resetButton { "Reset" };

    int hoveredBand = -1;
    bool gainDrag = false;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment;
    juce::PopupMenu contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserEditor)
};

} // namespace ambiro
