#include "app/UserFlows.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/toolkit/AlertWindows.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

namespace ambiro
{
namespace
{
int readCounter (const juce::var& info, const char* name)
{
    return info.getProperty (name, 0);
}
} // namespace

void applyRefreshedUserData (juce::ValueTree state, int userIndex, int hrtfIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD

    invokeCommandAsync (CommandIds::SaveLocalUserData);
    const int additions = state.getProperty (StateKeys::TEMP_RefreshUserData, 0);
    state.setProperty (StateKeys::CurrentUser, userIndex, nullptr);
    selectUserHrtf (state, hrtfIndex);
    state.setProperty (StateKeys::NoNetwork, false, nullptr);
    state.setProperty (StateKeys::TEMP_RefreshUserData, additions + 1, nullptr);
}

void postSaveApplyDefaultsAndChangeView (juce::ValueTree state)
{
    juce::MessageManager::callAsync (
        [state]
        {
            invokeCommandAsync (CommandIds::SaveLocalUserData);
            invokeCommandAsync (CommandIds::ApplyDefaultSettings);
            changeViewState (state, ftuiHeadTrackingView);
        });
}

UserHrtfInfo fetchUserHrtfInfo (const juce::String& userId)
{
    // The status check blocks for as long as the service takes; on the message
    // thread that would freeze the whole interface.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        jassertfalse;
        writeLogLine ("User HRTF information refused on the message thread", {});
        return {};
    }

    ApiClientConfig config;
    config.userId = userId;
    config.userHrtfInfoFetch = true;

    const auto reply = postStatusCheck (config);
    const auto info = isJsonObject (reply) ? reply.getProperty ("user_hrtf_info", {}) : juce::var();

    if (! isJsonObject (info))
        return {};

    return { readCounter (info, "hrtf_allowed"), readCounter (info, "hrtf_requested"),
             readCounter (info, "pull_allowed"), readCounter (info, "pull_requested") };
}

UserHrtfInfo fetchCurrentUserHrtfInfo (juce::ValueTree state)
{
    // The tree is written on the message thread; it is read there too.
    const auto userId = callOnMessageThread<juce::String> (
        [state] { return getCurrentUserProperty (state, StateKeys::user_id).toString(); });

    if (! userId.has_value())
        return {};

    return fetchUserHrtfInfo (*userId);
}

void retryOrReturnToWelcome (juce::ValueTree state, int attempt, std::function<void (const juce::String&)> callback,
                             const juce::String& text, juce::Component* component)
{
    if (attempt >= 3)
    {
        juce::MessageManager::callAsync (
            [state]
            {
                showLocalisedAlert ("WARN_MAX_TRIES_REACHED_TITLE", "WARN_MAX_TRIES_REACHED_MESSAGE");
                changeViewState (state, ftuiWelcomeView);
            });
        return;
    }

    // The caller reads the component's state right after this returns, so the
    // update runs on the message thread now (this thread waits for it) rather
    // than later.
    runOnMessageThreadAndWait (
        [callback, text, component]
        {
            if (callback != nullptr)
                callback (text);

            if (component != nullptr)
            {
                component->setVisible (true);
                component->setEnabled (true);
            }
        });
}

} // namespace ambiro
