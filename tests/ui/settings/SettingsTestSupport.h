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

/** Sonar on, with the edge panel shown on the top edge in colour 8, the middle
    window size and sensitivity, and a see-through window.
*/
inline void setSonarSettings (juce::ValueTree& tree)
{
    tree.setProperty (StateKeys::EnableSonar, true, nullptr);
    tree.setProperty (StateKeys::EdgePanelShow, true, nullptr);
    tree.setProperty (StateKeys::EdgePanelColor, 8, nullptr);
    tree.setProperty (StateKeys::EdgePanelLocation, 0, nullptr);
    tree.setProperty (StateKeys::SonarWindowSize, 1, nullptr);
    tree.setProperty (StateKeys::VisualizerSensitivity, 0.725, nullptr);
    tree.setProperty (StateKeys::SonarWindowTransparency, 0.379, nullptr);
}

} // namespace ambiro::test
