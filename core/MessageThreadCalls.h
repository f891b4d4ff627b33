#pragma once

#include <functional>
#include <optional>

namespace ambiro
{

/** Runs the work on the message thread and waits for it: at once when called
    on the message thread, otherwise posted there. Returns false, without
    waiting any longer, when the program's shared workers are stopped (the
    shutdown aborts the web work) before the message thread has run it (the
    message thread may be the one waiting for this thread), or when there is
    no message loop to post to.

    This is how a worker reads or writes the state tree and the user records,
    which belong to the message thread. Any thread.
*/
bool runOnMessageThreadAndWait (std::function<void()> work);

/** The same for work with a result; nothing when it could not run.
    The work is called through a reference and never moved: moving a closure
    that holds a juce::ValueTree handle touches the tree's shared list of
    listened handles, which the message thread changes as screens come and go.
*/
template <typename Result, typename Work>
std::optional<Result> callOnMessageThread (Work&& work)
{
    std::optional<Result> result;
    const auto ran = runOnMessageThreadAndWait ([&result, &work] { result = work(); });
    // A posted job that gave up must not write into this frame later: it only
    // runs the work while the waiter is still there (see the implementation).
    if (! ran)
        return std::nullopt;
    return result;
}

} // namespace ambiro
