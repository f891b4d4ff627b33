#include "ui/home/HomeViewCon.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

void HomeViewCon::loadOverrideHrtf()
{
    const auto file = hrtfFileChooser.getCurrentFile();
    const auto path = file.getFullPathName();

    if (path.isEmpty() || ! file.exists())
        return;

    tree.setProperty (K::TEMP_HRTFOverride, path, nullptr);
    services.refreshHrtf (path, {});
    updateModeButtons();
    loadOverrideHRTFbutton.setAlpha (1.0f);
    loadUserHRTFbutton.setAlpha (0.5f);
}

void HomeViewCon::loadUserHrtf()
{
    tree.setProperty (K::TEMP_HRTFOverride, juce::String(), nullptr);

    const auto* record = getCurrentUserRecord (tree);

    if (record == nullptr)
        return;

    const bool generic = record->getProperty (K::using_generic_hrtf);
    const auto* list = record->getProperty (generic ? K::generic_hrtfs : K::hrtfs).getArray();
    const int index = record->getProperty (K::curr_hrtf);

    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return;

    services.refreshHrtf (list->getReference (index).getProperty (K::hrtf_id, {}).toString(), {});
    services.invokeCommand (CommandIds::ApplyCurrentUserSettings);
    loadUserHRTFbutton.setAlpha (1.0f);
    loadOverrideHRTFbutton.setAlpha (0.5f);
}

} // namespace ambiro
