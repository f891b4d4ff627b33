#include "ui/toolkit/WebView2Component.h"

namespace ambiro
{
namespace
{
bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

/** The host of an address of the form scheme://host[:port]/... */
juce::String hostOf (const juce::String& address)
{
    const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
    const auto hostAndPort = authority.fromLastOccurrenceOf ("@", false, false);
    if (hostAndPort.startsWith ("["))
        return hostAndPort.upToFirstOccurrenceOf ("]", true, false);
    return hostAndPort.upToFirstOccurrenceOf (":", false, false);
}
} // namespace

/** The framework's browser, reporting its navigations to the component. */
class WebView2Component::Browser final : public juce::WebBrowserComponent
{
public:
    explicit Browser (WebView2Component& ownerToUse)
        : juce::WebBrowserComponent (Options().withUserAgent (userAgent)), owner (ownerToUse)
    {
    }

    bool pageAboutToLoad (const juce::String& address) override
    {
        // The framework asks for the blank page it shows while hidden.
        if (address == "about:blank")
            return true;
        if (! isAllowedAddress (address))
            return false;
        return ! owner.onNavigationStarting || owner.onNavigationStarting (address);
    }

    void pageFinishedLoading (const juce::String& address) override
    {
        if (address.isNotEmpty() && address != "about:blank" && owner.onPageLoaded)
            owner.onPageLoaded (address);
    }

    bool pageLoadHadNetworkError (const juce::String& errorInfo) override
    {
        if (owner.onLoadError)
            owner.onLoadError (errorInfo);
        return false; // no error page of the browser's own
    }

private:
    WebView2Component& owner;
};

WebView2Component::WebView2Component() = default;

WebView2Component::~WebView2Component()
{
    handles.reset();
}

bool WebView2Component::isAllowedAddress (const juce::String& address)
{
    if (address.length() > 8192 || address.containsAnyOf ("\r\n\t ") || hostOf (address).isEmpty())
        return false;

    const auto lower = address.toLowerCase();
    if (lower.startsWith ("https://"))
        return true;
    return allowLoopbackHttp && lower.startsWith ("http://") && isLoopbackHost (hostOf (lower));
}

void WebView2Component::navigate (const juce::String& address)
{
    if (! isAllowedAddress (address))
    {
        if (onLoadError)
            onLoadError (refusedAddressError);
        return;
    }

    pendingUrl = address;
    if (handles != nullptr)
        handles->goToURL (address);
}

void WebView2Component::createBrowserIfNeeded()
{
    if (handles != nullptr || ! isShowing())
        return;

    auto* window = getTopLevelComponent();
    if (window == nullptr || window->getPeer() == nullptr)
        return;

    handles = std::make_unique<Browser> (*this);
    addAndMakeVisible (*handles);
    handles->setBounds (getLocalBounds());
    if (pendingUrl.isNotEmpty())
        handles->goToURL (pendingUrl);
}

void WebView2Component::paint (juce::Graphics&)
{
    // Creating a child from inside paint would change the hierarchy mid-paint:
    // the creation is posted instead.
    if (handles == nullptr)
    {
        juce::Component::SafePointer<WebView2Component> self (this);
        juce::MessageManager::callAsync (
            [self]
            {
                if (self != nullptr)
                    self->createBrowserIfNeeded();
            });
    }
}

void WebView2Component::resized()
{
    createBrowserIfNeeded();
    if (handles != nullptr)
        handles->setBounds (getLocalBounds());
}

void WebView2Component::visibilityChanged()
{
    if (! isVisible())
    {
        handles.reset();
        return;
    }
    createBrowserIfNeeded();
}

void WebView2Component::parentHierarchyChanged()
{
    createBrowserIfNeeded();
}

} // namespace ambiro
