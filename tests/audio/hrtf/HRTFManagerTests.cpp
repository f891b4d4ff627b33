/*
 * Drives an HRTF manager through loading, fallback, failure and retry, and reads the outcome
 * mostly from the shared state tree. The fixture gives the manager a tree, records its alerts and
 * points web requests at a local port. A typical test copies a SOFA file into the data folder
 * under an id, calls refreshHRTF() with that id, then checks the tree, the current set and the
 * alerts. The web settings and the data folder outlive a single test, so TearDown() restores the
 * one and removes the installed files from the other.
 */
#include "tests/audio/hrtf/HrtfTestSupport.h"

#include "core/AppPaths.h"
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "web/ServiceSettings.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace
{
/** Counts the writes of each key. */
struct KeyRecorder : juce::ValueTree::Listener
{
    // JUCE attaches a listener to one particular ValueTree object, not to the data it shares with
    // others, so the recorder registers on its own member and keeps that alive as long as it
    // listens.
    explicit KeyRecorder (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    ~KeyRecorder() override { tree.removeListener (this); }

    // A key not seen before starts at zero in the map. JUCE calls this when a property is added,
    // removed or takes a different value.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override { ++writes[key]; }

    juce::ValueTree tree;
    std::map<juce::Identifier, int> writes;
};

class HRTFManagerTest : public ::testing::Test
{
protected:
    // The settings are replaced before the manager gets its state, so no load can start with the
    // real service address.
    void SetUp() override
    {
        // A fetch must never reach a real service: requests go to a closed loopback port.
        auto settings = previousSettings;
        settings.baseUrl = "http://127.0.0.1:9/";
        settings.allowInsecureLoopback = true;
        setWebServiceSettings (settings);

        manager.setState (tree);
        manager.setAlertHandler ([this] (const juce::String&, const juce::String& message) { alerts.add (message); });
        dataFolder = AppPaths::getDataFolder();
    }

    void TearDown() override
    {
        setWebServiceSettings (previousSettings);

        for (const auto& name : installed)
            dataFolder.getChildFile (name).deleteFile();
    }

    // The installed file's name is the bare id, without an extension. A failed ASSERT leaves only
    // this function, not the calling test, and a file that was not copied is not listed for
    // deletion.
    void install (const juce::File& source, const juce::String& id)
    {
        ASSERT_TRUE (source.copyFileTo (dataFolder.getChildFile (id)));
        installed.add (id);
    }

    // Read while the fixture is constructed, before SetUp() changes the settings, so it holds what
    // TearDown() must put back.
    const WebServiceSettings previousSettings = getWebServiceSettings();
    // The tests start in mode 1 at level 2, so a fallback to mode 2 at level 0 is visible as a
    // change of both.
    juce::ValueTree tree = makeHrtfState (1, 2);
    HRTFManager manager;
    juce::StringArray alerts;
    juce::File dataFolder;
    juce::StringArray installed;
};

TEST_F (HRTFManagerTest, MeasuredSetPublishesItsFlagsAndFallsBackFromNearField)
{
    install (getMitSofaFile(), "mit-kemar");
    manager.refreshHRTF ("mit-kemar", "image-1");

    EXPECT_EQ (tree[StateKeys::TEMP_HRTFhasNFIR], juce::var (false));
    EXPECT_EQ (tree[StateKeys::TEMP_HRTFhasCFIR], juce::var (false));
    EXPECT_EQ ((int) tree[StateKeys::GameMode], 2);
    EXPECT_EQ ((int) tree[StateKeys::GameModeSonar], 2);
    EXPECT_EQ ((int) tree[StateKeys::AmbiroLevel], 0);
    EXPECT_EQ ((int) tree[StateKeys::TEMP_MaxDistance], 3);
    EXPECT_EQ (tree[StateKeys::CurrentHRTF].toString(), "mit-kemar");
    EXPECT_EQ (tree[StateKeys::CurrentHRTFimageID].toString(), "image-1");
    EXPECT_TRUE (manager.isReady());
    EXPECT_EQ (manager.getFilterRate(), 44100.0f);
    EXPECT_EQ (manager.getFilter (manager.getMeasurementIndices()[0], 0, 2).getNumSamples(), 512);

    manager.setFilterRate (48000.0f);
    // The filter is resampled to the new rate: 512 * 48000 / 44100 is about 557.3, giving 557
    // samples.
    EXPECT_EQ (manager.getFilter (manager.getMeasurementIndices()[0], 0, 2).getNumSamples(), 557);
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (HRTFManagerTest, ModeWithItsSetPresentIsKept)
{
    install (getSofaFixture ("full.sofa"), "full");
    manager.refreshHRTF ("full", {});

    // Both additional sets are present, so the starting mode 1 and level 2 survive the load.
    EXPECT_EQ ((int) tree[StateKeys::GameMode], 1);
    EXPECT_EQ ((int) tree[StateKeys::AmbiroLevel], 2);
    EXPECT_EQ (tree[StateKeys::TEMP_HRTFhasNFIR], juce::var (true));
    EXPECT_EQ (tree[StateKeys::TEMP_HRTFhasCFIR], juce::var (true));
    EXPECT_EQ (manager.getFilter (0, 0, 1).getNumSamples(), 200);

    // A file without the additional sets moves the listener to the main set.
    tree.setProperty (StateKeys::GameMode, 0, nullptr);
    // The mode was just set to 0, so ending at 2 shows that the load moved it and that it is not
    // left over from before.
    install (getSofaFixture ("near_count_mismatch.sofa"), "no-extra");
    manager.refreshHRTF ("no-extra", {});
    EXPECT_EQ ((int) tree[StateKeys::GameMode], 2);
    EXPECT_EQ ((int) tree[StateKeys::AmbiroLevel], 0);
}

// Runs four files in three modes at three levels, 36 loads in all. Each one gets a fresh tree and
// manager, so no result depends on an earlier load.
TEST (HRTFManagerFallback, FileWithoutEitherAdditionalSetFallsBackToTheMainSetAtLevelZero)
{
    struct File
    {
        const char* name;
        bool nearField;
        bool extra;
    };

    const File files[] = {
        { "plain.sofa", false, false },
        { "near_only.sofa", true, false },
        { "extra_only.sofa", false, true },
        { "full.sofa", true, true },
    };

    for (const auto& file : files)
    {
        for (int mode = 0; mode <= 2; ++mode)
        {
            for (int level = 0; level <= 2; ++level)
            {
                const auto what = juce::String (file.name) + " in mode " + juce::String (mode) + " at level "
                                  + juce::String (level);
                auto tree = makeHrtfState (mode, level);
                HRTFManager manager;
                manager.setState (tree);
                ASSERT_TRUE (manager.loadSofa (getSofaFixture (file.name).getFullPathName())) << what;

                // Both additional sets are required, whatever the current mode. With
                // near_only.sofa even mode 1 goes to mode 2 at level 0, although the near-field
                // flag is still published as true.
                const bool keeps = file.nearField && file.extra;
                EXPECT_EQ ((int) tree[StateKeys::GameMode], keeps ? mode : 2) << what;
                EXPECT_EQ ((int) tree[StateKeys::GameModeSonar], keeps ? mode : 2) << what;
                EXPECT_EQ ((int) tree[StateKeys::AmbiroLevel], keeps ? level : 0) << what;
                EXPECT_EQ (tree[StateKeys::TEMP_HRTFhasNFIR], juce::var (file.nearField)) << what;
                EXPECT_EQ (tree[StateKeys::TEMP_HRTFhasCFIR], juce::var (file.extra)) << what;
                EXPECT_EQ ((int) tree[StateKeys::TEMP_MaxDistance], 3) << what;
            }
        }
    }
}

TEST_F (HRTFManagerTest, SameIdAgainWritesNothing)
{
    install (getSofaFixture ("plain.sofa"), "plain");
    manager.refreshHRTF ("plain", "a");
    const auto generation = manager.getLoadGeneration();

    // Attached after the first load, so it sees only what the second call does. The unchanged load
    // generation shows that the set was not loaded again.
    KeyRecorder recorder (tree);
    manager.refreshHRTF ("plain", "a");
    EXPECT_TRUE (recorder.writes.empty());
    EXPECT_EQ (manager.getLoadGeneration(), generation);
}

TEST_F (HRTFManagerTest, FailedLoadKeepsTheSetAndTheIdAndTellsTheUser)
{
    install (getSofaFixture ("full.sofa"), "good");
    install (getSofaFixture ("three_receivers.sofa"), "bad");
    manager.refreshHRTF ("good", "img");
    // Kept to show that the failed load leaves the very same set in place rather than an equal
    // replacement.
    const auto set = manager.getCurrentSet();

    manager.refreshHRTF ("bad", "img2");

    EXPECT_EQ (manager.getCurrentSet(), set);
    EXPECT_EQ (manager.getCurrentHrtfId(), "good");
    EXPECT_EQ (tree[StateKeys::CurrentHRTF].toString(), "good");
    EXPECT_EQ (tree[StateKeys::CurrentHRTFimageID].toString(), "img");
    EXPECT_EQ (alerts.size(), 1);
    EXPECT_TRUE (alerts[0].endsWith (" D3DHRF"));
}

TEST_F (HRTFManagerTest, MissingFileThatCannotBeFetchedTellsTheUser)
{
    // The fetch runs on a worker, which reads and writes the tree through the message thread.
    manager.refreshHRTF ("never-downloaded", "img");
    // Messages must be pumped while waiting: the worker needs the message thread, so a plain
    // blocking wait would hold it up. The wait gives up after 20 seconds.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! manager.hasRunningWorkers(); }, 20000));
    manager.shutdown();
    // Delivers messages that are still queued after the worker has ended, before the results are
    // checked.
    pumpMessages (50);

    EXPECT_EQ (manager.getCurrentSet(), nullptr);
    EXPECT_FALSE (tree.hasProperty (StateKeys::CurrentHRTF));
    // The requested ids are kept under the recovery keys, while the current id stays unset because
    // nothing was loaded.
    EXPECT_EQ (tree[StateKeys::TEMP_RecoverHrtfId].toString(), "never-downloaded");
    EXPECT_EQ (tree[StateKeys::TEMP_RecoverHrtfImageId].toString(), "img");
    EXPECT_EQ (alerts.size(), 1);
}

TEST_F (HRTFManagerTest, IdsThatAreNotPlainNamesAreRefused)
{
    // A valid file is placed next to the data folder, so the first two ids name something loadable
    // and only the check of the id can stop them. It is not in the installed list and is deleted
    // at the end of the test.
    const auto outside = dataFolder.getSiblingFile ("outside.sofa");
    ASSERT_TRUE (getSofaFixture ("plain.sofa").copyFileTo (outside));

    for (const auto& id : { juce::String ("../outside.sofa"), outside.getFullPathName(), juce::String (".hidden") })
    {
        manager.refreshHRTF (id, {});
        EXPECT_EQ (manager.getCurrentSet(), nullptr) << id;
    }

    EXPECT_FALSE (tree.hasProperty (StateKeys::CurrentHRTF));
    // A refused id is not noted for recovery either, unlike a plain id whose file is missing.
    EXPECT_FALSE (tree.hasProperty (StateKeys::TEMP_RecoverHrtfId));
    outside.deleteFile();
}

TEST_F (HRTFManagerTest, OverrideNeedsAnAbsolutePath)
{
    install (getSofaFixture ("plain.sofa"), "plain");

    // A relative override is ignored: the id decides.
    tree.setProperty (StateKeys::TEMP_HRTFOverride, "full.sofa", nullptr);
    manager.refreshHRTF ("plain", {});
    // The sample count tells which file was loaded: 32 for plain.sofa, 256 for full.sofa.
    EXPECT_EQ (manager.getCurrentSet()->numSamples, 32);

    // An absolute one replaces the file, even for the same id.
    tree.setProperty (StateKeys::TEMP_HRTFOverride, getSofaFixture ("full.sofa").getFullPathName(), nullptr);
    manager.refreshHRTF ("plain", {});
    EXPECT_EQ (manager.getCurrentSet()->numSamples, 256);
    EXPECT_EQ (tree[StateKeys::CurrentHRTF].toString(), "plain");

    // A missing override file is not fetched.
    tree.setProperty (StateKeys::TEMP_HRTFOverride, "/nonexistent/override.sofa", nullptr);
    manager.refreshHRTF ("other", {});
    // The set loaded before stays in use, and the failed override accounts for the only alert of
    // this test.
    EXPECT_EQ (manager.getCurrentSet()->numSamples, 256);
    EXPECT_FALSE (tree.hasProperty (StateKeys::TEMP_RecoverHrtfId));
    EXPECT_EQ (alerts.size(), 1);

    // Clearing the override brings the data-folder file back.
    tree.setProperty (StateKeys::TEMP_HRTFOverride, "", nullptr);
    manager.refreshHRTF ("plain", {});
    EXPECT_EQ (manager.getCurrentSet()->numSamples, 32);
}

TEST_F (HRTFManagerTest, NotReadyWithoutAFilterRateOrSet)
{
    EXPECT_FALSE (manager.isReady());
    // Asking for a filter before a set is loaded yields an empty pair instead of failing.
    EXPECT_EQ (manager.getFilter (0, 0, 2).getNumChannels(), 0);

    ASSERT_TRUE (manager.loadSofa (getSofaFixture ("plain.sofa").getFullPathName()));
    EXPECT_TRUE (manager.isReady());
    // The set is still loaded; a rate of zero alone makes the manager not ready.
    manager.setFilterRate (0.0f);
    EXPECT_FALSE (manager.isReady());

    EXPECT_FALSE (manager.loadSofa ({}));
    EXPECT_FALSE (manager.loadSofa (getSofaFixture ({}).getFullPathName()));
}

TEST_F (HRTFManagerTest, RetryTimerStartsAnUpdateAfterAnHourAtMostFifteenTimes)
{
    // Atomic because the job may run on another thread than the test.
    std::atomic<int> jobs { 0 };
    manager.setBackgroundJob ([&jobs] (HRTFManager&) { ++jobs; });

    // Seventeen cycles go two past the limit of fifteen. Cycle 14 raises the count from 14 to 15;
    // in cycles 15 and 16 the timer still arms and runs out, but no job starts.
    for (int cycle = 0; cycle < 17; ++cycle)
    {
        manager.noteBackgroundUpdateFailed();
        ASSERT_TRUE (manager.isRetryTimerRunning());
        EXPECT_EQ (manager.getRetryTimerTicks(), 0);

        // The ticks are made by hand, so the test need not wait an hour. After 3601 of them no new
        // job may have started, so the count still equals that of the earlier cycles.
        for (int tick = 0; tick < 3601; ++tick)
            manager.timerCallback();

        // Called before the count is read. It does not disarm the retry: the next tick still
        // starts the job.
        manager.shutdown();
        EXPECT_EQ (jobs.load(), std::min (cycle, 15));

        manager.timerCallback(); // the 3602nd tick
        manager.shutdown();
        EXPECT_FALSE (manager.isRetryTimerRunning());
        EXPECT_EQ (jobs.load(), std::min (cycle + 1, 15));
    }

    EXPECT_EQ (manager.getUpdateAttempts(), 15);
    EXPECT_EQ (tree[StateKeys::TEMP_internalNotification], juce::var (3));
}

TEST_F (HRTFManagerTest, FailureWhileTheRetryIsArmedKeepsItArmedAndSaysNothingMore)
{
    manager.noteBackgroundUpdateFailed();
    ASSERT_TRUE (manager.isRetryTimerRunning());
    EXPECT_EQ (alerts.size(), 1);

    for (int tick = 0; tick < 100; ++tick)
        manager.timerCallback();

    // A second failure must not restart the countdown: the tick count stays at 100 and no second
    // alert appears. Otherwise repeated failures could put off the retry forever.
    manager.noteBackgroundUpdateFailed();
    EXPECT_TRUE (manager.isRetryTimerRunning());
    EXPECT_TRUE (manager.isTimerRunning());
    EXPECT_EQ (manager.getRetryTimerTicks(), 100);
    EXPECT_EQ (alerts.size(), 1);

    // Success ends both the armed state and the underlying JUCE timer.
    manager.noteBackgroundUpdateSucceeded();
    EXPECT_FALSE (manager.isRetryTimerRunning());
    EXPECT_FALSE (manager.isTimerRunning());
}
} // namespace
} // namespace ambiro::test
