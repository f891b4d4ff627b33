/*
 * Ties the limiter tuning keys to slots of one value array: getKeys() fixes the order, and lookup,
 * access and writing all share that index.
 */
#include "audio/engine/LimiterControlParameters.h"

#include "core/StateKeys.h"

namespace ambiro
{

const std::array<juce::Identifier, LimiterControlParameters::numControls>& LimiterControlParameters::getKeys()
{
    // Entry i names values[i], so reordering these keys without the defaults would pair values
    // with the wrong key; TEMP_LimiterAttack, at index 2, starts at 0.15.
    static const std::array<juce::Identifier, numControls> keys {
        StateKeys::TEMP_LimiterThreshold, StateKeys::TEMP_LimiterTrim, StateKeys::TEMP_LimiterAttack,
        StateKeys::TEMP_LimiterRelease, StateKeys::TEMP_LimiterKnee
    };
    return keys;
}

int LimiterControlParameters::indexOfKey (const juce::Identifier& key)
{
    const auto& keys = getKeys();

    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return (int) i;

    return -1;
}

void LimiterControlParameters::set (int index, float value) noexcept
{
    // Indices 0 to 4 pass; the -1 that indexOfKey() gives for another key changes nothing.
    if (juce::isPositiveAndBelow (index, numControls))
        values[(size_t) index] = value;
}

float LimiterControlParameters::get (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numControls) ? values[(size_t) index] : 0.0f;
}

void LimiterControlParameters::writeTo (juce::ValueTree& tree) const
{
    const auto& keys = getKeys();

    for (size_t i = 0; i < keys.size(); ++i)
        tree.setProperty (keys[i], (double) values[i], nullptr);
}

} // namespace ambiro
