// Home's in-app message panel opens its page inside the window: the store
// screen shows the loopback server's page (standing in for the service's own
// store page), and Back returns home.
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/Screenshot.h"
#include "tests/ui/home/HomeFixture.h"
#include "ui/setup/QuenorWebStoreView.h"
#include "web/InAppMessageQueue.h"
#include "web/ServiceSettings.h"

namespace ambiro::test
{
namespace K = StateKeys;

TEST_F (HomeScreen, ThePanelButtonOpensItsPageInTheStoreAndBackReturnsHome)
{
    if (! WebView2Component::isRuntimeAvailable())
        GTEST_SKIP() << "no WebKitGTK here";

    LoopbackWebServer server;
    ASSERT_TRUE (server.isRunning());
    ASSERT_TRUE (server.serve (
        "/pages/offer", { LoopbackWebServer::object ({ { "status", 200 },
                                                       { "content_type", "text/html" },
                                                       { "body", "<html><body style='background:#e9c46a'><h1>Offer</h1>"
                                                                 "</body></html>" } }) }));
    auto settings = getWebServiceSettings();
    settings.allowInsecureLoopback = true;
    setWebServiceSettings (settings);

    InAppMessage message;
    message.id = "m1";
    message.name = "offer";
    message.show = true;
    message.headerTextBefore = "Ten percent";
    message.headerTextAfter = "off";
    message.discountCode = "TEN";
    message.ctaText = "Shop";
    message.ctaLink = server.urlFor ("pages/offer");
    getInAppMessageQueue().push (message);

    storeView = true;
    tree.setProperty (K::ViewState, (int) homeView, nullptr);
    auto& home = show();
    QuenorWebStoreView store (tree);

    juce::DocumentWindow window ("Ambiro", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    store.setBounds (store.getPreferredBounds());
    window.setContentNonOwned (&store, true);
    window.setTopLeftPosition (50, 50);
    window.setVisible (true);
    store.setVisible (false); // hidden until its screen is shown, as in the main window

    tree.setProperty (K::TEMP_inAppMessageQueued, 1, nullptr);
    pumpMessages (20);
    ASSERT_TRUE (home.inAppMessageComponent.isVisible());

    home.inAppMessageComponent.button.onClick();
    pumpMessages (50);
    EXPECT_EQ ((int) tree[K::ViewState], (int) webStoreView);
    EXPECT_EQ (tree[K::TEMP_webViewUrl].toString(),
               server.urlFor ("pages/offer") + "?email=player.one%40example.com&discount=TEN");
    EXPECT_TRUE (openedUrls.isEmpty()) << "nothing went to the default browser";

    // The main component shows the store, which opens the page.
    bool loaded = false;
    juce::String loadedAddress;
    store.webView.onPageLoaded = [&] (const juce::String& address)
    {
        loaded = true;
        loadedAddress = address;
    };
    home.setVisible (false);
    store.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded; }, 30000));
    EXPECT_TRUE (loadedAddress.startsWith (server.urlFor ("pages/offer"))) << loadedAddress;
    EXPECT_EQ (server.getRequestsFor ("/pages/offer").size(), 1);
    // The page itself is drawn in the store (its own background, not a
    // browser's blank white).
    const juce::Point<int> pageMiddle { window.getX() + 20 + 293, window.getY() + 77 + 400 };
    EXPECT_TRUE (
        saveScreenScreenshotOnceShowing ("web-store-from-in-app-message", pageMiddle, juce::Colour (0xffe9c46a), 30000))
        << "the message's page is not drawn in the store";

    store.backButton.onClick();
    pumpMessages (50);
    EXPECT_EQ ((int) tree[K::ViewState], (int) homeView);

    window.clearContentComponent();
    settings.allowInsecureLoopback = false;
    setWebServiceSettings (settings);
}

} // namespace ambiro::test
