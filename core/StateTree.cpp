/*
 * Reads and changes view and user settings in the state tree. The user functions all go through
 * getCurrentUserRecord, which turns the CurrentUser index into a record or null, so a missing user
 * is handled in one place.
 */
#include "core/StateTree.h"

#include "core/StateKeys.h"

namespace ambiro
{

void changeViewState (juce::ValueTree state, int viewId)
{
    const int shown = state.getProperty (StateKeys::ViewState, 0);
    // Written before ViewState, because listeners run inside setProperty: one that reacts to the
    // new view already finds the right previous view.
    state.setProperty (StateKeys::PrevViewState, shown, nullptr);
    state.setProperty (StateKeys::ViewState, viewId, nullptr);
}

juce::DynamicObject* getCurrentUserRecord (const juce::ValueTree& state)
{
    const auto* users = state.getProperty (StateKeys::UserArray).getArray();

    if (users == nullptr)
        return nullptr;

    const int index = state.getProperty (StateKeys::CurrentUser, -1);

    if (index < 0 || index >= users->size())
        return nullptr;

    return users->getReference (index).getDynamicObject();
}

juce::var getCurrentUserProperty (const juce::ValueTree& state, const juce::Identifier& userKey)
{
    if (auto* record = getCurrentUserRecord (state))
        return record->getProperty (userKey);

    return {};
}

void setTreeAndUserProperty (juce::ValueTree state, const juce::Identifier& treeKey, const juce::Identifier& userKey,
                             const juce::var& value)
{
    state.setProperty (treeKey, value, nullptr);

    // The record is looked up after the tree write, since a listener may have changed the current
    // user or replaced the value during it.
    if (auto* record = getCurrentUserRecord (state))
        record->setProperty (userKey, state.getProperty (treeKey));
}

} // namespace ambiro
