/*
 * Counts running selections; the last end() returns the waiting callbacks uncalled.
 */
#include "audio/hrtf/SelectionSettling.h"

namespace ambiro
{

std::vector<SelectionSettling::Callback> SelectionSettling::end()
{
    std::vector<Callback> waiting;

    if (--pending == 0)
    {
        const std::scoped_lock guard (lock);
        waiting.swap (callbacks);
    }

    return waiting;
}

bool SelectionSettling::keepUntilSettled (const Callback& callback)
{
    const std::scoped_lock guard (lock);

    // Tested under the lock, so the end() reaching zero later finds this callback.
    if (pending.load() == 0)
        return false;

    callbacks.push_back (callback);
    return true;
}

} // namespace ambiro
