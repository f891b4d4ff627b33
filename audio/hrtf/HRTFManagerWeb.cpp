/*
 * Fetches the user's HRTF from the web service and, for the background update, also selects and
 * loads the result. The outer job relies on the fetch to say whether a file was stored, then
 * records the newest entry, has the manager load it and ends with a status check. Both block for
 * their requests, so the steps run strictly in sequence. State reads and writes are handed to the
 * message thread.
 */
#include "audio/hrtf/HRTFManager.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

// What the manager needs of the web services: fetching the user's HRTF again
// and the background profile update.

namespace ambiro
{

bool HRTFManager::downloadUserHRTF (juce::ValueTree tree, bool refetch)
{
    write (StateKeys::TEMP_internalRibbonHeaderText, localise ("FTUI_UPDATING_PROFILE"));
    write (StateKeys::TEMP_internalRibbonLocked, true);
    write (StateKeys::TEMP_internalNotification, 3);
    write (StateKeys::TEMP_internalRibbonShow, true);
    write (StateKeys::TEMP_ambiroUpdateInProgress, true);

    // An empty result means the message thread gave no answer. No request is made then, but the
    // ribbon is still taken down below.
    const auto generic
        = callOnMessageThread<bool> ([tree] { return (bool) tree.getProperty (StateKeys::UsingGenericHRTF, false); });

    auto stored = false;

    if (generic.has_value())
    {
        const auto reason = *generic ? (refetch ? PullReason::RefetchGeneric : PullReason::RecoverGeneric)
                                     : (refetch ? PullReason::RefetchPersonal : PullReason::RecoverPersonal);

        const auto reply = requestHrtfPull (reason, tree, nullptr);

        // The chain stops at the first step that does not succeed, and stored stays false. The
        // download comes last because it follows the entry that the applied reply describes.
        if (isJsonObject (reply) && checkPullReply (reason, tree, reply, nullptr) == ApiResultCode::Success
            && applyPullReply (reason, tree, reply, nullptr) == ApiResultCode::Success
            && downloadHrtfFile (reason, tree, nullptr, nullptr) == ApiResultCode::Success)
        {
            runOnMessageThread ([] { invokeCommandAsync (CommandIds::SaveLocalUserData); });
            stored = true;
        }
    }

    // There is no early return above, so success and failure both release the ribbon here.
    write (StateKeys::TEMP_ResetAudioCheckTimer, true);
    write (StateKeys::TEMP_internalRibbonShow, false);
    write (StateKeys::TEMP_internalRibbonLocked, false);
    write (StateKeys::TEMP_ambiroUpdateInProgress, false);
    return stored;
}

void runAmbiroHrtfUpdate (HRTFManager& manager)
{
    auto tree = manager.getStateTree();
    postStateChange (tree, StateKeys::TEMP_ambiroUpdateInProgress, true);

    if (manager.downloadUserHRTF (tree, true))
    {
        // The newest entry becomes current, every id taken from that one entry;
        // the user record is written on the message thread.
        const auto choice = callOnMessageThread<std::optional<HrtfChoice>> (
            [tree]() mutable
            {
                // Level and selection change within one message-thread call, so other work on that
                // thread cannot see one without the other.
                tree.setProperty (StateKeys::AmbiroLevel, 0, nullptr);
                return recordHrtfSelection (tree, getNewestHrtfIndex (tree));
            });

        // The retry is disarmed for the completed download alone, whatever the selection below
        // yields.
        manager.noteBackgroundUpdateSucceeded();

        // The outer optional is empty when the call gave no answer, the inner one when no entry
        // was recorded.
        if (choice.has_value() && choice->has_value())
            manager.refreshHRTF ((*choice)->hrtfId, (*choice)->imageId);

        // Still marked as running, so a newer profile it reports cannot start another update.
        runStatusCheck (tree, false);
    }
    else if (! isWebWorkAborted())
    {
        // An aborted fetch skips this, so it neither arms the retry nor alerts the user.
        manager.noteBackgroundUpdateFailed();
    }

    postStateChange (tree, StateKeys::TEMP_ResetAudioCheckTimer, true);
    postStateChange (tree, StateKeys::TEMP_internalRibbonShow, false);
    postStateChange (tree, StateKeys::TEMP_internalRibbonLocked, false);
    postStateChange (tree, StateKeys::TEMP_ambiroUpdateInProgress, false);
}

} // namespace ambiro
