/*
 * Checks how one key of the state tree holds either a headset record's uid or a built-in profile
 * number. The type of the stored value tells the two apart: text is a uid, a number is a profile.
 * One test sets the key directly and reads it back; the other writes through writeCurrentHeadset
 * and also looks at the stored type.
 */
#include "core/CurrentHeadset.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
// What the key holds after each kind of write or load, and how it reads back.
struct Case
{
    const char* what;
    juce::var stored;
    juce::String uid;
    int profile;
    bool isProfile;
};

TEST (CurrentHeadsetKey, ReadsWhatEachKindOfWriteOrLoadLeft)
{
    // The number 4 and the text "4" both give uid "4" and profile 4, but only the number sets
    // isProfile: the flag follows the stored type, not the digits.
    const Case cases[] = {
        { "a record's uid", "vale-3", "vale-3", 0, false },
        { "a built-in profile", 4, "4", 4, true },
        { "a profile saved as text by the state file", "4", "4", 4, false },
        { "the start value", "0", "0", 0, false },
        { "nothing", juce::var(), "", 0, false },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree state { StateKeys::root };
        if (! c.stored.isVoid())
            state.setProperty (StateKeys::CurrentHeadset, c.stored, nullptr);

        const auto read = readCurrentHeadset (state);
        EXPECT_EQ (read.uid, c.uid) << c.what;
        EXPECT_EQ (read.profile, c.profile) << c.what;
        EXPECT_EQ (read.isProfile, c.isProfile) << c.what;
    }

    const auto invalid = readCurrentHeadset (juce::ValueTree());
    EXPECT_TRUE (invalid.uid.isEmpty());
    EXPECT_EQ (invalid.profile, 0);
}

TEST (CurrentHeadsetKey, WritesKeepEachKindsType)
{
    juce::ValueTree state { StateKeys::root };

    writeCurrentHeadset (state, HeadsetInUse::record ("vale-3"));
    EXPECT_TRUE (state.getProperty (StateKeys::CurrentHeadset).isString());
    EXPECT_EQ (readCurrentHeadset (state).uid, "vale-3");

    // Profiles are numbers in the tree, so that the selector's item ID reads back as it was.
    writeCurrentHeadset (state, HeadsetInUse::builtInProfile (2));
    EXPECT_TRUE (state.getProperty (StateKeys::CurrentHeadset).isInt());
    EXPECT_EQ (readCurrentHeadset (state).profile, 2);

    // Writing an empty uid clears the profile 2 written just before, rather than leaving it in
    // place.
    writeCurrentHeadset (state, HeadsetInUse::record ({}));
    EXPECT_EQ (state.getProperty (StateKeys::CurrentHeadset).toString(), "");
    EXPECT_EQ (readCurrentHeadset (state).profile, 0);
}

} // namespace
} // namespace ambiro
