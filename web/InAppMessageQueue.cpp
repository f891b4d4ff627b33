#include "web/InAppMessageQueue.h"

#include "core/StateKeys.h"
#include "core/UserRecords.h"

#include <algorithm>

namespace ambiro
{
namespace
{
// std::*_heap keeps the largest element first, so "greater rank" orders the lowest rank to the top.
bool ranksAfter (const InAppMessage& a, const InAppMessage& b)
{
    return a.rank > b.rank;
}
} // namespace

void InAppMessageQueue::push (InAppMessage message)
{
    const juce::ScopedLock sl (lock);
    heap.push_back (std::move (message));
    std::push_heap (heap.begin(), heap.end(), ranksAfter);
}

std::optional<InAppMessage> InAppMessageQueue::peek() const
{
    const juce::ScopedLock sl (lock);

    if (heap.empty())
        return std::nullopt;

    return heap.front();
}

std::optional<InAppMessage> InAppMessageQueue::pop()
{
    const juce::ScopedLock sl (lock);

    if (heap.empty())
        return std::nullopt;

    std::pop_heap (heap.begin(), heap.end(), ranksAfter);
    auto head = std::move (heap.back());
    heap.pop_back();
    return head;
}

int InAppMessageQueue::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) heap.size();
}

void InAppMessageQueue::clear()
{
    const juce::ScopedLock sl (lock);
    heap.clear();
}

InAppMessageQueue& getInAppMessageQueue()
{
    static InAppMessageQueue queue;
    return queue;
}

void takeNextInAppMessage (juce::ValueTree state)
{
    auto& queue = getInAppMessageQueue();

    if (const auto head = queue.pop())
        addDismissedInAppMessage (state, head->id);

    state.setProperty (StateKeys::TEMP_inAppMessageQueued, queue.size(), nullptr);
}

} // namespace ambiro
