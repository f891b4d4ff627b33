#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ambiro
{

/** The five limiter tuning values that the development panel edits.

    They are kept for experiments only: the limiters run with the fixed
    parameters set at every device preparation, whatever these hold.
*/
class LimiterControlParameters
{
public:
    static constexpr int numControls = 5;

    /** The state keys, in control order: threshold, trim, attack, release, knee. */
    static const std::array<juce::Identifier, numControls>& getKeys();

    /** The index of a tuning key, or -1 for any other key. */
    static int indexOfKey (const juce::Identifier& key);

    static constexpr std::array<float, numControls> defaults { 0.99f, 0.45f, 0.15f, 0.15f, 0.4f };

    void set (int index, float value) noexcept;
    float get (int index) const noexcept;

    /** Writes the current values to their keys, as doubles. */
    void writeTo (juce::ValueTree& tree) const;

private:
    std::array<float, numControls> values = defaults;
};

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
