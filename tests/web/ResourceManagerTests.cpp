// The resource manager against the loopback server: version checks, a full
// update run into the data folder, failing runs that keep every file, the
// worker pool, and a large database that never stalls the message thread.

#include "core/AppPaths.h"
#include "tests/support/MessageThreadHeartbeat.h"
#include "tests/web/WebTestSupport.h"
#include "web/ResourceManager.h"

namespace ambiro::test
{
namespace
{
/** A headset database with brands and headsets whose media live under /assets/. */
juce::String makeHeadsetDatabase (const Server& server, int brands, int headsets, const juce::String& version = "1.0.3",
                                  bool flagged = false)
{
    // Each line reads key, type, value, flag, as in "ver,string,1.0.3,0". The two counts have to
    // match the groups of b and m lines that the loops below add.
    juce::StringArray lines { "ver,string," + version + ",0",
                              "num_brands,int," + juce::String (brands) + ",0",
                              "num_headsets,int," + juce::String (headsets) + ",0",
                              "notification_title,string,New models,0",
                              "notification_message,string,Listed now,0",
                              "notification_id,string,note-1,0" };
    // The flag goes on the lines that hold a media address, while names and ids keep 0. A flagged
    // medium is fetched again even when its file is already stored.
    const auto flag = flagged ? ",1" : ",0";

    for (int b = 0; b < brands; ++b)
    {
        // For b = 1 this gives "b1.name", "b1.image" and "b1.uid". The uid names the stored file,
        // so the logo of brand1 ends up in assets/brand1.dat.
        const auto p = "b" + juce::String (b) + ".";
        lines.add (p + "name,string,Brand " + juce::String (b) + ",0");
        lines.add (p + "image,string," + server.urlFor ("assets/brand" + juce::String (b) + ".png") + flag);
        lines.add (p + "uid,string,brand" + juce::String (b) + ",0");
    }

    for (int h = 0; h < headsets; ++h)
    {
        // Each headset brings three media, and the uid names all three files: for h = 1 they are
        // hs1_left.dat, hs1_right.dat and hs1_1x.dat. Tests that count calls or files therefore
        // reckon three for each headset.
        const auto p = "m" + juce::String (h) + ".";
        const auto uid = "hs" + juce::String (h);
        lines.add (p + "name,string,Headset " + juce::String (h) + ",0");
        lines.add (p + "brand,string,Brand 0,0");
        lines.add (p + "eq_left,string," + server.urlFor ("assets/" + uid + "_l.mat") + flag);
        lines.add (p + "eq_right,string," + server.urlFor ("assets/" + uid + "_r.mat") + flag);
        lines.add (p + "image1x,string," + server.urlFor ("assets/" + uid + ".png") + flag);
        lines.add (p + "uid,string," + uid + ",0");
    }

    return lines.joinIntoString ("\n") + "\n";
}

juce::String makeTutorialDatabase (const Server& server, int tutorials)
{
    // The version 5 is the one resourcesReply announces for the tutorials. There is one section,
    // and each tutorial has one medium, so n tutorials mean n files.
    juce::StringArray lines { "ver,string,5,0", "num_sections,int,1,0",
                              "num_tutorials,int," + juce::String (tutorials) + ",0", "s0.name,string,fps,0",
                              "s0.id,string,1,0" };

    for (int t = 0; t < tutorials; ++t)
    {
        const auto p = "t" + juce::String (t) + ".";
        lines.add (p + "name,string,Tutorial " + juce::String (t) + ",0");
        lines.add (p + "image,string," + server.urlFor ("assets/tut" + juce::String (t) + ".gif") + ",0");
        lines.add (p + "id,string,tut" + juce::String (t) + ",0");
    }

    return lines.joinIntoString ("\n") + "\n";
}

// The reply to the version check: it names a version and a download address for each database,
// both on this same server. A test can pass another headset version to make that database look
// changed.
juce::var resourcesReply (const Server& server, const juce::String& headphonesVersion = "1.0.3")
{
    return obj ({ { "status_code", 200 },
                  { "return_code", 1 },
                  { "resource_info",
                    obj ({ { "headphones", obj ({ { "file_version", headphonesVersion },
                                                  { "download_url", server.urlFor ("db/resources") } }) },
                           { "tutorials", obj ({ { "file_version", "5" },
                                                 { "download_url", server.urlFor ("db/tutorials") } }) } }) } });
}

/** Records every listener call, in order, on the thread it arrives on. */
struct Recorder final
    : ResourceManager::ResourceManagerListener
    , ResourceManager::ResourceManagerTutorialListener
{
    void assetLoaded (juce::String name, juce::MemoryBlock bytes) override { add ("asset " + name, bytes); }
    void headsetDatabaseChanged (HeadsetDatabase database) override
    {
        // A database call is recorded with its number of entries and without bytes, which add
        // allows for these two kinds of call only.
        add ("headsets " + juce::String ((int) database.headsets.size()), {});
    }
    void headphoneEqLoaded (juce::ValueTree, juce::String uid, juce::MemoryBlock bytes, bool left) override
    {
        add (juce::String (left ? "left " : "right ") + uid, bytes);
    }
    void tutorialAssetLoaded (juce::String id, juce::MemoryBlock bytes) override { add ("tutorial " + id, bytes); }
    void tutorialDatabaseChanged (TutorialDatabase database) override
    {
        add ("tutorials " + juce::String ((int) database.tutorials.size()), {});
    }

    // Every listener method ends up here. Since the calls must arrive on the message thread, which
    // is also where the tests read the list, the list needs no lock.
    void add (const juce::String& call, const juce::MemoryBlock& bytes)
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread()) << call;
        // The prefix is "tutorials" with an s, so "tutorial tut0" does not match it and has to
        // bring bytes, as do the logo and headset calls.
        EXPECT_TRUE (call.startsWith ("headsets") || call.startsWith ("tutorials") || ! bytes.isEmpty()) << call;
        calls.add (call);
    }

    juce::StringArray calls;
};

class ResourceManagerTest : public ::testing::Test
{
protected:
    // The data folder is shared between tests, so the media and both stored databases are removed
    // first. Otherwise a file from an earlier test would count as already downloaded.
    void SetUp() override
    {
        data = AppPaths::getDataFolder();
        data.getChildFile ("assets").deleteRecursively();
        data.getChildFile ("resources.dat").deleteFile();
        data.getChildFile ("tutorialresources.dat").deleteFile();
        // One user, selected by index 0. The resource request takes its user_id from here.
        state.setProperty (StateKeys::UserArray, list ({ obj ({ { "user_id", "player@example.org" } }) }), nullptr);
        state.setProperty (StateKeys::CurrentUser, 0, nullptr);
    }

    // The order matters. The jobs must have ended before the assets folder is deleted, or one
    // could write into it again. The manager must be gone before the recorder is destroyed with
    // the fixture, because it was given the recorder's address.
    void TearDown() override
    {
        finish();
        ResourceManager::destroyInstance();
        data.getChildFile ("assets").deleteRecursively();
    }

    /** A fresh manager as start-up leaves it: both stored files read, the chooser ready. */
    ResourceManager& makeManager()
    {
        // Dropping the old instance gives a manager that has seen no trigger yet, so a test can
        // make a second run by calling this again.
        ResourceManager::destroyInstance();
        auto& manager = ResourceManager::getInstance();
        manager.setStateTree (state);
        manager.addListener (&recorder);
        manager.addTutorialListener (&recorder);
        // These three flags form the gate. With one of them unset, no request is sent.
        manager.headsetDatabaseRead = true;
        manager.tutorialDatabaseRead = true;
        manager.chooserReady = true;
        return manager;
    }

    // Answers the version check, both databases and any address under /assets/. A medium's body is
    // built from its path, such as "asset:/assets/brand1.png", so the content of a stored file
    // shows which address it came from.
    void scriptService (const juce::String& headsets, const juce::String& tutorials)
    {
        server.setScript (obj (
            { { "rules", list ({ obj ({ { "path", "/v1.0/resources" },
                                        { "responses", list ({ Server::response (200, resourcesReply (server)) }) } }),
                                 obj ({ { "path", "/db/resources" },
                                        { "responses", list ({ obj ({ { "body", headsets } }) }) } }),
                                 obj ({ { "path", "/db/tutorials" },
                                        { "responses", list ({ obj ({ { "body", tutorials } }) }) } }),
                                 obj ({ { "prefix", "/assets/" },
                                        { "responses", list ({ obj ({ { "body_from_path", true } }) }) } }) }) } }));
    }

    /** Waits until the run and every queued job has ended and their news has arrived. */
    void finish (int expectedCalls = -1)
    {
        // Asks for an existing instance only, so that TearDown does not create a new manager when
        // the test has already destroyed it.
        if (auto* manager = ResourceManager::getInstanceIfExists())
        {
            // Without a count, the end of the run is enough. With one, that many listener calls
            // must have arrived too. A time-out is not reported here: the assertions after it show
            // what is missing.
            pumpMessagesUntil (
                [&] {
                    return ! manager->isUpdateRunning()
                           && (expectedCalls < 0 || recorder.calls.size() >= expectedCalls);
                },
                120000);
            // An empty queue means that every job has been taken, not that it is done. Stopping
            // the pool waits for the workers to leave, and the short pump afterwards delivers the
            // calls they posted last.
            pumpMessagesUntil ([&] { return manager->pool.getNumQueuedJobs() == 0; }, 60000);
            manager->pool.stop();
            pumpMessages (50);
        }
    }

    // Maps each file's path within the data folder to its content, so comparing two snapshots
    // reveals added, removed and changed files alike. Files whose names begin with "ambiro" are
    // left out, and changes to them do not count.
    std::map<juce::String, juce::String> snapshotData() const
    {
        std::map<juce::String, juce::String> files;

        for (const auto& entry : juce::RangedDirectoryIterator (data, true, "*", juce::File::findFiles))
            if (! entry.getFile().getFileName().startsWith ("ambiro"))
                files[entry.getFile().getRelativePathFrom (data)] = entry.getFile().loadFileAsString();

        return files;
    }

    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
    juce::ValueTree state { StateKeys::root };
    juce::File data;
    Recorder recorder;
};
} // namespace

TEST (ResourceVersions, NewerVersionTable)
{
    struct Case
    {
        const char *offered, *stored;
        bool newer;
    };

    // As the rows show, a difference counts in either direction, so 1.0.2 is taken over a stored
    // 1.0.3. Just the parts that were offered are compared: 1.0 equals 1.0.3. Parts that are
    // absent from the stored version, empty or not a number count as zero, so 0.0.1 beats an empty
    // stored version while 1.x equals 1.0.
    for (const auto& c :
         { Case { "1.0.3", "1.0.3", false }, Case { "1.0.2", "1.0.3", true }, Case { "1.0", "1.0.3", false },
           Case { "1.2", "1.2.5", false }, Case { "1.0.4", "1.0.3", true }, Case { "0.0.0", "", false },
           Case { "0.0.1", "", true }, Case { "", "1.0", false }, Case { "2", "1.9.9", true },
           Case { "1.x", "1.0", false }, Case { "10", "9", true }, Case { "1..1", "1.0.1", false } })
        EXPECT_EQ (isNewerVersion (c.offered, c.stored), c.newer) << c.offered << " vs " << c.stored;
}

TEST_F (ResourceManagerTest, AFullRunFillsTheDataFolderAndTellsTheListenersInOrder)
{
    scriptService (makeHeadsetDatabase (server, 2, 3), makeTutorialDatabase (server, 2));
    auto& manager = makeManager();
    manager.requestStart();

    // 2 brands + 3 × 3 headset files + 2 tutorial media, after the two databases.
    finish (2 + 2 + 9 + 2);

    // Each database comes before its media.
    ASSERT_EQ (recorder.calls.size(), 15);
    EXPECT_EQ (recorder.calls[0], "headsets 3");
    const auto tutorialsAt = recorder.calls.indexOf ("tutorials 2");
    // indexOf returns -1 when the call never came, so this also proves that the tutorial database
    // was announced.
    EXPECT_GT (tutorialsAt, 0);

    // The prefix ends in a space and so matches tutorial media but not the database call. None of
    // those media may come before their database.
    for (int i = 0; i < tutorialsAt; ++i)
        EXPECT_FALSE (recorder.calls[i].startsWith ("tutorial ")) << recorder.calls[i];

    // Media are fetched by several workers at once, so their order is not fixed and the test asks
    // only whether each call is there.
    for (const auto* call : { "asset brand0", "asset brand1", "left hs0", "right hs0", "asset hs0", "left hs2",
                              "right hs2", "asset hs2", "tutorial tut0", "tutorial tut1" })
        EXPECT_TRUE (recorder.calls.contains (call)) << call;

    EXPECT_TRUE (data.getChildFile ("resources.dat").existsAsFile());
    EXPECT_TRUE (data.getChildFile ("tutorialresources.dat").existsAsFile());
    EXPECT_EQ (data.getChildFile ("assets/brand1.dat").loadFileAsString(), "asset:/assets/brand1.png");
    EXPECT_EQ (data.getChildFile ("assets/hs1_left.dat").loadFileAsString(), "asset:/assets/hs1_l.mat");
    EXPECT_EQ (data.getChildFile ("assets/hs1_right.dat").loadFileAsString(), "asset:/assets/hs1_r.mat");
    EXPECT_EQ (data.getChildFile ("assets/hs1_1x.dat").loadFileAsString(), "asset:/assets/hs1.png");
    EXPECT_EQ (data.getChildFile ("assets/tut1.dat").loadFileAsString(), "asset:/assets/tut1.gif");

    // The notification travels inside the headset database. Its title is read from the manager,
    // while its id is written into the state tree.
    EXPECT_EQ (manager.getNotificationTitle(), "New models");
    EXPECT_EQ (state[StateKeys::NotificationID].toString(), "note-1");
    EXPECT_EQ (manager.getHeadsetDatabaseCopy().headsets.size(), 3u);

    const auto request = bodyOf (server.getRequestsFor ("/v1.0/resources")[0]);
    EXPECT_EQ (keysOf (request), juce::StringArray ({ "client_key", "user_info", "product_info", "resource_info" }));
    EXPECT_EQ (request["user_info"]["user_id"].toString(), "player@example.org");
    // SetUp deleted the stored database, and without one the request reports 0.0.1 as the current
    // version.
    EXPECT_EQ (request["resource_info"]["static_file_info"]["current_version"]["headphones"].toString(), "0.0.1");
}

TEST_F (ResourceManagerTest, FailingRunsKeepEveryFileAndTellNobody)
{
    scriptService (makeHeadsetDatabase (server, 1, 2), makeTutorialDatabase (server, 1));
    makeManager().requestStart();
    // Two databases, one logo, two headsets with three media each and one tutorial medium make ten
    // calls. The same sum gives the number of files in the snapshot.
    finish (2 + 1 + 6 + 1);
    const auto before = snapshotData();
    // Stops here if the good run was incomplete, since the comparisons below would otherwise prove
    // little.
    ASSERT_EQ (before.size(), 2u + 1 + 6 + 1);

    // Four ways to fail: an error status, a body of 15 bytes that announces 4000, a closed
    // connection, and a reply with nothing in it. Each is served for the databases and for the
    // media.
    const std::vector<juce::var> failures {
        obj ({ { "status", 500 }, { "body", "down" } }),
        obj ({ { "body", "ver,string,9,0\n" }, { "length", 4000 } }),
        obj ({ { "close", true } }),
        obj ({ { "body", "" } }),
    };

    for (const auto& failure : failures)
    {
        // Everything is due (data missing), but nothing arrives whole.
        server.reset();
        // Version 9 differs from the stored 1.0.3, so the headset database is due by its version
        // as well.
        server.setScript (
            obj ({ { "rules",
                     list ({ obj ({ { "path", "/v1.0/resources" },
                                    { "responses", list ({ Server::response (200, resourcesReply (server, "9")) }) } }),
                             obj ({ { "prefix", "/db/" }, { "responses", list ({ failure }) } }),
                             obj ({ { "prefix", "/assets/" }, { "responses", list ({ failure }) } }) }) } }));
        recorder.calls.clear();
        auto& manager = makeManager();
        manager.headsetDataMissing = true;
        manager.requestStart();
        // No listener call is expected, so this waits for the run to end and not for a count.
        finish();

        EXPECT_TRUE (recorder.calls.isEmpty()) << juce::JSON::toString (failure, true);
        EXPECT_EQ (snapshotData(), before) << juce::JSON::toString (failure, true);
        // One version check per run: a failed download does not start the run over.
        EXPECT_EQ (server.getRequestsFor ("/v1.0/resources").size(), 1);
    }

    // The databases arrive again (unchanged), every flagged medium fails: the
    // media files stay and only the databases are news.
    server.reset();
    server.setScript (obj (
        { { "rules",
            list ({ obj ({ { "path", "/v1.0/resources" },
                           { "responses", list ({ Server::response (200, resourcesReply (server)) }) } }),
                    obj ({ { "path", "/db/resources" },
                           { "responses",
                             list ({ obj ({ { "body", makeHeadsetDatabase (server, 1, 2, "1.0.3", true) } }) }) } }),
                    obj ({ { "path", "/db/tutorials" },
                           { "responses", list ({ obj ({ { "body", makeTutorialDatabase (server, 1) } }) }) } }),
                    obj ({ { "prefix", "/assets/" }, { "responses", list ({ obj ({ { "body", "" } }) }) } }) }) } }));
    recorder.calls.clear();
    makeManager().requestStart();
    finish (2);
    // Three requests for the version check and the databases, plus seven for flagged media: one
    // logo and two times three headset files. The tutorial medium is neither flagged nor missing,
    // so it is not among them.
    pumpMessagesUntil ([&] { return server.getRequests().size() >= 3 + 7; }, 20000);
    finish();
    EXPECT_EQ (recorder.calls, juce::StringArray ("headsets 2", "tutorials 1"));

    for (const auto& [name, content] : before)
    {
        // Only the media are compared, because the headset database that arrived this time carries
        // flags and so differs from the stored text.
        if (name.startsWith ("assets"))
        {
            EXPECT_EQ (data.getChildFile (name).loadFileAsString(), content) << name;
        }
    }

    // No reply to the resource request: nothing is downloaded at all.
    server.reset();
    // The body is not JSON, so the reply names no database to fetch. The version check remains the
    // only request.
    server.serve ("/v1.0/resources", { obj ({ { "body", "<html>" } }) });
    recorder.calls.clear();
    makeManager().requestStart();
    finish();
    EXPECT_TRUE (recorder.calls.isEmpty());
    EXPECT_EQ (server.getRequests().size(), 1);
    EXPECT_EQ (snapshotData().size(), before.size());
}

TEST_F (ResourceManagerTest, OnlyMissingEmptyOrFlaggedMediaAreFetched)
{
    // The three states a medium can be in: the logo has content, the left file exists but is
    // empty, and the other two files are absent.
    data.getChildFile ("assets").createDirectory();
    data.getChildFile ("assets/brand0.dat").replaceWithText ("kept logo");
    data.getChildFile ("assets/hs0_left.dat").replaceWithText ("");
    scriptService (makeHeadsetDatabase (server, 1, 1), makeTutorialDatabase (server, 0));
    makeManager().requestStart();
    // Two databases and three media. The logo that was kept is not downloaded and brings no call.
    finish (2 + 3);

    EXPECT_EQ (data.getChildFile ("assets/brand0.dat").loadFileAsString(), "kept logo");
    EXPECT_TRUE (server.getRequestsFor ("/assets/brand0.png").isEmpty());
    EXPECT_EQ (data.getChildFile ("assets/hs0_left.dat").loadFileAsString(), "asset:/assets/hs0_l.mat");
    EXPECT_EQ (server.getRequestsFor ("/assets/hs0_r.mat").size(), 1);
    EXPECT_EQ (server.getRequestsFor ("/assets/hs0.png").size(), 1);

    // A flagged logo is fetched again and replaced.
    server.reset();
    scriptService (makeHeadsetDatabase (server, 1, 1, "1.0.3", true), makeTutorialDatabase (server, 0));
    recorder.calls.clear();
    makeManager().requestStart();
    // With the flags set, all four media are due, including the logo that has a stored file.
    finish (2 + 4);
    EXPECT_EQ (data.getChildFile ("assets/brand0.dat").loadFileAsString(), "asset:/assets/brand0.png");
}

TEST_F (ResourceManagerTest, UnsafeIdsNeverBecomeFileNames)
{
    // Only the id is changed and the image address stays valid, so it must be the id that keeps
    // the logo from being requested.
    auto database = makeHeadsetDatabase (server, 1, 0).replace ("b0.uid,string,brand0", "b0.uid,string,../../escape");
    scriptService (database, makeTutorialDatabase (server, 0));
    makeManager().requestStart();
    // Both databases are still announced: a bad id costs its own medium and not the whole
    // database.
    finish (2);

    EXPECT_TRUE (server.getRequestsFor ("/assets/brand0.png").isEmpty());
    // Seen from the assets folder, "../../escape" leads to the parent of the data folder. The next
    // check covers the folder one level below that.
    EXPECT_FALSE (data.getParentDirectory().getChildFile ("escape.dat").exists());
    EXPECT_FALSE (data.getChildFile ("escape.dat").exists());
}

TEST_F (ResourceManagerTest, GateTriggersAndSingleFlight)
{
    scriptService (makeHeadsetDatabase (server, 0, 0), makeTutorialDatabase (server, 0));
    // Built by hand instead of with makeManager, because that helper would open the gate at once.
    ResourceManager::destroyInstance();
    auto& manager = ResourceManager::getInstance();
    manager.setStateTree (state);
    manager.addListener (&recorder);

    // Closed gate: nothing is sent.
    manager.startUpdate (true, false);
    manager.requestStart();
    manager.headsetDatabaseRead = true;
    manager.tutorialDatabaseRead = true;
    // Two of the three flags are set by now, and that is not enough.
    manager.startUpdate (true, false);
    // Gives a request that should not happen the time to reach the server.
    pumpMessages (200);
    EXPECT_TRUE (server.getRequests().isEmpty());

    // Open: a headset trigger, then a tutorial trigger, then nothing more.
    manager.chooserReady = true;
    manager.startUpdate (true, false);
    manager.startUpdate (true, false); // while the first runs: no second run
    finish();
    // The tutorial trigger is tracked apart from the headset trigger, so it starts a second run
    // although the first kind has been used up.
    manager.startUpdate (false, true);
    finish();
    manager.startUpdate (true, true);
    finish();

    // One run for each kind of trigger. The last call names both kinds, but both have been seen
    // and nothing is sent.
    EXPECT_EQ (server.getRequestsFor ("/v1.0/resources").size(), 2);
    EXPECT_TRUE (manager.headsetTriggerSeen.load());
    EXPECT_TRUE (manager.tutorialTriggerSeen.load());
}

TEST_F (ResourceManagerTest, PendingNotificationIsToldAgainUntilServed)
{
    auto& manager = makeManager();
    HeadsetDatabase database;
    database.notificationId.value = "note-9";
    manager.setStoredHeadsetDatabase (database);
    // Set before the counter is attached, so this change is not counted.
    state.setProperty (StateKeys::NotificationID, "note-9", nullptr);

    struct Counter final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
        {
            changes += key == StateKeys::NotificationID ? 1 : 0;
        }
        int changes = 0;
    } counter;

    state.addListener (&counter);
    manager.showPendingNotification();
    // A ValueTree tells its listeners nothing when a property is set to the value it already has.
    // Telling the same id again therefore takes two changes, one away from it and one back, which
    // ends at "note-9".
    EXPECT_EQ (counter.changes, 2);
    EXPECT_EQ (state[StateKeys::NotificationID].toString(), "note-9");

    state.setProperty (StateKeys::NotificationServed, true, nullptr);
    manager.showPendingNotification();
    // Once the notification is marked as served, the id is left alone and the count stays at two.
    EXPECT_EQ (counter.changes, 2);
    // The state outlives the counter, so the listener has to be removed before the counter goes
    // out of scope.
    state.removeListener (&counter);
}

TEST_F (ResourceManagerTest, AssetDownloadsNeverAddOneAttemptToAnother)
{
    // No length: only the last attempt's body is read.
    server.serve ("/assets/x", { obj ({ { "body", "0123456789" }, { "length", "none" } }) });
    // The length is passed in and out: -1 means not known yet, and it stays -1 when the server
    // announces none.
    juce::int64 announced = -1;
    const auto bytes = runOnWorker ([&] { return downloadAssetToMemory (server.urlFor ("assets/x"), announced); });
    EXPECT_EQ (bytes.toString(), "0123456789");
    EXPECT_EQ (announced, -1);
    // Five attempts are made, and each one receives the ten characters. The result is still ten
    // long and not fifty, because the bodies are not joined.
    EXPECT_EQ (server.getRequestsFor ("/assets/x").size(), 5);

    // A length already known: nothing is fetched.
    announced = 10;
    EXPECT_TRUE (runOnWorker ([&] { return downloadAssetToMemory (server.urlFor ("assets/x"), announced); }).isEmpty());
    EXPECT_EQ (server.getRequestsFor ("/assets/x").size(), 5);

    // Short: nothing.
    server.serve ("/assets/y", { obj ({ { "body", "12345" }, { "length", 12 } }) });
    announced = -1;
    EXPECT_TRUE (runOnWorker ([&] { return downloadAssetToMemory (server.urlFor ("assets/y"), announced); }).isEmpty());
    // The length that was announced is handed back although the five bytes that came are thrown
    // away.
    EXPECT_EQ (announced, 12);

    // Stored files: written whole, never emptied, read where they are.
    const auto file = data.getChildFile ("assets/stored.dat");
    EXPECT_TRUE (writeStoredAssetFile (file, juce::MemoryBlock ("abc", 3)));
    // An empty block is refused before the file is touched, so the earlier content survives.
    EXPECT_FALSE (writeStoredAssetFile (file, {}));
    EXPECT_EQ (file.loadFileAsString(), "abc");
    EXPECT_EQ (readStoredAssetFile (file), file);
}

TEST_F (ResourceManagerTest, FirstWritesIntoAMissingFolderAllLand)
{
    // A run's first jobs store their files at the same moment into an assets
    // folder that does not exist yet: each must land, whoever makes the folder.
    constexpr int writers = 8, rounds = 10;

    for (int round = 0; round < rounds; ++round)
    {
        // Each round uses a new path with two missing levels, so the folders have to be made again
        // every time.
        const auto folder = data.getChildFile ("assets/round" + juce::String (round) + "/media");
        // Each thread counts this down once and then yields until it reaches zero. The last one to
        // arrive thus releases all eight at nearly the same moment.
        std::atomic<int> waiting { writers }, failed { 0 };
        std::vector<std::thread> threads;

        for (int w = 0; w < writers; ++w)
            threads.emplace_back (
                [&, w]
                {
                    // Released together, so that the folder is made while the others look for it.
                    for (--waiting; waiting.load() > 0;)
                        std::this_thread::yield();

                    if (! writeStoredAssetFile (folder.getChildFile (juce::String (w) + ".dat"),
                                                juce::MemoryBlock ("x", 1)))
                        ++failed;
                });

        // All threads are joined before the first assertion, since a failed ASSERT returns at once
        // and destroying a joinable std::thread ends the process.
        for (auto& thread : threads)
            thread.join();

        ASSERT_EQ (failed.load(), 0) << "round " << round;

        for (int w = 0; w < writers; ++w)
            EXPECT_EQ (folder.getChildFile (juce::String (w) + ".dat").loadFileAsString(), "x");
    }
}

TEST (WorkerPool, StartsOnceRunsQueuedJobsAndStopsWithoutThem)
{
    WorkerPool pool;
    pool.stop(); // never started: returns at once

    // Several workers may append at the same time, so the vector needs a lock while the pool runs.
    std::mutex lock;
    std::vector<int> ran;
    // The number is copied into the job because the job runs after this call has returned. The
    // lock and the vector are captured by reference, so the pool must be stopped before they go
    // out of scope.
    auto job = [&] (int n)
    {
        return [&, n]
        {
            const std::scoped_lock guard (lock);
            ran.push_back (n);
        };
    };

    // Queued while stopped, run after the start.
    for (int n = 0; n < 5; ++n)
        pool.enqueue (job (n));

    EXPECT_EQ (pool.getNumQueuedJobs(), 5);
    pool.start();
    const auto workers = pool.getNumWorkers();
    pool.start();
    EXPECT_EQ (pool.getNumWorkers(), workers);
    // The second start added no workers. hardware_concurrency may return 0 when the number is
    // unknown, and the pool then still has one worker.
    EXPECT_EQ (workers, (int) std::max (1u, std::thread::hardware_concurrency()));

    // This shows that the jobs were taken. The stop after it waits for those still running, and so
    // the vector can be read without the lock.
    pumpMessagesUntil ([&] { return pool.getNumQueuedJobs() == 0; }, 5000);
    pool.stop();
    EXPECT_FALSE (pool.isRunning());
    EXPECT_EQ (pool.getNumWorkers(), 0);

    // Several workers share the queue, so the order in which the jobs finish is not fixed.
    std::sort (ran.begin(), ran.end());
    EXPECT_EQ (ran, (std::vector<int> { 0, 1, 2, 3, 4 }));

    // After a stop, new jobs wait for the next start.
    pool.enqueue (job (9));
    juce::Thread::sleep (50);
    EXPECT_EQ (pool.getNumQueuedJobs(), 1);
    pool.start();
    pumpMessagesUntil ([&] { return pool.getNumQueuedJobs() == 0; }, 5000);
    pool.stop();
    // The vector was sorted before this job was queued, so the new number can only be at its end.
    EXPECT_EQ (ran.back(), 9);
}

TEST (WorkerPool, AStopRacedByAStartStillReturnsAndJobsStillRun)
{
    // Another thread starts the pool again just after a stop has let go of its
    // workers and before they woke: the stop must still see them leave (they
    // used to stay and serve the new start, so the stop waited for ever), and
    // the restarted pool must still run what is queued.
    WorkerPool pool;
    std::atomic<int> ran { 0 };
    std::atomic<bool> finished { false };
    constexpr int rounds = 100;

    // The race runs on a thread of its own, so this one stays free to notice when it takes too
    // long.
    std::thread racer (
        [&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                pool.start();
                // This start and the stop below overlap in an order that changes from round to
                // round, and the job is queued somewhere between them.
                std::thread starter (
                    [&]
                    {
                        pool.start();
                        pool.enqueue ([&] { ++ran; });
                    });
                pool.stop();
                starter.join();
                // If the stop came last, the job is still waiting in a stopped pool. This start
                // makes sure that it runs in either order.
                pool.start();

                // Each round queues one job, so round 0 waits for a count of 1 and round 99 for
                // 100. No job is carried over into the next round.
                while (ran.load() <= round)
                    std::this_thread::yield();
            }

            finished = true;
        });

    if (! pumpMessagesUntil ([&] { return finished.load(); }, 60000))
    {
        // The racer is stuck in a join: end the run here rather than hang the suite.
        std::fprintf (stderr, "a stop raced by a start never returned, or a job never ran (%d of %d)\n", ran.load(),
                      rounds);
        std::abort();
    }

    racer.join();
    pool.stop();
    EXPECT_EQ (ran.load(), rounds);
}

TEST_F (ResourceManagerTest, StoppingThePoolCancelsDownloadsInFlight)
{
    scriptService (makeHeadsetDatabase (server, 4, 0), makeTutorialDatabase (server, 0));
    // The logos arrive one byte at a time, so no download can finish before the stop. What ends
    // them has to be the cancelling.
    server.setScript (obj (
        { { "rules",
            list ({ obj ({ { "path", "/v1.0/resources" },
                           { "responses", list ({ Server::response (200, resourcesReply (server)) }) } }),
                    obj ({ { "path", "/db/resources" },
                           { "responses", list ({ obj ({ { "body", makeHeadsetDatabase (server, 4, 0) } }) }) } }),
                    obj ({ { "prefix", "/assets/" },
                           { "responses",
                             list ({ obj ({ { "body", juce::String::repeatedString ("a", 1000) },
                                            { "drip", obj ({ { "bytes", 1 }, { "interval", 1 } }) } }) }) } }) }) } }));
    auto& manager = makeManager();
    manager.requestStart();
    // Waits until the server has seen the request for the first logo, so that there is a download
    // in flight to cancel.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getRequestsFor ("/assets/brand0.png").size() == 1; }, 20000));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The downloads are told to give up before their threads are joined. In the other order, the
    // join would wait for the slow bodies. The manager goes after both.
    abortWebWork();
    joinWebWorkers();
    ResourceManager::destroyInstance();
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    // Takes the abort back, so that later tests in the same process can use the web again.
    resumeWebWork();

    EXPECT_LT (took, 10000.0); // a 1000-second drip: only a hang fails
    // What had arrived by then is dropped and not stored as a partial file.
    EXPECT_FALSE (data.getChildFile ("assets/brand0.dat").exists());
}

TEST_F (ResourceManagerTest, FiveHundredHeadsetsNeverStallTheMessageThread)
{
    scriptService (makeHeadsetDatabase (server, 20, 500), makeTutorialDatabase (server, 10));
    auto& manager = makeManager();
    MessageThreadHeartbeat heartbeat;
    manager.requestStart();
    // Two databases, 20 logos, 500 headsets with three media each and 10 tutorial media make 1532
    // calls, each delivered on the message thread that the heartbeat watches.
    finish (2 + 20 + 1500 + 10);
    const auto stall = heartbeat.getLongestStallMs();
    heartbeat.stop();

    // finish waits for at least this many calls, so the exact count also rules out extra ones.
    EXPECT_EQ (recorder.calls.size(), 1532);
    EXPECT_LT (stall, 1000.0); // only a hang fails; the benchmark reports the figure
    std::cout << "longest message-thread stall: " << juce::roundToInt (stall) << " ms" << std::endl;

    // A second run in a new process with nothing changed downloads only the two databases.
    server.reset();
    scriptService (makeHeadsetDatabase (server, 20, 500), makeTutorialDatabase (server, 10));
    recorder.calls.clear();
    // The new manager has seen no trigger, as after a fresh start, while the stored files stay
    // where the first run put them.
    makeManager().requestStart();
    finish (2);

    const auto requests = server.getRequests();
    // The version check and the two databases. Every medium already has a file with content and
    // none is flagged, so none of the 1530 is requested.
    EXPECT_EQ (requests.size(), 3);
    EXPECT_EQ (server.getRequestsFor ("/db/resources").size(), 1);
    EXPECT_EQ (server.getRequestsFor ("/db/tutorials").size(), 1);
}

} // namespace ambiro::test
