// A hostile service: traversal ids, huge lengths, redirects elsewhere, slow
// drips and garbage. Nothing outside the data folder changes, no earlier file
// is lost, the message thread keeps running, and a quit is never held up.

#include "core/AppPaths.h"
#include "tests/support/MessageThreadHeartbeat.h"
#include "tests/web/WebTestSupport.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
#include "web/StatusCheck.h"

namespace ambiro::test
{
namespace
{
/** Every file below a folder with its content, for before/after comparisons. */
std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    // Keyed by relative path, so an added, removed or renamed file changes the map as surely as
    // new content does. The value is the first 64 bytes in hexadecimal plus the size. The two
    // files the test plants hold 20 and 15 characters, so they are covered completely.
    std::map<juce::String, juce::String> files;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        const auto& file = entry.getFile();
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        files[file.getRelativePathFrom (folder)]
            = juce::String::toHexString (bytes.getData(), (int) juce::jmin ((size_t) 64, bytes.getSize())) + ":"
              + juce::String ((juce::int64) bytes.getSize());
    }

    return files;
}

juce::var pullWith (const juce::String& hrtfId, const juce::String& url)
{
    // Well formed in everything but the two arguments: the image id "i" ties the profile, the url
    // entry and the selection together, so the reply passes the checks and the hostile id or
    // address gets as far as the download.
    return obj (
        { { "status_code", 200 },
          { "profile_info", obj ({ { "image_info", list ({ obj ({ { "name", "n" }, { "img_id", "i" } }) }) } }) },
          { "urls", list ({ obj ({ { "img_id", "i" }, { "hrtf_id", hrtfId }, { "hrtf_url", url } }) }) },
          { "hrtf_selection_info", obj ({ { "img_id", "i" }, { "urls_index", 0 } }) } });
}

/** The fetch-again chain of the HRTF manager, run on a worker. */
ApiResultCode fetchAgain (juce::ValueTree state)
{
    // The tree is captured by value, but a ValueTree is a handle to shared data, so the worker
    // changes the same tree that the test holds.
    return runOnWorker (
        [state]
        {
            const auto reply = requestHrtfPull (PullReason::RefetchPersonal, state, {});

            // The steps below read named fields. A void or array reply has none, so the chain ends
            // here with ReplyError.
            if (! isJsonObject (reply))
                return ApiResultCode::ReplyError;

            // Both calls are made, in this order, before the loop looks at either result. It then
            // returns the first one that is not Success.
            for (const auto step : { checkPullReply (PullReason::RefetchPersonal, state, reply, {}),
                                     applyPullReply (PullReason::RefetchPersonal, state, reply, {}) })
                if (step != ApiResultCode::Success)
                    return step;

            return downloadHrtfFile (PullReason::RefetchPersonal, state, nullptr, {});
        },
        120000);
}

struct NoPauses
{
    NoPauses()
    {
        // Returns at once, so repeated attempts cost no time, but still answers false after an
        // abort. The sleeper is set globally and outlives this object, hence the destructor that
        // clears it.
        setDownloadAttemptSleeper ([] (int, const std::atomic<bool>*) { return ! isWebWorkAborted(); });
    }
    ~NoPauses() { setDownloadAttemptSleeper (nullptr); }
};
} // namespace

TEST (HostileServer, ChangesNothingOutsideTheDataFolderAndLosesNoFile)
{
    Server server;
    ScopedWebSettings settings (server.getBaseUrl());
    NoPauses noPauses;
    juce::DynamicObject* record = nullptr;
    auto state = makeStateWithUser (record);

    const auto data = AppPaths::getDataFolder();
    const auto home = data.getParentDirectory();
    // This file and the one outside must exist before the first snapshot, or they would show up as
    // changes. The outside folder sits next to the data folder, so "../outside/precious" resolved
    // from there hits the second file exactly.
    ASSERT_TRUE (data.getChildFile ("earlier-good").replaceWithText ("an earlier good file"));
    const auto outside = home.getChildFile ("outside");
    outside.createDirectory();
    ASSERT_TRUE (outside.getChildFile ("precious").replaceWithText ("must not change"));

    const auto homeBefore = snapshot (home);
    const auto port
        = server.getBaseUrl().fromLastOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("/", false, false);
    const auto sofa = server.urlFor ("files/sofa");

    struct Scenario
    {
        const char* what;
        juce::var pullResponse;
        juce::var fileResponse;
    };

    // The first two ids would overwrite the precious file if they were used as paths. The huge
    // length is 1 << 40, or 1099511627776 bytes, with one byte sent. The drip sends 40 of 400
    // announced bytes, 8 at a time every 0.05 seconds, so it ends short after about a quarter of a
    // second. A void file response means that no rule for the file is set up.
    const std::vector<Scenario> scenarios {
        { "traversal id", Server::response (200, pullWith ("../outside/precious", sofa)),
          obj ({ { "body", "evil" } }) },
        { "absolute id", Server::response (200, pullWith (outside.getChildFile ("precious").getFullPathName(), sofa)),
          obj ({ { "body", "evil" } }) },
        { "hidden id", Server::response (200, pullWith (".profile", sofa)), obj ({ { "body", "evil" } }) },
        { "an earlier file's id", Server::response (200, pullWith ("earlier-good", sofa)),
          obj ({ { "body", "replacement" } }) },
        { "huge announced length", Server::response (200, pullWith ("huge", sofa)),
          obj ({ { "body", "x" }, { "length", (juce::int64) 1 << 40 }, { "send", 1 } }) },
        { "redirect to plain http elsewhere", Server::response (200, pullWith ("moved-away", sofa)),
          obj ({ { "status", 302 },
                 { "headers", obj ({ { "Location", "http://localhost:" + port + "/files/sofa" } }) } }) },
        { "redirect to another port", Server::response (200, pullWith ("moved-port", sofa)),
          obj ({ { "status", 301 }, { "headers", obj ({ { "Location", "http://127.0.0.1:1/x" } }) } }) },
        { "file url", Server::response (200, pullWith ("file-url", "file:///etc/passwd")), juce::var() },
        { "slow short drip", Server::response (200, pullWith ("dripped", sofa)),
          obj ({ { "body", juce::String::repeatedString ("d", 40) },
                 { "length", 400 },
                 { "drip", obj ({ { "bytes", 8 }, { "interval", 0.05 } }) } }) },
        { "garbage reply", obj ({ { "body", "{\"status_code\": 200, \"urls\": [[[[[[" } }), juce::var() },
        { "deeply nested reply", obj ({ { "body", juce::String::repeatedString ("[", 200000) } }), juce::var() },
        { "array reply", obj ({ { "json", list ({ pullWith ("in-array", sofa) }) } }), juce::var() },
        { "status 200 without lists", Server::response (200, obj ({ { "urls", "not a list" } })), juce::var() },
    };

    // Started before the first scenario, because the longest stall is read once, after the last.
    MessageThreadHeartbeat heartbeat;

    for (const auto& s : scenarios)
    {
        server.reset();
        auto rules = list ({ obj ({ { "path", "/pull-client/v1.1" }, { "responses", list ({ s.pullResponse }) } }) });

        if (! s.fileResponse.isVoid())
            rules.getArray()->add (obj ({ { "path", "/files/sofa" }, { "responses", list ({ s.fileResponse }) } }));

        server.setScript (obj ({ { "rules", rules } }));
        const auto result = fetchAgain (state);

        // The one success: the file is already there, so it is kept and the served "replacement"
        // is not written. Every other scenario has to end in some error.
        const auto expectSuccess = juce::String (s.what) == "an earlier file's id";
        EXPECT_EQ (result == ApiResultCode::Success, expectSuccess) << s.what;
    }

    // Only a hang fails: the message thread must never be held for seconds.
    EXPECT_LT (heartbeat.getLongestStallMs(), 5000.0);
    heartbeat.stop();

    // Taken before the clean-up below, over the data folder and its surroundings together. A
    // partial file left behind by a failed download would appear as an extra key.
    EXPECT_EQ (snapshot (home), homeBefore);
    EXPECT_EQ (data.getChildFile ("earlier-good").loadFileAsString(), "an earlier good file");
    data.getChildFile ("earlier-good").deleteFile();
    outside.deleteRecursively();
}

TEST (HostileServer, StatusCheckGarbageLeavesTheTreeAlone)
{
    Server server;
    ScopedWebSettings settings (server.getBaseUrl());
    juce::DynamicObject* record = nullptr;
    auto state = makeStateWithUser (record);
    state.setProperty (StateKeys::DriverUpdateURL, "https://kept.example.org", nullptr);
    // A deep copy is needed: a plain assignment would share the data with the tree and compare
    // equal whatever happened to it. The address set above gives a bad reply something to
    // overwrite.
    const auto before = state.createCopy();

    // Among these are an object cut off after its first key, 5000 levels that are never closed,
    // and "null", which is valid JSON but not an object.
    for (const auto& body : { juce::String ("{\"software_update_info\": "), juce::String ("\x00\x01\x02", 3),
                              juce::String::repeatedString ("{\"a\":", 5000), juce::String ("null") })
    {
        server.serve ("/status-check/v1.0", { obj ({ { "body", body } }) });
        EXPECT_FALSE (runOnWorker ([&] { return runStatusCheck (state); }));
        EXPECT_TRUE (state.isEquivalentTo (before));
    }
}

TEST (HostileServer, QuittingDuringASlowDownloadAbortsIt)
{
    Server server;
    ScopedWebSettings settings (server.getBaseUrl());
    // One byte every half second makes 10000 bytes last 5000 seconds, so the download cannot
    // finish by itself during the test.
    server.serve ("/files/slow", { obj ({ { "body", juce::String::repeatedString ("s", 10000) },
                                          { "drip", obj ({ { "bytes", 1 }, { "interval", 0.5 } }) } }) });

    std::atomic<bool> finished { false };
    // A plain object written by the worker. It is read only after joinWebWorkers, which is what
    // makes that read free of a race.
    DownloadResult result;
    ASSERT_TRUE (startWebWorker (
        [&]
        {
            result = downloadToMemory (server.urlFor ("files/slow"), nullptr);
            finished = true;
        }));

    // Waits for the request to arrive, so that the abort meets a running transfer and not a worker
    // that has yet to start.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getRequestsFor ("/files/slow").size() == 1; }, 10000));
    pumpMessages (300);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The order matters: joining first would wait for the whole drip.
    abortWebWork();
    joinWebWorkers();
    const auto quitMs = juce::Time::getMillisecondCounterHiRes() - started;
    resumeWebWork();

    EXPECT_TRUE (finished.load());
    EXPECT_LT (result.size, 10000);

    // The drip would take more than an hour; only a hang fails here.
    EXPECT_LT (quitMs, 5000.0);

    // Once aborted, nothing new starts until the work is resumed.
    abortWebWork();
    EXPECT_FALSE (startWebWorker ([] {}));
    resumeWebWork();
    EXPECT_TRUE (startWebWorker ([] {}));
    // The empty worker started last must also have ended before the test does.
    joinWebWorkers();
}

} // namespace ambiro::test
