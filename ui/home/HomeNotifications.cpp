#include "ui/home/HomeViewCon.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "ui/home/HomeStateValues.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

using namespace homestate;

void HomeViewCon::handOverPendingNotification()
{
    // A notice that showed during the tour stays until it is served.
    if (pendingNotification)
    {
        notificationDialogBox.setVisible (true);
        notificationDialogBox.toFront (false);
    }

    pendingNotification = false;
}

void HomeViewCon::reactToNotificationId()
{
    if (tree.getProperty (K::NotificationID).toString().isEmpty() || intOf (tree, K::TEMP_inAppMessageQueued) >= 1)
        return;

    tree.setProperty (K::NotificationServed, false, nullptr);

    juce::MessageManager::callAsync (
        [safe = self]
        {
            auto* view = safe.getComponent();

            if (view == nullptr)
                return;

            auto [title, message] = view->services.getNotification ? view->services.getNotification()
                                                                   : std::pair<juce::String, juce::String>();
            view->notificationDialogBox.setText (message, title.isNotEmpty() ? title : juce::String ("Update"));

            // The tour's first steps and its last keep the notice back until it ends.
            for (auto* box : { &view->headsetDialogBox, &view->modesDialogBox, &view->sonarDialogBox,
                               &view->personalizeDialogBox, &view->headTrackingDialogBox })
                if (box->isVisible())
                {
                    view->pendingNotification = true;
                    return;
                }

            view->notificationDialogBox.setVisible (true);
            view->notificationDialogBox.toFront (false);
        });
}

void HomeViewCon::dismissNotification()
{
    notificationDialogBox.setVisible (false);
    tree.setProperty (K::NotificationServed, true, nullptr);
}

} // namespace ambiro
