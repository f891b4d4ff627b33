#pragma once

#include "audio/hrtf/HrtfSet.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ambiro
{

/** The HRTF set in use, where it came from, and the rate its pairs are cut for.

    A load builds a complete set and installs it here in one swap, so readers
    on any thread see either the old or the new set, never a half-built one.
    Any thread.
*/
class CurrentHrtf
{
public:
    /** Makes the set the one in use, at its file's rate, and counts the load. */
    void install (std::shared_ptr<const HrtfSet> set);

    /** Records the ids and the override file (empty for the data folder) the set was asked for with. */
    void setSource (const juce::String& hrtfId, const juce::String& imageId, const juce::String& overrideFile);

    std::shared_ptr<const HrtfSet> getSet() const;
    juce::String getHrtfId() const;

    /** A set is in use and was asked for with this id (not empty), or else with this image id (not empty). */
    bool isCurrent (const juce::String& hrtfId, const juce::String& imageId) const;

    /** A set is in use from this id and the same source (an override file, or the data folder when empty). */
    bool isLoadedFrom (const juce::String& hrtfId, const juce::String& overrideFile) const;

    /** The pairs for one measurement at the current rate; empty without a set. */
    HRTFFilterPair getFilter (int measurementIndex, int level, int mode) const;
    HRTFFilterPair getExtraSetFilter (int measurementIndex, int level, int mode) const;
    HRTFFilterPair getMainSetFilter (int measurementIndex, int level) const;

    /** The nearest measurement for each speaker direction (empty without a set). */
    std::vector<int> getMeasurementIndices() const;

    int getLoadGeneration() const noexcept { return loadGeneration.load(); }
    float getFilterRate() const noexcept { return filterRate.load(); }
    void setFilterRate (float newRate) noexcept { filterRate.store (newRate); }

private:
    mutable std::mutex lock; // guards the set pointer and the ids
    std::shared_ptr<const HrtfSet> set;
    juce::String hrtfId, imageId;
    juce::String overrideFile;

    std::atomic<int> loadGeneration { 0 };
    std::atomic<float> filterRate { 0.0f };
};

} // namespace ambiro
