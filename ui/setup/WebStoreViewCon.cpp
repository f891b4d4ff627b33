/*
 * Decides which address the web-store screen loads and where its buttons lead. currentUrl follows
 * the tree through the listener, while clicks post their screen change to the message loop instead
 * of making it inside the button's callback. A failed load goes to a worker, which asks for the
 * network alert only if the internet check fails too.
 */
#include "ui/setup/WebStoreViewCon.h"

#include "core/Commands.h"
#include "core/CoreHelpers.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"

#include <thread>

namespace ambiro
{
namespace
{
namespace Keys = StateKeys;
}

WebStoreViewCon::Services WebStoreViewCon::Services::makeDefault()
{
    Services s;
    s.isInternetReachable = [] (const juce::URL& testPage) { return ambiro::isInternetReachable (testPage); };
    s.invokeCommand = [] (int id) { invokeCommandAsync (id); };
    return s;
}

WebStoreViewCon::WebStoreViewCon (juce::ValueTree stateTree, Services servicesToUse)
    : WebStoreView (stateTree), services (std::move (servicesToUse))
{
    tree.addListener (this);
    // The listener reports changes only, so an address already in the tree has to be read here.
    currentUrl = tree.getProperty (Keys::TEMP_webViewUrl).toString();

    backButton.onClick = [this] { backClicked(); };
    nextButton.onClick = [this] { nextClicked(); };
    webView.onLoadError = [this] (const juce::String& error) { navigationFailed (error); };
}

WebStoreViewCon::~WebStoreViewCon()
{
    tree.removeListener (this);
}

void WebStoreViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    // Written on the message thread only; the page changes on the next show.
    if (key == Keys::TEMP_webViewUrl)
        currentUrl = tree.getProperty (Keys::TEMP_webViewUrl).toString();
}

int WebStoreViewCon::getBackDestination (int previousView)
{
    // A number outside homeView to autoUpdateView is no screen to return to, and going back to the
    // store itself would leave the user where they are.
    if (previousView == sonarView || previousView == webStoreView || previousView < homeView
        || previousView > autoUpdateView)
        return homeView;

    return previousView;
}

void WebStoreViewCon::backClicked()
{
    juce::MessageManager::callAsync (
        [safe = self]
        {
            // PrevViewState is read when the call runs, not at the click; home stands in when it
            // is missing.
            if (auto* view = safe.getComponent())
                changeViewState (view->tree, getBackDestination (view->tree.getProperty (Keys::PrevViewState, homeView)));
        });
}

void WebStoreViewCon::nextClicked()
{
    // Gone at once, so that a second click cannot reach them.
    backButton.setVisible (false);
    nextButton.setVisible (false);

    juce::MessageManager::callAsync (
        [safe = self]
        {
            if (auto* view = safe.getComponent())
            {
                view->webView.setVisible (false);
                changeViewState (view->tree, homeView);
            }
        });
}

void WebStoreViewCon::navigationFailed (const juce::String& error)
{
    // An address the browser refuses is no network failure.
    if (error == WebView2Component::refusedAddressError || ! services.isInternetReachable)
        return;

    // The check blocks, so it runs off the message thread. The worker holds copies of what it
    // needs and no pointer to the view, which may be gone before the check ends.
    std::thread (
        [testPage = getReachabilityTestPage (tree), check = services.isInternetReachable,
         invoke = services.invokeCommand]
        {
            if (! check (testPage) && invoke)
                invoke (CommandIds::AlertNoNetwork);
        })
        .detach();
}

} // namespace ambiro
