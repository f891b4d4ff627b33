#include "core/StatePost.h"

#include <juce_events/juce_events.h>

namespace ambiro
{

void runOnMessageThread (std::function<void()> work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        work();
    else
        juce::MessageManager::callAsync (std::move (work));
}

void postStateChange (juce::ValueTree tree, const juce::Identifier& key, juce::var value)
{
    runOnMessageThread ([tree, key, value]() mutable { tree.setProperty (key, value, nullptr); });
}

} // namespace ambiro
