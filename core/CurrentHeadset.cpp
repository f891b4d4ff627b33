/*
 * Stores the headset choice as one tree property whose type carries the kind, a number for a
 * built-in profile and text for a record, so that reading can tell the two apart again.
 */
#include "core/CurrentHeadset.h"

#include "core/StateKeys.h"
#include "core/StatePost.h"

namespace ambiro
{

HeadsetInUse HeadsetInUse::record (const juce::String& uid)
{
    HeadsetInUse headset;
    headset.uid = uid;
    return headset;
}

HeadsetInUse HeadsetInUse::builtInProfile (int position)
{
    HeadsetInUse headset;
    headset.profile = position;
    // Position 3 also gets the uid "3", which is what readCurrentHeadset() makes of a stored 3.
    headset.uid = juce::String (position);
    headset.isProfile = true;
    return headset;
}

juce::var HeadsetInUse::toVar() const
{
    return isProfile ? juce::var (profile) : juce::var (uid);
}

void writeCurrentHeadset (juce::ValueTree state, const HeadsetInUse& headset)
{
    state.setProperty (StateKeys::CurrentHeadset, headset.toVar(), nullptr);
}

void postCurrentHeadset (juce::ValueTree state, const HeadsetInUse& headset)
{
    postStateChange (state, StateKeys::CurrentHeadset, headset.toVar());
}

HeadsetInUse readCurrentHeadset (const juce::ValueTree& state)
{
    const auto value = state.getProperty (StateKeys::CurrentHeadset);

    HeadsetInUse headset;
    headset.uid = value.toString();
    headset.profile = static_cast<int> (state.getProperty (StateKeys::CurrentHeadset, 0));
    // Text such as "12" stays a record, although profile then reads 12.
    headset.isProfile = value.isInt() || value.isInt64();
    return headset;
}

} // namespace ambiro
