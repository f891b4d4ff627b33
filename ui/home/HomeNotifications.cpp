#include "ui/home/HomeNotifications.h"

#include "core/StateKeys.h"
#include "ui/home/HomeStateValues.h"
#include "ui/home/HomeView.h"

namespace ambiro
{

namespace K = StateKeys;
using namespace homestate;

HomeNotifications::HomeNotifications (HomeView& viewToUse, HomeServices& servicesToUse)
    : view (viewToUse), services (servicesToUse)
{
}

void HomeNotifications::wire()
{
    // The notice shows only its close button; either button serves it.
    view.notificationDialogBox.actionButton.onClick = [this] { dismiss(); };
    view.notificationDialogBox.closeButton.onClick = [this] { dismiss(); };
}

void HomeNotifications::handOverPending()
{
    // A notice that showed during the tour stays until it is served.
    if (pending)
    {
        view.notificationDialogBox.setVisible (true);
        view.notificationDialogBox.toFront (false);
    }

    pending = false;
}

void HomeNotifications::reactToNotificationId()
{
    auto& tree = view.tree;

    if (tree.getProperty (K::NotificationID).toString().isEmpty() || intOf (tree, K::TEMP_inAppMessageQueued) >= 1)
        return;

    tree.setProperty (K::NotificationServed, false, nullptr);

    // The screen outlives this helper's use: while the view exists, so does this.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<HomeView> (&view), this]
        {
            if (safe != nullptr)
                showWhenTourAllows();
        });
}

void HomeNotifications::showWhenTourAllows()
{
    auto [title, message]
        = services.getNotification ? services.getNotification() : std::pair<juce::String, juce::String>();
    view.notificationDialogBox.setText (message, title.isNotEmpty() ? title : juce::String ("Update"));

    // The tour's first steps and its last keep the notice back until it ends.
    for (auto* box : { &view.headsetDialogBox, &view.modesDialogBox, &view.sonarDialogBox, &view.personalizeDialogBox,
                       &view.headTrackingDialogBox })
        if (box->isVisible())
        {
            pending = true;
            return;
        }

    view.notificationDialogBox.setVisible (true);
    view.notificationDialogBox.toFront (false);
}

void HomeNotifications::dismiss()
{
    view.notificationDialogBox.setVisible (false);
    view.tree.setProperty (K::NotificationServed, true, nullptr);
}

} // namespace ambiro
