#pragma once

#include "ui/home/HomeServices.h"

namespace ambiro
{

class HomeViewCon;

/** The home screen's user selector: it lists the users of `UserArray`,
    shows the current one, and switches to the one chosen (whose settings
    the program then applies).

    Message thread only.
*/
class HomeUsers
{
public:
    HomeUsers (HomeViewCon& home, HomeServices& services);

    /** Connects the selector. */
    void wire();

    /** The users or the current user changed: the selector lists them again. */
    void reactToUsers();

private:
    void onUserChosen();

    HomeViewCon& home;
    HomeServices& services;

    JUCE_DECLARE_NON_COPYABLE (HomeUsers)
};

} // namespace ambiro
