/*
 * Runs the real home screen on a state tree and on services kept in memory, so that tests need no
 * audio device, network or command handler. A test sets keys in the tree, calls show(), then
 * changes a key or clicks a control and reads back the tree, the user's record or the recorded
 * calls. The services refer to the fixture's own members, so a value changed there counts at the
 * next call without building the screen again. For the same reason the screen has to be destroyed
 * before those members.
 */
#pragma once

#include "core/HeadsetDatabase.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "tests/support/TestEnvironment.h"
#include "ui/home/QuenorHomeView.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "web/ResourceManager.h"

#include <gtest/gtest.h>

namespace ambiro::test
{

/** One endpoint's volume as the fake services keep it. */
struct FakeEndpoint
{
    float gain = 0.5f;
    bool muted = false;
};

/** A broadcaster the test can fire, standing for an endpoint's volume notifications. */
struct FakeWatcher final : juce::ChangeBroadcaster
{
    // Holds the id the watcher was made for, the same one that is added to watchedIds.
    juce::String id;
};

/** The home screen with its services replaced: endpoints in memory, commands
    and HRTF loads recorded, today's day chosen by the test.
*/
class HomeScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The texts and the skin's drawables are put in place before any screen exists, because a
        // test may build one as its first step.
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        getHeadsetDatabase() = {};

        tree.setProperty (StateKeys::UserArray, juce::Array<juce::var> { makeUser ("player.one@example.com") },
                          nullptr);
        // An index into UserArray. With one user at index 0, user() has a record to return from
        // the start.
        tree.setProperty (StateKeys::CurrentUser, 0, nullptr);
        tree.setProperty (StateKeys::SurroundType, 8, nullptr);
        // The same mode as in makeUser(), so the tree and the user's record agree before a test
        // changes either.
        tree.setProperty (StateKeys::GameMode, 2, nullptr);
    }

    void TearDown() override
    {
        // The screen goes first, while the tree and the members its services use still exist. The
        // pump then lets messages already posted run out before the shared queue, resource manager
        // and database are cleared for the next test.
        view.reset();
        pumpMessages (20);
        getInAppMessageQueue().clear();
        ResourceManager::destroyInstance();
        getHeadsetDatabase() = {};
    }

    static juce::var makeUser (const juce::String& id)
    {
        // The returned var keeps the object alive by reference count. An empty id is allowed and
        // gives the nameless user that some tests need.
        auto* user = new juce::DynamicObject();
        user->setProperty (StateKeys::user_id, id);
        user->setProperty (StateKeys::game_mode, 2);
        return juce::var (user);
    }

    HomeViewCon::Services makeServices()
    {
        // Binds the calls to one FakeEndpoint by reference. It has to be a member of the fixture,
        // since the calls outlive makeServices().
        const auto endpoint = [] (FakeEndpoint& e)
        {
            HomeViewCon::Endpoint access;
            access.getGain = [&e] (const juce::ValueTree&) -> std::optional<float> { return e.gain; };
            access.setGain = [&e] (const juce::ValueTree&, float g)
            {
                e.gain = g;
                return true;
            };
            access.isMuted = [&e] (const juce::ValueTree&) { return e.muted; };
            access.setMuted = [&e] (const juce::ValueTree&, bool m)
            {
                e.muted = m;
                return true;
            };
            return access;
        };

        HomeViewCon::Services s;
        s.virtualDevice = endpoint (virtualDevice);
        s.output = endpoint (headphones);
        s.watchEndpoint = [this] (const juce::String& id) -> std::unique_ptr<juce::ChangeBroadcaster>
        {
            auto watcher = std::make_unique<FakeWatcher>();
            watcher->id = id;
            // The id is noted on the fixture as well, because the watcher itself is handed over to
            // the caller.
            watchedIds.add (id);
            return watcher;
        };
        // Commands are recorded but not carried out, so a key that a real command would change
        // stays as it was.
        s.invokeCommand = [this] (int id) { commands.add (id); };
        s.refreshHrtf = [this] (const juce::String& id, const juce::String&) { hrtfLoads.add (id); };
        s.getDayOfYear = [this] { return today; };
        s.openUrl = [this] (const juce::String& url) { openedUrls.add (url); };
        s.getNotification = [this] { return std::pair { notificationTitle, notificationMessage }; };
        s.reapplyHeadTracking = [this] (juce::ValueTree) { ++headTrackingReapplied; };
        s.hasStoreView = [this] { return storeView; };
        s.checkCompanionApp = [this] (juce::ValueTree) { ++companionChecks; };
        return s;
    }

    /** Builds the screen and shows it, as the main component does. */
    QuenorHomeView& show()
    {
        // The new screen is complete before the old one is destroyed, so for a moment both listen
        // to the tree. A reference from an earlier show() is invalid from here on.
        view = std::make_unique<QuenorHomeView> (tree, makeServices());
        view->setBounds (view->getPreferredBounds());
        // Comes last, because showing the screen starts work of its own, such as enabling the
        // virtual device; by then the bounds are set.
        view->setVisible (true);
        return *view;
    }

    juce::DynamicObject* user() { return getCurrentUserRecord (tree); }

    juce::ValueTree tree { StateKeys::root };
    FakeEndpoint virtualDevice, headphones;
    juce::Array<int> commands;
    juce::StringArray hrtfLoads, watchedIds, openedUrls;
    int today = 0;
    juce::String notificationTitle, notificationMessage;
    int headTrackingReapplied = 0, companionChecks = 0;
    bool storeView = false;
    // Declared last and so destroyed first, which keeps the members used by its services alive for
    // as long as the screen.
    std::unique_ptr<QuenorHomeView> view;
};

} // namespace ambiro::test
