/*
 * Routes state writes to the message thread: postStateChange wraps the write in a closure, and
 * runOnMessageThread either calls it at once or hands it to postToMessageThread.
 */
#include "core/StatePost.h"

#include <juce_events/juce_events.h>

namespace ambiro
{

bool isOnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void postToMessageThread (std::function<void()> work)
{
    juce::MessageManager::callAsync (std::move (work));
}

void postStateChange (juce::ValueTree tree, const juce::Identifier& key, juce::var value)
{
    // The closure owns copies, key included, because it may run after the caller has returned;
    // mutable lets it call the non-const setProperty.
    runOnMessageThread ([tree, key, value]() mutable { tree.setProperty (key, value, nullptr); });
}

} // namespace ambiro
