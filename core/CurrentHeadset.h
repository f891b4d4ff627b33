#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** The headset in use, as the state key `CurrentHeadset` holds it. A record
    of the downloaded headset database is named by its uid (text); a built-in
    profile by its 1-based position (a whole number, 0 for none). Which of
    the two applies is the installed database's: records when it has no
    built-in profiles.

    Every write of the key goes through writeCurrentHeadset() or
    postCurrentHeadset(), every read through readCurrentHeadset().
*/
struct HeadsetInUse
{
    /** A record of the downloaded database, by uid (empty for none). */
    static HeadsetInUse record (const juce::String& uid);

    /** A built-in profile, by its 1-based position (0 or less for none). */
    static HeadsetInUse builtInProfile (int position);

    /** What the key holds: the uid as text, or the position as a number. */
    juce::var toVar() const;

    /** The key read as a record's uid (a stored number reads as its digits). */
    juce::String uid;

    /** The key read as a built-in profile's position (text reads as its leading number, else 0). */
    int profile = 0;

    bool isProfile = false;
};

/** Writes the headset in use. Message thread (the tree's listeners run on the writer's thread). */
void writeCurrentHeadset (juce::ValueTree state, const HeadsetInUse& headset);

/** Writes the headset in use from any thread: at once on the message thread, else posted there. */
void postCurrentHeadset (juce::ValueTree state, const HeadsetInUse& headset);

/** The headset in use, read both ways: as a record's uid and as a profile's
    position (empty and 0 for an invalid tree or a missing key). Any thread
    that may read the tree.
*/
HeadsetInUse readCurrentHeadset (const juce::ValueTree& state);

} // namespace ambiro
