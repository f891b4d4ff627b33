/*
 * Chooses, fetches and loads the HRTF file for an id or image id, and publishes the outcome in the
 * state tree. refreshHRTF() leads to selectNow(), which settles on the override file or the data
 * folder and ends in loadFile(); that installs the set through loadSofaFile() and then records its
 * source. refreshLock lets one selection run at a time, and whatever would block the message
 * thread is repeated on a worker. stateLock guards the tree handle, the override path and the two
 * handlers. A separate timer retries a failed background profile update.
 */
#include "audio/hrtf/HRTFManager.h"

#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/MessageThreadCalls.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/StateTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{
namespace
{
// Posts the alert instead of opening it directly, so workers can call this too; the strings are
// captured by value because the caller has returned by then.
void showAlert (const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync (
        [title, message]
        { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message); });
}

} // namespace

//==============================================================================
HRTFManager::HRTFManager() : speakerDirections (getStandardSpeakerDirections()), alertHandler (showAlert) { }

// Workers capture this, so they are shut down before the members they use are destroyed.
HRTFManager::~HRTFManager()
{
    shutdown();

    const std::scoped_lock lock (stateLock);
    state.removeListener (this);
}

HRTFManager& HRTFManager::getInstance()
{
    static HRTFManager instance;
    return instance;
}

void HRTFManager::setState (juce::ValueTree tree)
{
    // Loads also run on workers, which must not read the tree while the
    // message thread writes it: the override key is copied as it changes.
    const std::scoped_lock lock (stateLock);
    state.removeListener (this);
    state = std::move (tree);
    state.addListener (this);
    // The listener reports only later changes, so the value already in the tree has to be copied
    // here.
    overridePath = state[StateKeys::TEMP_HRTFOverride].toString();
}

void HRTFManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (key != StateKeys::TEMP_HRTFOverride)
        return;

    const std::scoped_lock lock (stateLock);
    overridePath = tree[key].toString();
}

juce::String HRTFManager::getOverridePath() const
{
    const std::scoped_lock lock (stateLock);
    return overridePath;
}

juce::ValueTree HRTFManager::getState() const
{
    const std::scoped_lock lock (stateLock);
    return state;
}

void HRTFManager::write (const juce::Identifier& key, const juce::var& value) const
{
    // getState() returns a handle to the same shared tree and releases stateLock before the change
    // is posted. Without a valid tree the write is dropped.
    if (auto tree = getState(); tree.isValid())
        postStateChange (tree, key, value);
}

void HRTFManager::setAlertHandler (AlertHandler handler)
{
    const std::scoped_lock lock (stateLock);
    alertHandler = std::move (handler);
}

void HRTFManager::setBackgroundJob (BackgroundJob job)
{
    const std::scoped_lock lock (stateLock);
    backgroundJob = std::move (job);
}

//==============================================================================
juce::String HRTFManager::getCurrentHrtfId() const
{
    return current.getHrtfId();
}

std::shared_ptr<const HrtfSet> HRTFManager::getCurrentSet() const
{
    return current.getSet();
}

std::vector<int> HRTFManager::getMeasurementIndices() const
{
    return current.getMeasurementIndices();
}

bool HRTFManager::isReady() const
{
    const auto set = getCurrentSet();
    return set != nullptr && getFilterRate() > 0.0f && ! speakerDirections.empty() && set->hasUsableMainSet();
}

HRTFFilterPair HRTFManager::getFilter (int measurementIndex, int level, int mode) const
{
    return current.getFilter (measurementIndex, level, mode);
}

HRTFFilterPair HRTFManager::getExtraSetFilter (int measurementIndex, int level, int mode) const
{
    return current.getExtraSetFilter (measurementIndex, level, mode);
}

HRTFFilterPair HRTFManager::getMainSetFilter (int measurementIndex, int level) const
{
    return current.getMainSetFilter (measurementIndex, level);
}

//==============================================================================
bool HRTFManager::loadSofa (const juce::String& path)
{
    bool malformed = false;
    return loadSofaFile (path, malformed);
}

bool HRTFManager::loadSofaFile (const juce::String& path, bool& malformed)
{
    // An empty, relative or missing path returns with malformed still false, so loadFile() does
    // not try to move a file that was never read.
    malformed = false;

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    auto loaded = loadCheckedHrtfSet (juce::File (path), speakerDirections);
    malformed = loaded.malformed;

    // Returning before install() leaves the set already in use untouched.
    if (loaded.set == nullptr)
    {
        writeLogLine ("HRTF", "cannot use " + path + ": " + loaded.reason);
        return false;
    }

    // This copy of the pointer keeps the set alive for publishAdditionalSets(), even if another
    // load replaces it right after install().
    std::shared_ptr<const HrtfSet> set = std::move (loaded.set);
    current.install (set);
    publishAdditionalSets (*set);
    return true;
}

void HRTFManager::publishAdditionalSets (const HrtfSet& set) const
{
    const auto hasNearField = set.nearField.isPresent();
    const auto hasExtra = set.extra.isPresent();
    const auto maxDistance = set.getMaxDistance();

    // A file without one of the additional sets sets the listening mode to the
    // main set (2) and the level to 0, whichever mode was in use: a level
    // chosen with another file need not exist in this one. Written on the
    // message thread, near-field set first.
    auto publish = [tree = getState(), hasNearField, hasExtra, maxDistance]() mutable
    {
        if (! tree.isValid())
            return;

        // A file with the extra set but no near-field set still resets the mode to 2 and the level
        // to 0, because one missing set is enough. The flags then become false for near-field and
        // true for extra.
        const auto publishSet = [&tree] (const juce::Identifier& flag, bool present)
        {
            if (! present)
            {
                tree.setProperty (StateKeys::GameMode, 2, nullptr);
                tree.setProperty (StateKeys::GameModeSonar, 2, nullptr);
                tree.setProperty (StateKeys::AmbiroLevel, 0, nullptr);
            }

            tree.setProperty (flag, present, nullptr);
        };

        publishSet (StateKeys::TEMP_HRTFhasNFIR, hasNearField);
        publishSet (StateKeys::TEMP_HRTFhasCFIR, hasExtra);
        tree.setProperty (StateKeys::TEMP_MaxDistance, maxDistance, nullptr);
    };

    // The lambda holds copies of the values and refers neither to the set nor to this, so it does
    // not depend on either when it runs.
    runOnMessageThread (std::move (publish));
}

//==============================================================================
void HRTFManager::refreshHRTF (const juce::String& hrtfId, const juce::String& imageId)
{
    // A deferred selection has no outcome yet; the worker calls this method again and notes the
    // result then.
    if (const auto outcome = selectNow (hrtfId, imageId); outcome != Selection::deferred)
        settling.noteOutcome (outcome == Selection::selected);
}

bool HRTFManager::isCurrent (const juce::String& hrtfId, const juce::String& imageId) const
{
    return current.isCurrent (hrtfId, imageId);
}

HRTFManager::Selection HRTFManager::deferSelection (const juce::String& hrtfId, const juce::String& imageId)
{
    // Counted before the worker starts, so that whenSelectionSettles() called straight afterwards
    // finds a selection under way. settleSelections() makes the matching end() call.
    settling.begin();

    startWorker (
        [this, hrtfId, imageId]
        {
            // On a worker the selection runs to its end.
            refreshHRTF (hrtfId, imageId);
            // Comes after refreshHRTF(), which has noted the outcome that the waiting callbacks
            // are given.
            settleSelections();
        });

    return Selection::deferred;
}

void HRTFManager::settleSelections()
{
    const auto callbacks = settling.end();

    if (callbacks.empty())
        return;

    // The outcome is read here and captured, so all callbacks of this batch get the same value
    // even if another selection finishes before they run.
    runOnMessageThread (
        [callbacks, selected = settling.didLastSucceed()]
        {
            for (const auto& callback : callbacks)
                callback (selected);
        });
}

void HRTFManager::whenSelectionSettles (std::function<void (bool selected)> callback)
{
    // A kept callback is run later by settleSelections(). Otherwise nothing is pending and the
    // last outcome is posted, so in neither case does the callback run inside this call.
    if (settling.keepUntilSettled (callback))
        return;

    juce::MessageManager::callAsync ([callback, selected = settling.didLastSucceed()] { callback (selected); });
}

HRTFManager::Selection HRTFManager::selectNow (const juce::String& hrtfId, const juce::String& imageId)
{
    // False when no message manager exists, so such a process takes the blocking path and defers
    // nothing.
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    // Held until this method returns, through any download and load, so a second selection sees
    // the finished result of the first.
    std::unique_lock refresh (refreshLock, std::defer_lock);

    // The message thread never waits for a load or a download running elsewhere:
    // the selection then runs on a worker.
    if (onMessageThread && ! refresh.try_lock())
        return deferSelection (hrtfId, imageId);

    if (! refresh.owns_lock())
        refresh.lock();

    const auto tree = getState();
    const auto overridePath = getOverridePath();
    // A relative override path is ignored, and the selection goes on with the data folder.
    const auto useOverride = overridePath.isNotEmpty() && juce::File::isAbsolutePath (overridePath);

    // The same id from the same source is already loaded.
    if (current.isLoadedFrom (hrtfId, useOverride ? overridePath : juce::String()))
        return Selection::selected;

    auto id = hrtfId;

    if (id.isEmpty() && imageId.isNotEmpty())
    {
        // The lock is still held while the worker is started; the worker waits for it until this
        // return releases it.
        if (onMessageThread)
            return deferSelection (hrtfId, imageId);

        write (StateKeys::TEMP_RecoverHrtfImageId, imageId);
        write (StateKeys::TEMP_RecoverHrtfId, id);

        if (! downloadUserHRTF (tree, false))
            return Selection::failed;

        id = findCatalogueIdForImage (imageId);
    }

    // Checked only after the image lookup, so the override file is recorded under the id found
    // there, or under an empty one if the catalogue had none.
    if (useOverride)
        return selectOverride (overridePath, id, imageId);

    // hrtfId goes along beside the resolved id because a deferral must repeat the request as it
    // was asked.
    return selectFromDataFolder (hrtfId, id, imageId, tree, onMessageThread);
}

// A missing override file fails the selection; there is no fallback to the data folder, and the
// set in use stays.
HRTFManager::Selection HRTFManager::selectOverride (const juce::String& path, const juce::String& id,
                                                    const juce::String& imageId)
{
    // Only the local override key may name a file outside the data folder.
    if (const juce::File file (path); file.existsAsFile())
        return loadFile (file, id, imageId, true) ? Selection::selected : Selection::failed;

    tellUser ("the override file " + path + " does not exist");
    return Selection::failed;
}

HRTFManager::Selection HRTFManager::selectFromDataFolder (const juce::String& askedId, const juce::String& id,
                                                          const juce::String& imageId, const juce::ValueTree& tree,
                                                          bool onMessageThread)
{
    // Reached when both ids were empty or the catalogue had no entry for the image.
    if (id.isEmpty())
        return Selection::failed;

    // getChildFile() follows ".." and absolute paths, so the id is checked before it is joined to
    // the data folder.
    if (! AppPaths::isPlainFileName (id))
    {
        writeLogLine ("HRTF", "refused an HRTF id that is not a plain file name: " + id.quoted());
        return Selection::failed;
    }

    const auto file = AppPaths::getDataFolder().getChildFile (id);

    if (! file.existsAsFile())
    {
        // Fetching blocks for the length of the web requests: never on the message thread.
        if (onMessageThread)
            return deferSelection (askedId, imageId);

        write (StateKeys::TEMP_RecoverHrtfImageId, imageId);
        write (StateKeys::TEMP_RecoverHrtfId, id);
        // The result is not used: whether the file now exists decides below.
        downloadUserHRTF (tree, false);
    }

    if (file.existsAsFile())
        return loadFile (file, id, imageId, false) ? Selection::selected : Selection::failed;

    tellUser ("the HRTF file " + id + " is missing and could not be fetched");
    return Selection::failed;
}

bool HRTFManager::loadFile (const juce::File& file, const juce::String& hrtfId, const juce::String& imageId,
                            bool isOverride)
{
    loading.store (true);
    bool malformed = false;
    const auto loaded = loadSofaFile (file.getFullPathName(), malformed);
    loading.store (false);

    if (! loaded)
    {
        // A downloaded file that cannot be used is moved aside, so that the
        // next selection fetches it again rather than failing on it at every
        // start. A file the override names is the user's own: it stays.
        if (malformed && ! isOverride)
        {
            // A file a.sofa becomes a.sofa.bad, or gets another free name if that one is taken, so
            // a file moved aside earlier is not overwritten.
            const auto aside = file.getParentDirectory().getNonexistentChildFile (file.getFileName(), ".bad", false);

            if (file.moveFileTo (aside))
                writeLogLine ("HRTF",
                              "moved the unusable file " + file.getFileName() + " aside to " + aside.getFileName());
        }

        // The set, the id and CurrentHRTF stay as they were.
        tellUser ("the HRTF file " + file.getFileName() + " could not be loaded");
        return false;
    }

    // Recorded only after a successful load, so after a failure the source still describes the set
    // in use and isLoadedFrom() does not report the failed request as loaded. An empty path stands
    // for the data folder.
    current.setSource (hrtfId, imageId, isOverride ? file.getFullPathName() : juce::String());

    write (StateKeys::CurrentHRTF, hrtfId);
    write (StateKeys::CurrentHRTFimageID, imageId);
    return true;
}

juce::String HRTFManager::findCatalogueIdForImage (const juce::String& imageId) const
{
    // User records belong to the message thread: the lookup runs there.
    const auto id = callOnMessageThread<juce::String> (
        [tree = getState(), imageId]() -> juce::String
        {
            const auto* record = getCurrentUserRecord (tree);

            if (record == nullptr)
                return {};

            // The flag picks which of the record's two lists is searched; an image found only in
            // the other list gives an empty id.
            const auto usingGeneric = (bool) record->getProperty (StateKeys::using_generic_hrtf);
            const auto catalogue = record->getProperty (usingGeneric ? StateKeys::generic_hrtfs : StateKeys::hrtfs);

            // getArray() returns null when the property is missing or not a list, and the lookup
            // then ends with an empty id. The first entry with the image id wins.
            if (const auto* entries = catalogue.getArray())
                for (const auto& entry : *entries)
                    if (entry.getProperty (StateKeys::img_id, {}).toString() == imageId)
                        return entry.getProperty (StateKeys::hrtf_id, {}).toString();

            return {};
        });

    // A call that produced no value is treated like an image that was not found.
    return id.value_or (juce::String());
}

// The reason goes to the log only; the user sees the given message, or a generic one when it is
// empty.
void HRTFManager::tellUser (const juce::String& reason, const juce::String& message) const
{
    writeLogLine ("HRTF", reason);

    AlertHandler handler;

    {
        const std::scoped_lock lock (stateLock);
        // Copied under the lock and called outside it, so a handler that calls back into this
        // class, for example setAlertHandler(), does not deadlock.
        handler = alertHandler;
    }

    if (handler)
        handler (localise ("WARN_WE_HAVE_A_PROBLEM_TITLE"),
                 message.isNotEmpty() ? message : localise ("API_ERR_GENERIC_") + " D3DHRF");
}

//==============================================================================
void HRTFManager::noteBackgroundUpdateFailed()
{
    // A failure while the retry is armed keeps it armed: the hour runs on.
    if (! retry.arm())
        return;

    startTimer (1000);
    tellUser ("the background profile update failed", localise ("API_ERR_PC_500"));
}

void HRTFManager::noteBackgroundUpdateSucceeded()
{
    stopTimer();
    retry.disarm();
}

void HRTFManager::timerCallback()
{
    // Called once a second; until the retry is due, tick() returns false and the timer keeps
    // running.
    if (! retry.tick())
        return;

    stopTimer();

    // The timer has already stopped, so a refused attempt ends the retries until another failure
    // arms them.
    if (retry.takeAttempt())
        beginBackgroundHRTFUpdate ({}, {});
}

void HRTFManager::beginBackgroundHRTFUpdate (const juce::String&, const juce::String&)
{
    // One update at a time; the status check that ends an update cannot start another.
    if (backgroundUpdateRunning.exchange (true))
        return;

    write (StateKeys::TEMP_internalRibbonLocked, true);
    write (StateKeys::TEMP_internalNotification, 3);
    write (StateKeys::TEMP_internalRibbonShow, true);

    BackgroundJob job;

    {
        const std::scoped_lock lock (stateLock);
        // The worker gets its own copy, so a later setBackgroundJob() does not change an update
        // that is already running.
        job = backgroundJob;
    }

    if (! job)
        job = runAmbiroHrtfUpdate;

    startWorker (
        [this, job]
        {
            job (*this);
            // Cleared only once the job has returned, so a call to beginBackgroundHRTFUpdate()
            // from within the job still finds it set and does nothing.
            backgroundUpdateRunning.store (false);
        });
}

void HRTFManager::startWorker (std::function<void()> work)
{
    if (! workers.start (std::move (work)))
        writeLogLine ("HRTF", "A load was asked for after shutdown; not started");
}

void HRTFManager::shutdown()
{
    // The timer goes first, so that no later tick asks for a new update while the workers are
    // being stopped.
    stopTimer();
    workers.stopAll();
}

} // namespace ambiro
