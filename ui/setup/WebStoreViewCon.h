#pragma once

#include "ui/setup/WebStoreView.h"

#include <functional>

namespace ambiro
{

/** The web-store screen's controller: the page to show follows
    `TEMP_webViewUrl` (and is opened on the next show), Back returns to the
    screen that opened the store, Next goes home, and a page that fails to
    load while the internet cannot be reached brings the no-network alert.
    Message thread; the reachability check runs on a worker of its own.
*/
class WebStoreViewCon
    : public WebStoreView
    , public juce::ValueTree::Listener
{
public:
    struct Services
    {
        /** Whether the internet answers. Blocks: called on a worker. */
        std::function<bool (const juce::URL& testPage)> isInternetReachable;

        /** Invokes a command asynchronously. */
        std::function<void (int commandId)> invokeCommand;

        static Services makeDefault();
    };

    explicit WebStoreViewCon (juce::ValueTree tree, Services services = Services::makeDefault());
    ~WebStoreViewCon() override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** The screen Back returns to: `PrevViewState`, or home when that is the
        store itself or the Sonar screen (reached from here and back), or no
        screen.
    */
    static int getBackDestination (int previousView);

    /** What a failed navigation does (the browser's load-error callback). */
    void navigationFailed (const juce::String& error);

    juce::String currentUrl;

protected:
    void backClicked();
    void nextClicked();

    Services services;

private:
    const juce::Component::SafePointer<WebStoreViewCon> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebStoreViewCon)
};

} // namespace ambiro
