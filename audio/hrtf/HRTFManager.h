#pragma once

#include "audio/hrtf/CurrentHrtf.h"
#include "audio/hrtf/HrtfSet.h"
#include "audio/hrtf/ProfileUpdateRetry.h"
#include "audio/hrtf/SelectionSettling.h"
#include "audio/hrtf/SofaReader.h"
#include "core/WorkerThreads.h"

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

    It wires helpers it owns: the set in use (CurrentHrtf), the selections on
    workers and their waiting callbacks (SelectionSettling), the hourly retry
    (ProfileUpdateRetry) and its worker threads; the web side of it (fetching
    again, the background update) is in HRTFManagerWeb.cpp.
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

    /** The state tree given to setState (a shared handle; write it on the message thread only). */
    juce::ValueTree getStateTree() const { return getState(); }

    //==============================================================================
    /** Selects, if needed fetches, and loads the HRTF with this id (a plain
        file name in the data folder) or the file named by the local override
        key. A file that fails to load leaves the set, the current id and
        CurrentHRTF as they were and tells the user. On the message thread a
        selection that must download (or wait for another) moves to a worker
        and this returns before it ends: see whenSelectionSettles.
    */
    void refreshHRTF (const juce::String& hrtfId, const juce::String& imageId);

    /** True when the set loaded last was asked for with this id (not empty),
        or else with this image id (not empty). Any thread.
    */
    bool isCurrent (const juce::String& hrtfId, const juce::String& imageId) const;

    /** True while a selection runs on a worker. */
    bool isSelectionPending() const noexcept { return settling.isPending(); }

    /** Calls back on the message thread once no selection runs on a worker,
        telling whether the last selection made its HRTF current; posted at
        once when none runs. The start-up uses it to tell the user only when
        the background fetch of a missing file has failed.
    */
    void whenSelectionSettles (std::function<void (bool selected)> callback);

    /** Fetches the current user's HRTF again from the web service; true when
        the file was downloaded and stored. Blocks for the length of the requests.
    */
    bool downloadUserHRTF (juce::ValueTree tree, bool refetch);

    /** Shows the profile-update ribbon and starts the background update on a
        worker thread. The two texts are accepted and ignored. Only one update
        runs at a time: a call while one runs (including the status check the
        update itself ends with) does nothing.
    */
    void beginBackgroundHRTFUpdate (const juce::String& ignored1, const juce::String& ignored2);

    /** True while the background update runs. */
    bool isBackgroundUpdateRunning() const noexcept { return backgroundUpdateRunning.load(); }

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
    int getLoadGeneration() const noexcept { return current.getLoadGeneration(); }

    /** The rate of the pairs handed out: the file's own rate after a load,
        the engine's processing rate after it prepares.
    */
    float getFilterRate() const noexcept { return current.getFilterRate(); }
    void setFilterRate (float newRate) noexcept { current.setFilterRate (newRate); }

    /** The nearest measurement for each speaker direction (empty without a set). */
    std::vector<int> getMeasurementIndices() const;

    /** The set in use, shared (nullptr before the first load). */
    std::shared_ptr<const HrtfSet> getCurrentSet() const;

    /** The seven speaker directions; the position is the renderer's convolver index. */
    const std::vector<SpeakerPosition>& getSpeakerDirections() const noexcept { return speakerDirections; }

    //==============================================================================
    /** Called by the background update when its fetch failed: arms the
        one-hour retry (timer restarted from zero) and tells the user; when the
        retry is already armed it stays armed and the user is not told again.
    */
    void noteBackgroundUpdateFailed();

    /** Called by the background update when it succeeded: the retry is disarmed. */
    void noteBackgroundUpdateSucceeded();

    int getRetryTimerTicks() const noexcept { return retry.getTicks(); }
    bool isRetryTimerRunning() const noexcept { return retry.isArmed(); }
    int getUpdateAttempts() const noexcept { return retry.getAttempts(); }

    void timerCallback() override;

    /** Stops the retry timer, waits for the background workers and refuses
        new ones. Called by the application's shutdown, before the framework
        goes.
    */
    void shutdown();

    /** Waits for the background workers started so far (tests). */
    void waitForWorkers() { workers.waitForAll(); }

    /** Workers running, or ended and not joined yet. */
    size_t getNumWorkerThreads() const { return workers.getNumThreads(); }

    /** True while any worker of the manager has not ended. */
    bool hasRunningWorkers() const { return workers.getNumRunning() > 0; }

    //==============================================================================
    /** How the user is told about a problem (title, message). The default
        shows an alert window on the message thread; tests replace it.
    */
    using AlertHandler = std::function<void (const juce::String& title, const juce::String& message)>;
    void setAlertHandler (AlertHandler handler);

    /** The job that beginBackgroundHRTFUpdate runs on its worker: the web
        client's runAmbiroHrtfUpdate unless replaced (tests).
    */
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

    enum class Selection
    {
        selected,
        failed,
        deferred
    };

    Selection selectNow (const juce::String& hrtfId, const juce::String& imageId);
    Selection selectOverride (const juce::String& path, const juce::String& id, const juce::String& imageId);
    Selection selectFromDataFolder (const juce::String& askedId, const juce::String& id, const juce::String& imageId,
                                    const juce::ValueTree& tree, bool onMessageThread);
    Selection deferSelection (const juce::String& hrtfId, const juce::String& imageId);
    void settleSelections();

    std::atomic<bool> loading { false };
    mutable std::mutex stateLock; // guards the tree handle, the override path and the handlers
    juce::ValueTree state;
    juce::String overridePath; // the override key, copied on the message thread for loads on workers

    CurrentHrtf current;
    SelectionSettling settling;
    ProfileUpdateRetry retry;
    std::atomic<bool> backgroundUpdateRunning { false };

    const std::vector<SpeakerPosition> speakerDirections;

    std::mutex refreshLock; // one selection at a time
    WorkerThreads workers;
    AlertHandler alertHandler;
    BackgroundJob backgroundJob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HRTFManager)
};

/** The background profile update, run on the manager's worker: pulls the
    user's catalogue again, downloads the newest file, makes that entry
    current, loads it and runs a status check; on failure arms the hourly
    retry. The ribbon and TEMP_ambiroUpdateInProgress follow it.
*/
void runAmbiroHrtfUpdate (HRTFManager& manager);

} // namespace ambiro
