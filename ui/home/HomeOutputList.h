#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

class HomeViewCon;

/** The home screen's output selector: it lists `OutputDevices`, shows and
    sets `CurrentOutput`, and prefers an output whose headset is known, whose
    headset then becomes the one in use.

    Message thread only.
*/
class HomeOutputList
{
public:
    explicit HomeOutputList (HomeViewCon& home);

    /** Connects the selector: a choice is written to `CurrentOutput`. */
    void wire();

    void reactToOutputDevices();
    void reactToCurrentOutput();

private:
    HomeViewCon& home;

    JUCE_DECLARE_NON_COPYABLE (HomeOutputList)
};

} // namespace ambiro
