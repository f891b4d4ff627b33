#include "core/StateKeys.h"
#include "web/InAppMessageQueue.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
juce::ValueTree makeStateWithOneUser()
{
    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, "u");

    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::UserArray, juce::Array<juce::var> { juce::var (record) }, nullptr);
    state.setProperty (StateKeys::CurrentUser, 0, nullptr);
    return state;
}
} // namespace

TEST (InAppMessages, TakingTheHeadRemovesTheLowestRankAndRecordsIt)
{
    auto state = makeStateWithOneUser();
    auto& queue = getInAppMessageQueue();
    queue.clear();
    queue.push ({ "three", 3, {} });
    queue.push ({ "one", 1, {} });
    queue.push ({ "two", 2, {} });

    takeNextInAppMessage (state);
    EXPECT_EQ ((int) state.getProperty (StateKeys::TEMP_inAppMessageQueued), 2);
    ASSERT_TRUE (queue.peek().has_value());
    EXPECT_EQ (queue.peek()->id, "two");

    const auto dismissed = state.getProperty (StateKeys::UserArray)[0].getProperty ("in_app_messages_dismissed", {});
    ASSERT_TRUE (dismissed.isArray());
    EXPECT_EQ (dismissed[0].toString(), "one");

    queue.clear();
    takeNextInAppMessage (state);
    EXPECT_EQ ((int) state.getProperty (StateKeys::TEMP_inAppMessageQueued), 0);
    EXPECT_EQ (state.getProperty (StateKeys::UserArray)[0].getProperty ("in_app_messages_dismissed", {}).size(), 1);
}

} // namespace ambiro
