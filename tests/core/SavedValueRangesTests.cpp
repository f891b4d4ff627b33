#include "core/SavedValueRanges.h"
#include "core/StartValues.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/core/FreshFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace ambiro
{
namespace
{
const juce::Rectangle<int> workArea { 0, 0, 1920, 1040 };

juce::ValueTree startFrom (const juce::ValueTree& loaded)
{
    juce::ValueTree state { StateKeys::root };
    applyStartValues (state, loaded, workArea);
    return state;
}

/** Writes the tree as it stands, run-time keys included, as the state file. */
void writeStateFile (const juce::File& file, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize()));
}
} // namespace

TEST (SavedValueRanges, EveryKeyStartUpWritesHasARangeThatHoldsItsStartValue)
{
    const auto state = startFrom ({});

    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto key = state.getPropertyName (i);

        // Computed at every start, never read back from the file.
        if (key == StateKeys::ShowHeadTrackingTutorial || key == StateKeys::Visible)
            continue;

        const auto* range = findSavedValueRange (key);
        ASSERT_NE (range, nullptr) << key.toString();
        EXPECT_TRUE (range->accepts (state[key])) << key.toString() << " = " << state[key].toString();
    }
}

TEST (SavedValueRanges, KindsAndLimits)
{
    struct Case
    {
        const juce::Identifier& key;
        juce::var value;
        bool accepted;
    };

    const Case cases[] = {
        { StateKeys::BufferSize, 512, true },
        { StateKeys::BufferSize, 2147483647, false },
        { StateKeys::BufferSize, (juce::int64) 1 << 40, false },
        { StateKeys::BufferSize, "2048", false }, // a number saved as text
        { StateKeys::GameMode, 2.0, true },       // a whole double
        { StateKeys::GameMode, 1.5, false },
        { StateKeys::GameMode, 3, false },
        { StateKeys::GameMode, -1, false },
        { StateKeys::GameMode, true, false },
        { StateKeys::AmbiroLevel, 63, true },
        { StateKeys::AmbiroLevel, 2147483647, false },
        { StateKeys::SurroundType, 6, true },
        { StateKeys::SurroundType, 4, false },
        { StateKeys::UILanguage, 99999999, true },
        { StateKeys::UILanguage, 3, false },
        { StateKeys::AspectRatioFactor, 1.5, true },
        { StateKeys::AspectRatioFactor, 1.7, false },
        { StateKeys::DoConvolution, false, true },
        { StateKeys::GlobalHotkeys, 1, true }, // switches that store 1 or 0
        { StateKeys::GlobalHotkeys, 2, false },
        { StateKeys::GlobalHotkeys, "true", false },
        { StateKeys::EQMid, 2.0, true },
        { StateKeys::EQMid, 1, true },
        { StateKeys::EQMid, 1.0e308, false },
        { StateKeys::EQMid, 0.0, false },
        { StateKeys::EQMid, std::numeric_limits<double>::quiet_NaN(), false },
        { StateKeys::EQMid, std::numeric_limits<double>::infinity(), false },
        { StateKeys::VisualizerSensitivity, (double) 0.634f, true }, // a slider end after float rounding
        { StateKeys::VisualizerSensitivity, 0.5, false },
        { StateKeys::SonarWindowX, -32768, true },
        { StateKeys::SonarWindowX, 40000, false },
        { StateKeys::NotificationID, juce::String(), true },
        { StateKeys::SonarHotKey, "ctrl + shift + F5", true },
        { StateKeys::SonarHotKey, juce::String(), false },
        { StateKeys::LastActiveViewState, "FTUI_PIN", true },
        { StateKeys::HTCameraName, juce::String::repeatedString ("x", 100 * 1024), false },
        { StateKeys::HTCameraName, juce::Array<juce::var> { "a" }, false },
        { StateKeys::HelpPageURL, "https://help.example.org/pages/help", true },
        { StateKeys::ReachabilityTestPageURL, "http://127.0.0.1:8080/", true },
        { StateKeys::ReachabilityTestPageURL, "http://example.com/", false },
        { StateKeys::ReachabilityTestPageURL, "file:///etc/hostname", false },
        { StateKeys::ReachabilityTestPageURL, "https://exa mple.com/", false },
        { StateKeys::ReachabilityTestPageURL, "example.com", false },
        { StateKeys::ViewState, 2147483647, true }, // not read back at start-up: no range
    };

    for (const auto& c : cases)
        EXPECT_EQ (isWithinSavedRange (c.key, c.value), c.accepted)
            << c.key.toString() << " = " << describeSavedValue (c.value);
}

TEST (SavedValueRanges, FileWithOutOfRangeValuesStartsWithTheStartValues)
{
    const auto defaults = startFrom ({});

    const juce::var absurdValues[] = {
        2147483647,
        -2147483647 - 1,
        (juce::int64) 1 << 40,
        1.0e308,
        std::numeric_limits<double>::quiet_NaN(),
        juce::String::repeatedString ("x", 100 * 1024),
        juce::Array<juce::var> { 1, 2 },
    };

    for (const auto& absurd : absurdValues)
    {
        const auto description = describeSavedValue (absurd);
        const auto file = test::makeFreshFolder ("out-of-range").getChildFile ("ambiro.dat");

        // Every key that start-up reads back holds the absurd value, and one
        // key that start-up does not read keeps whatever it holds.
        juce::ValueTree saved { StateKeys::root };
        for (const auto& entry : getSavedKeyRanges())
            saved.setProperty (entry.key, absurd, nullptr);
        saved.setProperty (StateKeys::CurrentHRTF, "h1", nullptr);
        writeStateFile (file, saved);

        const auto load = loadStateFile (file);
        ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << description;
        EXPECT_EQ (load.outOfRange.size(), (int) getSavedKeyRanges().size()) << description;
        EXPECT_TRUE (load.outOfRange.contains ("BufferSize = " + description)) << load.outOfRange.joinIntoString ("\n");
        EXPECT_EQ (load.tree[StateKeys::CurrentHRTF].toString(), "h1");

        const auto state = startFrom (load.tree);
        EXPECT_EQ (state.getNumProperties(), defaults.getNumProperties()) << description;

        for (int i = 0; i < defaults.getNumProperties(); ++i)
        {
            const auto key = defaults.getPropertyName (i);
            EXPECT_TRUE (state[key].equalsWithSameType (defaults[key]))
                << key.toString() << " after " << description << ": " << describeSavedValue (state[key]);
        }
    }
}

TEST (SavedValueRanges, ValuesWithinRangeAreKeptWithTheirType)
{
    const auto file = test::makeFreshFolder ("in-range").getChildFile ("ambiro.dat");

    juce::ValueTree saved { StateKeys::root };
    saved.setProperty (StateKeys::BufferSize, 512, nullptr);
    saved.setProperty (StateKeys::GameMode, 1.0, nullptr);
    saved.setProperty (StateKeys::GlobalHotkeys, 0, nullptr);
    saved.setProperty (StateKeys::EQLow, 0.5, nullptr);
    saved.setProperty (StateKeys::SonarWindowX, -1200, nullptr);
    saved.setProperty (StateKeys::ReachabilityTestPageURL, "https://probe.example.org/", nullptr);
    writeStateFile (file, saved);

    const auto load = loadStateFile (file);
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded);
    EXPECT_TRUE (load.outOfRange.isEmpty()) << load.outOfRange.joinIntoString ("\n");

    const auto state = startFrom (load.tree);
    EXPECT_EQ ((int) state[StateKeys::BufferSize], 512);
    EXPECT_TRUE (state[StateKeys::GameMode].isDouble());
    EXPECT_TRUE (state[StateKeys::GlobalHotkeys].isInt());
    EXPECT_DOUBLE_EQ ((double) state[StateKeys::EQLow], 0.5);
    EXPECT_EQ ((int) state[StateKeys::SonarWindowX], -1200);
    EXPECT_EQ (state[StateKeys::ReachabilityTestPageURL].toString(), "https://probe.example.org/");
    EXPECT_FALSE (state.hasProperty (StateKeys::HelpPageURL)); // the built-in address applies
}

} // namespace ambiro

namespace ambiro
{
namespace
{
/** A saved key's limits, typed out from what each setting means (not read
    from the range table): the largest and the smallest value it may hold and
    a value one step past each end. A void "below" skips that end.
*/
struct Limits
{
    const juce::Identifier& key;
    juce::var largest, pastLargest, smallest, pastSmallest;
};

juce::String textOf (int length)
{
    return juce::String::repeatedString ("k", length);
}

std::vector<Limits> typedOutLimits()
{
    using namespace StateKeys;
    constexpr double eqGain = 15.848932; // +24 dB
    constexpr double past = 0.001;       // a step past a number's end, well beyond float rounding

    std::vector<Limits> limits {
        // Frames of an audio device buffer.
        { BufferSize, 32768, 32769, 16, 15 },
        // An index into the user list; -1 stands for the first user.
        { CurrentUser, 1000000, 1000001, -1, -2 },
        // Counts the web service reports; "left" may be negative.
        { CurrentUserHRTFsAllowed, 1000000, 1000001, -1000000, -1000001 },
        { CurrentUserHRTFsRequested, 1000000, 1000001, -1000000, -1000001 },
        { CurrentUserHRTFsLeft, 1000000, 1000001, -1000000, -1000001 },
        { CurrentUserPullsAllowed, 1000000, 1000001, -1000000, -1000001 },
        { CurrentUserPullsRequested, 1000000, 1000001, -1000000, -1000001 },
        { CurrentUserPullsLeft, 1000000, 1000001, -1000000, -1000001 },
        { TEMP_NumBadImageAttempts, 1000000, 1000001, 0, -1 },
        // One over the volume slider's gain; 0 when muted.
        { SliderGainInverse, 1000.0, 1000.0 + past, 0.0, -past },
        // Listening modes 0 to 2.
        { GameMode, 2, 3, 0, -1 },
        { GameModeSonar, 2, 3, 0, -1 },
        // Themes: 0 light, 1 dark.
        { UITheme, 1, 2, 0, -1 },
        // Channels carrying content: 2, 6 or 8.
        { SurroundType, 8, 9, 2, 1 },
        // The pre-gain slider's steps 0 to 5.
        { PreGainBoost, 5, 6, 0, -1 },
        // Listening levels: an HRTF file's level table holds at most 64 lengths.
        { TEMP_MaxDistance, 64, 65, 1, 0 },
        { AmbiroLevel, 63, 64, 0, -1 },
        // Edges 0 top, 1 right, 2 bottom, 3 left; ten colour sets; three sizes.
        { EdgePanelLocation, 3, 4, 0, -1 },
        { EdgePanelColor, 9, 10, 0, -1 },
        { SonarWindowSize, 2, 3, 0, -1 },
        // The Sonar settings sliders.
        { VisualizerSensitivity, 0.944, 0.944 + past, 0.634, 0.634 - past },
        { SonarWindowTransparency, 0.6, 0.6 + past, 0.15, 0.15 - past },
        // Head tracking: camera index (-1 none), field scaling, aspect ratios 4:3 to 32:9 or -1 to detect.
        { HTCameraIndex, 1023, 1024, -1, -2 },
        { ScalingFactor, 2.0, 2.0 + past, 0.5, 0.5 - past },
        { AspectRatioFactor, 2.5, 3.0, -1.0, -1.5 },
        { SelectedTutorialIdx, 9999, 10000, 0, -1 },
        // English, Japanese, untranslated keys.
        { UILanguage, 99999999, 100000000, 1, 0 },
        // The equaliser's controls: -24 dB to +24 dB as linear gains.
        { EQLow, eqGain, eqGain + past, 1.0 / eqGain, 1.0 / eqGain - past },
        { EQMid, eqGain, eqGain + past, 1.0 / eqGain, 1.0 / eqGain - past },
        { EQHigh, eqGain, eqGain + past, 1.0 / eqGain, 1.0 / eqGain - past },
        // Texts: names and ids kept for the user, hot keys (never empty), the
        // set-up screen reached, the service's client key (never empty) and the
        // installers' public key (64 hexadecimal digits).
        { HTCameraName, textOf (256), textOf (257), juce::String(), {} },
        { NotificationID, textOf (256), textOf (257), juce::String(), {} },
        { CurrentHeadset, textOf (256), textOf (257), juce::String(), {} },
        { PreregUserEmail, textOf (256), textOf (257), juce::String(), {} },
        { SonarHotKey, textOf (64), textOf (65), "x", juce::String() },
        { GameModeHotKey, textOf (64), textOf (65), "x", juce::String() },
        { LastActiveViewState, textOf (64), textOf (65), juce::String(), {} },
        { WebServiceClientKey, textOf (128), textOf (129), "x", juce::String() },
        { InstallerPublicKey, textOf (64), textOf (65), juce::String(), {} },
    };

    // Screen positions: X11 keeps them in 16 bits.
    for (const auto* key : { &MainWindowX, &MainWindowY, &SonarWindowX, &SonarWindowY, &EdgePanelTopX, &EdgePanelTopY,
                             &EdgePanelBottomX, &EdgePanelBottomY, &EdgePanelLeftX, &EdgePanelLeftY, &EdgePanelRightX,
                             &EdgePanelRightY })
        limits.push_back ({ *key, 32767, 32768, -32768, -32769 });

    // Switches: a bool, or 1 and 0 as some switches store them.
    for (const auto* key :
         { &DoConvolution, &DoHeadTracking, &TEMP_HTImageStreamValid, &EnableSonar, &NoNetwork, &TEMP_DontSaveOnExit,
           &TEMP_HRTFhasNFIR, &TEMP_HRTFhasCFIR, &WarnNoAudio, &TEMP_internalRibbonLocked, &LaunchOnStart, &CloseOnX,
           &GlobalHotkeys, &DetectAudioConfig, &WarnDisableDetection, &EdgePanelShow, &PanelDisplayEdgeIsCommon,
           &UseDefaultSonarLocation, &ShowHomeViewTutorial, &FlipHTCameraPreview, &TEMP_UseHeadphoneEQ,
           &NotificationServed, &EnableScalingFactor, &UsingGenericHRTF, &TEMP_HasHTDependencies,
           &HeadTrackingTutorialSeen, &FirstRegistrationComplete, &StartingFromWelcome, &AllowInsecureLoopback })
        limits.push_back ({ *key, 1, 2, 0, -1 });

    return limits;
}
} // namespace

TEST (SavedValueRanges, EveryKeyHoldsItsLargestValueAndNotOneStepPast)
{
    const auto limits = typedOutLimits();
    const juce::Identifier addresses[] = { StateKeys::HelpPageURL, StateKeys::ReachabilityTestPageURL,
                                           StateKeys::WebServiceURL };

    // Every key of the table has its limits typed out here (the service
    // addresses have no ends: their own cases are above).
    for (const auto& entry : getSavedKeyRanges())
    {
        const auto typed = std::count_if (limits.begin(), limits.end(), [&] (const Limits& l) { return l.key == entry.key; });
        const auto isAddress = std::find (std::begin (addresses), std::end (addresses), entry.key) != std::end (addresses);
        EXPECT_EQ (typed, isAddress ? 0 : 1) << entry.key.toString() << " has no typed-out limits";
    }

    for (const auto& l : limits)
    {
        const auto name = l.key.toString();
        ASSERT_NE (findSavedValueRange (l.key), nullptr) << name << " is not read back";
        EXPECT_TRUE (isWithinSavedRange (l.key, l.largest)) << name << " = " << describeSavedValue (l.largest);
        EXPECT_FALSE (isWithinSavedRange (l.key, l.pastLargest)) << name << " = " << describeSavedValue (l.pastLargest);
        EXPECT_TRUE (isWithinSavedRange (l.key, l.smallest)) << name << " = " << describeSavedValue (l.smallest);
        if (! l.pastSmallest.isVoid())
            EXPECT_FALSE (isWithinSavedRange (l.key, l.pastSmallest))
                << name << " = " << describeSavedValue (l.pastSmallest);
    }

    // Through the file as well: the largest values are kept, one step past is dropped.
    for (const bool pastTheEnd : { false, true })
    {
        juce::ValueTree saved { StateKeys::root };
        for (const auto& l : limits)
            saved.setProperty (l.key, pastTheEnd ? l.pastLargest : l.largest, nullptr);

        const auto file = test::makeFreshFolder ("limits").getChildFile ("ambiro.dat");
        writeStateFile (file, saved);
        const auto load = loadStateFile (file);
        ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded);
        EXPECT_EQ (load.outOfRange.size(), pastTheEnd ? (int) limits.size() : 0)
            << load.outOfRange.joinIntoString ("\n");
    }
}

} // namespace ambiro
