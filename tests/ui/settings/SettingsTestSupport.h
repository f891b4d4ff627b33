#pragma once

#include "core/StateKeys.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro::test
{

/** Makes one user, with the given record keys, the tree's only and current user. */
inline juce::DynamicObject* addCurrentUser (juce::ValueTree& tree, const juce::NamedValueSet& keys = {})
{
    auto* user = new juce::DynamicObject();
    user->setProperty (StateKeys::user_id, "player.one@example.com");
    for (const auto& key : keys)
        user->setProperty (key.name, key.value);

    tree.setProperty (StateKeys::UserArray, juce::Array<juce::var> { juce::var (user) }, nullptr);
    tree.setProperty (StateKeys::CurrentUser, 0, nullptr);
    return user;
}

} // namespace ambiro::test
