#include "ui/home/HomeViewCon.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "ui/home/HomeStateValues.h"

namespace ambiro
{

namespace K = StateKeys;
namespace Keys = LocalisationKeys;

using namespace homestate;

void HomeViewCon::reactToUsers()
{
    const auto* users = tree.getProperty (K::UserArray).getArray();

    if (users == nullptr)
        return;

    const auto current = intOf (tree, K::CurrentUser);
    currentUserSelector.clear (juce::sendNotificationAsync);

    for (int i = 0; i < users->size(); ++i)
    {
        const auto id = users->getReference (i).getProperty (K::user_id, {}).toString();

        if (i == current)
            currentUserLabel.setText (id, juce::dontSendNotification);

        if (id.isNotEmpty())
            currentUserSelector.addItem (id, i + 1);
    }

    currentUserSelector.setSelectedId (current + 1, juce::dontSendNotification);
    updateModeButtons();
    updateWheelRings();
}

void HomeViewCon::onUserChosen()
{
    const auto chosen = currentUserSelector.getSelectedId() - 1;

    if (chosen < 0)
        return;

    switchCurrentUser (tree, chosen);
    services.invokeCommand (CommandIds::ApplyCurrentUserSettings);
    valueTreePropertyChanged (tree, K::GameModeSonar);
    visibilityChanged();
}

} // namespace ambiro
