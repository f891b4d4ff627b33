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

#include <optional>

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

// What registerExistingUser returns when every step succeeded.
constexpr auto succeeded = static_cast<std::uint32_t> (ApiResultCode::Success);

/** The status check's reply for the user named by `TEMP_FTUIusername`, or the
    result that ends the registration. Reports what went wrong.
*/
std::uint32_t checkUserStatus (const juce::ValueTree& state, const StatusTextCallback& statusText, juce::String& userId,
                               ApiReply& reply)
{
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

    userId = config->userId;
    reply = postStatusCheck (*config);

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

    return succeeded;
}

/** Applies the reply's quotas and looks the user up on this device (made
    current when found): the user's index, -1 when not on this device.
*/
std::optional<int> applyQuotasAndFindUser (juce::ValueTree state, const ApiReply& reply, const juce::String& userId)
{
    const auto quotas = quotaOnly (reply);

    return callOnMessageThread<int> (
        [state, quotas, userId]() mutable
        {
            applyUserHrtfInfo (state, quotas, nullptr);
            const auto index = findUserIndexById (state, userId);

            if (index >= 0)
                state.setProperty (StateKeys::CurrentUser, index, nullptr);

            return index;
        });
}

void selectKnownUser (juce::ValueTree state)
{
    // The set loads on this thread: reading and checking it would stall the interface.
    const auto entry
        = callOnMessageThread<int> ([state] { return (int) getCurrentUserProperty (state, StateKeys::curr_hrtf); });
    selectUserHrtf (state, entry.value_or (0));
    postStateChange (state, StateKeys::NoNetwork, false);
}

/** The pull for the reason and the download of its newest HRTF file, written
    into the new record.
*/
std::uint32_t pullIntoRecord (PullReason reason, juce::ValueTree state, const StatusTextCallback& statusText,
                              std::atomic<double>* progress, juce::DynamicObject* record)
{
    const auto pullReply = requestHrtfPull (reason, state, statusText);

    if (! isJsonObject (pullReply))
    {
        report (statusText, localise ("API_ERR_GENERIC_") + "PC");
        return (std::uint32_t) ApiResultCode::ReplyError;
    }

    if (const auto checked = checkPullReply (reason, state, pullReply, statusText); checked != ApiResultCode::Success)
        return (std::uint32_t) checked;

    if (const auto applied = applyPullReply (reason, state, pullReply, statusText, record);
        applied != ApiResultCode::Success)
        return (std::uint32_t) applied;

    report (statusText, localise ("FTUI_FINALIZING_START"));

    if (const auto downloaded = downloadHrtfFile (reason, state, progress, statusText, record);
        downloaded != ApiResultCode::Success)
        return (std::uint32_t) downloaded;

    return succeeded;
}

/** Appends the finished record and makes it the current user with its newest
    HRTF file, unless another path added the same address meanwhile.
*/
std::uint32_t appendAndSelectRecord (juce::ValueTree state, const juce::var& record, const juce::String& userId)
{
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
    return succeeded;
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

    juce::String userId;
    ApiReply reply;

    if (const auto checked = checkUserStatus (state, statusText, userId, reply); checked != succeeded)
        return checked;

    const auto known = applyQuotasAndFindUser (state, reply, userId);

    if (! known.has_value())
        return RegistrationResult::noStatusReply;

    if (*known >= 0)
    {
        selectKnownUser (state);
        return RegistrationResult::alreadyOnDevice;
    }

    // The new record stays on this thread until it is appended; the steps
    // write into it on the message thread while this thread waits.
    juce::var record (new juce::DynamicObject());
    record.getDynamicObject()->setProperty (StateKeys::user_id, userId);

    if (const auto pulled = pullIntoRecord (reason, state, statusText, progress, record.getDynamicObject());
        pulled != succeeded)
        return pulled;

    return appendAndSelectRecord (state, record, userId);
}

} // namespace ambiro
