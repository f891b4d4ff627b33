#include "ui/home/HomeViewCon.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "core/UserRecords.h"
#include "ui/toolkit/AlertWindows.h"
#include "web/HttpTransport.h"
#include "web/ServiceSettings.h"
#include "ui/home/HomeStateValues.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

using namespace homestate;

void HomeViewCon::reactToInAppMessages()
{
    inAppMessageComponent.setVisible (false);

    if (intOf (tree, K::TEMP_inAppMessageQueued) < 1)
    {
        // A notification held back by the messages may show now.
        valueTreePropertyChanged (tree, K::NotificationID);
    }
    else
    {
        const auto message = getInAppMessageQueue().peek().value_or (InAppMessage {});

        inAppMessageComponent.setName (message.name);
        inAppMessageComponent.setTopText (message.headerTextBefore);
        inAppMessageComponent.setBottomText (message.headerTextAfter);
        inAppMessageComponent.setPromoCode (message.discountCode);
        inAppMessageComponent.setButtonText (message.ctaText);

        inAppMessageComponent.button.onClick = [safe = self, message]
        {
            juce::MessageManager::callAsync (
                [safe, message]
                {
                    if (auto* view = safe.getComponent())
                        view->openInAppMessageLink (message);
                });
        };

        inAppMessageComponent.closeButton.onClick = [safe = self]
        {
            juce::MessageManager::callAsync (
                [safe]
                {
                    if (auto* view = safe.getComponent())
                    {
                        view->inAppMessageComponent.setVisible (false);
                        takeNextInAppMessage (view->tree);
                    }
                });
        };

        refreshInAppMessage();
        inAppMessageComponent.resized();
        inAppMessageComponent.repaint();
        inAppMessageComponent.setVisible (true);
    }

    updateLocalisedTexts();
    resized();
    repaint();
}

juce::String HomeViewCon::withQueryParameter (const juce::String& address, const juce::String& name,
                                              const juce::String& value)
{
    // Before any fragment, and the first parameter after a "?".
    const auto fragmentAt = address.indexOfChar ('#');
    const auto base = fragmentAt >= 0 ? address.substring (0, fragmentAt) : address;
    const auto fragment = fragmentAt >= 0 ? address.substring (fragmentAt) : juce::String();
    const auto separator = ! base.containsChar ('?') ? "?" : (base.endsWithChar ('?') || base.endsWithChar ('&') ? "" : "&");

    return base + separator + name + "=" + juce::URL::addEscapeChars (value, true) + fragment;
}

juce::String HomeViewCon::buildInAppMessageLink (const InAppMessage& message, const juce::String& userId,
                                                 bool allowInsecureLoopback)
{
    // The link comes from the web service: only a web page may be opened,
    // never a local file or another program's scheme, by the web client's rule.
    if (! isAllowedWebAddress (message.ctaLink, allowInsecureLoopback))
        return {};

    auto address = message.ctaLink;

    if (userId.isNotEmpty())
        address = withQueryParameter (address, "email", userId);

    if (message.discountCode.isNotEmpty())
        address = withQueryParameter (address, "discount", message.discountCode);

    return address;
}

void HomeViewCon::openInAppMessageLink (const InAppMessage& message)
{
    const auto* record = getCurrentUserRecord (tree);
    const auto address = buildInAppMessageLink (message,
                                                record != nullptr ? record->getProperty (K::user_id).toString()
                                                                  : juce::String(),
                                                getWebServiceSettings().allowInsecureLoopback);

    if (address.isEmpty())
        return;

    if (services.hasStoreView && services.hasStoreView())
    {
        tree.setProperty (K::TEMP_webViewUrl, address, nullptr);
        changeViewState (tree, webStoreView);
        return;
    }

    // The address goes on exactly as built: re-parsing it could change what opens.
    if (services.openUrl)
        services.openUrl (address);
}

} // namespace ambiro
