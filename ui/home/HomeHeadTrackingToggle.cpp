/*
 * Turns a click on the switch into a visit to the settings page, an alert or a flip of the stored
 * setting, and draws the switch from the tree. The click rule checks camera, then dependencies,
 * then convolution, and stops at the first that fails. Drawing needs four flags at once, so the
 * stored setting can be on while the switch shows off. The switch is set without notification, so
 * drawing it never counts as a click.
 */
#include "ui/home/HomeHeadTrackingToggle.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/home/HomeStateValues.h"
#include "ui/home/HomeView.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;
using namespace homestate;

HomeHeadTrackingToggle::HomeHeadTrackingToggle (HomeView& viewToUse, HomeServices& servicesToUse)
    : view (viewToUse), services (servicesToUse)
{
}

void HomeHeadTrackingToggle::wire()
{
    view.headTrackingButton.onClick = [this]
    {
        // The rule's effects (a view change, a command, a tree write that
        // opens or closes the camera) all belong to the message thread: it
        // runs there, after the click has returned.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<HomeView> (&view), this]
            {
                // The view may be deleted between the click and this call; the rule is then
                // dropped.
                if (safe != nullptr)
                    run();
            });
    };
}

void HomeHeadTrackingToggle::run()
{
    const int cameraIndex = view.tree.getProperty (K::HTCameraIndex, -1);

    // A chosen camera is not enough: index 0 with no valid image stream also leads to the settings
    // page.
    if (cameraIndex == -1 || ! boolOf (view.tree, K::TEMP_HTImageStreamValid))
    {
        // No usable camera: the head-tracking settings page helps choose one.
        changeViewState (view.tree, settingsHeadTrackingView);
        view.headTrackingButton.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (! boolOf (view.tree, K::TEMP_HasHTDependencies))
    {
        services.invokeCommand (CommandIds::AlertNoHTDependencies);
        return;
    }

    // The name test ignores case, so "My Virtual Camera" is turned down like "virtual".
    if (boolOf (view.tree, K::DoConvolution)
        && ! view.tree.getProperty (K::HTCameraName).toString().containsIgnoreCase ("virtual"))
    {
        // Writes the opposite of what the switch shows at this moment: off stores true.
        setTreeAndUserProperty (view.tree, K::DoHeadTracking, K::do_head_tracking,
                                ! view.headTrackingButton.getToggleState());
        return;
    }

    // Convolution is off or the camera is virtual: the stored setting stays as it was.
    view.headTrackingButton.setToggleState (false, juce::dontSendNotification);
}

void HomeHeadTrackingToggle::reactToHeadTracking()
{
    const bool active = boolOf (view.tree, K::DoHeadTracking) && boolOf (view.tree, K::DoConvolution)
                        && boolOf (view.tree, K::TEMP_HasHTDependencies)
                        && boolOf (view.tree, K::TEMP_HTImageStreamValid);

    view.headTrackingButton.setToggleState (active, juce::dontSendNotification);
    view.headTrackingStatusLabel.setText (
        localise (active ? Keys::HV_HEAD_TRACKING_STATUS_LABEL_ACTIVE : Keys::HV_HEAD_TRACKING_STATUS_LABEL_INACTIVE),
        juce::dontSendNotification);
    view.headTrackingButton.setTooltip (localise (active ? Keys::HV_HEAD_TRACKING_BUTTON_ENABLED_TOOLTIP
                                                         : Keys::HV_HEAD_TRACKING_BUTTON_DISABLED_TOOLTIP));
    view.headTrackingButton.repaint();
}

} // namespace ambiro
