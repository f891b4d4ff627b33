/*
 * Exercises the functions that find, switch, append and edit user records held as an array
 * property of a ValueTree, together with the flows that save, reset, fetch quotas and count PIN
 * attempts. Helper functions build trees and records, and each test then checks the tree
 * properties those functions leave behind. Commands are observed through a target registered with
 * the shared command manager, which has to be deleted again while that target is still alive. Work
 * meant for another thread goes through a worker helper that keeps the message loop turning,
 * because view changes and commands arrive as messages.
 */
#include "app/UserFlows.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "tests/support/TestEnvironment.h"
#include "web/ServiceSettings.h"

#include <gtest/gtest.h>

#include <thread>

namespace ambiro
{
namespace
{
// No test here may reach a real service: requests go to a closed loopback port.
const bool offline = []
{
    // This runs during static initialisation, before a test body can start. The current settings
    // are read, changed and written back, so fields not touched here keep their values.
    auto settings = getWebServiceSettings();
    settings.baseUrl = "http://127.0.0.1:9/";
    settings.allowInsecureLoopback = true;
    setWebServiceSettings (settings);
    return true;
}();

// Gives each record one personal entry named after its id and one generic entry: makeUser ("b")
// yields "b-p0" and "g0". A current HRTF id of "b-p0" therefore shows both which user and which of
// the two lists was used.
juce::var makeUser (const juce::String& id, int currHrtf = 0, bool generic = false)
{
    auto makeEntry = [] (const juce::String& hrtfId)
    {
        // The raw pointer is owned from the moment it is wrapped in a juce::var, which counts
        // references.
        auto* entry = new juce::DynamicObject();
        entry->setProperty (StateKeys::hrtf_id, hrtfId);
        entry->setProperty (StateKeys::img_id, "img-" + hrtfId);
        return juce::var (entry);
    };

    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, id);
    record->setProperty (StateKeys::curr_hrtf, currHrtf);
    record->setProperty (StateKeys::using_generic_hrtf, generic);
    record->setProperty (StateKeys::hrtfs, juce::Array<juce::var> { makeEntry (id + "-p0") });
    record->setProperty (StateKeys::generic_hrtfs, juce::Array<juce::var> { makeEntry ("g0") });
    return juce::var (record);
}

// The index is stored without a range check, so tests can pass -1 or a position past the last user
// to get a tree with no current user.
juce::ValueTree makeTree (juce::Array<juce::var> users, int current)
{
    juce::ValueTree tree { StateKeys::root };
    tree.setProperty (StateKeys::UserArray, users, nullptr);
    tree.setProperty (StateKeys::CurrentUser, current, nullptr);
    return tree;
}

/** Records the order in which the save and reset commands arrive, and the view shown then. */
struct RecordingTarget final : juce::ApplicationCommandTarget
{
    // Copying a ValueTree shares the underlying node, so perform() reads the live view state and
    // not a snapshot from construction.
    explicit RecordingTarget (juce::ValueTree t) : tree (t) { }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& c) override
    {
        c.addArray ({ CommandIds::SaveLocalUserData, CommandIds::ApplyDefaultSettings });
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo (juce::String (id), {}, "Test", 0);
    }
    bool perform (const InvocationInfo& info) override
    {
        calls.push_back ({ info.commandID, tree[StateKeys::ViewState] });
        return true;
    }

    juce::ValueTree tree;
    std::vector<std::pair<int, int>> calls;
};

// Messages are pumped while the function runs, because a function that waits for the message
// thread would otherwise block for good. The join comes after the pump and ensures that no
// reference captured by the worker outlives this call.
template <typename Function>
void runOnWorker (Function&& function)
{
    std::atomic<bool> done { false };
    std::thread worker (
        [&]
        {
            function();
            done = true;
        });
    test::pumpMessagesUntil ([&] { return done.load(); }, 10000);
    worker.join();
}
} // namespace

TEST (UserRecords, FindUserIndexById)
{
    const auto tree = makeTree ({ makeUser ("a@x.com"), juce::var (3), makeUser ("b@x.com"), makeUser ("b@x.com") }, 0);

    const std::pair<const char*, int> cases[] = {
        { "a@x.com", 0 }, { "b@x.com", 2 }, { "B@x.com", -1 }, { "", -1 }, { "c@x.com", -1 },
    };

    for (const auto& [id, index] : cases)
        EXPECT_EQ (findUserIndexById (tree, id), index) << id;

    EXPECT_EQ (findUserIndexById (juce::ValueTree { StateKeys::root }, "a@x.com"), -1);
}

TEST (UserRecords, SwitchCurrentUser)
{
    auto tree = makeTree ({ makeUser ("a"), makeUser ("b", 0, true), makeUser ("c", 5) }, 0);

    // 0 is already current, and -1 and 3 lie outside the three users. The absent generic flag
    // shows that such calls return before writing anything.
    for (const int ignored : { 0, -1, 3 })
    {
        switchCurrentUser (tree, ignored);
        EXPECT_EQ ((int) tree[StateKeys::CurrentUser], 0) << ignored;
        EXPECT_FALSE (tree.hasProperty (StateKeys::UsingGenericHRTF)) << ignored;
    }

    switchCurrentUser (tree, 1);
    EXPECT_EQ ((int) tree[StateKeys::CurrentUser], 1);
    EXPECT_TRUE ((bool) tree[StateKeys::UsingGenericHRTF]);

    // A position past the end of the list still switches.
    switchCurrentUser (tree, 2);
    // The third record asks for HRTF position 5 although its list holds one entry.
    EXPECT_EQ ((int) tree[StateKeys::CurrentUser], 2);
    EXPECT_FALSE ((bool) tree[StateKeys::UsingGenericHRTF]);
}

TEST (UserRecords, HeadphoneEqAndDismissedMessagesGoToTheCurrentRecord)
{
    auto tree = makeTree ({ makeUser ("a"), makeUser ("b") }, 1);

    // An empty name means no headphone EQ: it removes the property, and does not create an empty
    // one where none exists.
    setCurrentUserHeadphoneEq (tree, {});
    EXPECT_FALSE (getCurrentUserRecord (tree)->hasProperty (StateKeys::headphone_eq));
    setCurrentUserHeadphoneEq (tree, "Model X");
    EXPECT_EQ (getCurrentUserProperty (tree, StateKeys::headphone_eq).toString(), "Model X");
    setCurrentUserHeadphoneEq (tree, {});
    EXPECT_FALSE (getCurrentUserRecord (tree)->hasProperty (StateKeys::headphone_eq));

    addDismissedInAppMessage (tree, "m1");
    addDismissedInAppMessage (tree, "m1");
    const auto dismissed = getCurrentUserProperty (tree, StateKeys::in_app_messages_dismissed);
    // Dismissing the same message twice stores it twice; the list is not reduced to unique ids.
    ASSERT_EQ (dismissed.size(), 2);
    EXPECT_EQ (dismissed[1].toString(), "m1");

    // Index 4 with a single user means there is no current record, and the dismissed message must
    // not land in the first one instead.
    auto noUser = makeTree ({ makeUser ("a") }, 4);
    addDismissedInAppMessage (noUser, "m1");
    setCurrentUserHeadphoneEq (noUser, "Model X");
    EXPECT_FALSE (noUser[StateKeys::UserArray][0].hasProperty (StateKeys::in_app_messages_dismissed));
}

TEST (UserRecords, AppendKeepsEveryExistingUser)
{
    // The tree starts without a user array, so the first append has to create it.
    juce::ValueTree tree { StateKeys::root };
    appendUserRecord (tree, makeUser ("first"));
    appendUserRecord (tree, makeUser ("second"));
    appendUserRecord (tree, makeUser ("third"));

    ASSERT_EQ (tree[StateKeys::UserArray].size(), 3);
    EXPECT_EQ (findUserIndexById (tree, "first"), 0);
    EXPECT_EQ (findUserIndexById (tree, "third"), 2);
}

TEST (UserRecords, RefreshedUserDataCountsAdditionsAndSaves)
{
    auto tree = makeTree ({ makeUser ("a"), makeUser ("b") }, 0);
    tree.setProperty (StateKeys::NoNetwork, true, nullptr);
    RecordingTarget target (tree);
    getCommandManager()->registerAllCommandsForTarget (&target);
    getCommandManager()->setFirstCommandTarget (&target);

    // The two identical calls leave the user and HRTF unchanged the second time, yet both must be
    // counted and both must save. Hence a counter of 2 and two recorded commands.
    applyRefreshedUserData (tree, 1, 0);
    applyRefreshedUserData (tree, 1, 0);
    EXPECT_EQ ((int) tree[StateKeys::CurrentUser], 1);
    EXPECT_FALSE ((bool) tree[StateKeys::NoNetwork]);
    EXPECT_EQ ((int) tree[StateKeys::TEMP_RefreshUserData], 2);
    EXPECT_EQ (getCurrentUserProperty (tree, StateKeys::curr_hrtf_id).toString(), "b-p0");

    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return target.calls.size() == 2; }, 2000));
    // The manager holds a plain pointer to the local target, so it is deleted before that target
    // goes out of scope.
    deleteCommandManager();

    // The entry's file is not there: its fetch runs on a worker and fails.
    EXPECT_TRUE (test::pumpMessagesUntil ([] { return ! HRTFManager::getInstance().hasRunningWorkers(); }, 20000));
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST (UserRecords, PostedViewChangeComesBeforeTheSaveAndTheReset)
{
    auto tree = makeTree ({ makeUser ("a") }, 0);
    changeViewState (tree, 11);
    RecordingTarget target (tree);
    getCommandManager()->registerAllCommandsForTarget (&target);
    getCommandManager()->setFirstCommandTarget (&target);

    runOnWorker ([&] { postSaveApplyDefaultsAndChangeView (tree); });
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return target.calls.size() == 2; }, 2000));

    ASSERT_EQ (target.calls.size(), 2u);
    // Each pair holds the view at the moment the command arrived. A save that overtook the view
    // change would have recorded 11.
    EXPECT_EQ (target.calls[0], std::make_pair ((int) CommandIds::SaveLocalUserData, 12));
    EXPECT_EQ (target.calls[1], std::make_pair ((int) CommandIds::ApplyDefaultSettings, 12));
    EXPECT_EQ ((int) tree[StateKeys::PrevViewState], 11);
    deleteCommandManager();
}

TEST (UserRecords, HrtfInfoIsNeverFetchedOnTheMessageThread)
{
    // The test body itself runs on the message thread, so this direct call must give up and return
    // a void value.
    const auto onMessageThread = fetchUserHrtfInfo ("a@x.com");
    EXPECT_FALSE (onMessageThread.isValid());

    // Without a reachable service every counter is -1.
    auto tree = makeTree ({ makeUser ("a@x.com") }, 0);
    // Starting from 1 makes sure that the -1 values below were really written by the fetch.
    UserHrtfInfo info { 1, 1, 1, 1 };
    runOnWorker ([&] { info = fetchCurrentUserHrtfInfo (tree); });
    EXPECT_EQ (info.imagesAllowed, -1);
    EXPECT_EQ (info.imagesSubmitted, -1);
    EXPECT_EQ (info.pullsAllowed, -1);
    EXPECT_EQ (info.pullsMade, -1);
}

TEST (UserRecords, RetryOrReturnToWelcome)
{
    auto tree = makeTree ({}, -1);
    changeViewState (tree, 10);
    juce::TextButton next;
    // Hidden and disabled at first, so the checks in the loop prove that a retry brings the button
    // back.
    next.setVisible (false);
    next.setEnabled (false);
    juce::StringArray shown;

    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        runOnWorker (
            [&]
            {
                retryOrReturnToWelcome (
                    tree, attempt, [&] (const juce::String& t) { shown.add (t); }, "Invalid PIN", &next);
            });
        EXPECT_EQ (shown.size(), attempt);
        EXPECT_TRUE (next.isVisible());
        EXPECT_TRUE (next.isEnabled());
    }

    runOnWorker (
        [&]
        {
            retryOrReturnToWelcome (
                tree, 3, [&] (const juce::String& t) { shown.add (t); }, "Invalid PIN", &next);
        });
    // The third attempt shows no further text and leads to view 9. The change may land after the
    // worker has ended, so it is awaited.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return (int) tree[StateKeys::ViewState] == 9; }, 2000));
    EXPECT_EQ ((int) tree[StateKeys::PrevViewState], 10);
    EXPECT_EQ (shown.size(), 2);

    // An empty callback is simply not called.
    runOnWorker ([&] { retryOrReturnToWelcome (tree, 1, {}, "x", nullptr); });

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    test::pumpMessages (50);
}

} // namespace ambiro
