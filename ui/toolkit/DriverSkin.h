#pragma once

#include "core/HeadsetDatabase.h"
#include "ui/toolkit/ViewBase.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** A skin gives the interface its whole look: it builds the screen views into
    the main component's view map, names the default look-and-feel, refreshes
    the headset database from the downloaded resources, and writes the texts
    and colours of the internal notification kinds.

    Message thread only, except setInternalRibbonContent (see there).
*/
class DriverSkin
{
public:
    virtual ~DriverSkin();

    /** Builds every screen view into the map (a view stored under an occupied
        id replaces, and deletes, the one there).
    */
    virtual void createViews (ViewMap& views, juce::ValueTree tree) = 0;

    /** Asks every view of the map, hidden or shown, to read its texts again. */
    virtual void updateAllViewTexts (ViewMap& views) = 0;

    /** Refreshes the database from the downloaded resources; nothing in the base. */
    virtual void loadResources (HeadsetDatabase& database, juce::ValueTree tree);

    /** The look the framework's alert windows are drawn with; null in the base. */
    virtual juce::LookAndFeel* getAlertWindowLookAndFeel (juce::ValueTree tree);

    /** Writes the internal-ribbon keys for notification kind 1 (camera error),
        2 (no audio) or 3 (profile update); other kinds write nothing. Runs on
        the thread that wrote the notification kind; the ribbons bring what
        they show to the message thread themselves.
    */
    virtual void setInternalRibbonContent (juce::ValueTree tree, int kind) = 0;

    /** The skin's tray icon component (one for the skin's whole life). */
    juce::Component* getTrayComponent() const noexcept { return trayComponent.get(); }

protected:
    /** The skin's tray icon component, when it has one; deleted with the skin. */
    std::unique_ptr<juce::Component> trayComponent;
};

} // namespace ambiro
