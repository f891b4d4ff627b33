// The real program with a saved user whose HRTF file is missing: it is
// fetched in the background from the loopback service, the user is told only
// when that fetch has failed, and a quit during the fetch is not held up.

#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
// Each test scripts a loopback server with a recovery answer and a dripping download, saves a user
// that points at that server, and launches the program on the same folder. It then judges the
// program from outside, by the requests the server received, the log, the files left behind and
// the exit code. The server must run before the script and the state file are written, since both
// contain its URLs. Locals are destroyed in reverse order, so the process object goes first, then
// the folder, then the server.
const juce::File program { AMBIRO_PROGRAM };
constexpr const char* noHrtfAlert = "[HRTF OF THE SAVED USER COULD NOT BE SELECTED]";

using Server = test::LoopbackWebServer;

// Forwards to the server's own object builder, so that the nested answers below can be written as
// plain braces.
juce::var obj (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    return Server::object (properties);
}

// Owns one temporary home folder and deletes it at the end of the test. A copy would delete the
// same folder a second time, so each test keeps a single instance.
struct Home
{
    Home() : folder (test::makeUniqueTempFolder ("ambiro-e2e-web")) { }
    ~Home() { folder.deleteRecursively(); }

    juce::File dataFolder() const { return folder.getChildFile ("Ambiro for Parvane"); }
    // Read from disk again at each call, so a polling loop sees new lines. A log that does not
    // exist yet reads as an empty string, which also passes a check that some text is absent.
    juce::String log() const { return dataFolder().getChildFile ("ambiro_log.txt").loadFileAsString(); }

    /** A registered user whose catalogue names a file that is not on disk. */
    void writeStateFile (const Server& server) const
    {
        // The raw pointer is owned once it is wrapped in a juce::var below; the reference count
        // frees it from then on.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", "ears");
        entry->setProperty (StateKeys::img_id, "img-1");
        entry->setProperty (StateKeys::hrtf_id, "saved-hrtf");
        // The same address as in the scripted pull answer, so requests are counted under one path
        // whichever of the two the program takes the URL from.
        entry->setProperty ("hrtf_url", server.urlFor ("files/slow"));

        auto* user = new juce::DynamicObject();
        user->setProperty (StateKeys::user_id, "player@example.org");
        user->setProperty (StateKeys::hrtfs, juce::Array<juce::var> { juce::var (entry) });
        // The index and the id must name the same catalogue entry: 0 is the only one, and its id
        // is "saved-hrtf".
        user->setProperty (StateKeys::curr_hrtf, 0);
        user->setProperty (StateKeys::curr_hrtf_id, "saved-hrtf");

        juce::ValueTree tree (StateKeys::root);
        tree.setProperty (StateKeys::FirstRegistrationComplete, true, nullptr);
        tree.setProperty (StateKeys::UserArray, juce::Array<juce::var> { juce::var (user) }, nullptr);
        tree.setProperty (StateKeys::CurrentUser, 0, nullptr);
        tree.setProperty (StateKeys::WebServiceURL, server.getBaseUrl(), nullptr);
        tree.setProperty (StateKeys::AllowInsecureLoopback, true, nullptr);
        tree.setProperty (StateKeys::TEMP_TreeIsGrown, true, nullptr);

        dataFolder().createDirectory();
        ASSERT_TRUE (saveStateFile (tree, dataFolder().getChildFile ("ambiro.dat")));
    }

    juce::File folder;
};

/** The recovery pull names the missing file; its download drips. */
void scriptSlowService (Server& server, int bytes, int announced, double interval)
{
    // The ids repeat those of the saved catalogue entry, and urls_index 0 points at the only
    // element of urls.
    const auto pull
        = obj ({ { "status_code", 200 },
                 { "profile_info", obj ({ { "image_info", juce::Array<juce::var> { obj (
                                                              { { "name", "ears" }, { "img_id", "img-1" } }) } } }) },
                 { "urls", juce::Array<juce::var> { obj ({ { "img_id", "img-1" },
                                                           { "hrtf_id", "saved-hrtf" },
                                                           { "hrtf_url", server.urlFor ("files/slow") } }) } },
                 { "hrtf_selection_info", obj ({ { "img_id", "img-1" }, { "urls_index", 0 } }) } });

    // The body goes out 10 bytes per interval: 100 bytes at 0.25 s make 10 pieces, about 2.5 s.
    // When the announced length is larger than the body, as with 1000 against 100, the transfer
    // ends short and counts as failed.
    const auto slow = obj ({ { "body", juce::String::repeatedString ("s", bytes) },
                             { "length", announced },
                             { "drip", obj ({ { "bytes", 10 }, { "interval", interval } }) } });

    server.setScript (obj (
        { { "rules", juce::Array<juce::var> {
                         obj ({ { "path", "/pull-client/v1.1" },
                                { "responses", juce::Array<juce::var> { Server::response (200, pull) } } }),
                         obj ({ { "path", "/files/slow" }, { "responses", juce::Array<juce::var> { slow } } }) } } }));
}
} // namespace

TEST (WebStartup, NoHrtfAlertWhileTheMissingFileIsStillBeingFetched)
{
    Server server;
    ASSERT_TRUE (server.isRunning());

    // 100 of 1000 announced bytes over about 2.5 seconds, twice (the download tries once more).
    scriptSlowService (server, 100, 1000, 0.25);
    Home home;
    home.writeStateFile (server);

    test::RunningProgram ambiro (program, home.folder);
    // Waiting for the first request matters: before it, a missing alert would prove nothing about
    // the fetch.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return server.getRequestsFor ("/files/slow").size() >= 1; }, 30000));

    // The download runs: the user has not been told anything yet.
    EXPECT_FALSE (home.log().contains (noHrtfAlert));
    // 1.5 s is less than the 2.5 s of one download, so the second look still falls within the
    // first attempt.
    juce::Thread::sleep (1500);
    EXPECT_FALSE (home.log().contains (noHrtfAlert));
    EXPECT_TRUE (ambiro.isRunning());

    // Once the service has failed both downloads, the alert comes.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return home.log().contains (noHrtfAlert); }, 30000));
    EXPECT_EQ (server.getRequestsFor ("/files/slow").size(), 2);
    // A download that ended short must leave nothing under the final file name.
    EXPECT_FALSE (home.dataFolder().getChildFile ("saved-hrtf").exists());

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
}

TEST (WebStartup, QuittingDuringTheFetchIsNotHeldUp)
{
    Server server;
    ASSERT_TRUE (server.isRunning());

    // A drip that would take minutes.
    scriptSlowService (server, 10000, 10000, 0.5);
    // Here 10000 bytes at 10 per half second need about 500 s, and the announced length matches,
    // so the transfer is still running when the quit comes.
    Home home;
    home.writeStateFile (server);

    test::RunningProgram ambiro (program, home.folder);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return server.getRequestsFor ("/files/slow").size() >= 1; }, 30000));
    juce::Thread::sleep (500);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    ambiro.requestQuit();
    // This is the real limit: 20 s is far below the 500 s the download would take, so a quit that
    // waited for it would fail here.
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
    const auto quitMs = juce::Time::getMillisecondCounterHiRes() - started;

    ::testing::Test::RecordProperty ("quit_ms", juce::String (quitMs, 0).toStdString());
    // The measured time is only recorded and printed; no check depends on it.
    std::cout << "quit during a slow download took " << juce::roundToInt (quitMs) << " ms" << std::endl;

    // Exit code 0 alone is not enough: the closing entry must also have reached the log.
    EXPECT_TRUE (home.log().contains ("[CLOSE] "));
    EXPECT_FALSE (home.dataFolder().getChildFile ("saved-hrtf").exists());
}

} // namespace ambiro
