/*
 * Writes a state property on the message thread: at once when already there, otherwise queued, so
 * the caller may continue before the write.
 */
#include "app/StatePost.h"

#include <juce_events/juce_events.h>

namespace ambiro
{

void postStateChange (juce::ValueTree tree, const juce::Identifier& key, juce::var value)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        tree.setProperty (key, value, nullptr);
        return;
    }

    juce::MessageManager::callAsync ([tree, key, value]() mutable { tree.setProperty (key, value, nullptr); });
}

} // namespace ambiro
