// The status check and the sign-in requests against the loopback server.

#include "tests/web/WebTestSupport.h"
#include "web/SignInRequests.h"
#include "web/StatusCheck.h"

namespace ambiro::test
{
namespace
{
// Builds a reply section that counts as successful, with status 200 and return code 1. The extra
// pairs are set afterwards, so one that repeats a key replaces the default.
juce::var success (std::initializer_list<std::pair<const char*, juce::var>> more = {})
{
    auto section = obj ({ { "status_code", 200 }, { "return_code", 1 } });

    for (const auto& [key, value] : more)
        section.getDynamicObject()->setProperty (key, value);

    return section;
}

// The message key is present even when no text is given; it then holds an empty string.
juce::var section (int status, int returnCode, const juce::String& message = {})
{
    return obj ({ { "status_code", status }, { "return_code", returnCode }, { "message", message } });
}

// Runs the status check against a loopback server and a state tree with one user. Tests shape the
// request by writing to the user's record, and read the outcome from the tree and from starts.
class StatusCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state = makeStateWithUser (record);
        // Replaces the real profile update with a note of its two ids, joined as "h1|i1", so a
        // test can see that an update would start without running one.
        setProfileUpdateStarter ([this] (const juce::String& hrtfId, const juce::String& imageId)
                                 { starts.add (hrtfId + "|" + imageId); });
    }

    // The starter captures this fixture, so it has to be cleared before the fixture is destroyed;
    // a later call would otherwise use a dangling pointer.
    void TearDown() override { setProfileUpdateStarter (nullptr); }

    /** Runs the standard status check against a reply and returns what the server received. */
    juce::var check (const juce::var& reply)
    {
        // Forgets the requests of earlier checks in the same test, so the last one found below
        // belongs to this run.
        server.reset();
        server.serve ("/status-check/v1.0", { Server::response (200, reply) });
        // A worker is required: on the message thread runStatusCheck returns false without
        // contacting the server.
        runOnWorker ([this] { return runStatusCheck (state, false); });
        // Lets messages posted during the check run before the caller looks at the tree, the
        // starts or the alerts.
        pumpMessages (20);

        const auto requests = server.getRequestsFor ("/status-check/v1.0");
        // A void result means that nothing reached the server; callers that go on to read the body
        // would then see empty values.
        return requests.isEmpty() ? juce::var() : requests.getLast();
    }

    // Must stay above settings, whose initialiser asks the server for its base URL; members are
    // built in declaration order and destroyed in reverse.
    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
    // A non-owning pointer set by makeStateWithUser. What is written through it appears in the
    // next request built from state.
    juce::DynamicObject* record = nullptr;
    juce::ValueTree state;
    juce::StringArray starts;
};
} // namespace

TEST_F (StatusCheckTest, TheBodyCarriesEverySectionInOrder)
{
    record->setProperty (StateKeys::curr_hrtf_id, "h1");
    record->setProperty (StateKeys::curr_img_id, "i1");
    record->setProperty (StateKeys::curr_ambiro_id, "a1");
    record->setProperty (StateKeys::hrtfs, list ({ obj ({ { "hrtf_id", "h1" } }) }));
    state.setProperty (StateKeys::UILanguage, 2, nullptr);

    const auto request = check (obj ({}));
    ASSERT_TRUE (request.isObject());
    EXPECT_EQ (request["query"].toString(), "client_name=parvaneg_eval_qr_code");

    const auto body = bodyOf (request);
    // keysOf is compared as an ordered list, so moving a section fails the test just as dropping
    // one does.
    EXPECT_EQ (keysOf (body),
               juce::StringArray ({ "client_key", "user_info", "device_info", "product_info", "user_hrtf_info_fetch",
                                    "in_app_messages_fetch", "ambiro_update_check", "software_update_check",
                                    "generic_hrtf_update_check" }));
    EXPECT_EQ (body["client_key"].toString(), getWebServiceSettings().clientKey);
    EXPECT_EQ (body["user_info"]["user_id"].toString(), "player@example.org");
    EXPECT_EQ (keysOf (body["device_info"]),
               juce::StringArray ({ "device_id", "cpu_model", "cpu_vendor", "os_name", "device_type", "user_region" }));
    EXPECT_EQ (body["device_info"]["device_type"].toString(), "Windows (Desktop)");
    EXPECT_TRUE ((bool) body["user_hrtf_info_fetch"]["enable"]);
    EXPECT_TRUE ((bool) body["in_app_messages_fetch"]["enable"]);
    EXPECT_TRUE ((bool) body["ambiro_update_check"]["enable"]);
    EXPECT_EQ (keysOf (body["ambiro_update_check"]["params"]),
               juce::StringArray ({ "current_ambiro_id", "current_hrtf_id", "current_img_id", "selection_scheme" }));
    EXPECT_EQ (body["ambiro_update_check"]["params"]["current_ambiro_id"].toString(), "a1");
    EXPECT_EQ (keysOf (body["software_update_check"]),
               juce::StringArray ({ "product_name", "product_version", "enable" }));
    EXPECT_EQ (keysOf (body["generic_hrtf_update_check"]), juce::StringArray ({ "params", "enable" }));
    // The section is sent even when the generic set is not in use; only its enable flag changes.
    EXPECT_FALSE ((bool) body["generic_hrtf_update_check"]["enable"]);

    // An onboarding session replaces the user section.
    ApiClientConfig config;
    config.onboardSessionId = "session";
    config.userId = "ignored@example.org";
    // Index 1 is the place user_info has in the normal body, so the session section takes over its
    // position as well as its role. The user id in the config is then ignored.
    EXPECT_EQ (keysOf (buildStatusCheckBody (config))[1], "onboard_session_info");
    EXPECT_FALSE (buildStatusCheckBody (config).hasProperty ("user_info"));
}

// The three steps build on one another: the record keeps what earlier steps wrote, and each check
// sends a new request from it.
TEST_F (StatusCheckTest, TheCatalogueDecidesTheSelectionScheme)
{
    // No catalogue: empty ids, the service may choose.
    auto params = bodyOf (check (obj ({})))["ambiro_update_check"]["params"];
    EXPECT_EQ (params["current_hrtf_id"].toString(), "");
    EXPECT_EQ (params["selection_scheme"].toString(), "client_local_selection");

    // One entry without a file: no scheme.
    record->setProperty (StateKeys::hrtfs, list ({ obj ({ { "hrtf_id", "h1" } }), obj ({ { "img_id", "i2" } }) }));
    params = bodyOf (check (obj ({})))["ambiro_update_check"]["params"];
    EXPECT_FALSE (params.hasProperty ("selection_scheme"));

    // The generic set in use: its id travels in its own section.
    record->setProperty (StateKeys::using_generic_hrtf, true);
    record->setProperty (StateKeys::curr_hrtf_id, "g7");
    const auto body = bodyOf (check (obj ({})));
    EXPECT_EQ (body["generic_hrtf_update_check"]["params"]["current_generic_hrtf_id"].toString(), "g7");
    EXPECT_TRUE ((bool) body["generic_hrtf_update_check"]["enable"]);
    EXPECT_EQ (body["ambiro_update_check"]["params"]["current_hrtf_id"].toString(), "");
    EXPECT_EQ (body["ambiro_update_check"]["params"]["selection_scheme"].toString(), "client_local_selection");
}

TEST_F (StatusCheckTest, SoftwareUpdateAndRibbonKeys)
{
    // show is the string "1" here and the number 1 in the failed reply further down; both must
    // switch the ribbon on.
    const auto ribbon = obj ({ { "color", "#112233" },
                               { "show", "1" },
                               { "button_1", obj ({ { "color", "#00ff00" },
                                                    { "href", "https://x.example.org" },
                                                    { "text", "Go" },
                                                    { "text_color", "#ffffff" } }) },
                               { "header_1", obj ({ { "text", "New version" }, { "text_color", "#eeeeee" } }) } });

    check (obj ({ { "software_update_info",
                    success ({ { "message", "m" },
                               { "release_notes", "notes" },
                               { "download_url", "https://dl.example.org/a" },
                               { "force_update", true },
                               { "software_update_display_params", obj ({ { "ribbon_1", ribbon } }) } }) } }));

    EXPECT_EQ (state[StateKeys::DriverUpdateMessage].toString(), "m");
    EXPECT_EQ (state[StateKeys::DriverUpdateReleaseNotes].toString(), "notes");
    EXPECT_EQ (state[StateKeys::DriverUpdateURL].toString(), "https://dl.example.org/a");
    EXPECT_FALSE ((bool) state[StateKeys::TEMP_DriverUpdateRequired]); // every caller passes false
    EXPECT_EQ (state[StateKeys::TEMP_ribbonColor].toString(), "#112233");
    EXPECT_EQ (state[StateKeys::TEMP_ribbonButtonURL].toString(), "https://x.example.org");
    EXPECT_EQ (state[StateKeys::TEMP_ribbonButtonText].toString(), "Go");
    EXPECT_EQ (state[StateKeys::TEMP_ribbonButtonTextColor].toString(), "#ffffff");
    EXPECT_EQ (state[StateKeys::TEMP_ribbonHeaderText].toString(), "New version");
    EXPECT_EQ (state[StateKeys::TEMP_ribbonHeaderTextColor].toString(), "#eeeeee");
    EXPECT_TRUE ((bool) state[StateKeys::TEMP_ribbonShow]);

    // A failed section empties the texts but still applies its display params.
    auto failed = section (500, 1);
    failed.getDynamicObject()->setProperty ("download_url", "https://stale.example.org");
    failed.getDynamicObject()->setProperty (
        "software_update_display_params",
        obj ({ { "ribbon_1",
                 obj ({ { "color", 42 }, { "show", 1 }, { "header_1", obj ({ { "text", "Down" } }) } }) } }));
    check (obj ({ { "software_update_info", failed } }));

    EXPECT_EQ (state[StateKeys::DriverUpdateURL].toString(), "");
    EXPECT_EQ (state[StateKeys::DriverUpdateMessage].toString(), "");
    EXPECT_EQ (state[StateKeys::TEMP_ribbonColor].toString(), "#112233"); // a number is not a text
    EXPECT_EQ (state[StateKeys::TEMP_ribbonHeaderText].toString(), "Down");
    EXPECT_TRUE ((bool) state[StateKeys::TEMP_ribbonShow]);

    // The forced flag reaches the tree only when the caller asks for it.
    juce::ValueTree direct (state);
    ApiClientConfig config;
    // Called directly, without server or worker, because the last argument is what matters: with
    // true, force_update from the reply is stored, whereas the check above received the same flag
    // and left the property false.
    applyStatusCheckReply (direct, obj ({ { "software_update_info", success ({ { "force_update", true } }) } }), config,
                           true);
    EXPECT_TRUE ((bool) direct[StateKeys::TEMP_DriverUpdateRequired]);
}

// Only 1, true and "1" show the ribbon. Other values hide it, including 2, so the rule is not
// simply "non-zero".
TEST_F (StatusCheckTest, RibbonShowTable)
{
    for (const auto& [show, expected] : std::vector<std::pair<juce::var, bool>> { { 1, true },
                                                                                  { true, true },
                                                                                  { "1", true },
                                                                                  { "0", false },
                                                                                  { false, false },
                                                                                  { 0, false },
                                                                                  { juce::var(), false },
                                                                                  { 2, false } })
    {
        auto ribbon = obj ({ { "color", "#000000" } });

        // The void row stands for a ribbon with no show key at all, so the property is left out
        // instead of being set to void.
        if (! show.isVoid())
            ribbon.getDynamicObject()->setProperty ("show", show);

        applyUpdateDisplayParams (state,
                                  obj ({ { "software_update_display_params", obj ({ { "ribbon_1", ribbon } }) } }));
        EXPECT_EQ ((bool) state[StateKeys::TEMP_ribbonShow], expected) << juce::JSON::toString (show).toStdString();
    }

    // The last row of the table left the flag false, so it is raised first; otherwise the test
    // could not tell clearing it from leaving it alone.
    state.setProperty (StateKeys::TEMP_ribbonShow, true, nullptr);
    applyUpdateDisplayParams (state, juce::var());
    EXPECT_FALSE ((bool) state[StateKeys::TEMP_ribbonShow]);
}

TEST_F (StatusCheckTest, ProfileAndGenericUpdateFlags)
{
    struct Case
    {
        // A void section is left out of the reply, which differs from sending one with a failing
        // status.
        juce::var profile, generic;
        const char* message;
        bool profileAvailable, genericAvailable;
    };

    // With status 200, a profile is offered for return codes 1 and 2 but not 4, and a generic set
    // for 1 but not 2. When both qualify, as in the third row, the profile wins and the generic
    // flag stays false. The state carries over between rows, so the empty message in the second
    // row also shows that the "profile" text of the first is cleared.
    const std::vector<Case> cases {
        { section (200, 2, "profile"), juce::var(), "profile", true, false },
        { section (200, 4, "profile"), section (500, 1, "generic"), "", false, false },
        { section (200, 1, "profile"), section (200, 1, "generic"), "profile", true, false },
        { section (404, 1, "profile"), section (200, 1, "generic"), "generic", false, true },
        { juce::var(), section (200, 2, "generic"), "", false, false },
    };

    for (const auto& c : cases)
    {
        auto reply = obj ({});

        if (! c.profile.isVoid())
            reply.getDynamicObject()->setProperty ("ambiro_update_info", c.profile);

        if (! c.generic.isVoid())
            reply.getDynamicObject()->setProperty ("generic_hrtf_update_check", c.generic);

        check (reply);
        EXPECT_EQ (state[StateKeys::AmbiroUpdateMessage].toString(), c.message);
        EXPECT_EQ ((bool) state[StateKeys::AmbiroUpdateAvailable], c.profileAvailable);
        EXPECT_EQ ((bool) state[StateKeys::GenericHRTFUpdateAvailable], c.genericAvailable);
    }

    // None of the rows has status 403, so updates are only announced through the flags and never
    // started.
    EXPECT_TRUE (starts.isEmpty());
}

TEST_F (StatusCheckTest, ANewerProfileStartsTheUpdateOrRaisesTheExhaustedAlert)
{
    AlertCommandRecorder commands;
    record->setProperty (StateKeys::hrtfs, list ({ obj ({ { "hrtf_id", "h1" }, { "img_id", "i1" } }) }));
    record->setProperty (StateKeys::curr_hrtf_id, "h1");
    record->setProperty (StateKeys::curr_img_id, "i1");

    // Status 403 with return code 2 asks for a newer profile, and the pull counts decide what
    // follows. With 3 allowed, 2 requested leaves one pull and the update starts; 3 requested
    // leaves none and the alert is raised instead.
    auto reply = [] (int requested)
    {
        return obj ({ { "ambiro_update_info", section (403, 2) },
                      { "user_hrtf_info", obj ({ { "pull_allowed", 3 }, { "pull_requested", requested } }) } });
    };

    check (reply (2));
    EXPECT_EQ (starts, juce::StringArray ({ "h1|i1" }));
    // While a pull is left, the user status is not written at all.
    EXPECT_FALSE (state.hasProperty (StateKeys::TEMP_CurrentUserStatus));

    check (reply (3));
    // The alert arrives as a command through the message loop, so the test pumps until it has been
    // counted once.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return commands.count (CommandIds::AlertNeedPullAndPullsExhausted) == 1; }));
    EXPECT_EQ ((int) state[StateKeys::TEMP_CurrentUserStatus], 5);
    // Still the single start of the first check: the exhausted reply must not add another.
    EXPECT_EQ (starts.size(), 1);

    // A generic set that needs a new download is fetched whatever the pulls say.
    check (obj ({ { "generic_hrtf_update_check", section (403, 2) } }));
    EXPECT_EQ (starts.size(), 2);
}

TEST_F (StatusCheckTest, NoReplyOrNoUserLeavesTheTreeAlone)
{
    state.setProperty (StateKeys::DriverUpdateURL, "https://kept.example.org", nullptr);
    // createCopy makes a separate tree, unlike a plain ValueTree copy, so this snapshot stays as
    // it is while state may change.
    const auto before = state.createCopy();

    // Three replies that cannot be used: status 200 with HTML instead of JSON, a connection closed
    // without an answer, and valid JSON that is an array where an object is expected. Each must
    // make the check return false.
    for (const auto& response : { obj ({ { "status", 200 }, { "body", "<html>busy</html>" } }),
                                  obj ({ { "close", true } }), obj ({ { "json", list ({ 1, 2 }) } }) })
    {
        server.serve ("/status-check/v1.0", { response });
        EXPECT_FALSE (runOnWorker ([this] { return runStatusCheck (state); })) << juce::JSON::toString (response, true);
        EXPECT_TRUE (state.isEquivalentTo (before));
    }

    // Clears the requests of the loop above, so an empty list afterwards proves that the check
    // without a user sent nothing.
    server.reset();
    juce::ValueTree noUser (StateKeys::root);
    EXPECT_FALSE (runOnWorker ([&] { return runStatusCheck (noUser); }));
    EXPECT_TRUE (server.getRequests().isEmpty());

    // The message thread never waits for the network.
    EXPECT_FALSE (runStatusCheck (state));
    EXPECT_TRUE (server.getRequests().isEmpty());
}

TEST_F (StatusCheckTest, AllowanceAndInAppMessagesTravelWithTheReply)
{
    // What is left is allowed minus requested: 4 - 1 = 3 HRTFs and 10 - 3 = 7 pulls. The same
    // reply carries one in-app message with show set, which must be queued.
    check (obj (
        { { "user_hrtf_info",
            success (
                { { "hrtf_allowed", 4 }, { "hrtf_requested", 1 }, { "pull_allowed", 10 }, { "pull_requested", 3 } }) },
          { "in_app_messages_fetch_info",
            success ({ { "in_app_messages",
                         list ({ obj ({ { "message_id", "m" },
                                        { "message_info",
                                          obj ({ { "message_1", obj ({ { "show", true } }) } }) } }) }) } }) } }));

    EXPECT_EQ ((int) state[StateKeys::CurrentUserHRTFsLeft], 3);
    EXPECT_EQ ((int) state[StateKeys::CurrentUserPullsLeft], 7);
    EXPECT_EQ ((int) state[StateKeys::TEMP_inAppMessageQueued], 1);
}

//==============================================================================
TEST (SignInRequests, CredentialRequest)
{
    ApiClientConfig config;
    config.userId = "player@example.org";
    EXPECT_EQ (keysOf (buildCredentialRequestBody (config)),
               juce::StringArray ({ "client_key", "product_info", "user_info", "device_info", "cred_info" }));
    EXPECT_EQ (keysOf (buildCredentialRequestBody (config)["user_info"]), juce::StringArray ({ "user_id" }));
    EXPECT_EQ (buildCredentialRequestBody (config)["cred_info"]["type"].toString(), "otp");

    config.userLanguage = "ja";
    EXPECT_EQ (keysOf (buildCredentialRequestBody (config)["user_info"]),
               juce::StringArray ({ "user_id", "user_language" }));
}

// Exactly one credential is sent. The auth key wins when both are set, so the otp "123456" does
// not appear in the first body.
TEST (SignInRequests, UserSignIn)
{
    ApiClientConfig config;
    config.userId = "player@example.org";
    config.otp = "123456";
    config.authKey = "key";

    auto body = buildUserSignInBody (config);
    EXPECT_EQ (keysOf (body), juce::StringArray ({ "client_key", "user_info", "product_info" }));
    EXPECT_EQ (keysOf (body["user_info"]), juce::StringArray ({ "user_id", "auth_key" }));

    // With neither credential set, the body falls back to otp and sends it empty, so the key is
    // always there for the service to answer.
    config.authKey = {};
    config.otp = {};
    body = buildUserSignInBody (config);
    EXPECT_EQ (keysOf (body["user_info"]), juce::StringArray ({ "user_id", "otp" }));
    EXPECT_EQ (body["user_info"]["otp"].toString(), "");
}

// The session section needs both an id and a language. While it is present it carries the
// language, so user_info holds the user id alone.
TEST (SignInRequests, QrCodeRequest)
{
    ApiClientConfig config;
    config.userId = "player@example.org";
    config.onboardSessionId = "s1";
    config.userLanguage = "en";

    auto body = buildQrCodeRequestBody (config);
    EXPECT_EQ (keysOf (body),
               juce::StringArray ({ "onboard_session_info", "user_info", "client_key", "product_info" }));
    EXPECT_EQ (keysOf (body["onboard_session_info"]),
               juce::StringArray ({ "onboard_session_id", "onboard_session_language" }));
    EXPECT_EQ (keysOf (body["user_info"]), juce::StringArray ({ "user_id" }));

    // The session id "s1" is still set, but without a language the whole session section is
    // dropped.
    config.userLanguage = {};
    body = buildQrCodeRequestBody (config);
    EXPECT_FALSE (body.hasProperty ("onboard_session_info"));

    // Now the language has no session to travel with, so it moves into user_info as user_language.
    config.userLanguage = "ja";
    config.onboardSessionId = {};
    EXPECT_EQ (keysOf (buildQrCodeRequestBody (config)["user_info"]),
               juce::StringArray ({ "user_id", "user_language" }));

    // Without a user id user_info goes too, although the language is still "ja"; only the two
    // fixed sections remain.
    config.userId = {};
    EXPECT_EQ (keysOf (buildQrCodeRequestBody (config)), juce::StringArray ({ "client_key", "product_info" }));
}

TEST (SignInRequests, EachPostsToItsPathAndReturnsTheReplyUnchanged)
{
    Server server;
    ScopedWebSettings settings (server.getBaseUrl());
    // One rule per path, so a request posted to the wrong path would not get the reply expected
    // for it.
    server.setScript (
        obj ({ { "rules", list ({ obj ({ { "path", "/credential-generator/v1.0" },
                                         { "responses", list ({ Server::response (200, success()) }) } }),
                                  obj ({ { "path", "/user-login/v1.0" },
                                         { "responses", list ({ Server::response (401, section (401, 2)) }) } }),
                                  obj ({ { "path", "/qr-code-generator/v1.0" },
                                         { "responses", list ({ obj ({ { "body", "oops" } }) }) } }) }) } }));

    ApiClientConfig config;
    config.userId = "player@example.org";
    config.otp = "123456";

    EXPECT_EQ ((int) runOnWorker ([&] { return postCredentialRequest (config); })["return_code"], 1);
    // The refusal comes back with its own codes, 401 and 2, so an HTTP error status does not hide
    // the body from the caller.
    const auto signIn = runOnWorker ([&] { return postUserSignIn (config); });
    EXPECT_EQ ((int) signIn["status_code"], 401);
    EXPECT_EQ ((int) signIn["return_code"], 2);
    // The body "oops" is not JSON, and the caller gets a void value.
    EXPECT_TRUE (runOnWorker ([&] { return postQrCodeRequest (config); }).isVoid());

    // runOnWorker hands back each result before the next post begins, so the list follows the call
    // order: credential, sign-in, QR code.
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 3);
    EXPECT_EQ (requests[0]["query"].toString(), "client_name=parvaneg_eval_qr_code");
    EXPECT_EQ (bodyOf (requests[1])["user_info"]["otp"].toString(), "123456");
}

} // namespace ambiro::test
