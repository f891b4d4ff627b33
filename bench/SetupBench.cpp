// The message thread during the first-time setup, against a server that
// drips every reply and file: the longest wait a posted beat saw.
//
// setupWalkWithHeartbeat, one iteration: the welcome page's PIN request, the
// PIN page's sign-in and status check, then the ear-photo page's QR code,
// polls and the registration that downloads the KEMAR set, all against
// replies sent 64 bytes every 2 ms. Reports longest_stall_ms (target: at
// most 50 ms).

#include "app/SetupScreens.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/SofaChecker.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/MessageThreadHeartbeat.h"
#include "tests/support/TestEnvironment.h"
#include "ui/setup/QuenorFTUIPINView.h"
#include "ui/setup/QuenorFTUIQRView.h"
#include "ui/setup/QuenorFTUIWelcomeView.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "web/ResourceManager.h"
#include "web/ServiceSettings.h"
#include "web/WebWorkers.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace ambiro;
using Server = test::LoopbackWebServer;
namespace Keys = StateKeys;

juce::var drip (const juce::var& response)
{
    auto copy = response.clone();
    copy.getDynamicObject()->setProperty ("drip", Server::object ({ { "bytes", 64 }, { "interval", 0.002 } }));
    return copy;
}

void scriptService (Server& server, const juce::File& qr)
{
    const auto ok = Server::response (200, Server::object ({ { "return_code", 1 } }));
    const auto info = Server::object ({ { "status_code", 404 }, { "hrtf_allowed", 5 }, { "hrtf_requested", 0 } });
    const auto photo = Server::object ({ { "status_code", 200 }, { "hrtf_allowed", 5 }, { "hrtf_requested", 1 } });
    const auto status = [] (const juce::var& section)
    { return Server::response (200, Server::object ({ { "return_code", 1 }, { "user_hrtf_info", section } })); };

    const auto pull = Server::object (
        { { "status_code", 200 },
          { "profile_info", Server::object ({ { "image_info", juce::Array<juce::var> { Server::object ({ { "img_id", "i1" } }) } } }) },
          { "urls", juce::Array<juce::var> { Server::object ({ { "img_id", "i1" },
                                                               { "hrtf_id", "bench-setup-kemar" },
                                                               { "hrtf_url", server.urlFor ("kemar") } }) } },
          { "hrtf_selection_info", Server::object ({ { "img_id", "i1" }, { "urls_index", 0 } }) } });

    const auto rule = [] (const juce::String& path, juce::Array<juce::var> responses)
    { return Server::object ({ { "path", path }, { "responses", responses } }); };

    server.setScript (Server::object (
        { { "rules",
            juce::Array<juce::var> {
                rule ("/credential-generator/v1.0", { drip (ok) }),
                rule ("/user-login/v1.0", { drip (ok) }),
                // Sign-in, the first poll, then a photo for the next poll and the registration.
                rule ("/status-check/v1.0", { drip (status (info)), drip (status (info)), drip (status (photo)) }),
                rule ("/qr-code-generator/v1.0",
                      { drip (Server::response (200, Server::object ({ { "qr_image_url", server.urlFor ("qr.png") } }))) }),
                rule ("/qr.png", { drip (Server::object ({ { "file", qr.getFullPathName() } })) }),
                rule ("/pull-client/v1.1", { drip (Server::response (200, pull)) }),
                rule ("/kemar", { Server::object ({ { "file", "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" },
                                                   { "drip", Server::object ({ { "bytes", 65536 }, { "interval", 0.002 } }) } }) }),
            } } }));
}

juce::File makeQrPicture (const juce::File& folder)
{
    const auto file = folder.getChildFile ("qr.png");
    juce::Image image (juce::Image::RGB, 116, 116, true);
    juce::Graphics (image).fillCheckerBoard (image.getBounds().toFloat(), 4.0f, 4.0f, juce::Colours::black,
                                             juce::Colours::white);
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

template <typename View>
void show (View& view)
{
    view.setVisible (false);
    view.setVisible (true);
}

/** What the setup screens need in a process of their own: a private home,
    the message thread, texts, the SOFA checker and the skin's art.
*/
juce::File prepareProcess()
{
    static const auto home = test::makeUniqueTempFolder ("ambiro-bench-setup");
    ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
    // Not static: the framework must shut down before the program's statics
    // are destroyed. Its list of objects deleted at shutdown is itself a
    // static, made on first use after this initialiser, so at exit it would be
    // gone before a static initialiser's destructor walks it.
    const juce::ScopedJuceInitialiser_GUI juce;
    installLocalisationTable (UILanguages::english);
    SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));
    buildQuenorSkinDrawables();
    return home;
}

void pointServiceAt (const Server& server)
{
    auto settings = getWebServiceSettings();
    settings.baseUrl = server.getBaseUrl();
    settings.allowInsecureLoopback = true;
    setWebServiceSettings (settings);
}

/** One walk from the welcome page to the head-tracking page; the state's
    view is where it ended. Returns the longest stall of the message thread.
*/
double walkSetupOnce (juce::ValueTree& state)
{
    auto services = makeSetupServices();
    services.saveApplyDefaultsAndChangeView = [] (juce::ValueTree tree)
    { juce::MessageManager::callAsync ([tree]() mutable { changeViewState (tree, ftuiHeadTrackingView); }); };

    QuenorFTUIWelcomeView welcome (state, services);
    QuenorFTUIPINView pin (state, services);
    QuenorFTUIQRView scan (state, services);

    test::MessageThreadHeartbeat heartbeat;
    const auto viewIs = [&] (int view) { return (int) state.getProperty (Keys::ViewState, 0) == view; };

    changeViewState (state, ftuiWelcomeView);
    show (welcome);
    welcome.usernameTextEditor.setText ("bench@example.org", true);
    welcome.loginButton.triggerClick();
    test::pumpMessagesUntil ([&] { return viewIs (ftuiPinView); }, 60000);
    welcome.setVisible (false);

    show (pin);
    pin.pinTextEditor.setText ("123456", true);
    pin.nextButton.triggerClick();
    test::pumpMessagesUntil ([&] { return viewIs (ftuiQrView); }, 60000);
    pin.setVisible (false);

    show (scan);
    test::pumpMessagesUntil ([&] { return scan.qrImageComponent.getImage().isValid(); }, 60000);
    scan.nextPressed(); // the first poll finds nothing: the prompt
    test::pumpMessagesUntil ([&] { return ! scan.pollInProgress.load(); }, 60000);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    scan.nextPressed(); // the photo: the registration downloads the set
    test::pumpMessagesUntil ([&] { return viewIs (ftuiHeadTrackingView); }, 120000);
    scan.setVisible (false);
    test::pumpMessages (100);

    return heartbeat.getLongestStallMs();
}

void shutDownProcess()
{
    test::pumpMessagesUntil ([] { return ! HRTFManager::getInstance().hasRunningWorkers(); }, 30000);
    abortWebWork();
    joinWebWorkers();
    HRTFManager::getInstance().shutdown();
    ResourceManager::destroyInstance();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    test::pumpMessages (100);
    LookAndFeelSingletons::destroyAll();
    freeQuenorSkinDrawables();
}

void setupWalkWithHeartbeat (benchmark::State& bench)
{
    const auto home = prepareProcess();
    Server server;

    if (! server.isRunning())
    {
        bench.SkipWithError ("the loopback web server did not start");
        return;
    }

    pointServiceAt (server);
    const auto qr = makeQrPicture (home);
    double longestStall = 0.0;

    for (auto _ : bench)
    {
        server.reset();
        scriptService (server, qr);
        home.getChildFile ("Ambiro for Parvane/bench-setup-kemar").deleteFile();

        juce::ValueTree state (Keys::root);
        state.setProperty (Keys::UILanguage, UILanguages::english, nullptr);
        state.setProperty (Keys::StartingFromWelcome, true, nullptr);

        longestStall = std::max (longestStall, walkSetupOnce (state));

        if ((int) state.getProperty (Keys::ViewState, 0) != ftuiHeadTrackingView)
            bench.SkipWithError ("the walk did not reach the head-tracking page");
    }

    bench.counters["longest_stall_ms"] = longestStall;
    shutDownProcess();
}

BENCHMARK (setupWalkWithHeartbeat)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
