/*
 * Checks a table that maps state keys to handlers: add gives one handler to a list of keys, and
 * react runs the handler found for a key and reports whether there was one. Each test builds its
 * own table and lets the handlers record their calls in locals captured by reference, then
 * compares these with what it expects.
 */
#include "core/StateReactions.h"

#include <gtest/gtest.h>

#include <vector>

namespace ambiro
{
namespace
{
const juce::Identifier alpha { "Alpha" }, beta { "Beta" }, gamma { "Gamma" };

TEST (StateReactions, EachKeyRunsItsOwnHandlerWithTheKeyThatChanged)
{
    StateReactions reactions;
    std::vector<juce::String> heard;
    reactions.add ({ alpha, beta }, [&] (const juce::Identifier& key) { heard.push_back ("first " + key.toString()); });
    reactions.add ({ gamma }, [&] (const juce::Identifier& key) { heard.push_back ("second " + key.toString()); });

    EXPECT_TRUE (reactions.react (beta));
    EXPECT_TRUE (reactions.react (gamma));
    EXPECT_TRUE (reactions.react (alpha));
    EXPECT_EQ (heard, (std::vector<juce::String> { "first Beta", "second Gamma", "first Alpha" }));
}

TEST (StateReactions, AKeyWithoutHandlerDoesNothingAndAKeyAddedTwiceKeepsItsFirstHandler)
{
    StateReactions reactions;
    int first = 0, second = 0;
    reactions.add ({ alpha }, [&] (const juce::Identifier&) { ++first; });
    // alpha is already taken here, so only beta is new: reacting to alpha raises first alone and
    // reacting to beta raises second alone, which leaves both at 1.
    reactions.add ({ alpha, beta }, [&] (const juce::Identifier&) { ++second; });

    EXPECT_FALSE (reactions.react (gamma));
    EXPECT_FALSE (reactions.handles (gamma));
    EXPECT_TRUE (reactions.react (alpha));
    EXPECT_TRUE (reactions.react (beta));
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 1);
}

TEST (StateReactions, AKeyMadeFromTheSameNameLaterFindsTheHandler)
{
    // Keys made apart from the table's (a listener hears the tree's own
    // identifiers) name the same pooled string.
    StateReactions reactions;
    int calls = 0;
    reactions.add ({ juce::Identifier ("SurroundType") }, [&] (const juce::Identifier&) { ++calls; });

    EXPECT_TRUE (reactions.react (juce::Identifier (juce::String ("Surround") + "Type")));
    EXPECT_EQ (calls, 1);
}

} // namespace
} // namespace ambiro
