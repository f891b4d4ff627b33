// The web-store screen: its layout, Back and Next, what a failed page does,
// the address taken over on the next show, and the screen with a page from
// the loopback server in both themes and languages (PNG artefacts and a
// contact sheet: look at them).
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/setup/QuenorWebStoreView.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "web/ServiceSettings.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ambiro::test
{
namespace
{
namespace Keys = StateKeys;
using R = juce::Rectangle<int>;

/** What the screen asked of the world outside. */
struct Outside
{
    // The callbacks capture this object, so it has to outlive the view that holds them. The
    // fixture sees to that by resetting the view in TearDown, while its other members still exist.
    WebStoreViewCon::Services services()
    {
        WebStoreViewCon::Services s;
        s.isInternetReachable = [this] (const juce::URL&)
        {
            ++checks;
            return reachable.load();
        };
        s.invokeCommand = [this] (int id)
        {
            lastCommand = id;
            ++commandCount;
        };
        return s;
    }

    // Atomic, so a callback may run on another thread while the test sets the answer or reads the
    // counts.
    std::atomic<bool> reachable { true };
    std::atomic<int> checks { 0 };
    std::atomic<int> lastCommand { 0 }, commandCount { 0 };
};

class WebStore : public ::testing::Test
{
protected:
    // The language table goes in before the view is built, as the layout test expects English
    // button texts. The state starts at home, so the first open() enters the store from there.
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        state.setProperty (Keys::ViewState, (int) homeView, nullptr);
        view = std::make_unique<QuenorWebStoreView> (state, outside.services());
    }

    // The view goes first, while the state, skin and callbacks it was built on are alive. The
    // short pump then lets messages already posted run out before the next test.
    void TearDown() override
    {
        view.reset();
        pumpMessages (20);
    }

    /** Opens the store from the screen shown, as the home screen's in-app link does. */
    void open (const juce::String& address)
    {
        // The order matters: the view hands the address to its page when it becomes visible, so
        // the property must be written before the show. On a view that is already visible,
        // setVisible (true) changes nothing, so a test that needs a fresh show hides the view
        // first.
        state.setProperty (Keys::TEMP_webViewUrl, address, nullptr);
        changeViewState (state, webStoreView);
        view->setVisible (true);
    }

    juce::ValueTree state { Keys::root };
    QuenorSkin skin { state };
    Outside outside;
    std::unique_ptr<QuenorWebStoreView> view;
};
} // namespace

TEST_F (WebStore, LayoutAtItsSize)
{
    EXPECT_EQ (view->getPreferredBounds(), R (0, 0, 620, 617));
    view->setBounds (view->getPreferredBounds());

    // Back ends at 372 + 74 = 446, which leaves a gap of 10 before Next at 456. Next ends at 530,
    // 90 short of the right edge.
    EXPECT_EQ (view->logoButton.getBounds(), R (20, 20, 330, 38));
    EXPECT_EQ (view->closeWindowButton.getBounds(), R (584, 12, 20, 25));
    EXPECT_EQ (view->minimizeWindowButton.getBounds(), R (548, 12, 20, 25));
    EXPECT_EQ (view->nextButton.getBounds(), R (456, 22, 74, 32));
    EXPECT_EQ (view->backButton.getBounds(), R (372, 22, 74, 32));
    EXPECT_EQ (view->webView.getBounds(), R (20, 77, 586, 522));

    // The page keeps its size whatever the view's.
    view->setSize (700, 700);
    EXPECT_EQ (view->webView.getBounds(), R (20, 77, 586, 522));
    // Next follows the right edge: 80 more in width moves it from 456 to 536, still ending 90
    // short of it.
    EXPECT_EQ (view->nextButton.getBounds(), R (536, 22, 74, 32));
    EXPECT_EQ (view->backButton.getButtonText(), "Back");
    EXPECT_EQ (view->nextButton.getButtonText(), "Next");
}

TEST_F (WebStore, BackReturnsWhereTheStoreWasOpenedAndNextGoesHome)
{
    struct Case
    {
        int previous, destination;
    };
    // Home, the Sonar settings and the QR screen are returned to as they are. The other values
    // tried, among them the store itself and noView, fall back to home, so Back can't lead to the
    // store again.
    for (const auto& c : { Case { homeView, homeView }, Case { settingsSonarView, settingsSonarView },
                           Case { ftuiQrView, ftuiQrView }, Case { sonarView, homeView },
                           Case { webStoreView, homeView }, Case { noView, homeView }, Case { 40, homeView } })
        EXPECT_EQ (WebStoreViewCon::getBackDestination (c.previous), c.destination) << c.previous;

    open ("https://store.example.com/pages/offer");
    view->backButton.onClick();
    EXPECT_EQ ((int) state.getProperty (Keys::ViewState), webStoreView); // posted, not at once
    pumpMessages (50);
    EXPECT_EQ ((int) state.getProperty (Keys::ViewState), homeView);

    // After a round trip through the Sonar screen Back still goes home.
    open ("https://store.example.com/pages/offer");
    // The store is now entered from sonarView, which the table above sends to home, not back to
    // Sonar.
    changeViewState (state, sonarView);
    changeViewState (state, webStoreView);
    view->backButton.onClick();
    pumpMessages (50);
    EXPECT_EQ ((int) state.getProperty (Keys::ViewState), homeView);

    open ("https://store.example.com/pages/offer");
    view->nextButton.onClick();
    // Both buttons vanish inside the click itself, before the posted view change has been
    // delivered.
    EXPECT_FALSE (view->backButton.isVisible());
    EXPECT_FALSE (view->nextButton.isVisible());
    pumpMessages (50);
    EXPECT_EQ ((int) state.getProperty (Keys::ViewState), homeView);
    EXPECT_FALSE (view->webView.isVisible());

    // The buttons come back with the next show.
    view->setVisible (false);
    open ("https://store.example.com/pages/offer");
    EXPECT_TRUE (view->backButton.isVisible());
    EXPECT_TRUE (view->nextButton.isVisible());
}

TEST_F (WebStore, AFailedPageAlertsOnlyWhenTheInternetIsGone)
{
    struct Case
    {
        const char* error;
        bool reachable;
        int checks;
        bool alert;
    };
    // A refused address must not lead to a check at all: reachable is false there, so a check made
    // by mistake would show up both in the count and as an alert.
    for (const auto& c : { Case { "Could not resolve host", false, 1, true }, Case { "Connection refused", true, 1, false },
                           Case { WebView2Component::refusedAddressError, false, 0, false },
                           Case { "the browser process ended", false, 1, true } })
    {
        // The cases share one view and one set of counters, so each starts from zero. The answer
        // is set before the error is raised, because the check may follow at any moment.
        outside.checks = 0;
        outside.commandCount = 0;
        outside.lastCommand = 0;
        outside.reachable = c.reachable;
        view->webView.onLoadError (c.error);
        pumpMessagesUntil ([&] { return outside.checks == c.checks; }, 3000);
        // The command may come after the check that was waited for. Where no check is expected the
        // wait above ends at once, and this pump is the time in which an unwanted one could
        // appear.
        pumpMessages (100);
        EXPECT_EQ (outside.checks.load(), c.checks) << c.error;
        EXPECT_EQ (outside.commandCount.load(), c.alert ? 1 : 0) << c.error;
        EXPECT_EQ (outside.lastCommand.load(), c.alert ? (int) CommandIds::AlertNoNetwork : 0) << c.error;
    }
}

TEST_F (WebStore, AnAddressWrittenWhileShownWaitsForTheNextShow)
{
    open ("https://store.example.com/first");
    EXPECT_EQ (view->webView.pendingUrl, "https://store.example.com/first");

    state.setProperty (Keys::TEMP_webViewUrl, "https://store.example.com/second", nullptr);
    // The view follows the property at once, but the page keeps the first address until the view
    // is hidden and shown again.
    EXPECT_EQ (view->currentUrl, "https://store.example.com/second");
    EXPECT_EQ (view->webView.pendingUrl, "https://store.example.com/first");

    view->setVisible (false);
    EXPECT_FALSE (view->webView.isVisible());
    view->setVisible (true);
    EXPECT_EQ (view->webView.pendingUrl, "https://store.example.com/second");
    EXPECT_TRUE (view->webView.isVisible());
}

TEST_F (WebStore, PicturesWithAPageInBothThemesAndLanguages)
{
    if (! WebView2Component::isRuntimeAvailable())
        GTEST_SKIP() << "no WebKitGTK here";

    LoopbackWebServer server;
    ASSERT_TRUE (server.isRunning());
    ASSERT_TRUE (server.serve (
        "/store", { LoopbackWebServer::object (
                      { { "status", 200 },
                        { "content_type", "text/html" },
                        { "body", "<html><body style='background:#f4f1ea;font-family:sans-serif'><h1>Store</h1>"
                                  "<p>Headphone offer for players</p></body></html>" } }) }));

    // The same colour as the body background #f4f1ea in the page above; change both together, or
    // the wait for the drawn page will time out.
    const juce::Colour pageColour (0xfff4f1ea);

    auto settings = getWebServiceSettings();
    // This changes a local copy; it takes effect through setWebServiceSettings, which has to come
    // before the first page is opened.
    settings.allowInsecureLoopback = true;
    setWebServiceSettings (settings);

    juce::StringArray pictures;
    juce::DocumentWindow window ("Ambiro", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    view->setBounds (view->getPreferredBounds());
    // The window takes its size from the view but not its ownership, which stays with the fixture.
    // Adding the view also makes it visible, so even the first round below has to hide it before
    // open().
    window.setContentNonOwned (view.get(), true);
    window.setTopLeftPosition (100, 100);
    window.setVisible (true);

    for (const int theme : { 1, 0 })
        for (const int language : { UILanguages::english, UILanguages::japanese })
        {
            state.setProperty (Keys::UITheme, theme, nullptr);
            installLocalisationTable (language);
            applyQuenorThemeFromState (state);
            view->setVisible (false);

            bool loaded = false;
            // Set before open(), so that the load can't finish unnoticed. The flag is new in each
            // round, so an earlier page can't satisfy the wait.
            view->webView.onPageLoaded = [&loaded] (const juce::String&) { loaded = true; };
            open (server.urlFor ("store"));
            ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded; }, 30000));

            // The page itself is drawn in the view (its own background, not the
            // blank white a browser shows before a page or for an empty reply):
            // the browser's process draws it in its own time after the load.
            const auto name = juce::String ("web-store-") + (theme == 1 ? "dark" : "light") + "-"
                              + (language == UILanguages::english ? "english" : "japanese");
            // The page starts at (20, 77) in the view; 293 is half its width of 586, and 400 down
            // lies well below the two lines of text, on plain background. With the window at (100,
            // 100) the point is (413, 577).
            const juce::Point<int> pageMiddle { window.getX() + 20 + 293, window.getY() + 77 + 400 };
            EXPECT_TRUE (saveScreenScreenshotOnceShowing (name + "-screen", pageMiddle, pageColour, 30000))
                << name << ": the page is not drawn in the view";
            const auto shot = getArtifactFolder().getChildFile (name + "-screen.png");
            ASSERT_TRUE (shot.existsAsFile());
            const auto image = juce::ImageFileFormat::loadFrom (shot);
            const auto file = getArtifactFolder().getChildFile (name + ".png");
            // A juce::FileOutputStream appends to a file that exists, so a picture from an earlier
            // run has to go first.
            file.deleteFile();
            {
                // The inner scope closes the stream, so the PNG is complete on disk before its
                // path is listed for the contact sheet.
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk());
                juce::PNGImageFormat().writeImageToStream (image.getClippedImage (window.getBounds()), out);
            }
            shot.deleteFile();
            pictures.add (file.getFullPathName());

            // The page was asked for once per show (below).
            EXPECT_EQ (view->backButton.getButtonText(), localise ("WEB_BACK_BUTTON"));
        }

    // Two themes times two languages make four shows; a higher count would mean that a show had
    // loaded its page more than once.
    EXPECT_EQ (server.getRequestsFor ("/store").size(), 4);
    // The tiles are half the view's size: 620 by 617 becomes 310 by 309, rounded up.
    EXPECT_EQ (writeContactSheet (pictures, 4, "310x309+4+4", "web-store-contact-sheet.png"), juce::String());
    // Takes the view out of the window, which ends with this test; the fixture deletes the view
    // afterwards.
    window.clearContentComponent();
    settings.allowInsecureLoopback = false;
    setWebServiceSettings (settings);
}

} // namespace ambiro::test
