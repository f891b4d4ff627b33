#include "app/UserRegistration.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "web/ApiClient.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

namespace ambiro
{
namespace
{
std::atomic<bool> registrationRunning { false };

/** Clears the running flag when the registration ends, however it ends. */
struct RunningRegistration
{
    RunningRegistration() : owned (! registrationRunning.exchange (true)) {}
    ~RunningRegistration()
    {
        if (owned)
            registrationRunning.store (false);
    }

    const bool owned;
};

void report (const StatusTextCallback& statusText, const juce::String& text)
{
    if (statusText)
        statusText (text);
}

/** Only the quota part of the reply: the status check is for a user who may
    not be the current one, so its image list must not rebuild the current
    user's catalogue.
*/
juce::var quotaOnly (const ApiReply& reply)
{
    const auto info = getObjectProperty (reply, "user_hrtf_info");
    auto* section = new juce::DynamicObject();

    for (const auto* key : { "status_code", "return_code", "hrtf_allowed", "hrtf_requested", "pull_allowed",
                             "pull_requested" })
        if (info.hasProperty (key))
            section->setProperty (key, info.getProperty (key, {}));

    auto* object = new juce::DynamicObject();
    object->setProperty ("status_code", reply.getProperty ("status_code", {}));
    object->setProperty ("user_hrtf_info", juce::var (section));
    return juce::var (object);
}

int newestIndexOf (const juce::var& record)
{
    const bool generic = record.getProperty (StateKeys::using_generic_hrtf, false);
    const auto* list = record.getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs, {}).getArray();
    return list != nullptr ? list->size() - 1 : -1;
}
} // namespace

std::uint32_t registerExistingUser (PullReason reason, StatusTextCallback statusText, juce::ValueTree state,
                                    std::atomic<double>* progress)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        jassertfalse;
        writeLogLine ("Registration refused on the message thread", {});
        return RegistrationResult::noStatusReply;
    }

    const RunningRegistration running;

    if (! running.owned)
    {
        writeLogLine ("Registration", "another registration is running; this one is dropped");
        return RegistrationResult::anotherRunning;
    }

    report (statusText, localise ("FTUI_AUTHORIZING_START"));

    const auto config = callOnMessageThread<ApiClientConfig> (
        [state]
        {
            ApiClientConfig c;
            c.setLanguageFromSettings (state);
            c.userId = state[StateKeys::TEMP_FTUIusername].toString();
            c.userHrtfInfoFetch = true;
            return c;
        });

    if (! config.has_value() || config->userId.isEmpty())
        return RegistrationResult::noStatusReply;

    const auto userId = config->userId;
    const auto reply = postStatusCheck (*config);

    if (! isJsonObject (reply))
    {
        report (statusText, localise ("API_ERR_GENERIC_") + "FTS");
        return RegistrationResult::noStatusReply;
    }

    const auto status = getReplyInt (reply, "status_code");

    if (status != 200)
    {
        report (statusText, formatApiErrorText (status, getReplyInt (reply, "return_code")));
        return RegistrationResult::statusNotOk;
    }

    const auto quotas = quotaOnly (reply);
    const auto known = callOnMessageThread<int> (
        [state, quotas, userId]() mutable
        {
            applyUserHrtfInfo (state, quotas, nullptr);
            const auto index = findUserIndexById (state, userId);

            if (index >= 0)
                state.setProperty (StateKeys::CurrentUser, index, nullptr);

            return index;
        });

    if (! known.has_value())
        return RegistrationResult::noStatusReply;

    if (*known >= 0)
    {
        // The set loads on this thread: reading and checking it would stall the interface.
        const auto entry = callOnMessageThread<int> (
            [state] { return (int) getCurrentUserProperty (state, StateKeys::curr_hrtf); });
        selectUserHrtf (state, entry.value_or (0));
        postStateChange (state, StateKeys::NoNetwork, false);
        return RegistrationResult::alreadyOnDevice;
    }

    // The new record stays on this thread until it is appended; the steps
    // write into it on the message thread while this thread waits.
    juce::var record (new juce::DynamicObject());
    record.getDynamicObject()->setProperty (StateKeys::user_id, userId);

    const auto pullReply = requestHrtfPull (reason, state, statusText);

    if (! isJsonObject (pullReply))
    {
        report (statusText, localise ("API_ERR_GENERIC_") + "PC");
        return (std::uint32_t) ApiResultCode::ReplyError;
    }

    if (const auto checked = checkPullReply (reason, state, pullReply, statusText); checked != ApiResultCode::Success)
        return (std::uint32_t) checked;

    if (const auto applied = applyPullReply (reason, state, pullReply, statusText, record.getDynamicObject());
        applied != ApiResultCode::Success)
        return (std::uint32_t) applied;

    report (statusText, localise ("FTUI_FINALIZING_START"));

    if (const auto downloaded = downloadHrtfFile (reason, state, progress, statusText, record.getDynamicObject());
        downloaded != ApiResultCode::Success)
        return (std::uint32_t) downloaded;

    const auto appended = callOnMessageThread<bool> (
        [state, record, userId]() mutable
        {
            // Another path may have added this address while the download ran.
            if (findUserIndexById (state, userId) >= 0)
                return false;

            appendUserRecord (state, record);
            return true;
        });

    if (! appended.value_or (false))
    {
        writeLogLine ("Registration", "the user was added meanwhile; the new record is dropped");
        return RegistrationResult::alreadyOnDevice;
    }

    const auto madeCurrent = runOnMessageThreadAndWait (
        [state, userId]() mutable
        {
            invokeCommandAsync (CommandIds::SaveLocalUserData);
            state.setProperty (StateKeys::CurrentUser, findUserIndexById (state, userId), nullptr);
        });

    // The newest set loads on this thread, so the interface never waits for it.
    if (madeCurrent)
        selectUserHrtf (state, newestIndexOf (record));

    postStateChange (state, StateKeys::NoNetwork, false);
    return 1;
}

} // namespace ambiro
