/*
 * Checks the helpers that switch views and read or write the current user's record, and the rule
 * by which a juce::ValueTree decides that a property changed. The user records are dynamic objects
 * in an array property of the tree, and a second property holds the index of the current one. The
 * tests build such trees, call a helper and read the result back, or count the change
 * notifications with a listener.
 */
#include "core/StateKeys.h"
#include "core/StateTree.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
struct ChangeCounter final : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override { ++counts[key.toString()]; }
    std::map<juce::String, int> counts;
};

juce::var makeUser (const juce::String& id)
{
    // The var takes a counted reference to the new object, which is freed with the last var that
    // holds it.
    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, id);
    return juce::var (record);
}

juce::ValueTree makeTreeWithUsers (int numUsers, int currentUser)
{
    juce::ValueTree tree { StateKeys::root };
    juce::Array<juce::var> users;

    for (int i = 0; i < numUsers; ++i)
        users.add (makeUser ("user" + juce::String (i)));

    tree.setProperty (StateKeys::UserArray, users, nullptr);
    // The index is stored unchecked, so a test can pass one that points at no user, such as 2 with
    // two users.
    tree.setProperty (StateKeys::CurrentUser, currentUser, nullptr);
    return tree;
}
} // namespace

TEST (StateTree, ChangeViewStateRemembersThePreviousView)
{
    juce::ValueTree tree { StateKeys::root };
    ChangeCounter counter;
    tree.addListener (&counter);

    changeViewState (tree, 9);
    // ViewState was not set before the first call, and an empty var converts to 0.
    EXPECT_EQ ((int) tree[StateKeys::PrevViewState], 0);
    EXPECT_EQ ((int) tree[StateKeys::ViewState], 9);

    changeViewState (tree, 1);
    EXPECT_EQ ((int) tree[StateKeys::PrevViewState], 9);

    // The view already shown: the previous view becomes the same, and ViewState does not notify again.
    changeViewState (tree, 1);
    EXPECT_EQ ((int) tree[StateKeys::PrevViewState], 1);
    EXPECT_EQ (counter.counts["ViewState"], 2);
}

TEST (StateTree, CurrentUserRecordOnlyForAValidIndex)
{
    struct Case
    {
        int numUsers, currentUser;
        const char* expectedId; // nullptr: no record
    };

    const Case cases[] = {
        { 2, 0, "user0" }, { 2, 1, "user1" }, { 2, 2, nullptr }, { 2, -1, nullptr }, { 0, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto tree = makeTreeWithUsers (c.numUsers, c.currentUser);
        const auto* record = getCurrentUserRecord (tree);

        if (c.expectedId == nullptr)
            EXPECT_EQ (record, nullptr) << c.numUsers << " users, current " << c.currentUser;
        else
            ASSERT_NE (record, nullptr) << c.currentUser;

        if (record != nullptr)
            EXPECT_EQ (record->getProperty (StateKeys::user_id).toString(), c.expectedId);
    }

    juce::ValueTree noList { StateKeys::root };
    EXPECT_EQ (getCurrentUserRecord (noList), nullptr);

    // An element that is not an object is no record.
    auto notObjects = makeTreeWithUsers (0, 0);
    notObjects.setProperty (StateKeys::UserArray, juce::Array<juce::var> { 42 }, nullptr);
    EXPECT_EQ (getCurrentUserRecord (notObjects), nullptr);
    EXPECT_TRUE (getCurrentUserProperty (notObjects, StateKeys::user_id).isVoid());
}

TEST (StateTree, SetTreeAndUserPropertyWritesBothAndNeedsNoUser)
{
    auto tree = makeTreeWithUsers (2, 1);
    setTreeAndUserProperty (tree, StateKeys::GameMode, StateKeys::game_mode, 2);
    EXPECT_EQ ((int) tree[StateKeys::GameMode], 2);
    EXPECT_EQ ((int) getCurrentUserProperty (tree, StateKeys::game_mode), 2);
    // The tree is a temporary that ends with this statement, so the record is only compared with
    // null here and not kept.
    EXPECT_TRUE (getCurrentUserRecord (makeTreeWithUsers (2, 0)) != nullptr);

    juce::ValueTree noUsers { StateKeys::root };
    // Without a user list there is no record to write, yet the tree's own property must still be
    // set.
    setTreeAndUserProperty (noUsers, StateKeys::GameMode, StateKeys::game_mode, 1);
    EXPECT_EQ ((int) noUsers[StateKeys::GameMode], 1);
}

TEST (StateTree, AnotherValueTypeCountsAsAChangeAndTheSameValueDoesNot)
{
    juce::ValueTree tree { StateKeys::root };
    ChangeCounter counter;
    tree.addListener (&counter);

    tree.setProperty (StateKeys::SliderGainInverse, 1, nullptr);
    tree.setProperty (StateKeys::SliderGainInverse, 1.0, nullptr);
    tree.setProperty (StateKeys::SliderGainInverse, 1.0, nullptr);
    // Unset to int 1 and int 1 to double 1.0 are two changes; the repeated 1.0 is none.
    EXPECT_EQ (counter.counts["SliderGainInverse"], 2);
}

} // namespace ambiro
