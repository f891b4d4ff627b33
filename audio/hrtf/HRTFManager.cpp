#include "audio/hrtf/HRTFManager.h"

#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/StateTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{
namespace
{
constexpr int retryAfterTicks = 3600;
constexpr int maxTimerStartedUpdates = 15;

void showAlert (const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync (
        [title, message]
        { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message); });
}

} // namespace

//==============================================================================
HRTFManager::HRTFManager() : speakerDirections (getStandardSpeakerDirections()), alertHandler (showAlert) { }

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
    const std::scoped_lock lock (stateLock);
    return currentHrtfId;
}

std::shared_ptr<const HrtfSet> HRTFManager::getCurrentSet() const
{
    const std::scoped_lock lock (stateLock);
    return currentSet;
}

std::vector<int> HRTFManager::getMeasurementIndices() const
{
    const auto set = getCurrentSet();
    return set != nullptr ? set->directionMeasurements : std::vector<int> {};
}

bool HRTFManager::isReady() const
{
    const auto set = getCurrentSet();
    return set != nullptr && getFilterRate() > 0.0f && ! speakerDirections.empty() && set->hasUsableMainSet();
}

HRTFFilterPair HRTFManager::getFilter (int measurementIndex, int level, int mode) const
{
    const auto set = getCurrentSet();
    return set != nullptr ? set->getFilter (measurementIndex, level, mode, getFilterRate()) : HRTFFilterPair {};
}

HRTFFilterPair HRTFManager::getExtraSetFilter (int measurementIndex, int level, int mode) const
{
    const auto set = getCurrentSet();
    return set != nullptr ? set->getExtraSetFilter (measurementIndex, level, mode, getFilterRate()) : HRTFFilterPair {};
}

HRTFFilterPair HRTFManager::getMainSetFilter (int measurementIndex, int level) const
{
    const auto set = getCurrentSet();
    return set != nullptr ? set->getMainSetFilter (measurementIndex, level, getFilterRate()) : HRTFFilterPair {};
}

//==============================================================================
bool HRTFManager::loadSofa (const juce::String& path)
{
    bool malformed = false;
    return loadSofaFile (path, malformed);
}

bool HRTFManager::loadSofaFile (const juce::String& path, bool& malformed)
{
    malformed = false;

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return false;

    auto loaded = loadCheckedHrtfSet (juce::File (path), speakerDirections);
    malformed = loaded.malformed;

    if (loaded.set == nullptr)
    {
        writeLogLine ("HRTF", "cannot use " + path + ": " + loaded.reason);
        return false;
    }

    std::shared_ptr<const HrtfSet> set = std::move (loaded.set);

    {
        const std::scoped_lock lock (stateLock);
        currentSet = set;
    }

    filterRate.store ((float) set->fileRate);
    ++loadGeneration;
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

    runOnMessageThread (std::move (publish));
}

//==============================================================================
void HRTFManager::refreshHRTF (const juce::String& hrtfId, const juce::String& imageId)
{
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    std::unique_lock refresh (refreshLock, std::defer_lock);

    // The message thread never waits for a load or a download running elsewhere:
    // the selection then runs on a worker.
    if (onMessageThread && ! refresh.try_lock())
    {
        startWorker ([this, hrtfId, imageId] { refreshHRTF (hrtfId, imageId); });
        return;
    }

    if (! refresh.owns_lock())
        refresh.lock();

    const auto tree = getState();
    const auto overridePath = getOverridePath();
    const auto useOverride = overridePath.isNotEmpty() && juce::File::isAbsolutePath (overridePath);

    {
        // The same id from the same source is already loaded.
        const std::scoped_lock lock (stateLock);

        if (hrtfId == currentHrtfId && currentSet != nullptr
            && currentOverride == (useOverride ? overridePath : juce::String()))
            return;
    }

    auto id = hrtfId;

    if (id.isEmpty() && imageId.isNotEmpty())
    {
        if (onMessageThread)
        {
            startWorker ([this, hrtfId, imageId] { refreshHRTF (hrtfId, imageId); });
            return;
        }

        write (StateKeys::TEMP_RecoverHrtfImageId, imageId);
        write (StateKeys::TEMP_RecoverHrtfId, id);

        if (! downloadUserHRTF (tree, false))
            return;

        id = findCatalogueIdForImage (imageId);
    }

    if (useOverride)
    {
        // Only the local override key may name a file outside the data folder.
        if (const juce::File file (overridePath); file.existsAsFile())
            loadFile (file, id, imageId, true);
        else
            tellUser ("the override file " + overridePath + " does not exist");

        return;
    }

    if (id.isEmpty())
        return;

    if (! AppPaths::isPlainFileName (id))
    {
        writeLogLine ("HRTF", "refused an HRTF id that is not a plain file name: " + id.quoted());
        return;
    }

    const auto file = AppPaths::getDataFolder().getChildFile (id);

    if (! file.existsAsFile())
    {
        // Fetching blocks for the length of the web requests: never on the message thread.
        if (onMessageThread)
        {
            startWorker ([this, hrtfId, imageId] { refreshHRTF (hrtfId, imageId); });
            return;
        }

        write (StateKeys::TEMP_RecoverHrtfImageId, imageId);
        write (StateKeys::TEMP_RecoverHrtfId, id);
        downloadUserHRTF (tree, false);
    }

    if (file.existsAsFile())
        loadFile (file, id, imageId, false);
    else
        tellUser ("the HRTF file " + id + " is missing and could not be fetched");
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
            const auto aside = file.getParentDirectory().getNonexistentChildFile (file.getFileName(), ".bad", false);

            if (file.moveFileTo (aside))
                writeLogLine ("HRTF",
                              "moved the unusable file " + file.getFileName() + " aside to " + aside.getFileName());
        }

        // The set, the id and CurrentHRTF stay as they were.
        tellUser ("the HRTF file " + file.getFileName() + " could not be loaded");
        return false;
    }

    {
        const std::scoped_lock lock (stateLock);
        currentHrtfId = hrtfId;
        currentOverride = isOverride ? file.getFullPathName() : juce::String();
    }

    write (StateKeys::CurrentHRTF, hrtfId);
    write (StateKeys::CurrentHRTFimageID, imageId);
    return true;
}

juce::String HRTFManager::findCatalogueIdForImage (const juce::String& imageId) const
{
    const auto* record = getCurrentUserRecord (getState());

    if (record == nullptr)
        return {};

    const auto usingGeneric = (bool) record->getProperty (StateKeys::using_generic_hrtf);
    const auto catalogue = record->getProperty (usingGeneric ? StateKeys::generic_hrtfs : StateKeys::hrtfs);

    if (const auto* entries = catalogue.getArray())
        for (const auto& entry : *entries)
            if (entry.getProperty (StateKeys::img_id, {}).toString() == imageId)
                return entry.getProperty (StateKeys::hrtf_id, {}).toString();

    return {};
}

void HRTFManager::tellUser (const juce::String& reason, const juce::String& message) const
{
    writeLogLine ("HRTF", reason);

    AlertHandler handler;

    {
        const std::scoped_lock lock (stateLock);
        handler = alertHandler;
    }

    if (handler)
        handler (localise ("WARN_WE_HAVE_A_PROBLEM_TITLE"),
                 message.isNotEmpty() ? message : localise ("API_ERR_GENERIC_") + " D3DHRF");
}

//==============================================================================
void HRTFManager::noteBackgroundUpdateFailed()
{
    if (! timerRunning.load())
    {
        timerTicks.store (0);
        timerRunning.store (true);
        startTimer (1000);
    }
    else
    {
        stopTimer();
    }
}

void HRTFManager::timerCallback()
{
    if (timerTicks.load() <= retryAfterTicks)
    {
        ++timerTicks;
        return;
    }

    stopTimer();
    timerRunning.store (false);

    if (updateAttempts.load() < maxTimerStartedUpdates)
    {
        ++updateAttempts;
        beginBackgroundHRTFUpdate ({}, {});
    }
}

void HRTFManager::beginBackgroundHRTFUpdate (const juce::String&, const juce::String&)
{
    write (StateKeys::TEMP_internalRibbonLocked, true);
    write (StateKeys::TEMP_internalNotification, 3);
    write (StateKeys::TEMP_internalRibbonShow, true);

    BackgroundJob job;

    {
        const std::scoped_lock lock (stateLock);
        job = backgroundJob;
    }

    if (! job)
        job = runBackgroundUpdate;

    startWorker ([this, job] { job (*this); });
}

void HRTFManager::startWorker (std::function<void()> work)
{
    const std::scoped_lock lock (workerLock);
    workers.emplace_back (std::move (work));
}

void HRTFManager::shutdown()
{
    stopTimer();
    std::vector<std::thread> finishing;

    {
        const std::scoped_lock lock (workerLock);
        finishing.swap (workers);
    }

    for (auto& worker : finishing)
        if (worker.joinable())
            worker.join();
}

} // namespace ambiro
