#include "audio/engine/OutputOpener.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{

/** A device that refuses a number of openings before it opens. */
struct Refusals
{
    int left = 0;
    int attempts = 0;

    OutputOpener::Attempt attempt()
    {
        return [this]() -> juce::String
        {
            ++attempts;
            return left-- > 0 ? "busy" : "";
        };
    }
};

TEST (OutputOpener, AttemptsUntilOneOpensOrTheRetriesRunOut)
{
    struct Case
    {
        int refusals, retries;
        int attempts;
        bool opens;
    };

    const Case cases[] = {
        { 0, 6, 1, true },  // opens at once: no timer
        { 3, 6, 4, true },  // the fourth attempt opens
        { 6, 6, 7, true },  // the last attempt opens
        { 9, 6, 7, false }, // seven attempts, then the last error
        { 2, 0, 1, false }, // one attempt only
    };

    for (const auto& c : cases)
    {
        Refusals device { c.refusals };
        OutputOpener opener;
        std::vector<juce::String> results;

        opener.start (device.attempt(), c.retries, 1, [&] (const juce::String& error) { results.push_back (error); });
        EXPECT_EQ (opener.isPending(), results.empty());
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! results.empty(); }));

        EXPECT_EQ (device.attempts, c.attempts) << c.refusals << " refusals, " << c.retries << " retries";
        ASSERT_EQ (results.size(), 1u);
        EXPECT_EQ (results[0], c.opens ? "" : "busy");
        EXPECT_FALSE (opener.isPending());
    }
}

TEST (OutputOpener, ARestartReplacesPendingAttemptsAndEveryCallerHears)
{
    Refusals first { 100 }, second { 2 };
    OutputOpener opener;
    juce::StringArray heard;

    opener.start (first.attempt(), 6, 1, [&] (const juce::String& e) { heard.add ("first:" + e); });
    ASSERT_TRUE (opener.isPending());

    opener.start (second.attempt(), 6, 1, [&] (const juce::String& e) { heard.add ("second:" + e); });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return heard.size() == 2; }));

    EXPECT_EQ (heard, juce::StringArray ("second:", "first:")) << "the latest caller hears first";
    EXPECT_EQ (first.attempts, 1) << "the replaced attempts stop";
    EXPECT_EQ (second.attempts, 3);
}

TEST (OutputOpener, CancelledAttemptsStopAndNobodyHears)
{
    Refusals device { 100 };
    int heard = 0;

    {
        OutputOpener opener;
        opener.start (device.attempt(), 6, 30, [&] (const juce::String&) { ++heard; });
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return device.attempts >= 2; }));
        opener.cancel();
        const auto attempts = device.attempts;
        test::pumpMessages (100);
        EXPECT_EQ (device.attempts, attempts);
        EXPECT_FALSE (opener.isPending());

        // Destroyed while pending: the timer stops with it.
        opener.start (device.attempt(), 6, 30, [&] (const juce::String&) { ++heard; });
    }

    const auto attempts = device.attempts;
    test::pumpMessages (100);
    EXPECT_EQ (device.attempts, attempts);
    EXPECT_EQ (heard, 0);
}

} // namespace
} // namespace ambiro
