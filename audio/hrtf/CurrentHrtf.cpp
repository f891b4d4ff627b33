/*
 * Holds the HRTF set in use, together with its source ids, its filter rate and a count of loads.
 * The mutex covers the set pointer and the ids, while the rate and the count are atomics. A load
 * calls install() first and setSource() after it, as two separate steps. The filter getters copy
 * the shared pointer under the lock and do the lookup outside it, so a long lookup does not hold
 * up an install.
 */
#include "audio/hrtf/CurrentHrtf.h"

namespace ambiro
{

void CurrentHrtf::install (std::shared_ptr<const HrtfSet> newSet)
{
    // Read before the move below, which leaves newSet null. The caller must pass a set, since it
    // is dereferenced unchecked.
    const auto rate = (float) newSet->fileRate;

    {
        const std::scoped_lock guard (lock);
        set = std::move (newSet);
    }

    // The count rises last, so a reader that sees the new count also finds the new set and its
    // rate in place.
    filterRate.store (rate);
    ++loadGeneration;
}

void CurrentHrtf::setSource (const juce::String& newHrtfId, const juce::String& newImageId,
                             const juce::String& newOverrideFile)
{
    const std::scoped_lock guard (lock);
    hrtfId = newHrtfId;
    imageId = newImageId;
    overrideFile = newOverrideFile;
}

std::shared_ptr<const HrtfSet> CurrentHrtf::getSet() const
{
    const std::scoped_lock guard (lock);
    return set;
}

juce::String CurrentHrtf::getHrtfId() const
{
    const std::scoped_lock guard (lock);
    return hrtfId;
}

bool CurrentHrtf::isCurrent (const juce::String& askedId, const juce::String& askedImageId) const
{
    const std::scoped_lock guard (lock);

    if (set == nullptr)
        return false;

    // Empty ids match nothing; otherwise a request without an image id would match a set that was
    // loaded without one.
    return (askedId.isNotEmpty() && askedId == hrtfId) || (askedImageId.isNotEmpty() && askedImageId == imageId);
}

bool CurrentHrtf::isLoadedFrom (const juce::String& askedId, const juce::String& askedOverrideFile) const
{
    const std::scoped_lock guard (lock);
    return askedId == hrtfId && set != nullptr && overrideFile == askedOverrideFile;
}

HRTFFilterPair CurrentHrtf::getFilter (int measurementIndex, int level, int mode) const
{
    const auto current = getSet();
    return current != nullptr ? current->getFilter (measurementIndex, level, mode, getFilterRate()) : HRTFFilterPair {};
}

HRTFFilterPair CurrentHrtf::getExtraSetFilter (int measurementIndex, int level, int mode) const
{
    const auto current = getSet();
    return current != nullptr ? current->getExtraSetFilter (measurementIndex, level, mode, getFilterRate())
                              : HRTFFilterPair {};
}

HRTFFilterPair CurrentHrtf::getMainSetFilter (int measurementIndex, int level) const
{
    const auto current = getSet();
    return current != nullptr ? current->getMainSetFilter (measurementIndex, level, getFilterRate())
                              : HRTFFilterPair {};
}

std::vector<int> CurrentHrtf::getMeasurementIndices() const
{
    const auto current = getSet();
    return current != nullptr ? current->directionMeasurements : std::vector<int> {};
}

} // namespace ambiro
