// The in-app messages of the status check: reading, ordering, dismissals.

#include "core/StateTree.h"
#include "tests/web/WebTestSupport.h"
#include "web/InAppMessageQueue.h"

namespace ambiro::test
{
namespace
{
// Builds one complete message. Its colours come both with and without an alpha part, CTA_1 has no
// text colour, and the header holds a placeholder in angle brackets; the field test depends on
// these details.
juce::var makeMessage (const juce::String& id, int rank, bool show = true)
{
    return obj (
        { { "message_name", "name-" + id },
          { "message_id", id },
          { "segment_name", "segment" },
          { "segment_id", "s1" },
          { "message_rank", rank },
          { "message_info",
            obj ({ { "message_1",
                     obj ({ { "show", show },
                            { "border_color", "#112233" },
                            { "background_color", "#80445566" },
                            { "CTA_1", obj ({ { "href", "https://store.example.org" },
                                              { "CTA_text", "Buy" },
                                              { "CTA_background_color", "#00ff00" } }) },
                            { "header_1", obj ({ { "text", "Save <CODE> today" }, { "text_color", "#ffffff" } }) },
                            { "promo_code", obj ({ { "promo_code_color", "#ff0000" } }) } }) },
                   { "placeholders", obj ({ { "discount_code", "AMB10" } }) } }) } });
}

// status and returnCode go into the message section only. The outer status stays 200, so a failure
// set through them is a failure of the section.
juce::var makeReply (juce::Array<juce::var> messages, int status = 200, int returnCode = 1)
{
    return obj (
        { { "status_code", 200 },
          { "in_app_messages_fetch_info",
            obj ({ { "status_code", status }, { "return_code", returnCode }, { "in_app_messages", messages } }) } });
}

// The queue is shared by the whole process, so it is emptied before and after each test; otherwise
// messages left by one test would show up in the next.
class InAppMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state = makeStateWithUser (record);
        getInAppMessageQueue().clear();
    }

    void TearDown() override { getInAppMessageQueue().clear(); }

    // Empties the queue and returns the ids in the order they come out. pop() gives an empty
    // optional once nothing is left, which ends the loop.
    juce::StringArray drainIds()
    {
        juce::StringArray ids;

        while (auto top = getInAppMessageQueue().pop())
            ids.add (top->id);

        return ids;
    }

    juce::DynamicObject* record = nullptr;
    juce::ValueTree state;
};
} // namespace

// The messages arrive as three, one, two, one-b, one-c. The smallest rank comes out first, and the
// three messages of rank 1 keep their arrival order, so the ordering has to be stable.
TEST_F (InAppMessagesTest, MessagesComeOutBySmallestRankAndEqualRanksInArrivalOrder)
{
    applyInAppMessagesInfo (state,
                            makeReply ({ makeMessage ("three", 3), makeMessage ("one", 1), makeMessage ("two", 2),
                                         makeMessage ("one-b", 1), makeMessage ("one-c", 1) }));

    EXPECT_EQ ((int) state[StateKeys::TEMP_inAppMessageQueued], 5);
    EXPECT_EQ (drainIds(), juce::StringArray ({ "one", "one-b", "one-c", "two", "three" }));
}

// Six elements go in and two remain: one is hidden, one is dismissed and two are not objects.
TEST_F (InAppMessagesTest, HiddenDismissedAndMalformedMessagesAreLeftOut)
{
    // The number among the dismissed ids shows that an entry that is not a string does not upset
    // the lookup.
    record->setProperty (StateKeys::in_app_messages_dismissed, list ({ "gone", juce::var (7) }));

    applyInAppMessagesInfo (
        state, makeReply ({ makeMessage ("hidden", 1, false), makeMessage ("gone", 2), makeMessage ("GONE", 3),
                            juce::var ("not an object"), juce::var (5), makeMessage ("kept", 4) }));

    // Dismissals compare exactly: another letter case is another message.
    EXPECT_EQ ((int) state[StateKeys::TEMP_inAppMessageQueued], 2);
    EXPECT_EQ (drainIds(), juce::StringArray ({ "GONE", "kept" }));

    EXPECT_TRUE (isInAppMessageDismissed (state, "gone"));
    EXPECT_FALSE (isInAppMessageDismissed (state, "Gone"));
    // A tree without a user has no dismissals, so the answer is false.
    EXPECT_FALSE (isInAppMessageDismissed (juce::ValueTree (StateKeys::root), "gone"));
}

// In turn: return code 2, status 500, no section, no reply at all, and a good section without its
// message list. A message section needs both status 200 and return code 1 to count.
TEST_F (InAppMessagesTest, AFailedOrMissingSectionEmptiesTheQueue)
{
    for (const auto& reply :
         { makeReply ({ makeMessage ("a", 1) }, 200, 2), makeReply ({ makeMessage ("a", 1) }, 500, 1),
           obj ({ { "status_code", 200 } }), juce::var(),
           obj ({ { "in_app_messages_fetch_info", obj ({ { "status_code", 200 }, { "return_code", 1 } }) } }) })
    {
        // Seeds the queue and the counter with stale values. Without them, an implementation that
        // returned early and cleared nothing would pass too.
        getInAppMessageQueue().push ({});
        state.setProperty (StateKeys::TEMP_inAppMessageQueued, 9, nullptr);
        applyInAppMessagesInfo (state, reply);
        EXPECT_TRUE (getInAppMessageQueue().isEmpty());
        EXPECT_EQ ((int) state[StateKeys::TEMP_inAppMessageQueued], 0);
    }
}

// Reads a full message first, then the same shape with parts taken away, to fix the fallback for
// each missing piece.
TEST_F (InAppMessagesTest, FieldsColoursAndHeaderSplit)
{
    const auto message = readInAppMessage (makeMessage ("m", 4));

    EXPECT_EQ (message.name, "name-m");
    EXPECT_EQ (message.segmentName, "segment");
    EXPECT_EQ (message.segmentId, "s1");
    EXPECT_EQ (message.messageRank, 4);
    EXPECT_TRUE (message.show);
    // The header is cut around the placeholder: "Save <CODE> today" gives "Save " and " today".
    // The spaces next to the brackets are kept, so the code can be set between the two parts.
    EXPECT_EQ (message.headerTextBefore, "Save ");
    EXPECT_EQ (message.headerTextAfter, " today");
    EXPECT_EQ (message.discountCode, "AMB10");
    EXPECT_EQ (message.headerTextColour, juce::Colour (0xffffffff));
    EXPECT_EQ (message.promoCodeColour, juce::Colour (0xffff0000));
    // Six hex digits are read as opaque, so "#112233" gets alpha ff. Eight digits carry their own
    // alpha first, here 80.
    EXPECT_EQ (message.borderColour, juce::Colour (0xff112233));
    EXPECT_EQ (message.backgroundColour, juce::Colour (0x80445566));
    EXPECT_EQ (message.ctaText, "Buy");
    EXPECT_EQ (message.ctaLink, "https://store.example.org");
    EXPECT_EQ (message.ctaBackgroundColour, juce::Colour (0xff00ff00));

    // A colour key missing inside its object reads as opaque black.
    EXPECT_EQ (message.ctaTextColour, juce::Colour (0xff000000));

    // Without CTA_1 the CTA stays transparent and empty; without "<" the whole
    // header is before, without ">" nothing is after.
    auto element = makeMessage ("n", 1);
    // This points into the object that element refers to, so the edits made through body are seen
    // by the later reads of element.
    auto* body = element["message_info"]["message_1"].getDynamicObject();
    body->removeProperty ("CTA_1");
    body->setProperty ("header_1", obj ({ { "text", "No placeholder here" } }));

    const auto bare = readInAppMessage (element);
    EXPECT_EQ (bare.ctaText, "");
    EXPECT_EQ (bare.ctaLink, "");
    EXPECT_EQ (bare.ctaTextColour, juce::Colour());
    EXPECT_EQ (bare.ctaBackgroundColour, juce::Colour());
    EXPECT_EQ (bare.headerTextBefore, "No placeholder here");
    EXPECT_EQ (bare.headerTextAfter, "");

    // An opening bracket alone still ends the first part, so "only" appears in neither text.
    body->setProperty ("header_1", obj ({ { "text", "Open <only" } }));
    EXPECT_EQ (readInAppMessage (element).headerTextBefore, "Open ");
    EXPECT_EQ (readInAppMessage (element).headerTextAfter, "");

    // An element with nothing but an id.
    const auto empty = readInAppMessage (obj ({ { "message_id", "x" } }));
    // Without message_info the message counts as hidden, with rank 0 and transparent colours, and
    // reading it does not fail.
    EXPECT_FALSE (empty.show);
    EXPECT_EQ (empty.messageRank, 0);
    EXPECT_EQ (empty.borderColour, juce::Colour());
}

// Taking a message does three things together: it removes the message from the queue, lowers the
// count in the state and adds its id to the user's dismissed list.
TEST_F (InAppMessagesTest, TakingTheTopRemovesTheSmallestRankAndRecordsIt)
{
    applyInAppMessagesInfo (state,
                            makeReply ({ makeMessage ("three", 3), makeMessage ("one", 1), makeMessage ("two", 2) }));

    getInAppMessageQueue().takeNext (state);
    EXPECT_EQ ((int) state[StateKeys::TEMP_inAppMessageQueued], 2);
    // Stops the test here if the queue is empty, because the next line dereferences the optional.
    // peek() leaves the message in place.
    ASSERT_TRUE (getInAppMessageQueue().peek().has_value());
    EXPECT_EQ (getInAppMessageQueue().peek()->id, "two");

    const auto dismissed = getCurrentUserProperty (state, StateKeys::in_app_messages_dismissed);
    ASSERT_TRUE (dismissed.isArray());
    EXPECT_EQ (dismissed[0].toString(), "one");

    // Once dismissed, a message never comes back for this user.
    applyInAppMessagesInfo (state, makeReply ({ makeMessage ("one", 1), makeMessage ("two", 2) }));
    EXPECT_EQ (drainIds(), juce::StringArray ({ "two" }));

    // Taking from an empty queue has to be harmless: the count stays at 0 and no further id joins
    // "one" in the dismissed list.
    getInAppMessageQueue().clear (state);
    takeNextInAppMessage (state);
    EXPECT_EQ ((int) state[StateKeys::TEMP_inAppMessageQueued], 0);
    EXPECT_EQ (getCurrentUserProperty (state, StateKeys::in_app_messages_dismissed).size(), 1);
}

} // namespace ambiro::test
