#include "ui/home/HomeViewCon.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "core/ViewId.h"
#include "ui/home/HomeStateValues.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

using namespace homestate;

void HomeViewCon::runHeadTrackingToggle()
{
    const int cameraIndex = tree.getProperty (K::HTCameraIndex, -1);

    if (cameraIndex == -1 || ! boolOf (tree, K::TEMP_HTImageStreamValid))
    {
        // No usable camera: the head-tracking settings page helps choose one.
        changeViewState (tree, settingsHeadTrackingView);
        headTrackingButton.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (! boolOf (tree, K::TEMP_HasHTDependencies))
    {
        services.invokeCommand (CommandIds::AlertNoHTDependencies);
        return;
    }

    if (boolOf (tree, K::DoConvolution)
        && ! tree.getProperty (K::HTCameraName).toString().containsIgnoreCase ("virtual"))
    {
        setTreeAndUserProperty (tree, K::DoHeadTracking, K::do_head_tracking, ! headTrackingButton.getToggleState());
        return;
    }

    headTrackingButton.setToggleState (false, juce::dontSendNotification);
}

void HomeViewCon::reactToHeadTracking()
{
    const bool active = boolOf (tree, K::DoHeadTracking) && boolOf (tree, K::DoConvolution)
                        && boolOf (tree, K::TEMP_HasHTDependencies) && boolOf (tree, K::TEMP_HTImageStreamValid);

    headTrackingButton.setToggleState (active, juce::dontSendNotification);
    headTrackingStatusLabel.setText (
        localise (active ? Keys::HV_HEAD_TRACKING_STATUS_LABEL_ACTIVE : Keys::HV_HEAD_TRACKING_STATUS_LABEL_INACTIVE),
        juce::dontSendNotification);
    headTrackingButton.setTooltip (localise (active ? Keys::HV_HEAD_TRACKING_BUTTON_ENABLED_TOOLTIP
                                                    : Keys::HV_HEAD_TRACKING_BUTTON_DISABLED_TOOLTIP));
    headTrackingButton.repaint();
}

} // namespace ambiro
