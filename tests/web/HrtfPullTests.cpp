// The HRTF pull: request bodies, reply checks, the catalogue merge, the allowance.

#include "core/Localisation.h"
#include "core/StateTree.h"
#include "tests/web/WebTestSupport.h"
#include "web/ApiClient.h"
#include "web/HrtfPull.h"
#include "web/WebAlerts.h"

namespace ambiro::test
{
namespace
{
// Builds a profile image with its keys in the order name, img_id. The catalogue tests compare key
// lists in order, so swapping the two here would break their expectations.
juce::var image (const juce::String& id)
{
    return obj ({ { "name", "photo " + id }, { "img_id", id } });
}

// Builds a file entry whose ambiro_id and hrtf_url derive from the hrtf_id: "h1" gives "amb-h1".
// It has no name key, so a name in a merged entry can only have come from the image.
juce::var file (const juce::String& imageId, const juce::String& hrtfId)
{
    return obj ({ { "img_id", imageId },
                  { "hrtf_id", hrtfId },
                  { "ambiro_id", "amb-" + hrtfId },
                  { "hrtf_url", "https://files.example.org/" + hrtfId } });
}

// Reduces a catalogue to its hrtf_ids in stored order. An entry without that key shows as "-",
// which keeps its position visible and sets it apart from an empty id.
juce::StringArray fileIds (const juce::var& entries)
{
    juce::StringArray ids;

    // The argument has to hold an array, because getArray() returns null for any other var.
    for (const auto& entry : *entries.getArray())
        ids.add (entry.getProperty ("hrtf_id", "-").toString());

    return ids;
}

// Gives each test a local web server, a state tree with one signed-in user, and recorders for the
// alerts and status texts that the pull code emits. Tests read the outcome either from the state
// tree or directly from the user's record.
class HrtfPullTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Also points record at the user's object, so that tests can look at stored properties
        // without going through the tree.
        state = makeStateWithUser (record);
        // Joins title and message with a slash, so one string comparison covers both.
        setWebAlertHandler ([this] (const juce::String& title, const juce::String& message)
                            { alerts.add (title + "/" + message); });
        installLocalisationTable (UILanguages::english);
    }

    // The handler captures this, so it has to be removed before the fixture is destroyed.
    void TearDown() override { setWebAlertHandler (nullptr); }

    // The returned callback captures the fixture and may run on the worker thread, hence the lock
    // around the append. Tests read texts after runOnWorker has returned.
    StatusTextCallback recordTexts()
    {
        return [this] (const juce::String& text)
        {
            const std::scoped_lock lock (textLock);
            texts.add (text);
        };
    }

    Server server;
    // Declared after server because it takes the server's address on construction. Members are
    // destroyed in reverse order, so the settings also go before the server does.
    ScopedWebSettings settings { server.getBaseUrl() };
    // A plain pointer that owns nothing; it is set in SetUp.
    juce::DynamicObject* record = nullptr;
    juce::ValueTree state;
    juce::StringArray alerts;
    std::mutex textLock;
    juce::StringArray texts;
};
} // namespace

// Grows one config step by step and checks which keys each new value brings in. The key lists are
// compared in order, so moving a key in the body fails here as well as dropping one.
TEST_F (HrtfPullTest, PullBodyKeysAndValues)
{
    ApiClientConfig config;
    config.userId = "player@example.org";

    auto body = buildPullClientBody (config);
    // With only a user id set, user_auth and misc_info are absent. Empty optional values leave
    // their keys out instead of sending empty strings.
    EXPECT_EQ (keysOf (body), juce::StringArray ({ "client_key", "product_info", "user_info", "device_info",
                                                   "update_info", "send_generic_hrtf" }));
    EXPECT_EQ (keysOf (body["update_info"]["params"]), juce::StringArray ({ "resolution" }));
    // Checks the type before the value, since the cast to int would also accept a bool or a
    // numeric string.
    EXPECT_TRUE (body["update_info"]["update"].isInt());
    EXPECT_EQ ((int) body["update_info"]["update"], 1);
    EXPECT_TRUE (body["send_generic_hrtf"].isInt());
    EXPECT_EQ ((int) body["send_generic_hrtf"], 0);

    // An image id alone is enough to create hrtf_selection_info. The ambiro and hrtf ids are still
    // empty, so their keys stay out.
    config.sendGenericHrtf = true;
    config.currentImgId = "a";
    body = buildPullClientBody (config);
    EXPECT_EQ ((int) body["send_generic_hrtf"], 1);
    EXPECT_EQ (keysOf (body["update_info"]["params"]["hrtf_selection_info"]),
               juce::StringArray ({ "current_img_id", "selection_scheme" }));

    config.currentAmbiroId = "amb";
    config.currentHrtfId = "h";
    config.authKey = "auth";
    config.pullReason = "2";
    body = buildPullClientBody (config);
    EXPECT_EQ (keysOf (body["update_info"]["params"]["hrtf_selection_info"]),
               juce::StringArray ({ "current_img_id", "current_ambiro_id", "current_hrtf_id", "selection_scheme" }));
    // The auth key adds user_auth between user_info and device_info, and the pull reason adds
    // misc_info at the end.
    EXPECT_EQ (keysOf (body), juce::StringArray ({ "client_key", "product_info", "user_info", "user_auth",
                                                   "device_info", "update_info", "send_generic_hrtf", "misc_info" }));
    EXPECT_EQ (body["misc_info"]["pull_reason"].toString(), "2");

    // Only the two exact strings pass through. "96000", an empty value and "48000 " with its
    // trailing space become "default", so the value is neither trimmed nor parsed as a number.
    for (const auto& [resolution, sent] : std::vector<std::pair<const char*, const char*>> { { "48000", "48000" },
                                                                                             { "44100", "44100" },
                                                                                             { "96000", "default" },
                                                                                             { "48000 ", "default" },
                                                                                             { "", "default" } })
    {
        config.resolution = resolution;
        EXPECT_EQ (buildPullClientBody (config)["update_info"]["params"]["resolution"].toString(), sent);
    }

    // An onboarding session puts its own key at index 2, where user_info stood in the earlier
    // bodies. It also suppresses user_auth, although authKey still holds "auth" from above.
    config.onboardSessionId = "s";
    EXPECT_EQ (keysOf (buildPullClientBody (config))[2], "onboard_session_info");
    EXPECT_FALSE (buildPullClientBody (config).hasProperty ("user_auth"));
}

// The temporary user name and recovery ids are set for the whole test, so each row shows which of
// them a reason picks up and which it ignores. The two NewUser reasons take the typed name, the
// others the stored user. Only the two Recover reasons take the image and hrtf ids.
TEST_F (HrtfPullTest, RecordsPerReason)
{
    state.setProperty (StateKeys::TEMP_FTUIusername, "typed@example.org", nullptr);
    state.setProperty (StateKeys::TEMP_RecoverHrtfId, "rh", nullptr);
    state.setProperty (StateKeys::TEMP_RecoverHrtfImageId, "ri", nullptr);

    // The rows below fill this by position, so the field order has to match them.
    struct Case
    {
        PullReason reason;
        const char *user, *image, *hrtf;
        bool generic;
    };

    for (const auto& c : { Case { PullReason::NewUser, "typed@example.org", "", "", false },
                           Case { PullReason::FirstTimeSetup, "player@example.org", "", "", false },
                           Case { PullReason::RefetchPersonal, "player@example.org", "", "", false },
                           Case { PullReason::RecoverPersonal, "player@example.org", "ri", "rh", false },
                           Case { PullReason::NewUserGeneric, "typed@example.org", "", "", true },
                           Case { PullReason::RefetchGeneric, "player@example.org", "", "", true },
                           Case { PullReason::RecoverGeneric, "player@example.org", "ri", "rh", true } })
    {
        const auto config = makePullConfig (c.reason, state);
        // The config side is a juce::String, so these compare the characters and not the pointers
        // held in Case.
        EXPECT_EQ (config.userId, c.user);
        EXPECT_EQ (config.currentImgId, c.image);
        EXPECT_EQ (config.currentHrtfId, c.hrtf);
        EXPECT_EQ (config.sendGenericHrtf, c.generic);
        // makePullConfig leaves both of these empty for each reason. In the body, an empty
        // resolution is sent as "default" and an empty pull reason leaves out misc_info.
        EXPECT_EQ (config.resolution, "");
        EXPECT_EQ (config.pullReason, "");
    }
}

TEST_F (HrtfPullTest, APullThatGetsNoObjectIsAskedForOnceMore)
{
    // The first answer is a 502 with an HTML body, which yields no object and triggers the repeat.
    // The second is a JSON object.
    server.serve ("/pull-client/v1.1", { obj ({ { "body", "<html>502</html>" }, { "status", 502 } }),
                                         Server::response (200, obj ({ { "return_code", 1 } })) });

    const auto reply
        = runOnWorker ([&] { return requestHrtfPull (PullReason::RefetchPersonal, state, recordTexts()); });
    // The served JSON holds only return_code, so the status_code read here was added from the HTTP
    // status.
    EXPECT_EQ ((int) reply["status_code"], 200);
    EXPECT_EQ (server.getRequestsFor ("/pull-client/v1.1").size(), 2);
    // The start text appears once for the whole pull, not once per attempt.
    EXPECT_EQ (texts, juce::StringArray (localise ("FTUI_PULL_START")));
    EXPECT_EQ (bodyOf (server.getRequests()[0])["user_info"]["user_id"].toString(), "player@example.org");

    // After the reset a dropped connection answers both attempts. The count of 2 shows that the
    // repeat happens once and is not a loop, and the caller then gets a void var. The empty
    // callback shows that status texts are optional.
    server.reset();
    server.serve ("/pull-client/v1.1", { obj ({ { "close", true } }) });
    EXPECT_TRUE (runOnWorker ([&] { return requestHrtfPull (PullReason::RefetchPersonal, state, {}); }).isVoid());
    EXPECT_EQ (server.getRequestsFor ("/pull-client/v1.1").size(), 2);
}

// Follows the bad image counter through 0, 1, 2 and back to 0. Status 500 with return code 7 gives
// ImageRejected while the counter is below 2; the third rejection becomes an ordinary ReplyError.
TEST_F (HrtfPullTest, RejectedPhotographsRestartTheQrStepTwiceThenFail)
{
    // Starts at a different view from the expected 11, so the first rejection has to move the view
    // for the check to pass.
    changeViewState (state, 13);
    const auto rejected = obj ({ { "status_code", 500 }, { "return_code", 7 } });

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto result
            = runOnWorker ([&] { return checkPullReply (PullReason::FirstTimeSetup, state, rejected, recordTexts()); });
        EXPECT_EQ (result, ApiResultCode::ImageRejected);
        // The check runs on a worker, so the messages are pumped until the new counter value shows
        // up in the state. The view is read only after that.
        EXPECT_TRUE (
            pumpMessagesUntil ([&] { return (int) state[StateKeys::TEMP_NumBadImageAttempts] == attempt + 1; }));
        EXPECT_EQ (getViewState (state), 11);
    }

    EXPECT_EQ (alerts, juce::StringArray ({ "WARN_WE_HAVE_A_PROBLEM_TITLE/API_ERR_PC_500",
                                            "WARN_WE_HAVE_A_PROBLEM_TITLE/API_ERR_PC_500" }));

    // The counter stands at 2 here, so this call gives up and sets it back to 0, which lets a
    // later setup start with fresh attempts.
    const auto third
        = runOnWorker ([&] { return checkPullReply (PullReason::FirstTimeSetup, state, rejected, recordTexts()); });
    EXPECT_EQ (third, ApiResultCode::ReplyError);
    EXPECT_EQ ((int) state[StateKeys::TEMP_NumBadImageAttempts], 0);
    const auto badImage = localise ("API_ERR_PC_500_BAD_IMAGE");
    // The two restarts each report the bad image text. The final failure reports the generic text
    // with status 500 and return code 7 in it.
    EXPECT_EQ (texts, juce::StringArray (badImage, badImage, localise ("API_ERR_GENERIC_") + " 500 7L"));
}

// Status 403 with return code 3 means that the pulls are used up. A personal pull raises a command
// and stays silent in the status text; a generic pull does the reverse.
TEST_F (HrtfPullTest, ExhaustedPullsRaiseTheAlertCommandOnPersonalPulls)
{
    AlertCommandRecorder commands;
    const auto exhausted = obj ({ { "status_code", 403 }, { "return_code", 3 } });

    EXPECT_EQ (
        runOnWorker ([&] { return checkPullReply (PullReason::RefetchPersonal, state, exhausted, recordTexts()); }),
        ApiResultCode::ReplyError);
    // The command arrives through the message loop, so it is waited for and not read at once.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return commands.count (CommandIds::AlertPullsExhausted) == 1; }));
    EXPECT_TRUE (texts.isEmpty());

    // A generic pull reports the text instead.
    const auto generic = obj ({ { "status_code", 200 }, { "generic_hrtf_info", exhausted } });
    EXPECT_EQ (checkPullReply (PullReason::RefetchGeneric, state, generic, recordTexts()), ApiResultCode::ReplyError);
    EXPECT_EQ (texts, juce::StringArray (localise ("WARN_EXHAUSTED_PULLS_MESSAGE")));
    // Gives a wrongly posted command time to arrive. Without this, an unchanged count would prove
    // nothing.
    pumpMessages (20);
    EXPECT_EQ (commands.count (CommandIds::AlertPullsExhausted), 1);

    // Successes: any return code with 200; a reply that is not an object passes.
    EXPECT_EQ (
        checkPullReply (PullReason::FirstTimeSetup, state, obj ({ { "status_code", 200 }, { "return_code", 9 } }), {}),
        ApiResultCode::Success);
    // There is no outer status_code here at all; the 200 inside the section is enough.
    EXPECT_EQ (
        checkPullReply (PullReason::RefetchGeneric, state,
                        obj ({ { "generic_hrtf_info", obj ({ { "status_code", 200 }, { "return_code", 5 } }) } }), {}),
        ApiResultCode::Success);
    // This check lets a void reply through. It is applyPullReply that turns the missing lists into
    // a ReplyError.
    EXPECT_EQ (checkPullReply (PullReason::FirstTimeSetup, state, juce::var(), {}), ApiResultCode::Success);
}

// The images decide which entries exist and in what order; the urls only fill them in. Image ids
// match without regard to case, and a later file for the same image replaces an earlier one.
TEST_F (HrtfPullTest, CatalogueMergeFollowsImagesAndTheSelection)
{
    const auto images = list ({ image ("A"), image ("B") });
    const auto urls = list ({ file ("A", "h1"), file ("B", "h2"), file ("a", "h3") });

    // Image A matches h1 and then h3, whose id is "a", so h3 stays. Image B first gets h2, but the
    // selection names "b" with index 0, so urls[0], which is h1, is laid over it.
    storeCurrentUserHrtfCatalogue (state, images, urls, obj ({ { "img_id", "b" }, { "urls_index", 0 } }));
    EXPECT_EQ (fileIds (record->getProperty (StateKeys::hrtfs)), juce::StringArray ({ "h3", "h1" }));
    EXPECT_FALSE ((bool) record->getProperty (StateKeys::using_generic_hrtf));
    // A personal catalogue sets both day fields to -1, whereas storing a generic one starts the
    // counter at 0.
    EXPECT_EQ ((int) record->getProperty (StateKeys::generic_hrtf_day_stamp), -1);
    EXPECT_EQ ((int) record->getProperty (StateKeys::generic_hrtf_day_counter), -1);
    EXPECT_FALSE ((bool) state[StateKeys::UsingGenericHRTF]);

    // Key order: matched by image, then the selected file laid over it.
    EXPECT_EQ (keysOf (record->getProperty (StateKeys::hrtfs)[0]),
               juce::StringArray ({ "name", "img_id", "hrtf_id", "ambiro_id", "hrtf_url" }));

    // With three files the valid indices are 0 to 2, so -1 and 3 lie just outside. The selection
    // is then ignored and B keeps its own match, h2.
    for (const int index : { -1, 3 })
    {
        storeCurrentUserHrtfCatalogue (state, images, urls, obj ({ { "img_id", "B" }, { "urls_index", index } }));
        EXPECT_EQ (fileIds (record->getProperty (StateKeys::hrtfs)), juce::StringArray ({ "h3", "h2" }));
    }

    // An image without any file keeps only its name and id; no list writes nothing.
    storeCurrentUserHrtfCatalogue (state, list ({ image ("C") }), urls, {});
    EXPECT_EQ (keysOf (record->getProperty (StateKeys::hrtfs)[0]), juce::StringArray ({ "name", "img_id" }));
    // A void image list leaves the stored catalogue alone, so the single entry for C from the call
    // above is still there.
    storeCurrentUserHrtfCatalogue (state, {}, urls, {});
    EXPECT_EQ (record->getProperty (StateKeys::hrtfs).size(), 1);
}

TEST_F (HrtfPullTest, GenericCatalogues)
{
    // The service names these keys id, name and url. They are stored as name, hrtf_id and
    // hrtf_url, the names that personal entries use too.
    const auto urls
        = list ({ obj ({ { "id", "g1" }, { "name", "Generic 1" }, { "url", "https://f.example.org/g1" } }) });

    auto* fresh = new juce::DynamicObject();
    // The var holds a reference to the object and frees it at the end of the test. It also gives
    // keysOf a var to read.
    const juce::var holder (fresh);

    // Months count from 0 in juce::Time, so this is 1 January. The stamp is the day of the year
    // counted from 0, hence 0.
    storeGenericHrtfCatalogue (*fresh, urls, juce::Time (2023, 0, 1, 12, 0));
    EXPECT_EQ ((int) fresh->getProperty (StateKeys::generic_hrtf_day_stamp), 0);
    EXPECT_EQ ((int) fresh->getProperty (StateKeys::generic_hrtf_day_counter), 0);
    EXPECT_TRUE ((bool) fresh->getProperty (StateKeys::using_generic_hrtf));
    EXPECT_EQ ((int) fresh->getProperty (StateKeys::curr_hrtf), 0);
    EXPECT_EQ (keysOf (fresh->getProperty (StateKeys::generic_hrtfs)[0]),
               juce::StringArray ({ "name", "hrtf_id", "hrtf_url" }));
    EXPECT_EQ (keysOf (holder), juce::StringArray ({ "generic_hrtf_day_stamp", "generic_hrtf_day_counter",
                                                     "using_generic_hrtf", "curr_hrtf", "generic_hrtfs" }));

    // 31 December of a leap year is the 366th day, so the zero-based stamp reaches its maximum of
    // 365.
    storeGenericHrtfCatalogue (*fresh, urls, juce::Time (2024, 11, 31, 12, 0));
    EXPECT_EQ ((int) fresh->getProperty (StateKeys::generic_hrtf_day_stamp), 365);

    // The current user's list is replaced; nothing else changes.
    storeCurrentGenericHrtfCatalogue (state, urls);
    EXPECT_EQ (fileIds (record->getProperty (StateKeys::generic_hrtfs)), juce::StringArray ({ "g1" }));
    EXPECT_FALSE (record->hasProperty (StateKeys::using_generic_hrtf));
}

// Both lists have to be present before anything is written, so a reply with half its data cannot
// leave a half-filled catalogue.
TEST_F (HrtfPullTest, ApplyingAReplyWithoutItsListsIsAReplyError)
{
    const auto good = obj ({ { "status_code", 200 },
                             { "profile_info", obj ({ { "image_info", list ({ image ("A") }) } }) },
                             { "urls", list ({ file ("A", "h1") }) },
                             { "hrtf_selection_info", obj ({ { "img_id", "A" }, { "urls_index", 0 } }) } });

    // In turn: neither list, no urls, no profile_info, a profile_info without image_info, and no
    // reply at all. The first four carry status 200, so the status alone does not make a reply
    // usable.
    const std::vector<juce::var> broken {
        obj ({ { "status_code", 200 } }),
        obj ({ { "status_code", 200 }, { "profile_info", obj ({ { "image_info", list ({ image ("A") }) } }) } }),
        obj ({ { "status_code", 200 }, { "urls", list ({ file ("A", "h1") }) } }),
        obj ({ { "status_code", 200 }, { "profile_info", obj ({}) }, { "urls", list ({}) } }),
        juce::var(),
    };

    for (const auto& reply : broken)
    {
        EXPECT_EQ (runOnWorker ([&] { return applyPullReply (PullReason::RefetchPersonal, state, reply, {}); }),
                   ApiResultCode::ReplyError);
        // The record is shared by the whole loop and has to stay untouched until the good reply
        // below.
        EXPECT_FALSE (record->hasProperty (StateKeys::hrtfs));
    }

    EXPECT_EQ (runOnWorker ([&] { return applyPullReply (PullReason::RefetchPersonal, state, good, recordTexts()); }),
               ApiResultCode::Success);
    EXPECT_EQ (fileIds (record->getProperty (StateKeys::hrtfs)), juce::StringArray ({ "h1" }));
    EXPECT_EQ (texts[0], localise ("FTUI_UPDATING_PROFILE"));

    // Generic: the urls of generic_hrtf_info; a target record for reason 4.
    EXPECT_EQ (applyPullReply (PullReason::RefetchGeneric, state, obj ({ { "status_code", 200 } }), {}),
               ApiResultCode::ReplyError);

    // Stands for a user record that is not the current one; holder keeps it alive while the raw
    // pointer is passed on.
    auto* target = new juce::DynamicObject();
    const juce::var holder (target);
    const auto generic = obj (
        { { "generic_hrtf_info", obj ({ { "status_code", 200 }, { "urls", list ({ obj ({ { "id", "g1" } }) }) } }) } });
    EXPECT_EQ (applyPullReply (PullReason::NewUserGeneric, state, generic, {}, target), ApiResultCode::Success);
    EXPECT_TRUE ((bool) target->getProperty (StateKeys::using_generic_hrtf));
    // The entry went into the target only, so the signed-in user's record gained no generic list.
    EXPECT_FALSE (record->hasProperty (StateKeys::generic_hrtfs));
}

// Covers the six allowance values, first without any reply and then with counts from the service.
TEST_F (HrtfPullTest, AllowanceDefaultsAndCounts)
{
    applyUserHrtfInfo (state, juce::var(), {});
    const std::vector<int> defaults { 5, 0, 5, 20, 0, 20 };
    // Reads allowed, requested and left for HRTFs, then the same three for pulls. The expected
    // vectors follow this order.
    auto read = [this]
    {
        std::vector<int> values;

        for (const auto* key : { &StateKeys::CurrentUserHRTFsAllowed, &StateKeys::CurrentUserHRTFsRequested,
                                 &StateKeys::CurrentUserHRTFsLeft, &StateKeys::CurrentUserPullsAllowed,
                                 &StateKeys::CurrentUserPullsRequested, &StateKeys::CurrentUserPullsLeft })
            values.push_back (state[*key]);

        return values;
    };

    EXPECT_EQ (read(), defaults);

    const auto reply = obj ({ { "status_code", 200 },
                              { "user_hrtf_info", obj ({ { "status_code", 200 },
                                                         { "return_code", 1 },
                                                         { "hrtf_allowed", 3 },
                                                         { "hrtf_requested", 4 },
                                                         { "pull_allowed", 20 },
                                                         { "pull_requested", 2 } }) } });
    EXPECT_EQ (applyUserHrtfInfo (state, reply, {}), 1);
    // What is left is allowed minus requested, but not below 0: 3 - 4 gives 0, and 20 - 2 gives
    // 18.
    EXPECT_EQ (read(), (std::vector<int> { 3, 4, 0, 20, 2, 18 }));
}

// Rebuilds the entries from the profile's images while carrying over the file data already stored
// for an image.
TEST_F (HrtfPullTest, TheProfileImageListKeepsKnownFiles)
{
    record->setProperty (StateKeys::hrtfs,
                         list ({ obj ({ { "img_id", "A" }, { "hrtf_id", "h1" }, { "hrtf_url", "u1" } }),
                                 obj ({ { "img_id", "" }, { "hrtf_id", "h0" } }) }));

    // "a" finds the stored "A" regardless of case and keeps h1. "B" has no stored file. The empty
    // id does not match the stored empty id, so h0 is dropped and not attached to an unrelated
    // image.
    buildUserHrtfEntries (state, list ({ image ("a"), image ("B"), image ("") }));
    const auto entries = record->getProperty (StateKeys::hrtfs);
    EXPECT_EQ (fileIds (entries), juce::StringArray ({ "h1", "-", "-" }));
    EXPECT_EQ (entries[0]["hrtf_url"].toString(), "u1");

    // A void list is ignored, so the three entries stay.
    buildUserHrtfEntries (state, juce::var());
    EXPECT_EQ (record->getProperty (StateKeys::hrtfs).size(), 3);
}

} // namespace ambiro::test
