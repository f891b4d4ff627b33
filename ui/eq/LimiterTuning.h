#pragma once

#include "audio/engine/LimiterControlParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ambiro
{

/** Five sliders, one per tuning key, writing the keys as they move. */
class LimiterTuningComponent : public juce::Component
{
public:
    LimiterTuningComponent();
    ~LimiterTuningComponent() override;

    /** Keeps the tree and sets each slider from its key (a missing key reads 0). */
    void setState (juce::ValueTree newState);

    juce::Slider& getSlider (int index) { return sliders[(size_t) index]; }

    void resized() override;

private:
    std::array<juce::Slider, LimiterControlParameters::numControls> sliders;
    std::array<juce::Label, LimiterControlParameters::numControls> labels;
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterTuningComponent)
};

/** The window that holds the tuning panel. Its close button does nothing: the
    window is hidden through TEMP_LimiterTuner only.
*/
class LimiterTuningWindow : public juce::DocumentWindow
{
public:
    /** Builds the window with its panel, places it on the main display and
        hooks the panel to the tree.
    */
    explicit LimiterTuningWindow (juce::ValueTree state);

    LimiterTuningComponent& getPanel();

    void closeButtonPressed() override { }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimiterTuningWindow)
};

} // namespace ambiro
