#pragma once

#include "ui/home/HomeServices.h"

namespace ambiro
{

class HomeView;

/** The home screen's notification dialog: it shows the headset database's
    notice when `NotificationID` names one, holds it back while the tour
    or an in-app message is in front, and marks it served when dismissed.

    Message thread only.
*/
class HomeNotifications
{
public:
    HomeNotifications (HomeView& view, HomeServices& services);

    /** Connects the dialog's buttons. */
    void wire();

    /** `NotificationID` changed: a notice to show, now or after the tour. */
    void reactToNotificationId();

    /** The notification's button: it hides and counts as served. */
    void dismiss();

    /** The tour ended: a notice held back during it shows now. */
    void handOverPending();

    bool isPending() const noexcept { return pending; }

private:
    void showWhenTourAllows();

    HomeView& view;
    HomeServices& services;

    /** A notification arrived while the tour showed; it shows when the tour ends. */
    bool pending = false;

    JUCE_DECLARE_NON_COPYABLE (HomeNotifications)
};

} // namespace ambiro
