// The message thread while the web client works, and the quit while a
// download drips. One iteration: a status check, a pull, the download of the
// measured SOFA set (served in slow chunks) and its load, all on a worker,
// while a heartbeat measures how long the message thread keeps work waiting
// (target 50 ms); then a download that would take minutes is cut by the quit
// sequence of the program's shutdown (target 2 s). Reported as counters.

#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HrtfSelection.h"
#include "core/StateKeys.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/MessageThreadHeartbeat.h"
#include "tests/support/TestEnvironment.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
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

juce::var rule (const juce::String& path, const juce::var& response)
{
    return obj ({ { "path", path }, { "responses", juce::Array<juce::var> { response } } });
}

void scriptService (Server& server)
{
    const auto pull = obj ({ { "status_code", 200 },
                             { "profile_info", obj ({ { "image_info", juce::Array<juce::var> { obj ({ { "name", "ears" }, { "img_id", "img-1" } }) } } }) },
                             { "urls", juce::Array<juce::var> { obj ({ { "img_id", "img-1" }, { "hrtf_id", "bench-hrtf" },
                                                                       { "hrtf_url", server.urlFor ("files/mit.sofa") } }) } },
                             { "hrtf_selection_info", obj ({ { "img_id", "img-1" }, { "urls_index", 0 } }) } });

    server.setScript (obj ({ { "rules", juce::Array<juce::var> {
                                            rule ("/status-check/v1.0", Server::response (200, obj ({ { "return_code", 1 } }))),
                                            rule ("/pull-client/v1.1", Server::response (200, pull)),
                                            rule ("/files/mit.sofa", obj ({ { "file", "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" },
                                                                            { "drip", obj ({ { "bytes", 65536 }, { "interval", 0.02 } }) } })),
                                            rule ("/files/endless", obj ({ { "body", juce::String::repeatedString ("e", 100000) },
                                                                           { "drip", obj ({ { "bytes", 1 }, { "interval", 0.5 } }) } })) } } }));
}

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
    static const auto home = test::makeUniqueTempFolder ("ambiro-bench-web");
    ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    static juce::ScopedJuceInitialiser_GUI juce;

    Server server;

    if (! server.isRunning())
    {
        bench.SkipWithError ("the loopback web server did not start");
        return;
    }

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
        home.getChildFile ("Ambiro for Parvane/bench-hrtf").deleteFile();

        test::MessageThreadHeartbeat heartbeat;
        std::atomic<bool> done { false };

        startWebWorker (
            [&]
            {
                runStatusCheck (state);
                const auto reply = requestHrtfPull (PullReason::FirstTimeSetup, state, {});

                if (isJsonObject (reply) && checkPullReply (PullReason::FirstTimeSetup, state, reply, {}) == ApiResultCode::Success
                    && applyPullReply (PullReason::FirstTimeSetup, state, reply, {}) == ApiResultCode::Success
                    && downloadHrtfFile (PullReason::FirstTimeSetup, state, nullptr, {}) == ApiResultCode::Success)
                    selectUserHrtf (state, 0);

                done = true;
            });

        test::pumpMessagesUntil ([&] { return done.load(); }, 120000);
        test::pumpMessages (50);
        longestStall = std::max (longestStall, heartbeat.getLongestStallMs());
        heartbeat.stop();

        // Later iterations download the file again; the set itself is already current.
        if (! manager.isCurrent ("bench-hrtf", "img-1"))
        {
            bench.SkipWithError ("the HRTF was not downloaded and selected");
            break;
        }

        // A download that would take minutes, then the quit sequence of the program.
        startWebWorker ([&] { downloadToMemory (server.urlFor ("files/endless"), nullptr); });
        test::pumpMessages (500);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        abortWebWork();
        manager.shutdown();
        joinWebWorkers();
        longestQuit = std::max (longestQuit, juce::Time::getMillisecondCounterHiRes() - started);
        resumeWebWork();
    }

    bench.counters["longest_stall_ms"] = longestStall;
    bench.counters["quit_ms"] = longestQuit;
}

BENCHMARK (webWorkWithHeartbeatAndQuit)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
