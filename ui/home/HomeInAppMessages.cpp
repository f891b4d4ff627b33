/*
 * Shows the message at the head of the queue and opens its link on request. reactToQueue() only
 * peeks, so a message stays queued until its close button takes it off; following the link leaves
 * it there. The link is checked against the web address rule, given its parameters, and opened in
 * the store view if there is one, else through openUrl.
 */
#include "ui/home/HomeInAppMessages.h"

#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "core/ViewId.h"
#include "ui/home/HomeStateValues.h"
#include "ui/home/HomeViewCon.h"
#include "web/HttpTransport.h"
#include "web/ServiceSettings.h"

namespace ambiro
{

namespace K = StateKeys;
using namespace homestate;

HomeInAppMessages::HomeInAppMessages (HomeViewCon& homeToUse, HomeServices& servicesToUse)
    : home (homeToUse), services (servicesToUse)
{
}

void HomeInAppMessages::reactToQueue()
{
    // Hidden first, so an empty queue needs no further step and showMessage() decides when the
    // panel returns.
    home.inAppMessageComponent.setVisible (false);

    if (intOf (home.tree, K::TEMP_inAppMessageQueued) < 1)
    {
        // A notification held back by the messages may show now.
        home.valueTreePropertyChanged (home.tree, K::NotificationID);
    }
    else
    {
        // The count comes from the tree and the message from the queue; if the queue is empty all
        // the same, a blank message is shown.
        showMessage (getInAppMessageQueue().peek().value_or (InAppMessage {}));
    }

    home.updateLocalisedTexts();
    home.resized();
    home.repaint();
}

void HomeInAppMessages::showMessage (const InAppMessage& message)
{
    auto& panel = home.inAppMessageComponent;
    panel.setName (message.name);
    panel.setTopText (message.headerTextBefore);
    panel.setBottomText (message.headerTextAfter);
    panel.setPromoCode (message.discountCode);
    panel.setButtonText (message.ctaText);

    // The screen outlives this helper's use: while the view exists, so does this.
    const juce::Component::SafePointer<HomeViewCon> safe (&home);

    // The message is captured by copy, because the reference passed in can be to a temporary that
    // is gone long before the click.
    panel.button.onClick = [this, safe, message]
    {
        juce::MessageManager::callAsync (
            [this, safe, message]
            {
                if (safe != nullptr)
                    openLink (message);
            });
    };

    panel.closeButton.onClick = [this, safe]
    {
        juce::MessageManager::callAsync (
            [this, safe]
            {
                if (safe == nullptr)
                    return;

                // Hidden before the queue moves on, so that a following message shown in response
                // isn't hidden again.
                home.inAppMessageComponent.setVisible (false);
                takeNextInAppMessage (home.tree);
            });
    };

    home.refreshInAppMessage();
    panel.resized();
    panel.repaint();
    panel.setVisible (true);
}

juce::String HomeInAppMessages::withQueryParameter (const juce::String& address, const juce::String& name,
                                                    const juce::String& value)
{
    // Before any fragment, and the first parameter after a "?".
    const auto fragmentAt = address.indexOfChar ('#');
    const auto base = fragmentAt >= 0 ? address.substring (0, fragmentAt) : address;
    const auto fragment = fragmentAt >= 0 ? address.substring (fragmentAt) : juce::String();
    // A base that ends in "?" or "&" needs no separator. Adding b=2 to "shop?a=1#top" gives
    // "shop?a=1&b=2#top".
    const auto separator
        = ! base.containsChar ('?') ? "?" : (base.endsWithChar ('?') || base.endsWithChar ('&') ? "" : "&");

    // The value is escaped as a parameter, so an "&" in it becomes "%26" and can't start another
    // parameter. The name goes in unescaped.
    return base + separator + name + "=" + juce::URL::addEscapeChars (value, true) + fragment;
}

juce::String HomeInAppMessages::buildLink (const InAppMessage& message, const juce::String& userId,
                                           bool allowInsecureLoopback)
{
    // The link comes from the web service: only a web page may be opened,
    // never a local file or another program's scheme, by the web client's rule.
    if (! isAllowedWebAddress (message.ctaLink, allowInsecureLoopback))
        return {};

    auto address = message.ctaLink;

    // Each step builds on the last: "shop" with user u1 and code X5 becomes
    // "shop?email=u1&discount=X5". An empty value adds no parameter.
    if (userId.isNotEmpty())
        address = withQueryParameter (address, "email", userId);

    if (message.discountCode.isNotEmpty())
        address = withQueryParameter (address, "discount", message.discountCode);

    return address;
}

void HomeInAppMessages::openLink (const InAppMessage& message)
{
    auto& tree = home.tree;
    const auto* record = getCurrentUserRecord (tree);
    const auto address
        = buildLink (message, record != nullptr ? record->getProperty (K::user_id).toString() : juce::String(),
                     getWebServiceSettings().allowInsecureLoopback);

    // Empty means the link was refused; a missing user only leaves out the user parameter.
    if (address.isEmpty())
        return;

    if (services.hasStoreView && services.hasStoreView())
    {
        // The address is stored before the view changes, so it is in place when the store view
        // comes up.
        tree.setProperty (K::TEMP_webViewUrl, address, nullptr);
        changeViewState (tree, webStoreView);
        return;
    }

    // The address goes on exactly as built: re-parsing it could change what opens.
    if (services.openUrl)
        services.openUrl (address);
}

} // namespace ambiro
