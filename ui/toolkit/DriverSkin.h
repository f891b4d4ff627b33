#pragma once

#include "ui/toolkit/ViewBase.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** A skin gives the interface its whole look: it builds the screen views and
    writes the texts and colours of the internal notification kinds.
*/
class DriverSkin
{
public:
    virtual ~DriverSkin() = default;

    /** Asks every view of the map to read its texts again (after a language change). */
    static void updateAllViewTexts (ViewMap& views);

    /** Writes the internal-ribbon keys for notification kind 1 (camera error),
        2 (no audio) or 3 (profile update); other kinds do nothing.
    */
    virtual void setInternalRibbonContent (juce::ValueTree state, int kind) = 0;
};

} // namespace ambiro
