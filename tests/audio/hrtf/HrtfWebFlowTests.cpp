// The HRTF manager's web paths against the loopback server: the background
// profile update and its retry, and a new user's whole road from sign-in to
// rendering with the downloaded file.

#include "tests/audio/hrtf/HrtfTestSupport.h"
#include "tests/web/WebTestSupport.h"

#include "audio/hrtf/BinauralRenderer.h"
#include "audio/hrtf/HrtfSelection.h"
#include "core/AppPaths.h"
#include "core/StateTree.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
#include "web/SignInRequests.h"
#include "web/StatusCheck.h"

namespace ambiro::test
{
namespace
{
// The ambiro id is derived from the HRTF id, so a test can tell whether the ids stored in the
// user's record belong to the same entry.
juce::var catalogueEntry (const juce::String& imageId, const juce::String& hrtfId)
{
    return obj (
        { { "name", "photo" }, { "img_id", imageId }, { "hrtf_id", hrtfId }, { "ambiro_id", "amb-" + hrtfId } });
}

// A successful reply with two entries: the first repeats the "h-old" entry that the fixture's user
// already has, the second brings newId. The selection info points at index 1, the new one, and the
// file URLs lead back to the loopback server.
juce::var pullReply (const Server& server, const juce::String& newId)
{
    return obj (
        { { "status_code", 200 },
          { "return_code", 1 },
          { "profile_info", obj ({ { "image_info", list ({ obj ({ { "name", "left" }, { "img_id", "i0" } }),
                                                           obj ({ { "name", "right" }, { "img_id", "i1" } }) }) } }) },
          { "urls", list ({ obj ({ { "img_id", "i0" },
                                   { "hrtf_id", "h-old" },
                                   { "ambiro_id", "amb-h-old" },
                                   { "hrtf_url", server.urlFor ("files/h-old") } }),
                            obj ({ { "img_id", "i1" },
                                   { "hrtf_id", newId },
                                   { "ambiro_id", "amb-" + newId },
                                   { "hrtf_url", server.urlFor ("files/" + newId) } }) }) },
          { "hrtf_selection_info", obj ({ { "img_id", "i1" }, { "urls_index", 1 } }) } });
}

// One scripted path of the server with the responses it gives.
juce::var rule (const juce::String& path, juce::Array<juce::var> responses)
{
    return obj ({ { "path", path }, { "responses", responses } });
}

// Gives each test a signed-in user with one HRTF, a manager on that state and a server for its
// requests. The record, state and manager are shared by the test body and the callbacks, so
// TearDown has to end the workers before these members go away.
class HrtfWebFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state = makeHrtfState (1, 2);
        // A raw pointer to a reference-counted object. The var stored in UserArray below keeps it
        // alive, so record is valid only while the state holds that array.
        record = new juce::DynamicObject();
        record->setProperty (StateKeys::user_id, "player@example.org");
        record->setProperty (StateKeys::hrtfs, list ({ catalogueEntry ("i0", "h-old") }));
        // Index 0 selects "h-old", so a later index of 1 proves that the update moved the
        // selection.
        record->setProperty (StateKeys::curr_hrtf, 0);
        state.setProperty (StateKeys::UserArray, list ({ juce::var (record) }), nullptr);
        state.setProperty (StateKeys::CurrentUser, 0, nullptr);

        manager.setState (state);
        // Alerts are collected instead of shown, which lets the tests count them.
        manager.setAlertHandler ([this] (const juce::String&, const juce::String& message) { alerts.add (message); });
        // The starter is set through a free function and captures this, so it must be cleared
        // before the fixture is destroyed.
        setProfileUpdateStarter ([this] (const juce::String& a, const juce::String& b)
                                 { manager.beginBackgroundHRTFUpdate (a, b); });
    }

    void TearDown() override
    {
        // Messages are pumped while waiting, since a worker may need the message thread to finish.
        // Only then is the manager shut down and the starter cleared.
        pumpMessagesUntil ([this] { return ! manager.hasRunningWorkers(); }, 30000);
        manager.shutdown();
        setProfileUpdateStarter (nullptr);

        // Downloads are stored in the data folder under their HRTF id. They are deleted after the
        // workers have ended, so that no worker writes one again.
        for (const auto* name : { "h-new", "h-old", "mit-user" })
            AppPaths::getDataFolder().getChildFile (name).deleteFile();
    }

    // Starts an update and returns when it has ended or 30 seconds have passed. The extra 50 ms
    // deliver messages that were still queued at the end, including one that would start another
    // update.
    void runUpdate()
    {
        manager.beginBackgroundHRTFUpdate ({}, {});
        EXPECT_TRUE (pumpMessagesUntil ([this] { return ! manager.isBackgroundUpdateRunning(); }, 30000));
        pumpMessages (50);
    }

    Server server;
    // The settings take their address from server, so server must be declared first. Members are
    // destroyed in reverse order, so the settings also go before the server does.
    ScopedWebSettings settings { server.getBaseUrl() };
    juce::ValueTree state;
    juce::DynamicObject* record = nullptr;
    HRTFManager manager;
    juce::StringArray alerts;
};
} // namespace

TEST_F (HrtfWebFlowTest, AnUpdateSelectsTheNewestEntryAndDoesNotStartItselfAgain)
{
    AlertCommandRecorder commands;
    // The download serves a real SOFA file, so the new entry can be loaded and selected like a
    // user's own.
    const auto mit = getMitSofaFile().getFullPathName();

    // The status check that ends the update reports a newer profile again.
    server.setScript (obj (
        { { "rules",
            list ({ rule ("/pull-client/v1.1", { Server::response (200, pullReply (server, "h-new")) }),
                    rule ("/files/h-new", { obj ({ { "file", mit } }) }),
                    rule ("/status-check/v1.0",
                          { Server::response (
                              200,
                              obj ({ { "ambiro_update_info", obj ({ { "status_code", 403 }, { "return_code", 2 } }) },
                                     { "user_hrtf_info",
                                       obj ({ { "pull_allowed", 9 }, { "pull_requested", 1 } }) } })) }) }) } }));
    runUpdate();

    // The status check again reports a profile to fetch, and the fixture's starter would run an
    // update for it. A single pull and a single status check show that this did not become a loop.
    EXPECT_EQ (server.getRequestsFor ("/pull-client/v1.1").size(), 1);
    EXPECT_EQ (server.getRequestsFor ("/status-check/v1.0").size(), 1);
    EXPECT_EQ ((int) bodyOf (server.getRequestsFor ("/pull-client/v1.1")[0])["send_generic_hrtf"], 0);

    // Every id comes from the newest entry.
    EXPECT_EQ ((int) record->getProperty (StateKeys::curr_hrtf), 1);
    EXPECT_EQ (record->getProperty (StateKeys::curr_hrtf_id).toString(), "h-new");
    EXPECT_EQ (record->getProperty (StateKeys::curr_img_id).toString(), "i1");
    EXPECT_EQ (record->getProperty (StateKeys::curr_ambiro_id).toString(), "amb-h-new");

    EXPECT_EQ (state[StateKeys::CurrentHRTF].toString(), "h-new");
    EXPECT_EQ (state[StateKeys::CurrentHRTFimageID].toString(), "i1");
    // The state started at level 2; selecting the new entry sets the level to 0.
    EXPECT_EQ ((int) state[StateKeys::AmbiroLevel], 0);
    EXPECT_FALSE ((bool) state[StateKeys::TEMP_internalRibbonShow]);
    EXPECT_FALSE ((bool) state[StateKeys::TEMP_internalRibbonLocked]);
    EXPECT_FALSE ((bool) state[StateKeys::TEMP_ambiroUpdateInProgress]);
    EXPECT_TRUE ((bool) state[StateKeys::TEMP_ResetAudioCheckTimer]);
    EXPECT_FALSE (manager.isRetryTimerRunning());
    EXPECT_TRUE (alerts.isEmpty());
    // The save command arrives as a message, so the test pumps until it has been recorded at least
    // once.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return commands.count (CommandIds::SaveLocalUserData) >= 1; }));
}

TEST_F (HrtfWebFlowTest, AFailedUpdateArmsTheRetryAndAFailedRetryKeepsItArmed)
{
    // Each pull gets a 502 with an HTML body, so there is no JSON reply to read and no update can
    // succeed.
    server.serve ("/pull-client/v1.1", { obj ({ { "status", 502 }, { "body", "<html>gateway</html>" } }) });

    runUpdate();
    EXPECT_TRUE (manager.isRetryTimerRunning());
    EXPECT_EQ (alerts.size(), 1);
    EXPECT_EQ (server.getRequestsFor ("/pull-client/v1.1").size(), 2);        // the pull's own second attempt
    EXPECT_EQ (record->getProperty (StateKeys::curr_hrtf_id).toString(), ""); // ids stay as they were
    EXPECT_FALSE ((bool) state[StateKeys::TEMP_ambiroUpdateInProgress]);

    // Another failure while armed: still armed, nothing said again.
    runUpdate();
    // The pull count is now 4, two for each update, but the alert count stays at 1 because the
    // retry was already armed.
    EXPECT_TRUE (manager.isRetryTimerRunning());
    EXPECT_EQ (alerts.size(), 1);

    // An hour later the retry runs, fails and arms again.
    for (int tick = 0; tick < 3602; ++tick)
        manager.timerCallback();

    // The direct timerCallback calls above replace the real wait; the retry they start still runs
    // in the background and has to be awaited.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! manager.isBackgroundUpdateRunning(); }, 30000));
    pumpMessages (50);
    // One retry was started, and the tick count is back at 0 for the next hour.
    EXPECT_EQ (manager.getUpdateAttempts(), 1);
    EXPECT_TRUE (manager.isRetryTimerRunning());
    EXPECT_EQ (manager.getRetryTimerTicks(), 0);
    // The failed retry raises a second alert, unlike the failure while the timer was armed. Three
    // updates with two pulls each make 6 requests.
    EXPECT_EQ (alerts.size(), 2);
    EXPECT_EQ (server.getRequestsFor ("/pull-client/v1.1").size(), 6);
}

TEST_F (HrtfWebFlowTest, OnlyOneUpdateRunsAtATime)
{
    // Atomic, because the job counts on a worker thread while the test reads on its own.
    std::atomic<int> jobs { 0 };
    manager.setBackgroundJob (
        [&jobs] (HRTFManager&)
        {
            ++jobs;
            // The sleep keeps the first job running while the next two calls arrive; with a job
            // that ended at once they could start jobs of their own.
            juce::Thread::sleep (300);
        });

    manager.beginBackgroundHRTFUpdate ({}, {});
    manager.beginBackgroundHRTFUpdate ({}, {});
    manager.beginBackgroundHRTFUpdate ({}, {});
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! manager.isBackgroundUpdateRunning(); }, 10000));
    EXPECT_EQ (jobs.load(), 1);

    // The block ends with the job: once the first update is over, a new call runs again.
    manager.beginBackgroundHRTFUpdate ({}, {});
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! manager.isBackgroundUpdateRunning(); }, 10000));
    EXPECT_EQ (jobs.load(), 2);
}

// Walks through sign-in, status check, pull, download and selection in the order a new user meets
// them, then compares the rendered sound. Each step leaves in the state or the data folder what
// the next one reads.
TEST (HrtfWebEndToEnd, SignInToRenderingWithTheDownloadedFile)
{
    Server server;
    ASSERT_TRUE (server.isRunning());
    ScopedWebSettings settings (server.getBaseUrl());

    const auto success = obj ({ { "status_code", 200 }, { "return_code", 1 } });
    const auto pull
        = obj ({ { "status_code", 200 },
                 { "profile_info",
                   obj ({ { "image_info", list ({ obj ({ { "name", "ears" }, { "img_id", "img-1" } }) }) } }) },
                 { "urls", list ({ obj ({ { "img_id", "img-1" },
                                          { "hrtf_id", "mit-user" },
                                          { "ambiro_id", "amb-1" },
                                          { "hrtf_url", server.urlFor ("files/mit.sofa") } }) }) },
                 { "hrtf_selection_info", obj ({ { "img_id", "img-1" }, { "urls_index", 0 } }) } });

    server.setScript (obj (
        { { "rules",
            list ({ rule ("/user-login/v1.0", { Server::response (200, success) }),
                    rule ("/status-check/v1.0",
                          { Server::response (200,
                                              obj ({ { "user_hrtf_info", obj ({ { "status_code", 200 },
                                                                                { "return_code", 1 },
                                                                                { "hrtf_allowed", 5 },
                                                                                { "hrtf_requested", 1 },
                                                                                { "pull_allowed", 20 },
                                                                                { "pull_requested", 1 } }) } })) }),
                    rule ("/pull-client/v1.1", { Server::response (200, pull) }),
                    rule ("/files/mit.sofa", { obj ({ { "file", getMitSofaFile().getFullPathName() } }) }) }) } }));

    auto state = makeHrtfState (2, 0);
    // The shared instance, not a local manager, is used here, and the selection made through the
    // state must reach it for the render below to match.
    auto& manager = HRTFManager::getInstance();
    manager.setState (state);

    // Sign-in with the PIN, then the user's record as the setup makes it.
    ApiClientConfig signIn;
    signIn.userId = "player@example.org";
    signIn.otp = "123456";
    // The request runs on a worker thread, away from the message thread on which the test itself
    // runs.
    ASSERT_EQ ((int) runOnWorker ([&] { return postUserSignIn (signIn); })["return_code"], 1);

    // The record starts without a catalogue or selection; the pull reply has to create both. As in
    // the fixture, the state's array owns it.
    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, "player@example.org");
    state.setProperty (StateKeys::UserArray, list ({ juce::var (record) }), nullptr);
    state.setProperty (StateKeys::CurrentUser, 0, nullptr);

    // The QR step's worker: status check, pull, download, selection of the last entry.
    const auto selected = runOnWorker (
        [&]
        {
            runStatusCheck (state);
            const auto reply = requestHrtfPull (PullReason::FirstTimeSetup, state, {});

            // The order matters and || stops at the first failure: the reply is checked before it
            // is applied, and it must be applied before the download, which gets only the state
            // and finds its entry there.
            if (! isJsonObject (reply)
                || checkPullReply (PullReason::FirstTimeSetup, state, reply, {}) != ApiResultCode::Success
                || applyPullReply (PullReason::FirstTimeSetup, state, reply, {}) != ApiResultCode::Success
                || downloadHrtfFile (PullReason::FirstTimeSetup, state, nullptr, {}) != ApiResultCode::Success)
                return false;

            // The index is read on the message thread. The result is optional, so it is tested for
            // a value before it is used.
            const auto last = callOnMessageThread<int> ([&] { return getNewestHrtfIndex (state); });
            return last.has_value() && selectUserHrtf (state, *last);
        });

    ASSERT_TRUE (selected);
    pumpMessages (50);

    // 20 pulls allowed minus 1 requested, from the status check, leaves 19.
    EXPECT_EQ ((int) state[StateKeys::CurrentUserPullsLeft], 19);
    EXPECT_EQ (state[StateKeys::CurrentHRTF].toString(), "mit-user");
    EXPECT_EQ (state[StateKeys::CurrentHRTFimageID].toString(), "img-1");
    EXPECT_EQ (record->getProperty (StateKeys::curr_ambiro_id).toString(), "amb-1");

    const auto stored = AppPaths::getDataFolder().getChildFile ("mit-user");
    ASSERT_TRUE (stored.existsAsFile());
    // An equal size shows that the download was stored in full.
    EXPECT_EQ (stored.getSize(), getMitSofaFile().getSize());

    // The renderer's filters come from the downloaded file: its output equals
    // that of a renderer on the packaged file itself.
    HRTFManager reference;
    reference.setState (makeHrtfState (2, 0));
    ASSERT_TRUE (reference.loadSofa (getMitSofaFile().getFullPathName()));

    // Sends a single impulse in channel 0 of eight through a fresh renderer, so the stereo output
    // shows the filters themselves and nothing left from an earlier block.
    auto render = [] (HRTFManager& source)
    {
        BinauralRenderer renderer (source, nullptr);
        renderer.prepare (512, 48000.0, 2, 0);
        juce::AudioBuffer<float> input (8, 512), output (2, 512);
        // A new AudioBuffer has undefined contents, so both are cleared first.
        input.clear();
        output.clear();
        input.setSample (0, 0, 1.0f);
        renderer.process (input, output, 8);
        return output;
    };

    const auto downloaded = render (manager);
    const auto packaged = render (reference);
    // Two silent outputs would also be equal, so the comparison below means something only if
    // there is sound.
    EXPECT_GT (downloaded.getMagnitude (0, 0, 512), 0.01f);

    for (int ear = 0; ear < 2; ++ear)
        for (int t = 0; t < 512; ++t)
            ASSERT_NEAR (downloaded.getSample (ear, t), packaged.getSample (ear, t), 1.0e-6f) << ear << " " << t;

    // The shared instance outlives this test, so it is shut down here while the local state and
    // server still exist.
    manager.shutdown();
    stored.deleteFile();
}

} // namespace ambiro::test
