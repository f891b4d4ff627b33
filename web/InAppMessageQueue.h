#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace ambiro
{

/** One in-app message waiting to be shown. */
struct InAppMessage
{
    juce::String id;  // the message's `message_id`
    int rank = 0;     // the message's `message_rank`; a lower rank is shown first
    juce::var fields; // the whole message object as the service sent it
};

/** The process-wide priority queue of in-app messages: its head is the message
    with the lowest rank. The web client fills it on a worker thread while the
    interface reads it on the message thread, so every access is locked.
*/
class InAppMessageQueue
{
public:
    void push (InAppMessage message);

    /** The head (lowest rank), or nothing when the queue is empty. */
    std::optional<InAppMessage> peek() const;

    /** Removes and returns the head, or nothing when the queue is empty. */
    std::optional<InAppMessage> pop();

    int size() const;
    bool isEmpty() const { return size() == 0; }
    void clear();

private:
    mutable juce::CriticalSection lock;
    std::vector<InAppMessage> heap;
};

/** The one queue of the process. */
InAppMessageQueue& getInAppMessageQueue();

/** Removes the head of the in-app message queue (the lowest rank), records it
    as dismissed by the current user, and writes the number of messages left
    to TEMP_inAppMessageQueued (also when the queue was empty). Message thread.
*/
void takeNextInAppMessage (juce::ValueTree state);

} // namespace ambiro
