// The message thread while the web client works, and the quit while a
// download drips.
//
// webWorkWithHeartbeatAndQuit, one iteration: a status check, a pull, the
// download of the measured SOFA set (served in slow chunks) and its load, all
// on a worker, while a heartbeat measures how long the message thread keeps
// work waiting (target 50 ms); then a download that would take minutes is cut
// by the quit sequence of the program's shutdown (target 2 s).
//
// resourceRunWithHeartbeat, one iteration: a resource update over 500
// headsets with pictures and EQ files (1,500 media files and more) into an
// empty data folder, the heartbeat running (target 50 ms).
//
// Both report their worst figures as counters.

#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HrtfSelection.h"
#include "audio/hrtf/SofaChecker.h"
#include "core/StateKeys.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/MessageThreadHeartbeat.h"
#include "tests/support/TestEnvironment.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
#include "web/ResourceManager.h"
#include "web/ServiceSettings.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace ambiro;
using Server = test::LoopbackWebServer;

juce::var obj (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    return Server::object (properties);
}

// A rule with a single response. The scripts here are set once before the loop, so that one
// response has to serve the requests of later iterations too.
juce::var rule (const juce::String& path, const juce::var& response)
{
    return obj ({ { "path", path }, { "responses", juce::Array<juce::var> { response } } });
}

// Scripts the whole conversation: status check, pull, the SOFA file and a download too slow to
// finish. The SOFA file comes in pieces of 65536 bytes every 20 ms, about 3.3 MB/s; the endless
// one sends 100000 bytes at one per half second, about 50000 s.
void scriptService (Server& server)
{
    // The id img-1 ties the picture, its URL entry and the selection together, and urls_index 0
    // picks the first entry of urls. The ids bench-hrtf and img-1 must match those given to
    // isCurrent after the download.
    const auto pull
        = obj ({ { "status_code", 200 },
                 { "profile_info", obj ({ { "image_info", juce::Array<juce::var> { obj (
                                                              { { "name", "ears" }, { "img_id", "img-1" } }) } } }) },
                 { "urls", juce::Array<juce::var> { obj ({ { "img_id", "img-1" },
                                                           { "hrtf_id", "bench-hrtf" },
                                                           { "hrtf_url", server.urlFor ("files/mit.sofa") } }) } },
                 { "hrtf_selection_info", obj ({ { "img_id", "img-1" }, { "urls_index", 0 } }) } });

    server.setScript (obj (
        { { "rules",
            juce::Array<juce::var> {
                rule ("/status-check/v1.0", Server::response (200, obj ({ { "return_code", 1 } }))),
                rule ("/pull-client/v1.1", Server::response (200, pull)),
                rule ("/files/mit.sofa", obj ({ { "file", "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" },
                                                { "drip", obj ({ { "bytes", 65536 }, { "interval", 0.02 } }) } })),
                rule ("/files/endless", obj ({ { "body", juce::String::repeatedString ("e", 100000) },
                                               { "drip", obj ({ { "bytes", 1 }, { "interval", 0.5 } }) } })) } } }));
}

// The least state the web calls get here: one user, made current by index 0 into UserArray. The
// var takes over the reference-counted record, so nothing deletes it by hand.
juce::ValueTree makeState()
{
    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, "bench@example.org");

    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::UserArray, juce::Array<juce::var> { juce::var (record) }, nullptr);
    state.setProperty (StateKeys::CurrentUser, 0, nullptr);
    state.setProperty (StateKeys::GameMode, 2, nullptr);
    return state;
}

void webWorkWithHeartbeatAndQuit (benchmark::State& bench)
{
    // Static, so a repeated call keeps the same folder. AMBIRO_HOME is set before the web client
    // and the HRTF manager are first used here, which puts the downloaded set under this folder.
    static const auto home = test::makeUniqueTempFolder ("ambiro-bench-web");
    ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    static juce::ScopedJuceInitialiser_GUI juce;
    // The downloaded set is opened by the checker process first, as in the program.
    SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));

    Server server;

    if (! server.isRunning())
    {
        bench.SkipWithError ("the loopback web server did not start");
        return;
    }

    // The settings are changed as a copy and put back whole, before the first worker starts, so
    // that its requests already go to the loopback server.
    auto settings = getWebServiceSettings();
    settings.baseUrl = server.getBaseUrl();
    settings.allowInsecureLoopback = true;
    setWebServiceSettings (settings);
    scriptService (server);

    double longestStall = 0.0, longestQuit = 0.0;

    for (auto _ : bench)
    {
        auto state = makeState();
        auto& manager = HRTFManager::getInstance();
        manager.setState (state);
        // The home outlives an iteration, so without this the file from the previous one would
        // still be there when the download runs.
        home.getChildFile ("Ambiro for Parvane/bench-hrtf").deleteFile();

        // Started before the worker, so the measurement covers the whole chain from status check
        // to loading.
        test::MessageThreadHeartbeat heartbeat;
        std::atomic<bool> done { false };

        // The worker borrows state and done by reference. done is atomic because the worker writes
        // it while the message thread polls it.
        startWebWorker (
            [&]
            {
                runStatusCheck (state);
                const auto reply = requestHrtfPull (PullReason::FirstTimeSetup, state, {});

                // The steps run in order and stop at the first that does not succeed. done is set
                // either way, so a failure ends the wait early and is reported by the isCurrent
                // check instead of by a timeout.
                if (isJsonObject (reply)
                    && checkPullReply (PullReason::FirstTimeSetup, state, reply, {}) == ApiResultCode::Success
                    && applyPullReply (PullReason::FirstTimeSetup, state, reply, {}) == ApiResultCode::Success
                    && downloadHrtfFile (PullReason::FirstTimeSetup, state, nullptr, {}) == ApiResultCode::Success)
                    selectUserHrtf (state, 0);

                done = true;
            });

        test::pumpMessagesUntil ([&] { return done.load(); }, 120000);
        // A little more pumping lets messages posted at the very end of the work run while the
        // heartbeat still measures.
        test::pumpMessages (50);
        longestStall = std::max (longestStall, heartbeat.getLongestStallMs());
        heartbeat.stop();

        // Later iterations download the file again; the set itself is already current.
        if (! manager.isCurrent ("bench-hrtf", "img-1"))
        {
            // SkipWithError does not leave the loop by itself, hence the break.
            bench.SkipWithError ("the HRTF was not downloaded and selected");
            break;
        }

        // A download that would take minutes, then the quit sequence of the program.
        startWebWorker ([&] { downloadToMemory (server.urlFor ("files/endless"), nullptr); });
        // Gives the download time to get under way, so that the quit meets a transfer in progress.
        test::pumpMessages (500);

        // The abort comes first: joining without it would wait for a transfer that needs hours.
        // The time covers abort, manager shutdown and join together.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        abortWebWork();
        manager.shutdown();
        joinWebWorkers();
        longestQuit = std::max (longestQuit, juce::Time::getMillisecondCounterHiRes() - started);
        // Lifts the abort so that the next iteration's workers can use the web again.
        resumeWebWork();
    }

    bench.counters["longest_stall_ms"] = longestStall;
    bench.counters["quit_ms"] = longestQuit;
}

// Wall time is used because the work runs on other threads and much of it is waiting, which the
// CPU time of this thread would miss.
BENCHMARK (webWorkWithHeartbeatAndQuit)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

// Builds the database as text, one "key,type,value,0" row per line: 6 rows at the top, then 5 per
// headset, so 500 headsets give 2506 rows. Headset 7, for example, has keys starting with m7. and
// files named hs7_l.mat, hs7_r.mat and hs7.png. The ver row carries the same 1.0.3 as file_version
// in the service's reply.
juce::String makeHeadsetDatabase (const Server& server, int headsets)
{
    juce::StringArray lines { "ver,string,1.0.3,0",
                              "num_brands,int,1,0",
                              "num_headsets,int," + juce::String (headsets) + ",0",
                              "b0.name,string,Brand,0",
                              "b0.image,string," + server.urlFor ("assets/brand.png") + ",0",
                              "b0.uid,string,brand,0" };

    for (int h = 0; h < headsets; ++h)
    {
        const auto p = "m" + juce::String (h) + ".";
        const auto uid = "hs" + juce::String (h);
        lines.add (p + "name,string,Headset " + juce::String (h) + ",0");
        lines.add (p + "eq_left,string," + server.urlFor ("assets/" + uid + "_l.mat") + ",0");
        lines.add (p + "eq_right,string," + server.urlFor ("assets/" + uid + "_r.mat") + ",0");
        lines.add (p + "image1x,string," + server.urlFor ("assets/" + uid + ".png") + ",0");
        lines.add (p + "uid,string," + uid + ",0");
    }

    return lines.joinIntoString ("\n") + "\n";
}

// Counts callbacks of the three kinds alike, as a measure of how far the update has come.
struct CountingListener final : ResourceManager::ResourceManagerListener
{
    void assetLoaded (juce::String, juce::MemoryBlock) override { ++calls; }
    void headsetDatabaseChanged (HeadsetDatabase) override { ++calls; }
    void headphoneEqLoaded (juce::ValueTree, juce::String, juce::MemoryBlock, bool) override { ++calls; }
    int calls = 0;
};

void resourceRunWithHeartbeat (benchmark::State& bench)
{
    static const auto home = test::makeUniqueTempFolder ("ambiro-bench-resources");
    ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    // JUCE counts its live initialisers, so this one can exist beside the static one of the other
    // benchmark.
    static juce::ScopedJuceInitialiser_GUI juce;

    Server server;
    auto settings = getWebServiceSettings();
    settings.baseUrl = server.getBaseUrl();
    settings.allowInsecureLoopback = true;
    setWebServiceSettings (settings);

    const auto reply
        = obj ({ { "status_code", 200 },
                 { "return_code", 1 },
                 { "resource_info",
                   obj ({ { "headphones", obj ({ { "file_version", "1.0.3" },
                                                 { "download_url", server.urlFor ("db/resources") } }) } }) } });
    // The resource reply leads to the database, and the database to the media files. One prefix
    // rule answers for the brand picture and the 1500 headset files, so none of them has to exist
    // on disk.
    server.setScript (
        obj ({ { "rules",
                 juce::Array<juce::var> {
                     rule ("/v1.0/resources", Server::response (200, reply)),
                     rule ("/db/resources", obj ({ { "body", makeHeadsetDatabase (server, 500) } })),
                     obj ({ { "prefix", "/assets/" },
                            { "responses", juce::Array<juce::var> { obj ({ { "body_from_path", true } }) } } }) } } }));

    double longestStall = 0.0;
    juce::ValueTree state (StateKeys::root);

    for (auto _ : bench)
    {
        // Removing the saved assets and the old manager makes each iteration a first run;
        // otherwise later ones could find files already present.
        home.getChildFile ("Ambiro for Parvane/assets").deleteRecursively();
        ResourceManager::destroyInstance();
        auto& manager = ResourceManager::getInstance();
        CountingListener listener;
        manager.setStateTree (state);
        manager.addListener (&listener);
        // None of the program's start-up runs here, so these flags are set by hand before the
        // update is requested.
        manager.headsetDatabaseRead = true;
        manager.tutorialDatabaseRead = true;
        manager.chooserReady = true;

        test::MessageThreadHeartbeat heartbeat;
        manager.requestStart();
        // 1500 is 500 headsets times three files, with two callbacks more. Both conditions are
        // needed: the count can be reached while the update is still finishing, and an update that
        // has not begun is not running either.
        test::pumpMessagesUntil ([&] { return listener.calls >= 1 + 1 + 1500 && ! manager.isUpdateRunning(); }, 300000);
        longestStall = std::max (longestStall, heartbeat.getLongestStallMs());
        heartbeat.stop();

        // The pool stops before the listener is removed, and the listener, a local of this
        // iteration, is removed before it goes out of scope.
        manager.pool.stop();
        manager.removeListener (&listener);
        ResourceManager::destroyInstance();
    }

    bench.counters["longest_stall_ms"] = longestStall;
}

BENCHMARK (resourceRunWithHeartbeat)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
