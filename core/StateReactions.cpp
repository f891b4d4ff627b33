/*
 * Fills and searches the reaction table: add stores a copy of one handler under several keys, and
 * react passes the changed key along, so a shared handler can tell which one fired.
 */
#include "core/StateReactions.h"

namespace ambiro
{

void StateReactions::add (std::initializer_list<juce::Identifier> keys, const Handler& handler)
{
    for (const auto& key : keys)
        handlers.emplace (key, handler);
}

bool StateReactions::react (const juce::Identifier& key) const
{
    const auto it = handlers.find (key);

    if (it == handlers.end())
        return false;

    it->second (key);
    return true;
}

} // namespace ambiro
