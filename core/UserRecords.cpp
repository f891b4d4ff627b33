#include "core/UserRecords.h"

#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/toolkit/AlertWindows.h"
#include "audio/hrtf/HrtfSelection.h"
#include "web/StatusCheck.h"

namespace ambiro
{
namespace
{
juce::String getEntryText (const juce::var& list, int index, const juce::Identifier& key)
{
    const auto* items = list.getArray();

    if (items == nullptr || ! juce::isPositiveAndBelow (index, items->size()))
        return {};

    const auto& entry = items->getReference (index);
    return entry.isObject() ? entry.getProperty (key, {}).toString() : juce::String();
}

int readCounter (const juce::var& info, const char* name)
{
    return info.getProperty (name, 0);
}
} // namespace

int findUserIndexById (const juce::ValueTree& state, const juce::String& userId)
{
    const auto* users = state.getProperty (StateKeys::UserArray).getArray();

    if (users == nullptr)
        return -1;

    for (int i = 0; i < users->size(); ++i)
    {
        const auto& user = users->getReference (i);

        if (user.isObject() && user.getProperty (StateKeys::user_id, {}).toString() == userId)
            return i;
    }

    return -1;
}

void switchCurrentUser (juce::ValueTree state, int index)
{
    const auto* users = state.getProperty (StateKeys::UserArray).getArray();
    const int current = state.getProperty (StateKeys::CurrentUser, -1);

    if (users == nullptr || index < 0 || index == current || index >= users->size())
        return;

    const auto record = users->getReference (index);
    const int entry = record.getProperty (StateKeys::curr_hrtf, 0);
    const bool generic = record.getProperty (StateKeys::using_generic_hrtf, false);
    const auto list = record.getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs, {});

    state.setProperty (StateKeys::CurrentUser, index, nullptr);

    const auto hrtfId = getEntryText (list, entry, StateKeys::hrtf_id);
    const auto imageId = getEntryText (list, entry, StateKeys::img_id);

    state.setProperty (StateKeys::UsingGenericHRTF, generic, nullptr);
    requestHrtfLoad (hrtfId, imageId);
}

void setCurrentUserHeadphoneEq (juce::ValueTree state, const juce::String& headsetName)
{
    auto* record = getCurrentUserRecord (state);

    if (record == nullptr)
        return;

    if (headsetName.isNotEmpty())
        record->setProperty (StateKeys::headphone_eq, headsetName);
    else
        record->removeProperty (StateKeys::headphone_eq);
}

void addDismissedInAppMessage (juce::ValueTree state, const juce::String& messageId)
{
    auto* record = getCurrentUserRecord (state);

    if (record == nullptr)
        return;

    juce::Array<juce::var> ids;

    if (const auto* existing = record->getProperty (StateKeys::in_app_messages_dismissed).getArray())
        ids = *existing;

    ids.add (messageId);
    record->setProperty (StateKeys::in_app_messages_dismissed, ids);
}

void appendUserRecord (juce::ValueTree state, const juce::var& record)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // A fresh array value, so that the tree sees a change and saves the list.
    juce::Array<juce::var> users;

    if (const auto* existing = state.getProperty (StateKeys::UserArray).getArray())
        users = *existing;

    users.add (record);
    state.setProperty (StateKeys::UserArray, users, nullptr);
}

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
    const auto info = reply.isObject() ? reply.getProperty ("user_hrtf_info", {}) : juce::var();

    if (! info.isObject())
        return {};

    return { readCounter (info, "hrtf_allowed"), readCounter (info, "hrtf_requested"),
             readCounter (info, "pull_allowed"), readCounter (info, "pull_requested") };
}

UserHrtfInfo fetchCurrentUserHrtfInfo (juce::ValueTree state)
{
    juce::String userId;

    {
        // The tree is written on the message thread; read it while that thread waits.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

        if (! lock.lockWasGained())
            return {};

        userId = getCurrentUserProperty (state, StateKeys::user_id).toString();
    }

    return fetchUserHrtfInfo (userId);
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
    // update happens now, under the lock, rather than being posted.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    if (callback != nullptr)
        callback (text);

    if (component != nullptr)
    {
        component->setVisible (true);
        component->setEnabled (true);
    }
}

} // namespace ambiro
