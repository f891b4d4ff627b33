/*
 * Finds users in the state tree's `UserArray` and edits their records. The setters change the
 * current user's record object in place and do nothing without one, whereas appendUserRecord
 * builds a new list and stores it over the old one.
 */
#include "core/UserRecords.h"

#include "core/StateKeys.h"
#include "core/StateTree.h"

namespace ambiro
{
int findUserIndexById (const juce::ValueTree& state, const juce::String& userId)
{
    const auto* users = state.getProperty (StateKeys::UserArray).getArray();

    if (users == nullptr)
        return -1;

    for (int i = 0; i < users->size(); ++i)
    {
        const auto& user = users->getReference (i);

        // A record without the field reads as an empty string, so an empty id matches the first
        // such record. Entries that are not objects are skipped but still count in the index.
        if (user.isObject() && user.getProperty (StateKeys::user_id, {}).toString() == userId)
            return i;
    }

    return -1;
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

    // A missing field, or one that is not an array, starts an empty list.
    if (const auto* existing = record->getProperty (StateKeys::in_app_messages_dismissed).getArray())
        ids = *existing;

    // Ids are not compared: dismissing the same message twice stores it twice.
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

} // namespace ambiro
