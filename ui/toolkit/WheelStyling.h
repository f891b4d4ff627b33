#pragma once

#include "ui/toolkit/DirectionWheel.h"
#include "ui/toolkit/SurroundConfigButton.h"

namespace ambiro
{

/** Dresses a direction wheel in the skin's sizes and, for the light and dark
    themes, its colours (any other theme value leaves every colour as it
    was). Message thread only.
*/
void styleQuenorDirectionWheel (DirectionWheel& wheel);

/** Dresses a surround-layout button and its small wheel in the skin's
    colours: a thin pill outline, the accent when chosen, the wheel dimmed
    when not. Message thread only.
*/
void styleQuenorSurroundButton (SurroundConfigButton& button);

} // namespace ambiro
