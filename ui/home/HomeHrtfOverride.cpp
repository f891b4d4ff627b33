/*
 * Switches between an HRTF file picked on screen and the one selected in the current user's
 * record. The override path in the tree is set for the first and emptied for the second, and both
 * load through refreshHrtf(). The brighter button marks the source loaded last.
 */
#include "ui/home/HomeHrtfOverride.h"

#include "core/Commands.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "ui/home/HomeViewCon.h"

namespace ambiro
{

namespace K = StateKeys;

HomeHrtfOverride::HomeHrtfOverride (HomeViewCon& homeToUse, HomeServices& servicesToUse)
    : home (homeToUse), services (servicesToUse)
{
}

void HomeHrtfOverride::wire()
{
    home.loadOverrideHRTFbutton.onClick = [this] { loadOverride(); };
    home.loadUserHRTFbutton.setClickingTogglesState (true);
    home.loadUserHRTFbutton.onClick = [this] { loadUser(); };
}

void HomeHrtfOverride::loadOverride()
{
    const auto file = home.hrtfFileChooser.getCurrentFile();
    const auto path = file.getFullPathName();

    // Leaves before the tree is touched, so a bad choice keeps the earlier override.
    if (path.isEmpty() || ! file.exists())
        return;

    home.tree.setProperty (K::TEMP_HRTFOverride, path, nullptr);
    services.refreshHrtf (path, {});
    home.updateModeButtons();
    home.loadOverrideHRTFbutton.setAlpha (1.0f);
    home.loadUserHRTFbutton.setAlpha (0.5f);
}

void HomeHrtfOverride::loadUser()
{
    // Cleared first, so the override ends even when no user or usable HRTF is found below.
    home.tree.setProperty (K::TEMP_HRTFOverride, juce::String(), nullptr);

    const auto* record = getCurrentUserRecord (home.tree);

    if (record == nullptr)
        return;

    const bool generic = record->getProperty (K::using_generic_hrtf);
    const auto* list = record->getProperty (generic ? K::generic_hrtfs : K::hrtfs).getArray();
    const int index = record->getProperty (K::curr_hrtf);

    // The list is null when the property holds no array. With two entries, index 2 is refused and
    // 0 and 1 pass.
    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return;

    services.refreshHrtf (list->getReference (index).getProperty (K::hrtf_id, {}).toString(), {});
    services.invokeCommand (CommandIds::ApplyCurrentUserSettings);
    home.loadUserHRTFbutton.setAlpha (1.0f);
    home.loadOverrideHRTFbutton.setAlpha (0.5f);
}

} // namespace ambiro
