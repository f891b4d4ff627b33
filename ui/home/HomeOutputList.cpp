/*
 * Mirrors the state tree's device list and current output in a combo box and sends the user's
 * choice back to the tree. The box's onChange writes `CurrentOutput`; the two reactions write to
 * the box without notification, so an update from the tree is not taken for a choice. Listing the
 * devices also picks the first one with a known headset, which then becomes the current output.
 */
#include "ui/home/HomeOutputList.h"

#include "core/HeadsetDatabase.h"
#include "core/StateKeys.h"
#include "ui/home/HomeViewCon.h"

namespace ambiro
{

namespace K = StateKeys;

HomeOutputList::HomeOutputList (HomeViewCon& homeToUse) : home (homeToUse) { }

void HomeOutputList::wire()
{
    home.currentOutputSelector.onChange = [this]
    {
        // The old output is stored first, because the next line overwrites the property it is read
        // from.
        home.tree.setProperty (K::TEMP_OutputBeforeChange, home.tree.getProperty (K::CurrentOutput), nullptr);
        home.tree.setProperty (K::CurrentOutput, home.currentOutputSelector.getText(), nullptr);
    };
}

void HomeOutputList::reactToOutputDevices()
{
    home.currentOutputSelector.clear (juce::dontSendNotification);
    juce::String matched;

    if (const auto* devices = home.tree.getProperty (K::OutputDevices).getArray())
    {
        for (int i = 0; i < devices->size(); ++i)
        {
            const auto name = devices->getReference (i).toString();

            if (name.isEmpty())
                continue;

            // Ids are index + 1, since a combo box keeps 0 for "nothing selected". Skipped names
            // leave gaps: "A", "", "B" get ids 1 and 3.
            home.currentOutputSelector.addItem (name, i + 1);

            if (matched.isEmpty()
                && (findHeadsetNameForDevice (name).isNotEmpty() || findHeadsetIndexForDevice (name) > 0))
                matched = name;
        }
    }

    home.currentOutputSelector.setText (home.tree.getProperty (K::CurrentOutput).toString(),
                                        juce::dontSendNotification);

    if (matched.isEmpty())
        return;

    // The write waits until the present tree callback has returned; the safe pointer drops it if
    // the screen is deleted first.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<HomeViewCon> (&home), matched]
        {
            if (auto* view = safe.getComponent())
                view->tree.setProperty (K::CurrentOutput, matched, nullptr);
        });
    home.applyHeadsetForOutput (matched);
}

void HomeOutputList::reactToCurrentOutput()
{
    const auto name = home.tree.getProperty (K::CurrentOutput).toString();
    home.currentOutputSelector.setText (name, juce::dontSendNotification);
    home.applyHeadsetForOutput (name);
}

} // namespace ambiro
