// The headphone-output list that the main window keeps in OutputDevices:
// which device names are left out, when the stored list is replaced, and
// which output takes over when the one in use goes away.
#include "ui/main/HeadphoneOutputs.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
juce::Array<juce::var> asVarArray (const juce::StringArray& names)
{
    juce::Array<juce::var> list;

    for (const auto& name : names)
        list.add (name);

    return list;
}
} // namespace

TEST (HeadphoneOutputs, OurOwnDevicesNeverAppear)
{
    struct Case
    {
        juce::StringArray devices;
        juce::String virtualDevice;
        juce::StringArray expected;
    };

    const Case cases[] = {
        // The virtual device by its friendly name, in any letter case.
        { { "Headphones One", "Game Output 7.1", "Headphones Two" },
          "game output 7.1",
          { "Headphones One", "Headphones Two" } },
        // Any name carrying the product's name, in any mix of letter case.
        { { "AMBIRO Virtual", "Headphones One", "my aMbIrO sink", "Speakers" }, "", { "Headphones One", "Speakers" } },
        // Both rules at once; the device type's order is kept.
        { { "Zeta", "Virtual 7.1", "Alpha", "Ambiro" }, "Virtual 7.1", { "Zeta", "Alpha" } },
        // No virtual device found: nothing is removed for it.
        { { "Headphones One" }, "", { "Headphones One" } },
        // Only our own devices: nothing is left.
        { { "Virtual 7.1", "Ambiro 2" }, "Virtual 7.1", {} },
        { {}, "Virtual 7.1", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (filterHeadphoneOutputs (c.devices, c.virtualDevice), c.expected) << c.devices.joinIntoString (", ");
}

TEST (HeadphoneOutputs, StoredListIsReplacedOnlyWhenItDiffers)
{
    const juce::StringArray outputs { "Headphones One", "Headphones Two" };

    struct Case
    {
        juce::StringArray stored;
        bool differs;
    };

    const Case cases[] = {
        { { "Headphones One", "Headphones Two" }, false },
        { { "Headphones Two", "Headphones One" }, false }, // order alone is no change
        { { "headphones one", "HEADPHONES TWO" }, false }, // nor letter case
        { { "Headphones One" }, true },
        { { "Headphones One", "Headphones Two", "Speakers" }, true },
        { { "Headphones One", "Speakers" }, true },
        { {}, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (headphoneOutputsDiffer (asVarArray (c.stored), outputs), c.differs)
            << c.stored.joinIntoString (", ");

    EXPECT_FALSE (headphoneOutputsDiffer ({}, {}));
}

TEST (HeadphoneOutputs, LostOutputGivesWayToTheFirstRemaining)
{
    const juce::StringArray outputs { "Headphones Two", "Speakers" };

    EXPECT_EQ (chooseCurrentOutput ("Speakers", outputs), "Speakers");
    EXPECT_EQ (chooseCurrentOutput ("speakers", outputs), "speakers"); // still there: kept as written
    EXPECT_EQ (chooseCurrentOutput ("Headphones One", outputs), "Headphones Two");
    EXPECT_EQ (chooseCurrentOutput ("", outputs), "Headphones Two");
    EXPECT_EQ (chooseCurrentOutput ("Headphones One", {}), "");
}

} // namespace ambiro
