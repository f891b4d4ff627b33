#include "ui/home/HomeViewCon.h"

#include "core/HeadsetDatabase.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

void HomeViewCon::reactToOutputDevices()
{
    currentOutputSelector.clear (juce::dontSendNotification);
    juce::String matched;

    if (const auto* devices = tree.getProperty (K::OutputDevices).getArray())
    {
        for (int i = 0; i < devices->size(); ++i)
        {
            const auto name = devices->getReference (i).toString();

            if (name.isEmpty())
                continue;

            currentOutputSelector.addItem (name, i + 1);

            if (matched.isEmpty()
                && (findHeadsetNameForDevice (name).isNotEmpty() || findHeadsetIndexForDevice (name) > 0))
                matched = name;
        }
    }

    currentOutputSelector.setText (tree.getProperty (K::CurrentOutput).toString(), juce::dontSendNotification);

    if (matched.isEmpty())
        return;

    juce::MessageManager::callAsync (
        [safe = self, matched]
        {
            if (auto* view = safe.getComponent())
                view->tree.setProperty (K::CurrentOutput, matched, nullptr);
        });
    applyHeadsetForOutput (matched);
}

void HomeViewCon::reactToCurrentOutput()
{
    const auto name = tree.getProperty (K::CurrentOutput).toString();
    currentOutputSelector.setText (name, juce::dontSendNotification);
    applyHeadsetForOutput (name);
}

} // namespace ambiro
