#pragma once

#include "ui/home/HomeServices.h"

namespace ambiro
{

class HomeView;

/** The home screen's head-tracking switch: what a click does (choose a
    camera first, warn about missing parts, or flip `DoHeadTracking`) and
    what the switch and its status line show.

    Message thread only.
*/
class HomeHeadTrackingToggle
{
public:
    HomeHeadTrackingToggle (HomeView& view, HomeServices& services);

    /** Connects the switch: its rule runs after the click has returned. */
    void wire();

    /** Decides what a click on the switch does. */
    void run();

    /** Shows whether head tracking runs now. */
    void reactToHeadTracking();

private:
    HomeView& view;
    HomeServices& services;

    JUCE_DECLARE_NON_COPYABLE (HomeHeadTrackingToggle)
};

} // namespace ambiro
