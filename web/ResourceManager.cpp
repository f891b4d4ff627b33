/*
 * Refreshes the headset and tutorial databases on disk, along with the pictures and correction
 * files they name, and tells listeners what arrived. startUpdate holds back until four readiness
 * flags are set, then a web worker runs runUpdate, which asks the service for addresses, stores
 * and parses each database and queues its assets on the pool. Each pool job downloads, writes its
 * file and only then posts the bytes to the message thread. dataLock guards the values the getters
 * copy out, and startLock makes the start decision one caller at a time. The single instance sits
 * in a locked slot, with a serial number that lets late news recognise a replaced manager.
 */
#include "web/ResourceManager.h"

#include "core/AppPaths.h"
#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/DatabaseFile.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "web/ApiClient.h"
#include "web/HttpTransport.h"
#include "web/ServiceSettings.h"
#include "web/WebWorkers.h"

#include <algorithm>

namespace ambiro
{
namespace
{
constexpr int maximumAssetAttempts = 5;

// Holds the one instance and what must outlast it. nextSerial is never reset, so if the first
// manager has serial 1, its replacement gets 2.
struct InstanceSlot
{
    std::mutex lock;
    std::unique_ptr<ResourceManager> instance;
    int nextSerial = 1;
};

InstanceSlot& getSlot()
{
    static InstanceSlot slot;
    return slot;
}

// Assets have their own subfolder, apart from the two database files, which lie directly in the
// data folder.
juce::File getAssetFile (const juce::String& fileName)
{
    return AppPaths::getDataFolder().getChildFile ("assets").getChildFile (fileName);
}

// Walks a copy of the list, so a listener may add or remove entries during its call without
// upsetting the iteration. With A, B and C added in that order, C is told first; if C removes A,
// only B follows.
template <typename Listener, typename Call>
void callEach (const std::vector<Listener*>& snapshot, const std::vector<Listener*>& current, const Call& call)
{
    // Last added first; a listener removed by an earlier call is skipped.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (std::find (current.begin(), current.end(), *it) != current.end())
            call (**it);
}
} // namespace

//==============================================================================
ResourceManager::ResourceManager() : serial (getSlot().nextSerial++) { }

ResourceManager::~ResourceManager()
{
    // Pool jobs hold a plain pointer to this manager, so the pool is stopped before the members
    // they use are destroyed.
    pool.stop();
}

// Creation happens under the slot's lock, so threads arriving together get the same object. A call
// after destroyInstance builds a new manager.
ResourceManager& ResourceManager::getInstance()
{
    auto& slot = getSlot();
    const std::scoped_lock guard (slot.lock);

    if (slot.instance == nullptr)
        slot.instance.reset (new ResourceManager());

    return *slot.instance;
}

// Never creates a manager, which lets late callbacks at shutdown find null instead of reviving
// one. The lock covers only the lookup, so the pointer is good only until destroyInstance.
ResourceManager* ResourceManager::getInstanceIfExists()
{
    auto& slot = getSlot();
    const std::scoped_lock guard (slot.lock);
    return slot.instance.get();
}

void ResourceManager::destroyInstance()
{
    // The instance is moved out under the lock but destroyed after the inner block has released
    // it. The destructor stops the pool, and other threads can still use the slot meanwhile; they
    // already find it empty.
    std::unique_ptr<ResourceManager> leaving;

    {
        auto& slot = getSlot();
        const std::scoped_lock guard (slot.lock);
        leaving = std::move (slot.instance);
    }
}

//==============================================================================
void ResourceManager::addListener (ResourceManagerListener* listener)
{
    const std::scoped_lock guard (dataLock);

    // A listener added twice is kept once, so it hears each event once. The list holds bare
    // pointers, so a listener must remove itself before it is destroyed.
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ResourceManager::removeListener (ResourceManagerListener* listener)
{
    const std::scoped_lock guard (dataLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ResourceManager::addTutorialListener (ResourceManagerTutorialListener* listener)
{
    const std::scoped_lock guard (dataLock);

    if (std::find (tutorialListeners.begin(), tutorialListeners.end(), listener) == tutorialListeners.end())
        tutorialListeners.push_back (listener);
}

void ResourceManager::removeTutorialListener (ResourceManagerTutorialListener* listener)
{
    const std::scoped_lock guard (dataLock);
    tutorialListeners.erase (std::remove (tutorialListeners.begin(), tutorialListeners.end(), listener),
                             tutorialListeners.end());
}

void ResourceManager::setStateTree (juce::ValueTree tree)
{
    const std::scoped_lock guard (dataLock);
    stateTree = std::move (tree);
}

// A ValueTree is a handle to shared data, so the caller gets the same tree and not a copy. The
// lock protects the handle only, not reads or writes of the tree's properties.
juce::ValueTree ResourceManager::getStateTree() const
{
    const std::scoped_lock guard (dataLock);
    return stateTree;
}

HeadsetDatabase ResourceManager::getHeadsetDatabaseCopy() const
{
    const std::scoped_lock guard (dataLock);
    return headsetDatabaseCopy;
}

std::map<juce::String, juce::String> ResourceManager::getResourceVersions() const
{
    const std::scoped_lock guard (dataLock);
    return resourceVersions;
}

juce::String ResourceManager::getNotificationTitle() const
{
    const std::scoped_lock guard (dataLock);
    return notificationTitle;
}

juce::String ResourceManager::getNotificationMessage() const
{
    const std::scoped_lock guard (dataLock);
    return notificationMessage;
}

juce::String ResourceManager::getNotificationId() const
{
    const std::scoped_lock guard (dataLock);
    return notificationId;
}

void ResourceManager::setStoredHeadsetDatabase (const HeadsetDatabase& database)
{
    // One lock spans the database and the three texts taken from it, so a new database is never
    // stored with only some of its notification fields.
    const std::scoped_lock guard (dataLock);
    headsetDatabaseCopy = database;
    notificationTitle = juce::String::fromUTF8 (database.notificationTitle.value.c_str());
    notificationMessage = juce::String::fromUTF8 (database.notificationMessage.value.c_str());
    notificationId = juce::String::fromUTF8 (database.notificationId.value.c_str());
}

void ResourceManager::setResourceVersion (const juce::String& group, const juce::String& version)
{
    const std::scoped_lock guard (dataLock);
    resourceVersions[group] = version;
}

void ResourceManager::deliverAsset (const juce::String& name, const juce::MemoryBlock& bytes) const
{
    // The name and bytes are captured by value because the call may run after this method has
    // returned.
    notifyListeners ([name, bytes] (ResourceManagerListener& l) { l.assetLoaded (name, bytes); });
}

void ResourceManager::deliverHeadphoneEq (const juce::String& uid, const juce::MemoryBlock& bytes, bool left) const
{
    // The tree is taken on the message thread, where the listeners are told:
    // a handle carried over from this worker would be moved on the way.
    notifyListeners ([this, uid, bytes, left] (ResourceManagerListener& l)
                     { l.headphoneEqLoaded (getStateTree(), uid, bytes, left); });
}

void ResourceManager::deliverTutorialAsset (const juce::String& tutorialId, const juce::MemoryBlock& bytes) const
{
    notifyTutorialListeners ([tutorialId, bytes] (ResourceManagerTutorialListener& l)
                             { l.tutorialAssetLoaded (tutorialId, bytes); });
}

//==============================================================================
void ResourceManager::requestStart()
{
    // The permission is recorded even when the chooser is not ready, so a later startUpdate call
    // finds it already given.
    updateAllowed = true;

    if (chooserReady.load())
        startUpdate (true, false);
}

// Can be called whenever one of the conditions may have become true: it returns until all four
// flags are set, so the last one to arrive opens the gate. The caller says which kind of trigger
// it is, and each kind is remembered once it has passed the gate.
void ResourceManager::startUpdate (bool headsetTrigger, bool tutorialTrigger)
{
    const std::scoped_lock guard (startLock);

    if (! (tutorialDatabaseRead.load() && updateAllowed.load() && headsetDatabaseRead.load() && chooserReady.load()))
        return;

    // Comes before the trigger check, so a pending notification is told again even when no further
    // run will start.
    showPendingNotification();

    // Once a run has started for each kind of trigger, none starts again in this process.
    if (headsetTriggerSeen.load() && tutorialTriggerSeen.load())
        return;

    // For example, a headset trigger starts a run, a later tutorial trigger may start a second one
    // if the first has ended, and any call after that stops at the check above.
    if (headsetTrigger)
        headsetTriggerSeen = true;

    if (tutorialTrigger)
        tutorialTriggerSeen = true;

    // Runs before the worker starts, because runUpdate queues its assets on this pool.
    pool.start();

    // One run at a time: a run covers every group, so a second one would only repeat it.
    if (updateRunning.exchange (true))
        return;

    // The running flag comes down when the worker ends, or right here when no worker could be
    // started. Without the second case a failed start would block later runs.
    if (! startWebWorker (
            [this]
            {
                runUpdate();
                updateRunning = false;
            }))
        updateRunning = false;
}

void ResourceManager::showPendingNotification()
{
    const auto id = getNotificationId();

    if (id.isEmpty())
        return;

    // Written on the message thread, where the home screen watches the key.
    runOnMessageThread (
        [tree = getStateTree(), id]() mutable
        {
            if (! tree.isValid())
                return;

            // An unserved notification is told again: the empty text makes the next write a change.
            if (! (bool) tree.getProperty (StateKeys::NotificationServed, false))
                tree.setProperty (StateKeys::NotificationID, juce::String(), nullptr);

            // A ValueTree reports a property only when its value changes. With "n7" stored but not
            // served, the writes "" and "n7" are two changes and the watcher hears of it again;
            // once served, writing "n7" over "n7" is silent.
            tree.setProperty (StateKeys::NotificationID, id, nullptr);
        });
}

void ResourceManager::notifyListeners (std::function<void (ResourceManagerListener&)> call) const
{
    // Told on the message thread, and only while this manager is the one in
    // use (it may have gone at shutdown, or been replaced, since the post).
    runOnMessageThread (
        [call = std::move (call), serialNumber = serial]
        {
            // The manager is looked up again instead of captured, since the old pointer may be
            // dangling by now. If manager 1 posted this and manager 2 has taken its place, the
            // serials differ and the news is dropped.
            auto* manager = getInstanceIfExists();

            if (manager == nullptr || manager->serial != serialNumber)
                return;

            std::vector<ResourceManagerListener*> snapshot;

            {
                const std::scoped_lock guard (manager->dataLock);
                snapshot = manager->listeners;
            }

            // dataLock is released by this point, so a listener's call may take it, as the
            // getStateTree call in deliverHeadphoneEq does.
            callEach (snapshot, manager->listeners, call);
        });
}

// Follows notifyListeners step for step over the tutorial list, so the same order, serial check
// and skipping of removed listeners apply.
void ResourceManager::notifyTutorialListeners (std::function<void (ResourceManagerTutorialListener&)> call) const
{
    runOnMessageThread (
        [call = std::move (call), serialNumber = serial]
        {
            auto* manager = getInstanceIfExists();

            if (manager == nullptr || manager->serial != serialNumber)
                return;

            std::vector<ResourceManagerTutorialListener*> snapshot;

            {
                const std::scoped_lock guard (manager->dataLock);
                snapshot = manager->tutorialListeners;
            }

            callEach (snapshot, manager->tutorialListeners, call);
        });
}

//==============================================================================
void ResourceManager::runUpdate()
{
    std::map<juce::String, juce::String> versions;

    {
        const std::scoped_lock guard (dataLock);

        // emplace leaves an existing entry alone, so a version recorded by setResourceVersion
        // survives. A group not yet known gets an empty version, whose parts all count as 0.
        for (const auto& group : resourceGroups)
            resourceVersions.emplace (group, juce::String());

        // Works on a copy so that dataLock is not held during the network request.
        versions = resourceVersions;
    }

    // Missing data on either side forces both groups, because the flag applies to the whole
    // request.
    const auto force = headsetDataMissing.load() || tutorialDataMissing.load();
    auto urls = fetchResourceUrls (getStateTree(), versions, force);

    // A failed request gives an empty map, and indexing it yields an empty address. Failure
    // therefore looks the same as "nothing new" to both refresh methods.
    refreshHeadsetResources (urls["headphones"]);
    refreshTutorialResources (urls["tutorials"]);
}

void ResourceManager::refreshHeadsetResources (const juce::String& address)
{
    if (address.isEmpty())
    {
        // With nothing to download, the stored database stays in use and the command is issued at
        // once. It goes through the message thread because this method runs on a web worker.
        runOnMessageThread ([] { invokeCommandAsync (CommandIds::InitHeadphoneEQ); });
        return;
    }

    // Must not be positive on entry, or downloadAssetToMemory returns nothing.
    juce::int64 announced = -1;
    const auto bytes = downloadAssetToMemory (address, announced, maximumDatabaseFileBytes);
    const auto file = AppPaths::getDataFolder().getChildFile ("resources.dat");

    // A failed download keeps the stored database, and the listeners keep theirs.
    if (bytes.isEmpty() || ! writeStoredAssetFile (file, bytes))
    {
        writeLogLine ("Resources", "the headset database could not be updated; the stored one stays");
        return;
    }

    HeadsetDatabase database;
    std::vector<std::string> cells;
    // The database is parsed from the file just written, not from the bytes in memory, so
    // listeners get what is really on disk.
    parseHeadsetDatabaseFile (cells, readStoredAssetFile (file).getFullPathName().toStdString(), database);
    // Must come before showPendingNotification, which reads the notification id that this call
    // stores.
    setStoredHeadsetDatabase (database);
    showPendingNotification();

    // Posted before any asset is queued, so news of the database goes out ahead of news of its
    // pictures and corrections.
    notifyListeners ([database] (ResourceManagerListener& l) { l.headsetDatabaseChanged (database); });

    auto text = [] (const std::string& value) { return juce::String::fromUTF8 (value.c_str()); };

    for (const auto& brand : database.brands)
        queueAsset (AssetJob::Kind::asset, text (brand.pictureAddress.value), brand.pictureAddress.updated,
                    text (brand.uid.value), text (brand.uid.value) + ".dat");

    // One headset can give three files: uid "h1" leads to h1_left.dat, h1_right.dat and h1_1x.dat.
    // The suffixes keep them apart, while listeners get the bare uid each time.
    for (const auto& headset : database.headsets)
    {
        const auto uid = text (headset.uid.value);
        queueAsset (AssetJob::Kind::leftEq, text (headset.leftCorrectionAddress.value),
                    headset.leftCorrectionAddress.updated, uid, uid + "_left.dat");
        queueAsset (AssetJob::Kind::rightEq, text (headset.rightCorrectionAddress.value),
                    headset.rightCorrectionAddress.updated, uid, uid + "_right.dat");
        queueAsset (AssetJob::Kind::asset, text (headset.pictureAddress.value), headset.pictureAddress.updated, uid,
                    uid + "_1x.dat");
    }
}

// Takes the same steps as the headset refresh, but the manager keeps no copy of this database, and
// an empty address ends the method without any command.
void ResourceManager::refreshTutorialResources (const juce::String& address)
{
    if (address.isEmpty())
        return;

    juce::int64 announced = -1;
    const auto bytes = downloadAssetToMemory (address, announced, maximumDatabaseFileBytes);
    const auto file = AppPaths::getDataFolder().getChildFile ("tutorialresources.dat");

    if (bytes.isEmpty() || ! writeStoredAssetFile (file, bytes))
    {
        writeLogLine ("Resources", "the tutorial database could not be updated; the stored one stays");
        return;
    }

    TutorialDatabase database;
    std::vector<std::string> cells;
    parseTutorialDatabaseFile (cells, readStoredAssetFile (file).getFullPathName().toStdString(), database);

    notifyTutorialListeners ([database] (ResourceManagerTutorialListener& l) { l.tutorialDatabaseChanged (database); });

    for (const auto& tutorial : database.tutorials)
    {
        const auto id = juce::String::fromUTF8 (tutorial.id.value.c_str());
        queueAsset (AssetJob::Kind::tutorialMedia, juce::String::fromUTF8 (tutorial.pictureAddress.value.c_str()),
                    tutorial.pictureAddress.updated, id, id + ".dat");
    }
}

// Turns one database entry into a pool job when it is needed. An entry flagged as updated is
// fetched even over a good file; an unflagged one only fills in a file that is missing or empty.
void ResourceManager::queueAsset (AssetJob::Kind kind, const juce::String& address, bool flagged,
                                  const juce::String& name, const juce::String& fileName)
{
    if (address.isEmpty())
        return;

    // A uid or id from the file becomes part of a file name only as a plain name.
    if (! AppPaths::isPlainFileName (name))
    {
        writeLogLine ("Resources", "skipped an asset whose id is not a plain file name");
        return;
    }

    const auto target = getAssetFile (fileName);

    if (! flagged && target.existsAsFile() && target.getSize() > 0)
        return;

    // The job carries its own copies of the texts and the target, since the caller's are gone by
    // the time a pool thread runs it.
    pool.enqueue ([this, job = AssetJob { kind, address, name, target }] { runAssetJob (job); });
}

void ResourceManager::runAssetJob (const AssetJob& job)
{
    juce::int64 announced = -1;
    const auto bytes = downloadAssetToMemory (job.address, announced);

    // An empty or short download never replaces a stored file and is nobody's news.
    if (bytes.isEmpty() || ! writeStoredAssetFile (job.target, bytes))
        return;

    // The kind chooses the audience: tutorial media go to the tutorial listeners, the rest to the
    // resource listeners.
    switch (job.kind)
    {
        case AssetJob::Kind::asset:
            notifyListeners ([job, bytes] (ResourceManagerListener& l) { l.assetLoaded (job.name, bytes); });
            break;
        case AssetJob::Kind::leftEq:
        case AssetJob::Kind::rightEq:
            // Both sides share this call, and the last argument is true for left and false for
            // right. The captured manager is used only after notifyListeners has matched its
            // serial, which proves it is still the live one.
            notifyListeners (
                [this, job, bytes] (ResourceManagerListener& l)
                { l.headphoneEqLoaded (getStateTree(), job.name, bytes, job.kind == AssetJob::Kind::leftEq); });
            break;
        case AssetJob::Kind::tutorialMedia:
            notifyTutorialListeners ([job, bytes] (ResourceManagerTutorialListener& l)
                                     { l.tutorialAssetLoaded (job.name, bytes); });
            break;
    }
}

//==============================================================================
juce::var buildResourcesRequestBody (const ApiClientConfig& config)
{
    // Each DynamicObject is reference counted and belongs to the juce::var that wraps it, so
    // nothing is deleted by hand. The body is built from the innermost object outwards.
    auto* version = new juce::DynamicObject();
    // This value is fixed; the versions the client holds are compared in fetchResourceUrls once
    // the reply is in.
    version->setProperty ("headphones", "0.0.1");

    auto* fileInfo = new juce::DynamicObject();
    fileInfo->setProperty ("current_version", juce::var (version));

    auto* resourceInfo = new juce::DynamicObject();
    resourceInfo->setProperty ("static_file_info", juce::var (fileInfo));

    auto* body = new juce::DynamicObject();
    body->setProperty ("client_key", config.clientKey);
    body->setProperty ("user_info", buildUserInfo (config));
    body->setProperty ("product_info", buildProductInfo (config));
    body->setProperty ("resource_info", juce::var (resourceInfo));
    return juce::var (body);
}

ApiReply postResourcesRequest (ApiClientConfig config)
{
    const auto body = writeApiBody (buildResourcesRequestBody (config));
    return postJsonRequest (config.baseUrl, composeApiPath ("v1.0/resources", config), body, apiUserAgent);
}

std::map<juce::String, juce::String> fetchResourceUrls (juce::ValueTree state,
                                                        std::map<juce::String, juce::String> versions, bool force)
{
    // The tree belongs to the message thread, so the worker has the user id read there and waits
    // for it. Without a user list the id comes from TEMP_FTUIusername.
    const auto userId = callOnMessageThread<juce::String> (
        [state]() -> juce::String
        {
            if (const auto* users = state[StateKeys::UserArray].getArray())
            {
                // An index outside the list sends no user id.
                const int index = state[StateKeys::CurrentUser];
                // With two users, the indexes 0 and 1 are valid; 2 or -1 gives an empty id, and
                // the request is still sent.
                return juce::isPositiveAndBelow (index, users->size())
                           ? users->getReference (index).getProperty (StateKeys::user_id, {}).toString()
                           : juce::String();
            }

            return state[StateKeys::TEMP_FTUIusername].toString();
        });

    // No value means the read did not take place, which differs from an empty id: here no request
    // is sent at all.
    if (! userId.has_value())
        return {};

    ApiClientConfig config;
    config.userId = *userId;

    const auto reply = postResourcesRequest (config);

    if (getReplyInt (reply, "status_code") != 200 || getReplyInt (reply, "return_code") != 1)
        return {};

    const auto resourceInfo = getObjectProperty (reply, "resource_info");
    std::map<juce::String, juce::String> urls;

    // Each requested group gets an entry. An empty address means that its version is not due or
    // that the reply offered no address, even when forced.
    for (const auto& [group, stored] : versions)
    {
        const auto offer = getObjectProperty (resourceInfo, group);
        const auto due = force || isNewerVersion (offer.getProperty ("file_version", {}).toString(), stored);
        urls[group] = due ? offer.getProperty ("download_url", {}).toString() : juce::String();
    }

    return urls;
}

// Compares dotted versions part by part as whole numbers, with missing stored parts counting as 0.
// Offered "1.2.1" against stored "1.2" is true because 1 differs from 0, while "1.2.0" against
// "1.2" is false. Stored parts beyond the offered ones are not looked at.
bool isNewerVersion (const juce::String& offered, const juce::String& stored)
{
    juce::StringArray offeredParts, storedParts;
    offeredParts.addTokens (offered, ".", "\"");
    storedParts.addTokens (stored, ".", "\"");

    // An empty offer must have no parts: the loop is then skipped and the answer is false, so a
    // group without an offered version is not due.
    if (offered.isEmpty())
        offeredParts.clear();

    if (stored.isEmpty())
        storedParts.clear();

    for (int i = 0; i < offeredParts.size(); ++i)
        if (offeredParts[i].getIntValue() != (i < storedParts.size() ? storedParts[i].getIntValue() : 0))
            return true;

    return false;
}

juce::MemoryBlock downloadAssetToMemory (const juce::String& address, juce::int64& announcedLength,
                                         juce::int64 maximumBytes)
{
    // The length is both input and output: zero or less on entry means not yet known, and each
    // reply then writes its own value into it.
    if (announcedLength > 0)
        return {};

    HttpRequest request;
    request.url = upgradeToHttps (address, false, getWebServiceSettings().allowInsecureLoopback);
    request.maximumBytes = maximumBytes;

    HttpResponse response;

    for (int attempt = 0; attempt < maximumAssetAttempts; ++attempt)
    {
        // Attempts 0 to 3 pass false and attempt 4 passes true, so the header check knows when no
        // further try will follow.
        request.acceptHeaders = acceptLengthOrLastAttempt (attempt == maximumAssetAttempts - 1);

        response = performHttpRequest (request);

        if (! response.hasReply())
            break;

        announcedLength = response.announcedLength;

        // Only a successful reply without a length leads to another try. A known length or an
        // error status settles the matter, as does having no reply at all.
        if (announcedLength > 0 || ! response.isSuccess())
            break;
    }

    // An empty block is the single sign of failure. A successful but empty body gives the same
    // result, and callers treat it alike.
    if (! response.isSuccess() || ! response.isComplete())
        return {};

    return juce::MemoryBlock (response.body.data(), response.body.size());
}

// Returns the path unchanged, because writeStoredAssetFile stores the bytes just as they were
// downloaded and nothing needs decoding before a parser opens the file.
juce::File readStoredAssetFile (const juce::File& file)
{
    return file;
}

bool writeStoredAssetFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Keeps an empty block from replacing a stored file. Callers announce new data only after this
    // method has returned true.
    if (bytes.isEmpty())
        return false;

    return AppPaths::writeFileAtomically (file, bytes.getData(), bytes.getSize());
}

} // namespace ambiro
