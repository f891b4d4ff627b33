#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <initializer_list>
#include <map>

namespace ambiro
{

/** A state-tree listener's reactions as one table: each key names the
    handler that runs when it changes. A key has at most one handler.

    Built once and then only read, on the thread that writes the keys (the
    message thread for the engine).
*/
class StateReactions
{
public:
    using Handler = std::function<void (const juce::Identifier& key)>;

    /** Gives each of the keys the handler; a key added twice keeps the first. */
    void add (std::initializer_list<juce::Identifier> keys, const Handler& handler);

    /** Runs the key's handler; false when the key has none. */
    bool react (const juce::Identifier& key) const;

    bool handles (const juce::Identifier& key) const { return handlers.count (key) > 0; }

private:
    // Identifiers are pooled: one name, one address. Ordering by address
    // keeps a lookup to pointer comparisons (the level keys change 50 times a
    // second).
    struct ByAddress
    {
        bool operator() (const juce::Identifier& a, const juce::Identifier& b) const noexcept
        {
            return std::less<const void*>() (a.getCharPointer().getAddress(), b.getCharPointer().getAddress());
        }
    };

    std::map<juce::Identifier, Handler, ByAddress> handlers;
};

} // namespace ambiro
