#pragma once

#include "core/HeadsetDatabase.h"
#include "core/TutorialDatabase.h"
#include "web/ApiClientConfig.h"
#include "web/WorkerPool.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace ambiro
{

/** Keeps the downloadable content current: the headset database
    ("resources.dat"), the tutorial database ("tutorialresources.dat") and the
    media files of the "assets" folder (brand logos, headset pictures,
    headphone-EQ responses, tutorial media), all in the data folder.

    An update run asks the service which groups have a newer file, downloads
    and stores the changed databases, reads them, tells the listeners, and
    queues one download job per missing, empty or flagged media file on the
    worker pool. Runs one at a time; files are written atomically and only
    when they arrived whole, so a failed or short download leaves the stored
    file (and what the listeners hold) as it was.

    One process-wide instance, made on first use; the application destroys it
    in its shutdown after aborting the web work. Listeners are told on the
    message thread, each with its own copy of the data.
*/
class ResourceManager
{
public:
    /** Told of headset content. Message thread. */
    class ResourceManagerListener
    {
    public:
        virtual ~ResourceManagerListener() = default;

        /** A brand logo or headset picture arrived (name: the brand's or headset's uid). */
        virtual void assetLoaded (juce::String assetName, juce::MemoryBlock bytes) = 0;

        /** A new headset database was downloaded and read. */
        virtual void headsetDatabaseChanged (HeadsetDatabase database) = 0;

        /** One side of a headset's EQ response arrived. */
        virtual void headphoneEqLoaded (juce::ValueTree state, juce::String uid, juce::MemoryBlock bytes, bool left)
            = 0;
    };

    /** Told of tutorial content. Message thread. */
    class ResourceManagerTutorialListener
    {
    public:
        virtual ~ResourceManagerTutorialListener() = default;

        virtual void tutorialAssetLoaded (juce::String tutorialId, juce::MemoryBlock bytes) = 0;
        virtual void tutorialDatabaseChanged (TutorialDatabase database) = 0;
    };

    /** The one manager, built on first use (safe from several threads at once). */
    static ResourceManager& getInstance();

    /** The manager if it exists. */
    static ResourceManager* getInstanceIfExists();

    /** Stops the pool and destroys the instance. Abort the web work first, so
        that no download holds the pool. Message thread.
    */
    static void destroyInstance();

    ~ResourceManager();

    //==============================================================================
    /** Each list holds a listener once; removal removes it. Message thread. */
    void addListener (ResourceManagerListener* listener);
    void removeListener (ResourceManagerListener* listener);
    void addTutorialListener (ResourceManagerTutorialListener* listener);
    void removeTutorialListener (ResourceManagerTutorialListener* listener);

    /** The user is registered: allows updates, and starts one when the chooser is ready. */
    void requestStart();

    /** The gated start of an update run: nothing until both databases were
        read at start-up, the update is allowed and the chooser is ready;
        then the pending notification is published, and, unless a run has
        already been started for each kind of trigger, the pool is started
        and a run begins (unless one is running). Any thread but a pool worker.
    */
    void startUpdate (bool headsetTrigger, bool tutorialTrigger);

    /** Publishes the notification id of the headset database to `NotificationID`
        (first empty, when it was not served, so that the watchers hear it again).
    */
    void showPendingNotification();

    /** True while an update run is in progress. */
    bool isUpdateRunning() const noexcept { return updateRunning.load(); }

    /** The state tree (the skin assigns it). */
    void setStateTree (juce::ValueTree tree);

    //==============================================================================
    /** Copies of what the last read or download found. Any thread. */
    HeadsetDatabase getHeadsetDatabaseCopy() const;
    std::map<juce::String, juce::String> getResourceVersions() const;
    juce::String getNotificationTitle() const;
    juce::String getNotificationMessage() const;
    juce::String getNotificationId() const;

    /** What the start-up readers found (they also set the flags below). Any thread. */
    void setStoredHeadsetDatabase (const HeadsetDatabase& database);
    void setResourceVersion (const juce::String& group, const juce::String& version);

    /** Tell the listeners, on the message thread, of an asset read from the
        stored files (the start-up readers' load jobs). Any thread.
    */
    void deliverAsset (const juce::String& name, const juce::MemoryBlock& bytes) const;
    void deliverHeadphoneEq (const juce::String& uid, const juce::MemoryBlock& bytes, bool left) const;
    void deliverTutorialAsset (const juce::String& tutorialId, const juce::MemoryBlock& bytes) const;

    WorkerPool pool;

    std::atomic<bool> headsetDataMissing { false };
    std::atomic<bool> tutorialDataMissing { false };
    std::atomic<bool> updateAllowed { false };
    std::atomic<bool> chooserReady { false };
    std::atomic<bool> headsetTriggerSeen { false };
    std::atomic<bool> tutorialTriggerSeen { false };
    std::atomic<bool> headsetDatabaseRead { false };
    std::atomic<bool> tutorialDatabaseRead { false };

    const juce::StringArray resourceGroups { "headphones", "tutorials" };

private:
    ResourceManager();

    struct AssetJob
    {
        enum class Kind
        {
            asset,
            leftEq,
            rightEq,
            tutorialMedia
        };

        Kind kind;
        juce::String address, name;
        juce::File target;
    };

    void runUpdate();
    void refreshHeadsetResources (const juce::String& address);
    void refreshTutorialResources (const juce::String& address);
    void queueAsset (AssetJob::Kind kind, const juce::String& address, bool flagged, const juce::String& name,
                     const juce::String& fileName);
    void runAssetJob (const AssetJob& job);
    void notifyListeners (std::function<void (ResourceManagerListener&)> call) const;
    void notifyTutorialListeners (std::function<void (ResourceManagerTutorialListener&)> call) const;
    juce::ValueTree getStateTree() const;

    const int serial;
    std::atomic<bool> updateRunning { false };
    mutable std::mutex startLock; // one startUpdate at a time
    mutable std::mutex dataLock;  // guards what follows
    juce::ValueTree stateTree;
    std::map<juce::String, juce::String> resourceVersions;
    juce::String notificationTitle, notificationMessage, notificationId;
    HeadsetDatabase headsetDatabaseCopy;
    std::vector<ResourceManagerListener*> listeners;
    std::vector<ResourceManagerTutorialListener*> tutorialListeners;

    JUCE_DECLARE_NON_COPYABLE (ResourceManager)
};

//==============================================================================
/** The "v1.0/resources" request body. */
juce::var buildResourcesRequestBody (const ApiClientConfig& config);

/** Posts the resource request. Blocks; worker threads only. */
ApiReply postResourcesRequest (ApiClientConfig config);

/** Asks which groups have a newer file: each group of the versions map gets
    its `download_url` when it is due (forced, or offered with a newer
    version), else an empty address. Nothing without a successful reply.
    Blocks; worker threads only.
*/
std::map<juce::String, juce::String> fetchResourceUrls (juce::ValueTree state,
                                                        std::map<juce::String, juce::String> versions, bool force);

/** True when any dotted component of the offered version differs from the
    stored one (a missing stored component counts as 0).
*/
bool isNewerVersion (const juce::String& offered, const juce::String& stored);

/** Downloads a resource into memory (at most maximumBytes), trying up to five
    times until a reply announces a length; only the last reply's body is
    kept. Nothing is fetched when the announced length passed in is positive.
    Sets the announced length (-1 when none). Returns the bytes only when the
    reply was successful and complete (its announced length, when it gave one).
*/
juce::MemoryBlock downloadAssetToMemory (const juce::String& address, juce::int64& announcedLength,
                                         juce::int64 maximumBytes = 32 * 1024 * 1024);

/** The stored file itself, for reading (no copy is made). */
juce::File readStoredAssetFile (const juce::File& file);

/** Writes the bytes to the file atomically; an empty block writes nothing and
    leaves any stored file as it was. True when the file now holds the bytes.
*/
bool writeStoredAssetFile (const juce::File& file, const juce::MemoryBlock& bytes);

} // namespace ambiro
