/*
 * Drives the endpoint control functions against a fake backend and checks both what they return
 * and what they did to it. A test fills the backend with endpoints, sets its current defaults or
 * its failure switches, calls the functions, then reads the backend's records of shown, hidden,
 * created and default-set endpoints. Besides the backend, the tests share one file on disk that
 * holds the id of the previous default output, so they must run one at a time within a data
 * folder. Tests with a local table of cases keep one backend for the whole loop and put back the
 * state that matters at the top of each pass.
 */
#include "audio/engine/EndpointControl.h"
#include "core/AppPaths.h"
#include "core/StateKeys.h"
#include "platform/VirtualDevice.h"
#include "tests/platform/FakeEndpointBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace ambiro
{
namespace
{

using test::FakeEndpointBackend;

const juce::String marker = VirtualDevice::marker;

class EndpointControlTest : public ::testing::Test
{
protected:
    // Deletes before the test as well as after it: a run that was aborted never reaches TearDown,
    // and the id it left would pass for a remembered default here.
    void SetUp() override { getMemoryFile().deleteFile(); }
    void TearDown() override { getMemoryFile().deleteFile(); }

    // Must name the same file the code under test uses, because tests both plant an id here and
    // read back what was stored.
    static juce::File getMemoryFile() { return AppPaths::getDataFolder().getChildFile ("previous_default_output.txt"); }

    // Declared before the override so that it is constructed first and destroyed last; swapping
    // the two members would hand the override an object that does not exist yet.
    FakeEndpointBackend backend;
    ScopedEndpointBackendOverride useFake { backend };
};

//==============================================================================
struct MarkerCase
{
    // For the reader of the table only: the name generator at the end builds test names from the
    // row index, as these sentences contain characters GoogleTest does not accept in a name.
    const char* title;
    // Stored as a function because the rows are built outside the fixture; it fills the backend
    // once the test body has one.
    std::function<void (FakeEndpointBackend&)> setUp;
    juce::String searchedMarker;
    juce::String expectedName;
    // Endpoint ids in the order they were shown, whereas expectedName is a display name.
    std::vector<juce::String> expectedShown;
    int expectedCreated;
};

class MarkerWalk
    : public EndpointControlTest
    , public ::testing::WithParamInterface<MarkerCase>
{
};

TEST_P (MarkerWalk, FindsShowsAndCreatesAsExpected)
{
    const auto& c = GetParam();
    c.setUp (backend);

    // Has to come first: the two checks below read what this call left behind in the backend.
    EXPECT_EQ (findRenderEndpointByMarker (c.searchedMarker), c.expectedName);
    EXPECT_EQ (backend.shown, c.expectedShown);
    EXPECT_EQ (backend.virtualDevicesCreated, c.expectedCreated);
}

// A newly made device is expected in the shown list under its sink name, while the search returns
// its description; the rows that create a device check both.
const juce::String created = VirtualDevice::sinkName;

INSTANTIATE_TEST_SUITE_P (
    Table, MarkerWalk,
    ::testing::Values (MarkerCase { "two marked endpoints: both shown, the later one named",
                                    [] (auto& b)
                                    {
                                        b.addMarked ("a", "Virtual A", marker);
                                        b.add ("speakers", "Speakers");
                                        // The surrounding text shows that the marker may sit
                                        // anywhere in the field. The walk shows "a", passes over
                                        // the speakers and shows "b", whose name replaces "Virtual
                                        // A" as the result.
                                        b.addMarked ("b", "Virtual B", "prefix " + marker + " suffix");
                                    },
                                    marker,
                                    "Virtual B",
                                    { "a", "b" },
                                    0 },
                       MarkerCase { "marker in upper case does not match, so the device is made",
                                    [] (auto& b) { b.addMarked ("upper", "Upper", marker.toUpperCase()); },
                                    marker,
                                    VirtualDevice::description,
                                    { created },
                                    1 },
                       MarkerCase { "a disabled marked endpoint is found and shown",
                                    [] (auto& b)
                                    { b.addMarked ("off", "Disabled Virtual", marker, EndpointState::disabled); },
                                    marker,
                                    "Disabled Virtual",
                                    { "off" },
                                    0 },
                       MarkerCase { "unplugged and absent endpoints are not enumerated",
                                    [] (auto& b)
                                    {
                                        // Both endpoints carry the marker, so only their state
                                        // keeps them out; the search ends without a match and
                                        // creates one device.
                                        b.addMarked ("unplugged", "Unplugged", marker, EndpointState::unplugged);
                                        b.addMarked ("gone", "Gone", marker, EndpointState::notPresent);
                                    },
                                    marker,
                                    VirtualDevice::description,
                                    { created },
                                    1 },
                       MarkerCase { "failure part-way keeps what was handled and creates nothing",
                                    [] (auto& b)
                                    {
                                        b.addMarked ("first", "First", marker);
                                        b.add ("speakers", "Speakers");
                                        b.addMarked ("later", "Later", marker);
                                        // The listing delivers "first" and "speakers" and then
                                        // fails, so "later" is neither shown nor named. A device
                                        // is created only after a complete listing without a
                                        // match.
                                        b.listFailsAfter = 2;
                                    },
                                    marker,
                                    "First",
                                    { "first" },
                                    0 },
                       MarkerCase { "failure before any marked endpoint creates nothing",
                                    [] (auto& b)
                                    {
                                        b.addMarked ("later", "Later", marker);
                                        // Nothing was found here, yet nothing may be created
                                        // either: a listing that broke off cannot prove that the
                                        // device is absent, and creating one could make a
                                        // duplicate.
                                        b.listFailsAfter = 0;
                                    },
                                    marker,
                                    "",
                                    {},
                                    0 },
                       MarkerCase { "an endpoint that cannot be shown still names the result",
                                    [] (auto& b)
                                    {
                                        b.addMarked ("stuck", "Stuck", marker);
                                        // Showing is refused for this id, so the shown list stays
                                        // empty, but the match still counts and no second device
                                        // is made.
                                        b.visibilityFailsFor.insert ("stuck");
                                    },
                                    marker,
                                    "Stuck",
                                    {},
                                    0 },
                       MarkerCase { "creation failure leaves the name empty",
                                    [] (auto& b) { b.createFails = true; },
                                    marker,
                                    "",
                                    {},
                                    0 },
                       MarkerCase { "a foreign marker never creates our device",
                                    [] (auto& b) { b.addMarked ("ours", "Ours", marker); },
                                    "some-other-marker",
                                    "",
                                    {},
                                    0 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

//==============================================================================
TEST_F (EndpointControlTest, SetDefaultByNameMatchesExactActiveNamesOnly)
{
    backend.add ("hp", "Headphones");
    backend.add ("off", "Disabled Out", EndpointState::disabled);

    EXPECT_FALSE (setDefaultRenderEndpointByName ("headphones", false));
    EXPECT_FALSE (setDefaultRenderEndpointByName ("Disabled Out", false));
    // Both refusals must happen before the backend is asked to change anything.
    EXPECT_TRUE (backend.defaultsSet.empty());

    // The flag picks the role: false sets console, true sets communications. Each call sets one
    // role only, hence exactly two records below.
    EXPECT_TRUE (setDefaultRenderEndpointByName ("Headphones", false));
    EXPECT_TRUE (setDefaultRenderEndpointByName ("Headphones", true));

    using Set = std::pair<EndpointRole, juce::String>;
    EXPECT_EQ (backend.defaultsSet,
               (std::vector<Set> { { EndpointRole::console, "hp" }, { EndpointRole::communications, "hp" } }));
}

TEST_F (EndpointControlTest, SetDefaultByNameResolvesOneOfSeveralEqualNames)
{
    struct Case
    {
        juce::String preferredId, currentDefault, expected;
    };

    // The order of precedence is the caller's id, then the endpoint that already holds the role,
    // then the first in the list. In the third row both of the first two apply, and "hp2" wins
    // over the current "hp1".
    const Case cases[] = {
        { "", "", "hp1" },       // nothing to prefer: the first
        { "", "hp2", "hp2" },    // the one that holds the role stays
        { "hp2", "hp1", "hp2" }, // the caller's id wins
        { "nope", "", "hp1" },   // an unknown preferred id is ignored
    };

    backend.add ("hp1", "Headphones");
    backend.add ("hp2", "Headphones");

    for (const auto& c : cases)
    {
        // The records pile up across rows; without this the second row would find two entries and
        // fail the size check.
        backend.defaultsSet.clear();
        backend.defaults[EndpointRole::console] = c.currentDefault;

        EXPECT_TRUE (setDefaultRenderEndpointByName ("Headphones", false, c.preferredId));
        // Stops the test on a mismatch, since front() on an empty vector is undefined.
        ASSERT_EQ (backend.defaultsSet.size(), 1u);
        EXPECT_EQ (backend.defaultsSet.front().second, c.expected) << c.preferredId << "/" << c.currentDefault;
    }
}

TEST_F (EndpointControlTest, SetDefaultByIdReportsTheBackendResult)
{
    backend.add ("hp", "Headphones");

    EXPECT_EQ (setDefaultRenderEndpointById ("hp", false), EndpointResult::ok);
    // An unknown id gives its own result code, so a caller can tell a vanished endpoint from other
    // failures.
    EXPECT_EQ (setDefaultRenderEndpointById ("missing", false), EndpointResult::noSuchEndpoint);
    EXPECT_EQ (showRenderEndpoint ("hp"), EndpointResult::ok);
}

//==============================================================================
TEST_F (EndpointControlTest, PreviousDefaultComesBackWhenTheVirtualDeviceLetsGo)
{
    backend.add ("speakers", "Speakers");
    backend.addMarked ("virtual", "Ambiro 7.1 Virtual Device", marker);
    // Has to be set before the switch, because the endpoint that holds the role at that moment is
    // the one remembered.
    backend.defaults[EndpointRole::console] = "speakers";

    ASSERT_EQ (setDefaultRenderEndpointById ("virtual", false), EndpointResult::ok);
    // The file holds the bare endpoint id, not the display name.
    EXPECT_EQ (getMemoryFile().loadFileAsString(), "speakers");

    // Making the virtual device default again must not overwrite the memory.
    ASSERT_EQ (setDefaultRenderEndpointById ("virtual", false), EndpointResult::ok);
    // On the second call the current default is "virtual" itself; storing that would lose
    // "speakers" and leave nothing to go back to.
    EXPECT_EQ (getMemoryFile().loadFileAsString(), "speakers");

    EXPECT_TRUE (restorePreviousDefaultOutput());
    EXPECT_EQ (backend.defaults[EndpointRole::console], "speakers");
    EXPECT_FALSE (getMemoryFile().exists());
    // The first restore used up the memory, so a second has nothing to do and reports false.
    EXPECT_FALSE (restorePreviousDefaultOutput());
}

TEST_F (EndpointControlTest, RestoreAfterCrashOnlyWhenOurDeviceStillHoldsTheRole)
{
    struct Case
    {
        const char* title;
        juce::String currentDefault;
        juce::String remembered;
        bool defaultReadFails;
        juce::String expectedDefault;
        // The memory goes once it has been used or the user's own choice has overtaken it. It
        // stays when the restore could not be carried out, so that a later attempt still can.
        bool memoryKept;
    };

    const Case cases[] = {
        { "virtual device still default", "virtual", "speakers", false, "speakers", false },
        { "the user chose another device since", "usb", "speakers", false, "usb", false },
        { "the remembered device is gone, and may come back", "virtual", "unplugged-dac", false, "virtual", true },
        { "no answer from the server", "virtual", "speakers", true, "virtual", true },
    };

    backend.add ("speakers", "Speakers");
    backend.add ("usb", "USB Headset");
    backend.addMarked ("virtual", "Ambiro 7.1 Virtual Device", marker);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        backend.defaults[EndpointRole::console] = c.currentDefault;
        backend.defaultReadFails = c.defaultReadFails;
        // Written anew for each row, as the first two rows end with the file deleted.
        ASSERT_TRUE (getMemoryFile().replaceWithText (c.remembered));

        // The return value is left aside here; the default and the file tell the outcomes apart.
        // In the third row "unplugged-dac" was never added to the backend, so the role stays with
        // "virtual".
        restorePreviousDefaultOutput();

        backend.defaultReadFails = false;
        EXPECT_EQ (backend.defaults[EndpointRole::console], c.expectedDefault);
        EXPECT_EQ (getMemoryFile().exists(), c.memoryKept);
    }
}

TEST_F (EndpointControlTest, QuitWithoutRealOutputsRemovesTheVirtualDeviceOnly)
{
    // Only the virtual device is left: it goes, so that the first real
    // output to appear takes the role; the memory waits for the next start.
    backend.addMarked ("virtual", "Speakers (Ambiro for Parvane)", marker);
    backend.defaults[EndpointRole::console] = "virtual";
    ASSERT_TRUE (getMemoryFile().replaceWithText ("headphones"));

    // True means that the virtual device was removed, not that a default was restored.
    EXPECT_TRUE (releaseDefaultWithoutOutputs());
    EXPECT_EQ (backend.hidden, std::vector<juce::String> { "virtual" });
    EXPECT_TRUE (getMemoryFile().exists());

    // A real output exists: the previous default comes back, and nothing is removed.
    backend.hidden.clear();
    // Its id equals the remembered one, which lets the next call restore it. That call returns
    // false although it succeeds, because nothing is removed.
    backend.add ("headphones", "Headphones");
    EXPECT_FALSE (releaseDefaultWithoutOutputs());
    EXPECT_TRUE (backend.hidden.empty());
    EXPECT_EQ (backend.defaults[EndpointRole::console], "headphones");
    EXPECT_FALSE (getMemoryFile().exists());
}

TEST_F (EndpointControlTest, ChoosingAnotherDefaultForgetsThePrevious)
{
    backend.add ("speakers", "Speakers");
    backend.add ("usb", "USB Headset");
    backend.addMarked ("virtual", "Ambiro 7.1 Virtual Device", marker);
    backend.defaults[EndpointRole::console] = "speakers";

    setDefaultRenderEndpointById ("virtual", false);
    ASSERT_TRUE (getMemoryFile().exists());

    // The user's choice replaces the remembered one; a file left behind could later bring
    // "speakers" back against that choice.
    setDefaultRenderEndpointById ("usb", false);
    EXPECT_FALSE (getMemoryFile().exists());
}

//==============================================================================
TEST_F (EndpointControlTest, GainIsClampedAndNonFiniteGainRefused)
{
    struct Case
    {
        float gain;
        bool accepted;
        float stored;
    };

    // Finite gains are limited to 0..1 and accepted, so 1.7 is stored as 1.0 and -0.2 as 0.0. NaN
    // and both infinities are refused and leave the volume as it was.
    const Case cases[] = {
        { 0.5f, true, 0.5f },
        { 1.7f, true, 1.0f },
        { -0.2f, true, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), false, 0.25f },
        { std::numeric_limits<float>::infinity(), false, 0.25f },
        { -std::numeric_limits<float>::infinity(), false, 0.25f },
    };

    backend.add ("hp", "Headphones");

    for (const auto& c : cases)
    {
        // No accepted row ends at 0.25, so a refused gain that was written after all, or an
        // accepted one that was not, shows up.
        backend.find ("hp")->volume = 0.25f;
        EXPECT_EQ (setEndpointGain ("hp", c.gain), c.accepted) << c.gain;
        EXPECT_EQ (getEndpointGain ("hp"), std::optional<float> (c.stored)) << c.gain;
    }
}

TEST_F (EndpointControlTest, UnknownOrEmptyIdsFailDistinguishably)
{
    // Muted on purpose: if a bad id fell through to this endpoint, the mute query below would
    // return true.
    backend.add ("hp", "Headphones").muted = true;

    for (const juce::String id : { "", "nope" })
    {
        EXPECT_FALSE (getEndpointGain (id).has_value()) << id;
        EXPECT_FALSE (setEndpointGain (id, 0.5f)) << id;
        EXPECT_FALSE (isEndpointMuted (id)) << id;
        EXPECT_FALSE (setEndpointMuted (id, true)) << id;
    }

    // A real silence reads as a value, a failure as none.
    backend.find ("hp")->volume = 0.0f;
    // This is why the getter returns an optional: 0.0 is a valid gain and must not look like a
    // failed read.
    EXPECT_EQ (getEndpointGain ("hp"), std::optional<float> (0.0f));
}

TEST_F (EndpointControlTest, MuteRoundTrips)
{
    backend.add ("hp", "Headphones");

    EXPECT_TRUE (setEndpointMuted ("hp", true));
    EXPECT_TRUE (isEndpointMuted ("hp"));
    EXPECT_TRUE (setEndpointMuted ("hp", false));
    EXPECT_FALSE (isEndpointMuted ("hp"));
}

TEST_F (EndpointControlTest, StateKeyedCallsUseTheirOwnKey)
{
    backend.addMarked ("virtual", "Virtual", marker);
    backend.add ("hp", "Headphones");

    juce::ValueTree state ("root");
    // No endpoint id is in the state yet, so reads give no value and writes report failure.
    EXPECT_FALSE (getVirtualDeviceGain (state).has_value());
    EXPECT_FALSE (setVirtualDeviceMuted (state, true));

    state.setProperty (StateKeys::TEMP_VACoutputID, "virtual", nullptr);
    state.setProperty (StateKeys::TEMP_currOutputID, "hp", nullptr);

    // The two gains differ so that a call using the other's key would be caught by the reads
    // below.
    EXPECT_TRUE (setVirtualDeviceGain (state, 0.3f));
    EXPECT_TRUE (setCurrentOutputGain (state, 0.7f));
    EXPECT_TRUE (setVirtualDeviceMuted (state, true));

    EXPECT_EQ (getVirtualDeviceGain (state), std::optional<float> (0.3f));
    EXPECT_EQ (getCurrentOutputGain (state), std::optional<float> (0.7f));
    EXPECT_TRUE (isVirtualDeviceMuted (state));
    // Only the virtual device has been muted so far; the current output must not follow it.
    EXPECT_FALSE (isCurrentOutputMuted (state));
    EXPECT_TRUE (setCurrentOutputMuted (state, true));
    EXPECT_TRUE (isCurrentOutputMuted (state));
}

//==============================================================================
TEST_F (EndpointControlTest, DeviceListLookups)
{
    backend.add ("hp1", "Headphones");
    backend.add ("hp2", "Headphones");
    backend.add ("gone", "Unplugged Out", EndpointState::unplugged);
    backend.addMarked ("virtual", "Ambiro 7.1 Virtual Device", marker);

    EXPECT_EQ (queryWasapiDeviceByName ("Headphones"), "hp1");
    // Equal names are told apart by a number in list order: the first keeps the plain name, the
    // second is looked up with " (2)" added.
    EXPECT_EQ (queryWasapiDeviceByName ("Headphones (2)"), "hp2");
    EXPECT_EQ (queryWasapiDeviceByName ("Unplugged Out"), "");
    EXPECT_EQ (queryWasapiDeviceByName ("headphones"), "");

    EXPECT_EQ (findWasapiDeviceMatching (marker), "virtual");
    // Matching respects case, as the marker search does.
    EXPECT_EQ (findWasapiDeviceMatching (marker.toUpperCase()), "");
    EXPECT_EQ (findWasapiDeviceMatching (""), "hp1");
}

} // namespace
} // namespace ambiro
