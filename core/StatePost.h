#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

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

/** Runs the work at once on the message thread, or posts it there (in
    posting order) from any other thread.
*/
void runOnMessageThread (std::function<void()> work);

} // namespace ambiro
