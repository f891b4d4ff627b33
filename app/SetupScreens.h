#pragma once

#include "ui/setup/SetupServices.h"
#include "ui/toolkit/QuenorSkin.h"

namespace ambiro
{

/** The first-time setup's needs, met by the program's own flows: the
    registration, the poll of the user's HRTF requests and the hand-over to
    the head-tracking setup. Any thread.
*/
SetupServices makeSetupServices();

/** Adds the builders of the welcome, PIN, ear-photo and finish pages. Message thread. */
void addSetupScreens (QuenorSkin::Services& skin);

} // namespace ambiro
