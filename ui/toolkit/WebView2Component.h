#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace ambiro
{

/** A web page inside a screen view: the framework's WebKitGTK side, run in
    a child process started from this executable and embedded over XEmbed,
    hosted by our own pipe reader (which never waits on the message thread,
    so closing mid-load, a slow start or a dying child cannot hang the
    interface; the executable's main must hand the framework's child argument
    to JUCEApplicationBase::main, as the application's start and the test
    main do). The browser is made lazily, the
    first time the component is painted, resized or shown inside a window,
    fills the component, and is closed whenever the component is hidden; the
    last address given to navigate is opened again by the next browser.

    Only https addresses are opened (plain http only on this machine, and
    only where allowLoopbackHttp is set, for tests); every navigation a page
    starts is checked the same way, so a page cannot lead the browser to
    file:, javascript:, data: or other schemes. Message thread only.
*/
class WebView2Component : public juce::Component
{
public:
    /** The pages are asked for in their mobile form. */
    static constexpr const char* userAgent
        = "Mozilla/5.0 (Linux; Android 6.0; Nexus 5 Build/MRA58N) AppleWebKit/537.36 (KHTML, like Gecko) "
          "Chrome/96.0.4664.55 Mobile Safari/537.36";

    /** The text onLoadError receives for an address that is refused. */
    static constexpr const char* refusedAddressError = "refused";

    WebView2Component();
    ~WebView2Component() override;

    /** True when pages can be shown here: the WebKitGTK and GTK libraries
        that the browser process loads are installed, and no browser process
        has ended before it could show its window. Message thread.
    */
    static bool isRuntimeAvailable();

    /** True for addresses the browser may open (see the class comment). */
    static bool isAllowedAddress (const juce::String& address);

    /** Lets plain http on this machine through (the tests' loopback server). */
    static inline bool allowLoopbackHttp = false;

    /** Opens the address when the browser exists; in any case remembers it
        for the next browser. A refused address is neither opened nor kept,
        and onLoadError gets refusedAddressError.
    */
    void navigate (const juce::String& address);

    void setAppFolderName (const juce::String& name) { appFolderName = name; }

    /** Makes the browser when there is none and the component sits in a window. */
    void createBrowserIfNeeded();

    /** True while a browser exists. */
    bool hasBrowser() const noexcept { return handles != nullptr; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** Called for each navigation before it starts; returning false cancels it
        (a cancelled navigation reports nothing). Empty: every allowed address loads.
    */
    std::function<bool (const juce::String& address)> onNavigationStarting;

    /** A page finished loading, with its address. */
    std::function<void (const juce::String& address)> onPageLoaded;

    /** A navigation failed (or its address was refused), with the reason. */
    std::function<void (const juce::String& error)> onLoadError;

    juce::String appFolderName;
    juce::String pendingUrl;

private:
    class Browser;
    std::unique_ptr<Browser> handles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebView2Component)
};

} // namespace ambiro
