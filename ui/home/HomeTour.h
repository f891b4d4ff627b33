#pragma once

#include "ui/home/HomeServices.h"

namespace ambiro
{

class HomeView;
class HomeNotifications;

/** The home screen's seven-step tour (1 headset to 7 personalise) and its
    head-tracking part (from step 4): which step shows, what each step
    raises above the haze, where its buttons lead, and how the tour ends.
    `ShowHomeViewTutorial` and `ShowHeadTrackingTutorial` start and stop it.

    Message thread only.
*/
class HomeTour
{
public:
    HomeTour (HomeView& view, HomeServices& services, HomeNotifications& notifications);

    /** Connects every step's action and close buttons. */
    void wire();

    /** The open step, 1..7, or 0 when no step shows. */
    int getOpenStep() noexcept;

    /** The action button of a step: the next step, or the end of the tour. */
    void advance (int fromStep);

    /** The close button of every step: both tours end. */
    void end();

    void reactToHomeTour();
    void reactToHeadTrackingTour();

private:
    void showStep (int step);
    void hideStep (int step);
    void hideAll();

    HomeView& view;
    HomeServices& services;
    HomeNotifications& notifications;

    JUCE_DECLARE_NON_COPYABLE (HomeTour)
};

} // namespace ambiro
