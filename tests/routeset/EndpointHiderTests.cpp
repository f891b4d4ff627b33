/*
 * Checks which endpoints carrying the marker get hidden, what is reported about them and how often
 * the search is repeated. Each table row fills a fake backend and states the expected results. The
 * one test body runs a single search on a first backend, then the retrying search on a second one
 * filled the same way.
 */
#include "platform/VirtualDevice.h"
#include "routeset/EndpointHider.h"
#include "tests/platform/FakeEndpointBackend.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{

using test::FakeEndpointBackend;

const juce::String marker = VirtualDevice::marker;

struct HideCase
{
    const char* title;
    std::function<void (FakeEndpointBackend&)> setUp;
    // The last endpoint that matched, even if hiding it failed: the row with only a failing
    // endpoint expects "Stuck" together with 0 hidden.
    juce::String expectedName;
    int expectedHidden;
    std::vector<juce::String> expectedHiddenIds;
    // 1 when the first search hides something, or the full limit of 10 when none does.
    int expectedAttempts;
};

class HideTable : public ::testing::TestWithParam<HideCase>
{
};

TEST_P (HideTable, HidesCountsAndRetries)
{
    const auto& c = GetParam();
    FakeEndpointBackend backend;
    c.setUp (backend);

    const auto result = hideMatchingRenderEndpoints (backend, marker);
    EXPECT_EQ (result.lastName, c.expectedName);
    EXPECT_EQ (result.numHidden, c.expectedHidden);
    EXPECT_EQ (backend.hidden, c.expectedHiddenIds);

    // The first backend has already been changed by the search above, so the retries start from a
    // fresh one.
    FakeEndpointBackend again;
    c.setUp (again);
    int waits = 0;
    // The wait callback only counts, so ten attempts take no real time.
    EXPECT_EQ (hideWithRetries (again, marker, 10, [&] { ++waits; }), c.expectedAttempts);
    // A wait follows every failed attempt, the last one included: ten attempts give ten waits, not
    // nine. Success at the first attempt gives none.
    EXPECT_EQ (waits, c.expectedHidden > 0 ? 0 : 10);
}

INSTANTIATE_TEST_SUITE_P (
    Table, HideTable,
    ::testing::Values (
        HideCase { "two marked endpoints: both hidden, the later one named",
                   [] (auto& b)
                   {
                       b.addMarked ("a", "Virtual A", marker);
                       // The unmarked endpoint sits between the marked ones, so the search has to
                       // pass over it and still reach "b".
                       b.add ("speakers", "Speakers");
                       b.addMarked ("b", "Virtual B", marker);
                   },
                   "Virtual B",
                   2,
                   { "a", "b" },
                   1 },
        HideCase { "upper-case marker does not match",
                   [] (auto& b) { b.addMarked ("a", "Upper", marker.toUpperCase()); },
                   "",
                   0,
                   {},
                   10 },
        HideCase { "a disabled marked endpoint is hidden",
                   [] (auto& b) { b.addMarked ("a", "Disabled", marker, EndpointState::disabled); },
                   "Disabled",
                   1,
                   { "a" },
                   1 },
        HideCase { "a failing endpoint is skipped and the rest still hidden",
                   [] (auto& b)
                   {
                       b.addMarked ("a", "Stuck", marker);
                       b.addMarked ("b", "Fine", marker);
                       // The failure hits the first match, which shows that the search goes on to
                       // "b" afterwards.
                       b.visibilityFailsFor.insert ("a");
                   },
                   "Fine",
                   1,
                   { "b" },
                   1 },
        HideCase { "only failures count as nothing hidden, so the search is retried",
                   [] (auto& b)
                   {
                       b.addMarked ("a", "Stuck", marker);
                       b.visibilityFailsFor.insert ("a");
                   },
                   "Stuck",
                   0,
                   {},
                   10 },
        HideCase { "no device at all", [] (auto& b) { b.add ("speakers", "Speakers"); }, "", 0, {}, 10 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

} // namespace
} // namespace ambiro
