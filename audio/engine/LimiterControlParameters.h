#pragma once

#include <juce_data_structures/juce_data_structures.h>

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

} // namespace ambiro
