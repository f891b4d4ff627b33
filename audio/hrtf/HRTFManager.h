#pragma once

#include "audio/hrtf/HrtfSet.h"
#include "audio/hrtf/SofaReader.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ambiro
{

/** The process-wide owner of the HRTF set in use.

    It decides which SOFA file to load for the current user (or the file that
    the local override key names), fetches a missing file through the web
    services, loads it, publishes the loaded set in the state tree and hands
    out one HRTFFilterPair per speaker direction for a listening mode and
    level. It also drives the background profile update and retries it about
    an hour after a failure.

    A load builds a complete new set and then swaps it in, so readers on other
    threads always see either the old or the new set, never a half-built one.
    State-tree writes go through the message thread.
*/
class HRTFManager
    : public juce::Timer
    , private juce::ValueTree::Listener
{
public:
    ~HRTFManager() override;

    /** The one manager, built on first use. */
    static HRTFManager& getInstance();

    /** Keeps the application's state tree (a shared handle). */
    void setState (juce::ValueTree tree);

    //==============================================================================
    /** Selects, if needed fetches, and loads the HRTF with this id (a plain
        file name in the data folder) or the file named by the local override
        key. A file that fails to load leaves the set, the current id and
        CurrentHRTF as they were and tells the user.
    */
    void refreshHRTF (const juce::String& hrtfId, const juce::String& imageId);

    /** Fetches the current user's HRTF again from the web service; true when
        the file was downloaded and stored. Blocks for the length of the requests.
    */
    bool downloadUserHRTF (juce::ValueTree tree, bool refetch);

    /** Shows the profile-update ribbon and starts the background update on a
        worker thread. The two texts are accepted and ignored.
    */
    void beginBackgroundHRTFUpdate (const juce::String& ignored1, const juce::String& ignored2);

    /** Loads a SOFA file and, when it is usable, makes it the set in use and
        publishes its flags; false (and nothing changed) otherwise. The file
        is opened by the checker process first (SofaChecker).
    */
    bool loadSofa (const juce::String& path);

    //==============================================================================
    /** The pair for one measurement at the current filter rate: the extra set
        in mode 0 and the near-field set in mode 1 when the file has them,
        otherwise the main set cut for the level. Empty without a set.
    */
    HRTFFilterPair getFilter (int measurementIndex, int level, int mode) const;
    HRTFFilterPair getExtraSetFilter (int measurementIndex, int level, int mode) const;
    HRTFFilterPair getMainSetFilter (int measurementIndex, int level) const;

    /** A filter rate, directions and a usable main set are there. */
    bool isReady() const;

    //==============================================================================
    /** True while a file is being loaded. */
    bool isLoading() const noexcept { return loading.load(); }

    /** The id given for the set loaded last (empty before the first load). */
    juce::String getCurrentHrtfId() const;

    /** Counts successful loads: a change tells filter users that the set changed
        even when its id did not (an override file, a reload).
    */
    int getLoadGeneration() const noexcept { return loadGeneration.load(); }

    /** The rate of the pairs handed out: the file's own rate after a load,
        the engine's processing rate after it prepares.
    */
    float getFilterRate() const noexcept { return filterRate.load(); }
    void setFilterRate (float newRate) noexcept { filterRate.store (newRate); }

    /** The nearest measurement for each speaker direction (empty without a set). */
    std::vector<int> getMeasurementIndices() const;

    /** The set in use, shared (nullptr before the first load). */
    std::shared_ptr<const HrtfSet> getCurrentSet() const;

    /** The seven speaker directions; the position is the renderer's convolver index. */
    const std::vector<SpeakerPosition>& getSpeakerDirections() const noexcept { return speakerDirections; }

    //==============================================================================
    /** Called by the background update when its fetch failed: starts the
        one-hour retry timer, or stops it when it was already running.
    */
    void noteBackgroundUpdateFailed();

    int getRetryTimerTicks() const noexcept { return timerTicks.load(); }
    bool isRetryTimerRunning() const noexcept { return timerRunning.load(); }
    int getUpdateAttempts() const noexcept { return updateAttempts.load(); }

    void timerCallback() override;

    /** Stops the retry timer and waits for the background workers. Called by the
        application's shutdown, before the framework goes (and by tests).
    */
    void shutdown();

    //==============================================================================
    /** How the user is told about a problem (title, message). The default
        shows an alert window on the message thread; tests replace it.
    */
    using AlertHandler = std::function<void (const juce::String& title, const juce::String& message)>;
    void setAlertHandler (AlertHandler handler);

    /** The job that beginBackgroundHRTFUpdate runs on its worker (tests replace it). */
    using BackgroundJob = std::function<void (HRTFManager&)>;
    void setBackgroundJob (BackgroundJob job);

    /** A fresh manager for tests; the application uses getInstance(). */
    HRTFManager();

private:
    juce::ValueTree getState() const;
    juce::String getOverridePath() const;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void write (const juce::Identifier& key, const juce::var& value) const;
    void publishAdditionalSets (const HrtfSet& set) const;
    juce::String findCatalogueIdForImage (const juce::String& imageId) const;
    bool loadSofaFile (const juce::String& path, bool& malformed);
    bool loadFile (const juce::File& file, const juce::String& hrtfId, const juce::String& imageId, bool isOverride);
    void tellUser (const juce::String& reason, const juce::String& message = {}) const;
    void startWorker (std::function<void()> work);
    static void runBackgroundUpdate (HRTFManager& manager);

    std::atomic<bool> loading { false };
    mutable std::mutex stateLock; // guards the tree handle, the current id and the set pointer
    juce::ValueTree state;
    juce::String currentHrtfId;
    juce::String currentOverride; // the override file the set came from, empty for the data folder
    juce::String overridePath;    // the override key, copied on the message thread for loads on workers
    std::shared_ptr<const HrtfSet> currentSet;

    std::atomic<int> timerTicks { 0 };
    std::atomic<bool> timerRunning { false };
    std::atomic<int> updateAttempts { 0 };
    std::atomic<int> loadGeneration { 0 };
    std::atomic<float> filterRate { 0.0f };

    const std::vector<SpeakerPosition> speakerDirections;

    std::mutex refreshLock; // one selection at a time
    std::mutex workerLock;
    std::vector<std::thread> workers;
    AlertHandler alertHandler;
    BackgroundJob backgroundJob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HRTFManager)
};

} // namespace ambiro
