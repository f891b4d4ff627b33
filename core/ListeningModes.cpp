/*
 * Tells from the state tree which listening modes can be used now and finds the next usable one.
 * The cycle puts each candidate through the same availability check that other callers use.
 */
#include "core/ListeningModes.h"

#include "core/StateKeys.h"

#include <algorithm>
#include <array>

namespace ambiro
{

bool isListeningModeAvailable (const juce::ValueTree& state, int mode)
{
    switch (mode)
    {
        case ListeningModes::ambiro:
            // A missing property reads as false, so the mode stays unavailable until the flag is
            // set.
            return static_cast<bool> (state.getProperty (StateKeys::TEMP_HRTFhasCFIR, false));
        case ListeningModes::closeCombat:
            return static_cast<bool> (state.getProperty (StateKeys::TEMP_HRTFhasNFIR, false));
        case ListeningModes::awaken:
            return true;
        default:
            return false;
    }
}

int getNextListeningMode (const juce::ValueTree& state, int mode)
{
    static constexpr std::array<int, 3> cycle { ListeningModes::closeCombat, ListeningModes::ambiro,
                                                ListeningModes::awaken };

    const auto* const current = std::find (cycle.begin(), cycle.end(), mode);

    if (current == cycle.end())
        return mode;

    const auto position = (size_t) std::distance (cycle.begin(), current);

    // From mode 1 at position 0, steps 1 and 2 try modes 0 and 2; the current mode is never tried.
    for (size_t step = 1; step < cycle.size(); ++step)
        if (const auto next = cycle[(position + step) % cycle.size()]; isListeningModeAvailable (state, next))
            return next;

    return mode;
}

} // namespace ambiro
