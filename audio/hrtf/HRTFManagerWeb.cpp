#include "audio/hrtf/HRTFManager.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/StateTree.h"
#include "web/HrtfPull.h"
#include "web/StatusCheck.h"

// What the manager needs of the web services: fetching the user's HRTF again
// and the background profile update.

namespace ambiro
{

bool HRTFManager::downloadUserHRTF (juce::ValueTree tree, bool refetch)
{
    postStateChange (tree, StateKeys::TEMP_internalRibbonHeaderText, localise ("FTUI_UPDATING_PROFILE"));
    write (StateKeys::TEMP_internalRibbonLocked, true);
    write (StateKeys::TEMP_internalNotification, 3);
    write (StateKeys::TEMP_internalRibbonShow, true);
    write (StateKeys::TEMP_ambiroUpdateInProgress, true);

    const auto generic = (bool) tree.getProperty (StateKeys::UsingGenericHRTF, false);
    const auto reason = generic ? (refetch ? PullReason::RefetchGeneric : PullReason::RecoverGeneric)
                                : (refetch ? PullReason::RefetchPersonal : PullReason::RecoverPersonal);

    const auto reply = requestHrtfPull (reason, tree, nullptr);
    auto stored = false;

    if (reply.isObject() && checkPullReply (reason, tree, reply, nullptr) == ApiResultCode::Success
        && applyPullReply (reason, tree, reply, nullptr) == ApiResultCode::Success
        && downloadHrtfFile (reason, tree, nullptr, nullptr) == ApiResultCode::Success)
    {
        invokeCommandAsync (CommandIds::SaveLocalUserData);
        stored = true;
    }

    write (StateKeys::TEMP_ResetAudioCheckTimer, true);
    write (StateKeys::TEMP_internalRibbonShow, false);
    write (StateKeys::TEMP_internalRibbonLocked, false);
    write (StateKeys::TEMP_ambiroUpdateInProgress, false);
    return stored;
}

void HRTFManager::runBackgroundUpdate (HRTFManager& manager)
{
    const auto tree = manager.getState();
    manager.write (StateKeys::TEMP_ambiroUpdateInProgress, true);

    if (manager.downloadUserHRTF (tree, true))
    {
        // The newest entry of the refreshed catalogue becomes current. User
        // records belong to the message thread, so the choice is made there.
        juce::MessageManager::callAsync (
            [tree]
            {
                if (auto* record = getCurrentUserRecord (tree))
                {
                    const auto generic = (bool) record->getProperty (StateKeys::using_generic_hrtf);
                    const auto* list
                        = record->getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs).getArray();

                    if (list != nullptr && ! list->isEmpty())
                        selectUserHrtf (tree, list->size() - 1);
                }
            });

        runStatusCheck (tree);
    }
    else
    {
        manager.noteBackgroundUpdateFailed();
        manager.tellUser ("the background profile update failed", localise ("API_ERR_PC_500"));
    }

    manager.write (StateKeys::TEMP_ResetAudioCheckTimer, true);
    manager.write (StateKeys::TEMP_internalRibbonShow, false);
    manager.write (StateKeys::TEMP_internalRibbonLocked, false);
    manager.write (StateKeys::TEMP_ambiroUpdateInProgress, false);
}

} // namespace ambiro
