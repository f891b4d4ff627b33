#pragma once

#include "core/StateReactions.h"

#include <functional>
#include <initializer_list>

namespace ambiro
{

/** The home screen's reactions to the state tree: one handler per key, kept
    in the program's shared key → handler table. Filled once when the screen
    is built; dispatched on the message thread.
*/
class HomeReactions
{
public:
    using Handler = std::function<void()>;

    /** Every key of the list runs the handler; a key has one handler only. */
    void on (std::initializer_list<juce::Identifier> keys, const Handler& handler)
    {
        for ([[maybe_unused]] const auto& key : keys)
            jassert (! table.handles (key));

        table.add (keys, [handler] (const juce::Identifier&) { handler(); });
    }

    /** Runs the key's handler; false for a key the screen does not follow. */
    bool dispatch (const juce::Identifier& key) const { return table.react (key); }

private:
    StateReactions table;
};

} // namespace ambiro
