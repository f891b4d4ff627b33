#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambiro
{

/** Runs the work at once when called on the message thread; from any other
    thread posts it there, to run only if the component still exists then.
    For tree listeners of screens: the tree tells its listeners on the
    writing thread. Any thread; the component must be alive at the call.
*/
inline void runOnMessageThreadWhileAlive (juce::Component& component, std::function<void()> work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        work();
        return;
    }

    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<juce::Component> (&component), work = std::move (work)]
        {
            if (safe != nullptr)
                work();
        });
}

} // namespace ambiro
