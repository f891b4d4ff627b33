// Adding a signed-in user to this device: the status check, the pull into a
// new record, the download and the append, and every way out of them.

#include "app/UserRegistration.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/SofaChecker.h"
#include "core/AppPaths.h"
#include "core/Localisation.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "tests/web/WebTestSupport.h"

namespace ambiro::test
{
namespace
{
// Sent as the body of the downloads and later compared with the stored file, so the tests need it
// installed at this path.
const juce::File kemar ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa");

juce::var rule (const juce::String& path, juce::Array<juce::var> responses)
{
    return obj ({ { "path", path }, { "responses", responses } });
}

// Only the nested quota status varies; the outer reply is a success in each case. The quota
// numbers feed a later check: 5 allowed minus 1 requested leaves 4.
juce::var statusReply (int infoStatus)
{
    return obj ({ { "status_code", 200 },
                  { "return_code", 1 },
                  { "user_hrtf_info", obj ({ { "status_code", infoStatus },
                                             { "return_code", 1 },
                                             { "hrtf_allowed", 5 },
                                             { "hrtf_requested", 1 },
                                             { "pull_allowed", 20 },
                                             { "pull_requested", 2 },
                                             // Must never reach another user's record.
                                             { "profile_info", obj ({ { "image_info", list ({}) } }) } }) } });
}

// The image id "i1" ties the profile, the download entry and the selection together, and
// urls_index 0 picks the first download. The HRTF id is also the last part of the download path
// and the name of the stored file, so each test passes its own id.
juce::var personalPull (const Server& server, const juce::String& hrtfId)
{
    return obj ({ { "status_code", 200 },
                  { "return_code", 1 },
                  { "profile_info", obj ({ { "image_info", list ({ obj ({ { "name", "ear" }, { "img_id", "i1" } }) }) } }) },
                  { "urls", list ({ obj ({ { "img_id", "i1" },
                                           { "hrtf_id", hrtfId },
                                           { "ambiro_id", "amb-1" },
                                           { "hrtf_url", server.urlFor ("files/" + hrtfId) } }) }) },
                  { "hrtf_selection_info", obj ({ { "img_id", "i1" }, { "urls_index", 0 } }) } });
}

// A generic reply carries no image or selection. Its list sits in a nested object with its own
// status, and the entry uses "id" and "url" where the personal one uses "hrtf_id" and "hrtf_url".
juce::var genericPull (const Server& server, const juce::String& hrtfId)
{
    return obj ({ { "status_code", 200 },
                  { "return_code", 1 },
                  { "generic_hrtf_info",
                    obj ({ { "status_code", 200 },
                           { "return_code", 1 },
                           { "urls", list ({ obj ({ { "name", "generic" },
                                                    { "id", hrtfId },
                                                    { "url", server.urlFor ("files/" + hrtfId) } }) }) } }) } });
}

juce::var someoneElse()
{
    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, "first@example.org");
    record->setProperty (StateKeys::curr_hrtf, 0);
    record->setProperty (StateKeys::hrtfs, list ({ obj ({ { "img_id", "x" }, { "hrtf_id", "first-hrtf" } }) }));
    return juce::var (record);
}

// Starts each test with one user on the device, a second address waiting to be registered and a
// scripted local server. Registration runs on a worker, while the test pumps messages to see the
// state changes that follow.
class UserRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));
        state = juce::ValueTree (StateKeys::root);
        // The existing user takes index 0, so a newly appended one can be recognised by index 1.
        state.setProperty (StateKeys::UserArray, list ({ someoneElse() }), nullptr);
        state.setProperty (StateKeys::CurrentUser, 0, nullptr);
        // Registration takes the address from this key, not from an argument. NoNetwork starts as
        // true so that a success can be seen clearing it.
        state.setProperty (StateKeys::TEMP_FTUIusername, "new@example.org", nullptr);
        state.setProperty (StateKeys::NoNetwork, true, nullptr);
    }

    void TearDown() override
    {
        // Workers may still be using the downloaded files, so they have to finish before the files
        // are deleted. The files lie in the application's data folder and would otherwise still be
        // there for a later test or run.
        pumpMessagesUntil ([] { return ! HRTFManager::getInstance().hasRunningWorkers(); }, 20000);

        for (const auto* name : { "reg-personal", "reg-generic", "reg-twice", "first-hrtf" })
            AppPaths::getDataFolder().getChildFile (name).deleteFile();
    }

    std::uint32_t registerNow (PullReason reason = PullReason::NewUser)
    {
        return runOnWorker (
            [this, reason]
            {
                return registerExistingUser (
                    reason,
                    [this] (const juce::String& text)
                    {
                        // The callback can run on the registration's thread while the test reads
                        // the texts, so both sides take this lock.
                        const std::scoped_lock lock (textLock);
                        texts.add (text);
                    },
                    state, &progress);
            });
    }

    // A failed ASSERT leaves only this method. The calling test goes on, with the failure
    // recorded.
    void script (juce::Array<juce::var> rules) { ASSERT_TRUE (server.setScript (obj ({ { "rules", rules } }))); }

    juce::String lastText()
    {
        const std::scoped_lock lock (textLock);
        // With no texts the index is -1, for which a StringArray returns an empty string.
        return texts[texts.size() - 1];
    }

    // The server is declared before the settings that take its address, so it is also destroyed
    // after them.
    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
    juce::ValueTree state;
    std::atomic<double> progress { 0.0 };
    std::mutex textLock;
    juce::StringArray texts;
};
} // namespace

TEST_F (UserRegistrationTest, ANewUserIsPulledDownloadedAppendedAndMadeCurrent)
{
    // Created before the registration starts, so that it is in place when the save command
    // arrives.
    AlertCommandRecorder commands;
    script ({ rule ("/status-check/v1.0", { Server::response (200, statusReply (200)) }),
              rule ("/pull-client/v1.1", { Server::response (200, personalPull (server, "reg-personal")) }),
              rule ("/files/reg-personal", { obj ({ { "file", kemar.getFullPathName() } }) }) });

    // The result 1 means that a user was added; a user already on the device gives 2. The switch
    // to the new record is awaited separately because it can arrive after the call has returned.
    EXPECT_EQ (registerNow(), 1u);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return (int) state[StateKeys::CurrentUser] == 1; }));

    ASSERT_EQ (state[StateKeys::UserArray].size(), 2);
    const auto user = state[StateKeys::UserArray][1];
    EXPECT_EQ (user[StateKeys::user_id].toString(), "new@example.org");
    EXPECT_EQ (user[StateKeys::curr_hrtf_id].toString(), "reg-personal");
    EXPECT_FALSE ((bool) user[StateKeys::using_generic_hrtf]);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! (bool) state[StateKeys::NoNetwork]; }));
    EXPECT_EQ (progress.load(), 1.0);

    juce::MemoryBlock saved, original;
    AppPaths::getDataFolder().getChildFile ("reg-personal").loadFileAsData (saved);
    kemar.loadFileAsData (original);
    EXPECT_EQ (saved, original);

    // The first user keeps its own catalogue; the quotas are the new user's.
    EXPECT_EQ (state[StateKeys::UserArray][0][StateKeys::hrtfs].size(), 1);
    // The quota reply allows 5 and reports 1 requested, so 4 remain.
    EXPECT_EQ ((int) state[StateKeys::CurrentUserHRTFsLeft], 4);
    EXPECT_TRUE (texts.contains (localise ("FTUI_AUTHORIZING_START")));
    EXPECT_TRUE (texts.contains (localise ("FTUI_FINALIZING_START")));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return commands.count (CommandIds::SaveLocalUserData) == 1; }));

    // The pull and the status check name the new address.
    EXPECT_EQ (bodyOf (server.getRequestsFor ("/status-check/v1.0")[0])["user_info"]["user_id"].toString(),
               "new@example.org");
}

TEST_F (UserRegistrationTest, TheGenericOnboardingStoresTheGenericCatalogue)
{
    AlertCommandRecorder commands;
    // The nested 404 says there is no personal quota information. It must not stop the generic
    // path, which still pulls and stores its catalogue.
    script ({ rule ("/status-check/v1.0", { Server::response (200, statusReply (404)) }),
              rule ("/pull-client/v1.1", { Server::response (200, genericPull (server, "reg-generic")) }),
              rule ("/files/reg-generic", { obj ({ { "file", kemar.getFullPathName() } }) }) });

    EXPECT_EQ (registerNow (PullReason::NewUserGeneric), 1u);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return (int) state[StateKeys::CurrentUser] == 1; }));

    const auto user = state[StateKeys::UserArray][1];
    EXPECT_TRUE ((bool) user[StateKeys::using_generic_hrtf]);
    EXPECT_EQ (user[StateKeys::generic_hrtfs][0][StateKeys::hrtf_id].toString(), "reg-generic");
    EXPECT_EQ (user[StateKeys::curr_hrtf_id].toString(), "reg-generic");
}

TEST_F (UserRegistrationTest, FailuresReturnTheirCodeAndAddNobody)
{
    struct Case
    {
        const char* name;
        juce::Array<juce::var> rules;
        std::uint32_t expected;
        // An empty text means that the message is not checked. Despite the name, the check accepts
        // the text anywhere in the last message.
        juce::String textEnding;
    };

    // The cases fail one stage later each time: no reply, a refused status, a refused pull, and a
    // download cut to 1000 bytes. All the codes have the top bit set, and the low digits tell the
    // stage, so the cut download gives 0x80000006.
    const std::vector<Case> cases {
        { "no status reply", { rule ("/status-check/v1.0", { obj ({ { "close", true } }) }) }, 0x80000000u, "FTS" },
        { "status refused",
          { rule ("/status-check/v1.0", { Server::response (401, obj ({ { "return_code", 2 } })) }) },
          0x80000001u,
          "401" },
        { "photo rejected",
          { rule ("/status-check/v1.0", { Server::response (200, statusReply (200)) }),
            rule ("/pull-client/v1.1", { Server::response (500, obj ({ { "return_code", 1 } })) }) },
          0x80000005u,
          {} },
        { "short download",
          { rule ("/status-check/v1.0", { Server::response (200, statusReply (200)) }),
            rule ("/pull-client/v1.1", { Server::response (200, personalPull (server, "reg-personal")) }),
            rule ("/files/reg-personal", { obj ({ { "file", kemar.getFullPathName() }, { "send", 1000 } }) }) },
          0x80000006u,
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rules and texts are cleared for each case so that an earlier one can neither answer a
        // request nor supply the last text.
        server.reset();
        script (c.rules);
        texts.clear();

        EXPECT_EQ (registerNow(), c.expected);
        // Gives a wrongly posted append or user switch the time to land before the state is
        // checked.
        pumpMessages (100);
        EXPECT_EQ (state[StateKeys::UserArray].size(), 1);
        EXPECT_EQ ((int) state[StateKeys::CurrentUser], 0);

        if (c.textEnding.isNotEmpty())
        {
            EXPECT_TRUE (lastText().contains (c.textEnding)) << lastText();
        }
    }

    // The cut download must not leave a partial file under the final name.
    EXPECT_FALSE (AppPaths::getDataFolder().getChildFile ("reg-personal").exists());
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST_F (UserRegistrationTest, AUserAlreadyOnThisDeviceIsMadeCurrentWithoutAPull)
{
    // Starting without a current user makes the switch to index 0 visible; with 0 already set the
    // check would prove nothing.
    state.setProperty (StateKeys::CurrentUser, -1, nullptr);
    state.setProperty (StateKeys::TEMP_FTUIusername, "first@example.org", nullptr);
    script ({ rule ("/status-check/v1.0", { Server::response (200, statusReply (200)) }) });
    // The user's HRTF file is put in place beforehand, since the script has no rule for
    // downloading it.
    ASSERT_TRUE (kemar.copyFileTo (AppPaths::getDataFolder().getChildFile ("first-hrtf")));

    EXPECT_EQ (registerNow(), 2u);
    EXPECT_EQ ((int) state[StateKeys::CurrentUser], 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! (bool) state[StateKeys::NoNetwork]; }));
    EXPECT_EQ (state[StateKeys::UserArray].size(), 1);
    EXPECT_TRUE (server.getRequestsFor ("/pull-client/v1.1").isEmpty());
}

TEST_F (UserRegistrationTest, OnlyOneRegistrationRunsAtATime)
{
    AlertCommandRecorder commands;
    // The status reply is held back for one second. The second registration starts after 300 ms,
    // well inside that time, and so meets the first one still running.
    script ({ rule ("/status-check/v1.0", { obj ({ { "json", statusReply (200) }, { "delay", 1.0 } }) }),
              rule ("/pull-client/v1.1", { Server::response (200, personalPull (server, "reg-twice")) }),
              rule ("/files/reg-twice", { obj ({ { "file", kemar.getFullPathName() } }) }) });

    std::atomic<std::uint32_t> second { 0 };
    std::thread other (
        [&]
        {
            juce::Thread::sleep (300);
            // Neither a text callback nor a progress value is required, so both may be null.
            second = registerExistingUser (PullReason::NewUser, nullptr, state, nullptr);
        });

    EXPECT_EQ (registerNow(), 1u);
    other.join();

    EXPECT_EQ (second.load(), RegistrationResult::anotherRunning);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return (int) state[StateKeys::CurrentUser] == 1; }));
    EXPECT_EQ (state[StateKeys::UserArray].size(), 2);
    // A single pull shows that the rejected call gave up before asking the server for a catalogue.
    EXPECT_EQ (server.getRequestsFor ("/pull-client/v1.1").size(), 1);
}

} // namespace ambiro::test
