#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <initializer_list>
#include <unordered_map>

namespace ambiro
{

/** The home screen's reactions to the state tree: one handler per key.
    Filled once when the screen is built; dispatched on the message thread.
*/
class HomeReactions
{
public:
    using Handler = std::function<void()>;

    /** Every key of the list runs the handler; a key has one handler only. */
    void on (std::initializer_list<juce::Identifier> keys, const Handler& handler)
    {
        for (const auto& key : keys)
        {
            jassert (handlers.count (address (key)) == 0);
            handlers[address (key)] = handler;
        }
    }

    /** Runs the key's handler; false for a key the screen does not follow. */
    bool dispatch (const juce::Identifier& key) const
    {
        const auto found = handlers.find (address (key));

        if (found == handlers.end())
            return false;

        found->second();
        return true;
    }

private:
    // Identifiers are pooled: one name, one address.
    static const void* address (const juce::Identifier& key) noexcept { return key.getCharPointer().getAddress(); }

    std::unordered_map<const void*, Handler> handlers;
};

} // namespace ambiro
