#pragma once

#include "ui/home/HomeServices.h"

namespace ambiro
{

class HomeViewCon;

/** The developers' HRTF controls of the home screen: load a SOFA file in
    place of the user's HRTF (`TEMP_HRTFOverride`), and go back to the
    user's own.

    Message thread only.
*/
class HomeHrtfOverride
{
public:
    HomeHrtfOverride (HomeViewCon& home, HomeServices& services);

    /** Connects the two buttons. */
    void wire();

    /** Loads the chosen file, when it exists, in place of the user's HRTF. */
    void loadOverride();

    /** Clears the override and loads the current user's HRTF again. */
    void loadUser();

private:
    HomeViewCon& home;
    HomeServices& services;

    JUCE_DECLARE_NON_COPYABLE (HomeHrtfOverride)
};

} // namespace ambiro
