/*
 * Fills the user selector from the tree's user array and turns a choice into a user switch. A user
 * is identified by array position throughout: the item id minus one is the index that
 * `CurrentUser` is compared with and that the switch receives.
 */
#include "ui/home/HomeUsers.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "ui/home/HomeStateValues.h"
#include "ui/home/HomeViewCon.h"

namespace ambiro
{

namespace K = StateKeys;
using namespace homestate;

HomeUsers::HomeUsers (HomeViewCon& homeToUse, HomeServices& servicesToUse) : home (homeToUse), services (servicesToUse)
{
}

void HomeUsers::wire()
{
    home.currentUserSelector.onChange = [this] { onUserChosen(); };
}

void HomeUsers::reactToUsers()
{
    const auto* users = home.tree.getProperty (K::UserArray).getArray();

    if (users == nullptr)
        return;

    const auto current = intOf (home.tree, K::CurrentUser);
    // An asynchronous notification reaches onChange after this method has returned, when the
    // selection restored below is in place.
    home.currentUserSelector.clear (juce::sendNotificationAsync);

    for (int i = 0; i < users->size(); ++i)
    {
        const auto id = users->getReference (i).getProperty (K::user_id, {}).toString();

        if (i == current)
            home.currentUserLabel.setText (id, juce::dontSendNotification);

        // A user without an id is skipped but keeps the position: "a", "", "c" get ids 1 and 3.
        if (id.isNotEmpty())
            home.currentUserSelector.addItem (id, i + 1);
    }

    home.currentUserSelector.setSelectedId (current + 1, juce::dontSendNotification);
    home.updateModeButtons();
    home.updateWheelRings();
}

void HomeUsers::onUserChosen()
{
    const auto chosen = home.currentUserSelector.getSelectedId() - 1;

    // With nothing selected the id is 0, which gives -1 here.
    if (chosen < 0)
        return;

    // The switch comes before the command, so that the settings applied are those of the newly
    // chosen user.
    switchCurrentUser (home.tree, chosen);
    services.invokeCommand (CommandIds::ApplyCurrentUserSettings);
    home.valueTreePropertyChanged (home.tree, K::GameModeSonar);
    home.visibilityChanged();
}

} // namespace ambiro
