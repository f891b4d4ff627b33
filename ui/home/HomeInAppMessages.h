#pragma once

#include "ui/home/HomeServices.h"
#include "web/InAppMessageQueue.h"

namespace ambiro
{

class HomeViewCon;

/** The home screen's in-app message panel: it shows the queue's first
    message, takes the next one when closed, and opens a message's link (with
    the user's address and the discount code added) in the store view or the
    default browser.

    Message thread only.
*/
class HomeInAppMessages
{
public:
    HomeInAppMessages (HomeViewCon& home, HomeServices& services);

    /** `TEMP_inAppMessageQueued` changed: the panel shows the first message, or hides. */
    void reactToQueue();

    /** Opens the message's link, in the store view or the default browser. */
    void openLink (const InAppMessage& message);

    /** The address an in-app message's link opens: its link (https, or plain
        http to this machine where allowed) with "email" (the user's id, when
        there is a user) and "discount" (when the message has a code) added as
        query parameters; empty for a link that may not be opened.
    */
    static juce::String buildLink (const InAppMessage& message, const juce::String& userId, bool allowInsecureLoopback);

    /** The address with one more query parameter, its value escaped. */
    static juce::String withQueryParameter (const juce::String& address, const juce::String& name,
                                            const juce::String& value);

private:
    void showMessage (const InAppMessage& message);

    HomeViewCon& home;
    HomeServices& services;

    JUCE_DECLARE_NON_COPYABLE (HomeInAppMessages)
};

} // namespace ambiro
