/*
 * Holds the in-app messages still to be shown, lowest rank first, and mirrors their number in the
 * state tree. applyInAppMessagesInfo empties the queue and refills it from a service reply,
 * leaving out messages that are not to be shown or were dismissed before. takeNext removes the
 * front message and records its id as dismissed, which is what keeps it out of the next refill.
 * The lock guards the heap alone; the state tree is written outside it.
 */
#include "web/InAppMessageQueue.h"

#include "core/CoreHelpers.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserRecords.h"
#include "web/ApiClient.h"

#include <algorithm>

namespace ambiro
{
namespace
{
// std::*_heap keeps the "largest" first, so "greater rank" puts the smallest
// rank on top; a new message rises only past strictly greater ranks.
bool ranksAfter (const InAppMessage& a, const InAppMessage& b)
{
    // With ranks 3, 1 and 2 pushed, heap.front() is the message of rank 1. Every heap call must
    // use this same comparison or the order breaks.
    return a.messageRank > b.messageRank;
}

juce::String textOf (const juce::var& object, const char* key)
{
    // A missing key gives an empty string, so the readers below need no check of their own for
    // each text.
    return object.getProperty (key, {}).toString();
}

juce::Colour colourOf (const juce::var& object, const char* key)
{
    return colourFromHexText (textOf (object, key));
}
} // namespace

void InAppMessageQueue::push (InAppMessage message)
{
    const juce::ScopedLock sl (lock);
    heap.push_back (std::move (message));
    // push_heap expects everything before the last element to be a heap already, so it has to
    // follow each single push_back.
    std::push_heap (heap.begin(), heap.end(), ranksAfter);
}

std::optional<InAppMessage> InAppMessageQueue::peek() const
{
    const juce::ScopedLock sl (lock);

    if (heap.empty())
        return std::nullopt;

    // Returns a copy, which stays valid when another thread changes the queue after the lock is
    // released.
    return heap.front();
}

std::optional<InAppMessage> InAppMessageQueue::pop()
{
    const juce::ScopedLock sl (lock);

    if (heap.empty())
        return std::nullopt;

    // pop_heap moves the front message to the back of the vector and restores the order of the
    // rest; until then back() is some other message.
    std::pop_heap (heap.begin(), heap.end(), ranksAfter);
    auto top = std::move (heap.back());
    heap.pop_back();
    return top;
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

void InAppMessageQueue::clear (juce::ValueTree state)
{
    // The lock is already released when the property changes, so listeners of the tree do not run
    // while it is held.
    clear();
    state.setProperty (StateKeys::TEMP_inAppMessageQueued, 0, nullptr);
}

void InAppMessageQueue::takeNext (juce::ValueTree state)
{
    // On an empty queue nothing is recorded as dismissed, and the count is simply written as 0.
    if (const auto top = pop())
        addDismissedInAppMessage (state, top->id);

    state.setProperty (StateKeys::TEMP_inAppMessageQueued, size(), nullptr);
}

InAppMessageQueue& getInAppMessageQueue()
{
    static InAppMessageQueue queue;
    return queue;
}

void takeNextInAppMessage (juce::ValueTree state)
{
    getInAppMessageQueue().takeNext (state);
}

bool isInAppMessageDismissed (const juce::ValueTree& state, const juce::String& messageId)
{
    const auto dismissed = getCurrentUserProperty (state, StateKeys::in_app_messages_dismissed);

    // A property that is not an array means nothing was dismissed. Entries must be strings: a
    // number 12 does not match the id "12".
    if (const auto* ids = dismissed.getArray())
        for (const auto& id : *ids)
            if (id.isString() && id.toString() == messageId)
                return true;

    return false;
}

InAppMessage readInAppMessage (const juce::var& element)
{
    InAppMessage message;
    message.name = textOf (element, "message_name");
    message.id = textOf (element, "message_id");
    message.segmentName = textOf (element, "segment_name");
    message.segmentId = textOf (element, "segment_id");
    // A message without a rank gets 0 and so comes ahead of those with positive ranks.
    message.messageRank = element.getProperty ("message_rank", 0);

    const auto info = getObjectProperty (element, "message_info");

    if (! isJsonObject (info))
        return message;

    if (const auto body = getObjectProperty (info, "message_1"); isJsonObject (body))
    {
        // Without a "show" value the message counts as hidden, and parseInAppMessage drops it.
        message.show = body.getProperty ("show", false);
        message.borderColour = colourOf (body, "border_color");
        message.backgroundColour = colourOf (body, "background_color");

        if (const auto cta = getObjectProperty (body, "CTA_1"); isJsonObject (cta))
        {
            message.ctaLink = textOf (cta, "href");
            message.ctaText = textOf (cta, "CTA_text");
            message.ctaTextColour = colourOf (cta, "CTA_text_color");
            message.ctaBackgroundColour = colourOf (cta, "CTA_background_color");
        }

        if (const auto header = getObjectProperty (body, "header_1"); isJsonObject (header))
        {
            // One placeholder between "<" and ">" stands where the discount code goes.
            const auto text = textOf (header, "text");
            // "Use <CODE> today" has open 4 and close 9, giving "Use " before and " today" after.
            // Without "<" the whole text goes before; without ">" the part after is empty.
            const auto open = text.indexOfIgnoreCase ("<");
            const auto close = text.indexOfIgnoreCase (">");
            message.headerTextBefore = open >= 0 ? text.substring (0, open) : text;
            message.headerTextAfter = close >= 0 ? text.substring (close + 1) : juce::String();
            message.headerTextColour = colourOf (header, "text_color");
        }

        if (const auto promo = getObjectProperty (body, "promo_code"); isJsonObject (promo))
            message.promoCodeColour = colourOf (promo, "promo_code_color");
    }

    if (const auto placeholders = getObjectProperty (info, "placeholders"); isJsonObject (placeholders))
        message.discountCode = textOf (placeholders, "discount_code");

    return message;
}

void parseInAppMessage (InAppMessageQueue& queue, const juce::ValueTree& state, const juce::var& element)
{
    auto message = readInAppMessage (element);

    // The id is compared before the move, since the message must not be read once it has been
    // handed to the queue.
    if (message.show && ! isInAppMessageDismissed (state, message.id))
        queue.push (std::move (message));
}

void applyInAppMessagesInfo (juce::ValueTree state, const juce::var& reply)
{
    auto& queue = getInAppMessageQueue();
    // Cleared before the reply is examined, so a reply with other codes or no message list leaves
    // the queue empty and not with old messages.
    queue.clear (state);

    const auto info = getObjectProperty (reply, "in_app_messages_fetch_info");

    if (getReplyInt (info, "status_code") == 200 && getReplyInt (info, "return_code") == 1)
        if (const auto* messages = info.getProperty ("in_app_messages", {}).getArray())
            for (const auto& element : *messages)
                if (isJsonObject (element))
                    parseInAppMessage (queue, state, element);

    // Written once after all pushes and counts just the messages kept: of three, with one
    // dismissed and one hidden, it becomes 1.
    state.setProperty (StateKeys::TEMP_inAppMessageQueued, queue.size(), nullptr);
}

} // namespace ambiro
