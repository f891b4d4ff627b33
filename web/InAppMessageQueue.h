#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace ambiro
{

/** One in-app message of the web service, as the home screen's panel shows it.
    Colours the message does not give are transparent black when their
    enclosing object is missing, opaque black when only the key is.
*/
struct InAppMessage
{
    juce::String name;        // message_name
    juce::String id;          // message_id
    juce::String segmentName; // segment_name
    juce::String segmentId;   // segment_id
    int messageRank = 0;      // message_rank: the smallest is shown first
    bool show = false;        // message_info.message_1.show

    juce::String headerTextBefore; // the header text before its first "<"
    juce::String headerTextAfter;  // the header text after its first ">"
    juce::Colour headerTextColour;
    juce::String discountCode; // shown between the two header parts
    juce::Colour promoCodeColour;

    juce::String ctaText;
    juce::String ctaLink;
    juce::Colour ctaBackgroundColour;
    juce::Colour ctaTextColour;

    juce::Colour backgroundColour;
    juce::Colour borderColour;
};

/** The process-wide queue of in-app messages: its top is the message with the
    smallest rank; among equal ranks the one added first stays on top. The
    interface reads it on the message thread and the status check fills it
    there, so every operation belongs to the message thread (a lock makes a
    stray read elsewhere safe).
*/
class InAppMessageQueue
{
public:
    void push (InAppMessage message);

    /** The top message, or nothing when the queue is empty. */
    std::optional<InAppMessage> peek() const;

    /** Removes and returns the top message, or nothing when the queue is empty. */
    std::optional<InAppMessage> pop();

    int size() const;
    bool isEmpty() const { return size() == 0; }

    /** Removes every message. */
    void clear();

    /** Removes every message and sets `TEMP_inAppMessageQueued` to 0. */
    void clear (juce::ValueTree state);

    /** Removes the top message (if any), records it as dismissed by the
        current user, and sets `TEMP_inAppMessageQueued` to the number left.
    */
    void takeNext (juce::ValueTree state);

private:
    mutable juce::CriticalSection lock;
    std::vector<InAppMessage> heap;
};

/** The one queue of the process. */
InAppMessageQueue& getInAppMessageQueue();

/** InAppMessageQueue::takeNext on the process-wide queue. Message thread. */
void takeNextInAppMessage (juce::ValueTree state);

/** Refills the queue from a status-check reply: its `in_app_messages_fetch_info`
    section, when it succeeded (200 and 1), gives one message per object of
    `in_app_messages`; then `TEMP_inAppMessageQueued` holds the count.
    Message thread.
*/
void applyInAppMessagesInfo (juce::ValueTree state, const juce::var& reply);

/** Reads one element of `in_app_messages`. */
InAppMessage readInAppMessage (const juce::var& element);

/** Reads one element and queues it when it is to be shown and the current
    user has not dismissed it. Message thread.
*/
void parseInAppMessage (InAppMessageQueue& queue, const juce::ValueTree& state, const juce::var& element);

/** True when the current user's `in_app_messages_dismissed` holds the id
    (exact comparison); false without that list or without a current user.
*/
bool isInAppMessageDismissed (const juce::ValueTree& state, const juce::String& messageId);

} // namespace ambiro
