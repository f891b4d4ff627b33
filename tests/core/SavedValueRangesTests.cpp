#include "core/SavedValueRanges.h"
#include "core/StartValues.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/core/FreshFolder.h"

#include <gtest/gtest.h>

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
