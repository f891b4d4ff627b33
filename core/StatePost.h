#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ambiro
{

/** Writes a state-tree key from any thread.

    The state tree is written on the message thread only, because every write
    runs the tree's listeners synchronously on the writing thread. On the
    message thread this writes at once; on any other thread the write is
    posted to the message thread and happens there later, in posting order.
    The tree is captured by value (it is reference-counted), so a write posted
    during shutdown lands on a still-valid tree or is dropped with the queue.
*/
void postStateChange (juce::ValueTree tree, const juce::Identifier& key, juce::var value);

/** True on the message thread. Any thread. */
bool isOnMessageThread();

/** Posts the work to the message thread, in posting order. Any thread. */
void postToMessageThread (std::function<void()> work);

/** Runs the work at once on the message thread, or posts it there (in
    posting order) from any other thread.
    Off the message thread the work is copied into a shared holder, never
    moved: moving a closure that holds a juce::ValueTree handle touches the
    tree's shared list of listened handles, which the message thread changes
    as screens come and go (a copy does not touch it).
*/
template <typename Work>
void runOnMessageThread (Work&& work)
{
    if (isOnMessageThread())
    {
        work();
        return;
    }

    const auto held = std::make_shared<std::decay_t<Work>> (std::as_const (work));
    postToMessageThread ([held] { (*held)(); });
}

} // namespace ambiro
