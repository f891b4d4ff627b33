// The start-up readers over a generated data folder: the stored databases are
// parsed, every stored asset reaches the listeners on the message thread, and
// missing pieces are flagged for the next update.

#include "core/AppPaths.h"
#include "core/TutorialDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/HeadsetFixture.h"
#include "web/ResourceReaders.h"

#include <gtest/gtest.h>

namespace ambiro
{
using namespace test;

namespace
{
// Turns each callback into one line of text in calls, such as "left hs-0005" or "tutorial first",
// so a test can count and look up deliveries without keeping their bytes.
struct Recorder final
    : ResourceManager::ResourceManagerListener
    , ResourceManager::ResourceManagerTutorialListener
{
    void assetLoaded (juce::String name, juce::MemoryBlock bytes) override { add ("asset " + name, bytes); }
    // The empty block fails the non-empty check in add, so a database callback during these tests
    // is itself reported as a failure; tutorialDatabaseChanged works the same way.
    void headsetDatabaseChanged (HeadsetDatabase) override { add ("database", {}); }
    void headphoneEqLoaded (juce::ValueTree, juce::String uid, juce::MemoryBlock bytes, bool left) override
    {
        add ((left ? "left " : "right ") + uid, bytes);
    }
    void tutorialAssetLoaded (juce::String id, juce::MemoryBlock bytes) override { add ("tutorial " + id, bytes); }
    void tutorialDatabaseChanged (TutorialDatabase) override { add ("tutorials", {}); }

    // Both checks use EXPECT, so a call on the wrong thread or without bytes is reported by its
    // text and still recorded.
    void add (const juce::String& call, const juce::MemoryBlock& bytes)
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread()) << call;
        EXPECT_FALSE (bytes.isEmpty()) << call;
        calls.add (call);
    }

    juce::StringArray calls;
};

class ResourceReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = AppPaths::getDataFolder();
        clean();
        // The manager is a singleton, so the old instance has to go before getInstance can hand
        // out one without the versions, flags and listeners of an earlier test.
        ResourceManager::destroyInstance();
        manager = &ResourceManager::getInstance();
        manager->addListener (&recorder);
        manager->addTutorialListener (&recorder);
    }

    // The order matters: queued jobs are drained before the manager and the files go away. The
    // tutorial database is reached through a shared reference, so it is emptied by hand or its
    // entries would show up in the next test.
    void TearDown() override
    {
        waitForJobs();
        ResourceManager::destroyInstance();
        clean();
        getTutorialDatabase() = {};
    }

    void clean()
    {
        data.getChildFile ("assets").deleteRecursively();
        data.getChildFile ("resources.dat").deleteFile();
        data.getChildFile ("tutorialresources.dat").deleteFile();
    }

    // An idle pool does not prove that the callbacks have arrived, since they are delivered on the
    // message thread. A test that knows its total passes it and waits for that many calls too; the
    // default of -1 waits for the pool alone. The result of the wait is dropped, so a timeout
    // shows up in the expectations that follow.
    void waitForJobs (int expectedCalls = -1)
    {
        pumpMessagesUntil (
            [&] {
                return manager->pool.getNumQueuedJobs() == 0
                       && (expectedCalls < 0 || recorder.calls.size() >= expectedCalls);
            },
            20000);
        // Pumps a little longer so that a surplus call can still arrive and upset an exact count.
        pumpMessages (20);
    }

    // A failed ASSERT leaves only this helper, and the test goes on. With an empty block, JUCE's
    // replaceWithData deletes the target instead of writing a file of zero length.
    void writeAsset (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (
            data.getChildFile ("assets").getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()));
    }

    juce::File data;
    ResourceManager* manager = nullptr;
    Recorder recorder;
};
} // namespace

TEST_F (ResourceReaderTest, StoredDatabaseAndAssetsReachTheListeners)
{
    const auto fixture = makeFixtureDatabase (40, true);
    ASSERT_TRUE (data.getChildFile ("resources.dat").replaceWithText (toDatabaseFileText (fixture)));
    ASSERT_TRUE (data.getChildFile ("assets").createDirectory());

    for (const auto& brand : fixture.brands)
        writeAsset (juce::String (brand.uid.value) + ".dat", brand.pictureData);

    for (const auto& headset : fixture.headsets)
    {
        const juce::String uid (headset.uid.value);
        writeAsset (uid + "_1x.dat", headset.pictureData);
        writeAsset (uid + "_left.dat", headset.leftCorrectionData);
        if (uid != "hs-0005") // one response missing
            writeAsset (uid + "_right.dat", headset.rightCorrectionData);
    }
    writeAsset ("hs-0006_1x.dat", {}); // one picture empty

    HeadsetDatabase database;
    readHeadsetDatabase (*manager, database);

    EXPECT_EQ (database.headsets.size(), 40u);
    EXPECT_EQ (database.brands.size(), 20u);
    EXPECT_EQ (database.headsets[17].name.value, fixture.headsets[17].name.value);
    EXPECT_EQ (database.headsets[17].metadata.value, fixture.headsets[17].metadata.value);
    EXPECT_TRUE (manager->headsetDatabaseRead.load());
    EXPECT_EQ (manager->getResourceVersions()["headphones"], "2026.12.1");
    EXPECT_EQ (manager->getHeadsetDatabaseCopy().headsets.size(), 40u);

    // 20 brand pictures, 39 headset pictures without hs-0006, 40 left responses and 39 right ones
    // without hs-0005: 138 calls.
    const auto expected = 20 + 39 + 40 + 39;
    waitForJobs (expected);
    EXPECT_EQ (recorder.calls.size(), expected);
    EXPECT_TRUE (recorder.calls.contains ("asset br-03"));
    // A headset picture is announced under the bare uid, without the "_1x" of its file name.
    EXPECT_TRUE (recorder.calls.contains ("asset hs-0017"));
    EXPECT_TRUE (recorder.calls.contains ("left hs-0005"));
    EXPECT_FALSE (recorder.calls.contains ("right hs-0005"));
    EXPECT_FALSE (recorder.calls.contains ("asset hs-0006"));
    EXPECT_TRUE (manager->headsetDataMissing.load()) << "the next update fetches what is missing";
}

TEST_F (ResourceReaderTest, UidsThatAreNotPlainNamesNeverBecomePaths)
{
    auto fixture = makeFixtureDatabase (2, true);
    // Joined to the assets folder, this uid would give "assets/../outside_1x.dat", which is the
    // file planted in the data folder below. A reader that built the path would therefore find
    // real bytes and report them.
    fixture.headsets[0].uid.value = "../outside";
    fixture.brands[0].uid.value = "a/b";
    ASSERT_TRUE (data.getChildFile ("resources.dat").replaceWithText (toDatabaseFileText (fixture)));
    ASSERT_TRUE (data.getChildFile ("assets").createDirectory());
    ASSERT_TRUE (data.getChildFile ("outside_1x.dat").replaceWithData ("x", 1));

    HeadsetDatabase database;
    readHeadsetDatabase (*manager, database);
    // No count is passed, because the test is about which calls must not come, not how many do.
    waitForJobs();

    for (const auto& call : recorder.calls)
        EXPECT_FALSE (call.contains ("outside") || call.contains ("a/b")) << call;
    // clean() does not know this file, so the test removes it itself.
    data.getChildFile ("outside_1x.dat").deleteFile();
}

TEST_F (ResourceReaderTest, MissingFilesAndFoldersEmptyTheVersions)
{
    {
        HeadsetDatabase database;
        // A marker value: it survives only if the read does not touch the database it was given.
        database.version.value = "kept";
        readHeadsetDatabase (*manager, database);
        EXPECT_EQ (database.version.value, "kept") << "no file leaves the database as it was";
        EXPECT_EQ (manager->getResourceVersions()["headphones"], "");
        EXPECT_TRUE (manager->headsetDatabaseRead.load());
        EXPECT_FALSE (data.getChildFile ("assets").exists());
    }
    {
        // Starts from a non-empty version, so the empty one expected below must have been written
        // by the read. The database parses and yields its 3 headsets, yet the version is still
        // cleared because the assets are missing.
        manager->setResourceVersion ("headphones", "old");
        ASSERT_TRUE (
            data.getChildFile ("resources.dat").replaceWithText (toDatabaseFileText (makeFixtureDatabase (3, false))));
        HeadsetDatabase database;
        readHeadsetDatabase (*manager, database);
        EXPECT_EQ (database.headsets.size(), 3u);
        EXPECT_TRUE (data.getChildFile ("assets").isDirectory()) << "the folder is made";
        EXPECT_TRUE (manager->headsetDataMissing.load());
        EXPECT_EQ (manager->getResourceVersions()["headphones"], "");
    }

    readTutorialDatabase (*manager);
    EXPECT_TRUE (manager->tutorialDatabaseRead.load());
    EXPECT_EQ (manager->getResourceVersions()["tutorials"], "");
}

TEST_F (ResourceReaderTest, StoredTutorialMediaReachTheListeners)
{
    // The key t0.id appears twice, and the later row does not replace the earlier one: three
    // tutorials are expected, with media announced for both "first" and "third". No file is
    // written for "second", which is what raises tutorialDataMissing.
    ASSERT_TRUE (data.getChildFile ("tutorialresources.dat")
                     .replaceWithText ("ver,s,7.2,0\nnum_sections,i,1,0\nnum_tutorials,i,3,0\n"
                                       "s0.id,s,basics,0\n"
                                       "t0.id,s,first,0\nt1.id,s,second,0\nt0.id,s,third,0\n"));
    ASSERT_TRUE (data.getChildFile ("assets").createDirectory());
    writeAsset ("first.dat", makeEqBytes (1));
    writeAsset ("third.dat", makeEqBytes (3));

    readTutorialDatabase (*manager);
    waitForJobs (2);

    EXPECT_EQ (getTutorialDatabase().tutorials.size(), 3u);
    EXPECT_EQ (manager->getResourceVersions()["tutorials"], "7.2");
    // Sorted so that the comparison does not depend on the order in which the media were
    // delivered.
    recorder.calls.sort (false);
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "tutorial first", "tutorial third" }));
    EXPECT_TRUE (manager->tutorialDataMissing.load());
}

} // namespace ambiro
