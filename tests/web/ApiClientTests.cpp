// The web-API transport and its shared pieces, against the loopback server.

#include "core/Localisation.h"
#include "tests/web/WebTestSupport.h"
#include "web/ApiClient.h"
#include "web/DeviceIdentity.h"
#include "web/HttpTransport.h"

namespace ambiro::test
{
namespace
{
// Sends the request on a worker and hands back its reply, so a test can check it in one
// expression. The default path carries a query, while the server's rules name only
// /status-check/v1.0: the server matches and records path and query separately, so a rule must not
// include the query.
ApiReply post (const Server& server, const juce::String& path = "status-check/v1.0?client_name=parvaneg_eval_qr_code",
               const juce::String& body = "{}")
{
    return runOnWorker ([&] { return postJsonRequest (server.getBaseUrl(), path, body, apiUserAgent); });
}

class ApiClientTest : public ::testing::Test
{
protected:
    // The server must be declared before the settings: their initialiser asks it for its base
    // address, and members are destroyed in reverse order, so the settings go while the server
    // still exists.
    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
};
} // namespace

TEST_F (ApiClientTest, PostsTheBodyWithItsHeadersToTheComposedPath)
{
    ASSERT_TRUE (server.isRunning());
    server.serve ("/status-check/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) });

    // A base address with a path of its own loses it: only scheme and host count.
    const auto reply = runOnWorker (
        [&]
        {
            return postJsonRequest (server.urlFor ("ignored/path/"),
                                    "status-check/v1.0?client_name=parvaneg_eval_qr_code", "{\"a\": 1}", apiUserAgent);
        });

    EXPECT_EQ ((int) reply["status_code"], 200);
    EXPECT_EQ ((int) reply["return_code"], 1);

    const auto requests = server.getRequests();
    // A fatal check, because the reference to element 0 taken next needs a request to be there.
    // Exactly one also means that the post was neither repeated nor redirected.
    ASSERT_EQ (requests.size(), 1);
    const auto& request = requests.getReference (0);
    EXPECT_EQ (request["method"].toString(), "POST");
    EXPECT_EQ (request["path"].toString(), "/status-check/v1.0");
    EXPECT_EQ (request["query"].toString(), "client_name=parvaneg_eval_qr_code");
    EXPECT_EQ (request["body"].toString(), "{\"a\": 1}");
    EXPECT_EQ (headerOf (request, "User-Agent"), "varnell_ambiro");
    EXPECT_EQ (headerOf (request, "Content-Type"), "application/json");

    // The transport cannot decode compressed replies, so it never asks for them.
    EXPECT_FALSE (headerOf (request, "Accept-Encoding").containsIgnoreCase ("gzip"));
}

TEST_F (ApiClientTest, RepliesKeepOrReceiveTheirStatusCode)
{
    // One response and what the client should make of it. A void reply has no status code to
    // compare, so the 0 in those rows is only filler.
    struct Case
    {
        juce::var response;
        bool isVoid;
        int statusCode;
    };

    // The first row's body has no status_code, so the HTTP 200 is filled in; in the second, the
    // body's own 500 wins over the HTTP 200; in the third, an HTTP 403 with a JSON object is still
    // a reply. The void rows are HTML, an empty body, cut-off JSON, a bare number, 100000 open
    // brackets, and a transfer that announces 100 bytes but sends 4. Invalid UTF-8 inside a string
    // does not spoil the object around it.
    const std::vector<Case> cases {
        { Server::response (200, obj ({ { "return_code", 1 } })), false, 200 },
        { Server::response (200, obj ({ { "status_code", 500 } })), false, 500 },
        { Server::response (403, obj ({ { "return_code", 3 } })), false, 403 },
        { obj ({ { "status", 200 }, { "body", "<html><body>maintenance</body></html>" } }), true, 0 },
        { obj ({ { "status", 502 }, { "body", "" } }), true, 0 },
        { obj ({ { "status", 200 }, { "body", "{\"unterminated\": [1, 2" } }), true, 0 },
        { obj ({ { "status", 200 }, { "body", "42" } }), true, 0 },
        { obj ({ { "status", 200 }, { "body", juce::String::repeatedString ("[", 100000) } }), true, 0 },
        { obj ({ { "status", 200 }, { "body", "{\"name\": \"\\u00e9\", \"x\": \"\xff\xfe\"}" } }), false, 200 },
        { obj ({ { "status", 200 }, { "json", obj ({ { "a", 1 } }) }, { "send", 4 }, { "length", 100 } }), true, 0 },
    };

    for (const auto& c : cases)
    {
        // The server is not reset between rows, so each pass relies on this call replacing the
        // rule that the previous row left for the same path.
        server.serve ("/status-check/v1.0", { c.response });
        const auto reply = post (server);

        // The rows have no names, so the response itself is printed to show which one failed.
        SCOPED_TRACE (juce::JSON::toString (c.response, true).toStdString());
        EXPECT_EQ (reply.isVoid(), c.isVoid);

        if (! c.isVoid)
        {
            EXPECT_EQ ((int) reply["status_code"], c.statusCode);
        }
    }
}

TEST_F (ApiClientTest, AnArrayReplyPassesAsItIs)
{
    // An array has no named properties, so there is nowhere to put a status_code. It comes back
    // unchanged: two elements, the number 1 and an object whose "a" is "b".
    server.serve ("/status-check/v1.0", { obj ({ { "json", list ({ 1, obj ({ { "a", "b" } }) }) } }) });
    const auto reply = post (server);

    ASSERT_TRUE (reply.isArray());
    EXPECT_EQ (reply.size(), 2);
    EXPECT_EQ (reply[1]["a"].toString(), "b");
}

TEST_F (ApiClientTest, RepliesBeyondTheCapAreRefused)
{
    // The text around the filler closes the string and the object, so the body is valid JSON of
    // the cap plus 19 bytes: 10 extra characters, 7 before them and 2 after. Only its size can
    // make the reply void.
    const auto big = juce::String::repeatedString ("x", (int) maximumApiReplyBytes + 10);
    server.serve ("/status-check/v1.0", { obj ({ { "body", "{\"a\": \"" + big + "\"}" } }) });
    EXPECT_TRUE (post (server).isVoid());

    // An announced length beyond the cap ends the transfer before any of it is read.
    server.serve ("/status-check/v1.0",
                  { obj ({ { "body", "{}" }, { "length", (juce::int64) 1000000000000 }, { "send", 2 } }) });
    EXPECT_TRUE (post (server).isVoid());
}

TEST_F (ApiClientTest, ConnectionsClosedOnAcceptGiveNoReply)
{
    // The single closed accept is used up by the first post, and the second one reaches the rule.
    // A transport that quietly tried again by itself would get the 200 at once and fail the first
    // expectation.
    server.setScript (
        obj ({ { "close_next_accepts", 1 },
               { "rules", list ({ obj ({ { "path", "/status-check/v1.0" },
                                         { "responses", list ({ Server::response (200, obj ({})) }) } }) }) } }));

    EXPECT_TRUE (post (server).isVoid());
    EXPECT_EQ ((int) post (server)["status_code"], 200);
}

TEST_F (ApiClientTest, PlainHttpOnlyToLoopbackAndOnlyWhenAllowed)
{
    server.serve ("/status-check/v1.0", { Server::response (200, obj ({})) });

    {
        // The false withdraws the permission for plain http to loopback within this block. The
        // empty request list shows that the refusal comes before anything is sent. The upper-case
        // request after the block needs the fixture's own settings to be in force again.
        ScopedWebSettings strict (server.getBaseUrl(), false);
        EXPECT_TRUE (post (server).isVoid());
        EXPECT_TRUE (server.getRequests().isEmpty());
    }

    // The scheme's letter case does not matter either way.
    const auto upper = "HTTP://127.0.0.1:" + server.getBaseUrl().fromLastOccurrenceOf (":", false, false);
    EXPECT_EQ ((int) runOnWorker (
                   [&] { return postJsonRequest (upper, "status-check/v1.0", "{}", apiUserAgent); })["status_code"],
               200);

    // The second argument permits plain http, and then only to a loopback host; https passes
    // without it.
    EXPECT_TRUE (isAllowedWebAddress ("https://api.example.org/x", false));
    EXPECT_TRUE (isAllowedWebAddress ("HTTPS://api.example.org/x", false));
    EXPECT_FALSE (isAllowedWebAddress ("http://api.example.org/x", true));
    EXPECT_FALSE (isAllowedWebAddress ("Http://127.0.0.1/x", false));
    EXPECT_TRUE (isAllowedWebAddress ("Http://127.0.0.1/x", true));
    EXPECT_TRUE (isAllowedWebAddress ("http://[::1]:8080/x", true));
    EXPECT_TRUE (isAllowedWebAddress ("http://localhost/x", true));
    // The host has to be compared whole. This one begins with the loopback address but names a
    // different machine, so a prefix check would let plain http out to it.
    EXPECT_FALSE (isAllowedWebAddress ("http://127.0.0.1.example.org/x", true));
    EXPECT_FALSE (isAllowedWebAddress ("ftp://127.0.0.1/x", true));
    EXPECT_FALSE (isAllowedWebAddress ("file:///etc/passwd", true));
    // A space makes the address unacceptable even with https, and the empty address is refused
    // even with plain loopback allowed.
    EXPECT_FALSE (isAllowedWebAddress ("https://host/a b", false));
    EXPECT_FALSE (isAllowedWebAddress ("", true));
}

TEST_F (ApiClientTest, RedirectsAreFollowedOnlyWithinTheSameOrigin)
{
    const auto port
        = server.getBaseUrl().fromLastOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("/", false, false);
    // The body is deliberately not JSON: if the client stopped at the redirect and read its body
    // as the answer, the reply would still be void.
    auto redirectTo = [] (int status, const juce::String& location) {
        return obj ({ { "status", status }, { "headers", obj ({ { "Location", location } }) }, { "body", "moved" } });
    };

    // Same origin: followed, and 307 keeps the POST and its body.
    server.setScript (obj (
        { { "rules",
            list ({ obj ({ { "path", "/status-check/v1.0" }, { "responses", list ({ redirectTo (307, "/moved") }) } }),
                    obj ({ { "path", "/moved" },
                           { "responses", list ({ Server::response (200, obj ({ { "ok", true } })) }) } }) }) } }));

    // The ok flag exists only in the /moved rule's answer, so finding it here proves that the
    // redirect was followed.
    const auto followed = post (server, "status-check/v1.0", "{\"k\": 1}");
    EXPECT_TRUE ((bool) followed["ok"]);
    const auto moved = server.getRequestsFor ("/moved");
    ASSERT_EQ (moved.size(), 1);
    EXPECT_EQ (moved[0]["method"].toString(), "POST");
    EXPECT_EQ (moved[0]["body"].toString(), "{\"k\": 1}");

    // Another host (localhost is not 127.0.0.1), another scheme, another port: refused, not fetched.
    for (const auto& target : { "http://localhost:" + port + "/moved", "https://127.0.0.1:" + port + "/moved",
                                juce::String ("http://127.0.0.1:1/moved") })
    {
        // The request list still holds the /moved fetch from the followed redirect. Without the
        // reset, the check that /moved was left alone would fail for every target.
        server.reset();
        server.setScript (
            obj ({ { "rules", list ({ obj ({ { "path", "/status-check/v1.0" },
                                             { "responses", list ({ redirectTo (302, target) }) } }),
                                      obj ({ { "path", "/moved" },
                                             { "responses", list ({ Server::response (200, obj ({})) }) } }) }) } }));
        EXPECT_TRUE (post (server).isVoid()) << target;
        EXPECT_TRUE (server.getRequestsFor ("/moved").isEmpty()) << target;
    }

    // A loop ends after five redirects.
    server.reset();
    server.serve ("/status-check/v1.0", { redirectTo (302, "/status-check/v1.0") });
    EXPECT_TRUE (post (server).isVoid());
    // The original request plus five followed redirects make six. The sixth answer is a redirect
    // too, but it is not followed. The rule holds one response, which the server repeats for every
    // request.
    EXPECT_EQ (server.getRequests().size(), 6);
}

TEST_F (ApiClientTest, AbortEndsAStalledRequestAtOnce)
{
    server.serve ("/status-check/v1.0", { obj ({ { "delay", 30 }, { "json", obj ({}) } }) });

    // The post below blocks this thread until it ends, so the abort has to come from another one.
    // The 300 ms give the request time to reach the server and stall there.
    std::thread aborter (
        []
        {
            juce::Thread::sleep (300);
            abortWebWork();
        });

    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (post (server).isVoid());
    const auto took = juce::Time::getMillisecondCounter() - started;
    // Join before resuming. If the post came back early, a resume ahead of the join could be
    // overtaken by the late abort, which would then stay in force for the tests that follow.
    aborter.join();
    resumeWebWork();

    // Only a hang fails: the abort must not wait for the server's 30 seconds.
    EXPECT_LT (took, 10000u);
}

TEST (ApiClientTls, ASelfSignedCertificateIsRefused)
{
    Server tlsServer (true);
    ASSERT_TRUE (tlsServer.isRunning());
    // A plain TEST has no fixture, so the settings are pointed at the TLS server here, again after
    // the server they take their address from.
    ScopedWebSettings settings (tlsServer.getBaseUrl());
    tlsServer.serve ("/status-check/v1.0", { Server::response (200, obj ({})) });

    EXPECT_TRUE (post (tlsServer).isVoid());

    // The handshake failed, so no request ever reached the handler.
    EXPECT_TRUE (tlsServer.getRequests().isEmpty());
}

// A certificate authority made for the run is the only one the client trusts
// (through SSL_CERT_FILE, never the system's store): a certificate it signed
// for the host is accepted; one for another name, an expired one and one
// from another authority are refused before any request is sent.
TEST (ApiClientTls, OnlyAValidCertificateForTheHostFromATrustedAuthorityIsAccepted)
{
    const auto folder = makeUniqueTempFolder ("ambiro-ca");
    juce::ChildProcess maker;
    ASSERT_TRUE (maker.start (juce::StringArray {
        juce::File (AMBIRO_SOURCE_DIR).getChildFile ("tests/support/make-test-ca").getFullPathName(),
        folder.getFullPathName() }));
    maker.waitForProcessToFinish (60000);
    // Everything below reads files that the script writes into the folder, so the test stops here,
    // with the script's output, unless it ended with exit code 0.
    ASSERT_EQ (maker.getExitCode(), 0u) << maker.readAllProcessOutput();

    // The variable belongs to the whole process, so its earlier value is kept in order to be put
    // back at the end. An empty value counts as not set.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("SSL_CERT_FILE", {});
    ::setenv ("SSL_CERT_FILE", folder.getChildFile ("ca.pem").getFullPathName().toRawUTF8(), 1);

    struct Case
    {
        // Also the stem of the file names: "local" loads local.pem and local.key from the
        // generated folder.
        const char* certificate;
        const char* host;
        bool accepted;
    };
    const Case cases[] = {
        { "local", "127.0.0.1", true },  { "local", "localhost", true },     { "other", "127.0.0.1", false },
        { "other", "localhost", false }, { "expired", "127.0.0.1", false }, { "expired", "localhost", false },
        { "stranger", "127.0.0.1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.certificate) + " at " + c.host);
        // A server takes its certificate when it is built, so each row gets a new one. That also
        // gives each row an empty request list, which the refused rows depend on.
        Server tlsServer (folder.getChildFile (juce::String (c.certificate) + ".pem"),
                          folder.getChildFile (juce::String (c.certificate) + ".key"));
        ASSERT_TRUE (tlsServer.isRunning());
        tlsServer.serve ("/ping", { Server::response (200, obj ({ { "pong", true } })) });

        HttpRequest request;
        request.url = tlsServer.urlFor ("ping").replace ("127.0.0.1", c.host);
        request.connectTimeoutMs = 20000;
        request.totalTimeoutMs = 30000;
        // Calls the transport directly instead of through post, which turns different failures
        // into the same void reply. Here the outcome tells a refused handshake from an answer with
        // an error status.
        const auto response = runOnWorker ([&] { return performHttpRequest (request); });

        if (c.accepted)
        {
            EXPECT_EQ (response.outcome, HttpResponse::Outcome::completed);
            EXPECT_EQ (response.status, 200);
            EXPECT_TRUE ((bool) juce::JSON::parse (juce::String (response.body)).getProperty ("pong", false));
            EXPECT_EQ (tlsServer.getRequestsFor ("/ping").size(), 1);
        }
        else
        {
            EXPECT_EQ (response.outcome, HttpResponse::Outcome::noConnection);
            EXPECT_EQ (response.status, 0);
            EXPECT_TRUE (response.body.empty());
            EXPECT_TRUE (tlsServer.getRequests().isEmpty()) << "nothing was sent over the refused connection";
        }
    }

    // Mirrors the saving above: a variable that was not set is removed rather than set to an empty
    // text.
    if (previous.isEmpty())
        ::unsetenv ("SSL_CERT_FILE");
    else
        ::setenv ("SSL_CERT_FILE", previous.toRawUTF8(), 1);
    folder.deleteRecursively();
}

TEST (ApiClientPieces, SubObjectsAndPath)
{
    ApiClientConfig config;
    // The client name becomes the query. When it is empty, the question mark and the parameter go
    // too, rather than leaving an empty client_name behind.
    EXPECT_EQ (composeApiPath ("status-check/v1.0", config), "status-check/v1.0?client_name=parvaneg_eval_qr_code");
    config.clientName = {};
    EXPECT_EQ (composeApiPath ("status-check/v1.0", config), "status-check/v1.0");

    // Empty ids are left out of the object instead of being sent as blanks, so a fresh record
    // gives no keys at all. The key comparisons also fix the order: user_id comes before
    // onboard_user_id.
    EXPECT_TRUE (keysOf (buildUserInfo (config)).isEmpty());
    config.userId = "u@example.org";
    config.onboardUserId = "ob";
    EXPECT_EQ (keysOf (buildUserInfo (config)), juce::StringArray ({ "user_id", "onboard_user_id" }));
    config.userId = {};
    EXPECT_EQ (keysOf (buildUserInfo (config)), juce::StringArray ({ "onboard_user_id" }));

    EXPECT_EQ (keysOf (buildProductInfo (config)), juce::StringArray ({ "product_name", "product_version" }));
    EXPECT_EQ (buildProductInfo (config)["product_name"].toString(), "AmbiroWindowsDriver");
    EXPECT_EQ (keysOf (buildDeviceInfo (config)), juce::StringArray ({ "device_id" }));

    // The body is the framework's multi-line form.
    EXPECT_TRUE (writeApiBody (buildProductInfo (config)).contains ("\n"));
}

TEST (ApiClientPieces, FreshRecordHoldsTheSettingsAndAHashedDeviceId)
{
    const ApiClientConfig config;
    const auto settings = getWebServiceSettings();
    EXPECT_EQ (config.baseUrl, settings.baseUrl);
    EXPECT_EQ (config.clientKey, settings.clientKey);
    EXPECT_EQ (config.deviceType, "Windows (Desktop)");
    EXPECT_EQ (config.productName, "AmbiroWindowsDriver");
    // 64 hexadecimal digits spell 32 bytes, whatever the length of the machine id.
    EXPECT_EQ (config.deviceId.length(), 64);
    EXPECT_TRUE (config.deviceId.containsOnly ("0123456789abcdef"));

    // The machine id never leaves the computer: only its keyed hash does.
    const auto machineId = juce::File ("/etc/machine-id").loadFileAsString().trim();
    // The file can be absent or empty, and then there is nothing to compare with. The trim
    // matters: a trailing line break would go into the hash and give a different identifier.
    if (machineId.isNotEmpty())
    {
        EXPECT_EQ (config.deviceId, makeDeviceIdentifier (machineId));
        EXPECT_FALSE (config.deviceId.contains (machineId));
    }

    // The identifier has to be the same each time for one machine and to differ between machines,
    // so it may not depend on the time or on chance.
    EXPECT_EQ (makeDeviceIdentifier ("a"), makeDeviceIdentifier ("a"));
    EXPECT_NE (makeDeviceIdentifier ("a"), makeDeviceIdentifier ("b"));
}

TEST (ApiClientPieces, RegionComesFromTheLocaleVariablesInTheirOrder)
{
    struct Case
    {
        const char *all, *messages, *lang, *region;
    };

    // In the second row the first variable beats LANG and gives JP; in the third the second
    // variable does, and the "@euro" ending is cut to leave AT. A locale without a two-letter
    // region, such as C.UTF-8, POSIX or en_123, falls back to US, as do three empty values. A
    // lower-case region is raised, so fr_ca gives CA.
    for (const auto& c :
         { Case { "", "", "en_GB.UTF-8", "GB" }, Case { "ja_JP.UTF-8", "", "en_GB.UTF-8", "JP" },
           Case { "", "de_AT@euro", "en_GB", "AT" }, Case { "", "", "C.UTF-8", "US" }, Case { "", "", "", "US" },
           Case { "", "", "POSIX", "US" }, Case { "", "", "en_123.UTF-8", "US" }, Case { "fr_ca", "", "", "CA" } })
        EXPECT_EQ (getUserRegionFrom (c.all, c.messages, c.lang), c.region) << c.all << c.messages << c.lang;
}

TEST (ApiClientPieces, LanguageFromSettings)
{
    juce::ValueTree state (StateKeys::root);
    ApiClientConfig config;

    // Only the value 2 selects Japanese. A missing setting, 0 and the unlisted 3 all end up as
    // English.
    for (const auto& [value, expected] : std::vector<std::pair<juce::var, const char*>> {
             { juce::var(), "en" }, { 0, "en" }, { 1, "en" }, { 2, "ja" }, { 3, "en" } })
    {
        // Storing a void value would leave the property in the tree. Removing it tests a setting
        // that is really absent.
        if (value.isVoid())
            state.removeProperty (StateKeys::UILanguage, nullptr);
        else
            state.setProperty (StateKeys::UILanguage, value, nullptr);

        config.setLanguageFromSettings (state);
        EXPECT_EQ (config.userLanguage, expected);
    }
}

TEST (ApiClientPieces, ErrorTexts)
{
    installLocalisationTable (UILanguages::english);
    // Read after the table is installed, because the lookup uses whichever table is current.
    const auto generic = localise ("API_ERR_GENERIC_");

    // The pair 403 and 3 has a message of its own, without numbers. The same status with code 2
    // falls back to the generic text followed by both numbers, so both values decide.
    EXPECT_EQ (formatApiErrorText (403, 3), localise ("WARN_EXHAUSTED_PULLS_MESSAGE"));
    EXPECT_EQ (formatApiErrorText (500, 7), generic + " 500 7L");
    EXPECT_EQ (formatApiErrorText (403, 2), generic + " 403 2L");

    // 404 has no text of its own here, so the generic one is used with "CHT" joined on without a
    // space. The statuses 401, 400 and 500 each have their own text and no such ending.
    EXPECT_EQ (formatPullClientErrorText (404, 2), generic + "CHT Err: 404/2");
    EXPECT_EQ (formatPullClientErrorText (401, 0), localise ("API_ERR_PC_401") + " Err: 401/0");
    EXPECT_EQ (formatPullClientErrorText (400, 1), localise ("API_ERR_PC_400") + " Err: 400/1");
    EXPECT_EQ (formatPullClientErrorText (500, 9), localise ("API_ERR_PC_500") + " Err: 500/9");

    // Without a language table the generic key itself stands in.
    installLocalisationTable (UILanguages::none);
    EXPECT_EQ (formatApiErrorText (500, 7), "API_ERR_GENERIC_ 500 7L");
    // The table stays installed after the test ends, so English is put back for the tests that
    // compare localised texts.
    installLocalisationTable (UILanguages::english);
}

TEST (ApiClientPieces, TreeAndReplyAccessors)
{
    juce::ValueTree state (StateKeys::root);
    EXPECT_EQ (getViewState (state), 0);
    state.setProperty (StateKeys::ViewState, 11, nullptr);
    EXPECT_EQ (getViewState (state), 11);

    const auto reply = obj ({ { "section", obj ({ { "text", "hello" }, { "number", 5 } }) }, { "flat", 3 } });
    EXPECT_TRUE (getObjectProperty (reply, "section").isObject());
    // A number under the name counts the same as no entry: only an object is handed back, so
    // callers can look up its fields without checking its type first.
    EXPECT_TRUE (getObjectProperty (reply, "flat").isVoid());
    EXPECT_TRUE (getObjectProperty (reply, "missing").isVoid());
    EXPECT_TRUE (getObjectProperty (juce::var(), "section").isVoid());

    const auto section = getObjectProperty (reply, "section");
    copyTextPropertyToTree (state, StateKeys::TEMP_ribbonColor, section, "text");
    EXPECT_EQ (state[StateKeys::TEMP_ribbonColor].toString(), "hello");
    copyTextPropertyToTree (state, StateKeys::TEMP_ribbonColor, section, "number");
    copyTextPropertyToTree (state, StateKeys::TEMP_ribbonColor, section, "missing");
    copyTextPropertyToTree (state, StateKeys::TEMP_ribbonColor, juce::var(), "text");
    // One check covers the three calls above it. A number, a missing name and a void source must
    // each leave the tree alone, and none of them could put "hello" back after another had
    // overwritten it.
    EXPECT_EQ (state[StateKeys::TEMP_ribbonColor].toString(), "hello");
}

} // namespace ambiro::test
