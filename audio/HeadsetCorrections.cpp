#include "audio/HeadphoneEq.h"

#include "app/DataLogger.h"

// Correction files come with the headset database, which is not part of this
// build yet: no headset has a correction until it is.

namespace ambiro
{

HRTFFilterPair loadHeadsetEqByName (const juce::String& headsetUid)
{
    writeLogLine ("Headphone EQ", "no headset database: no correction for " + headsetUid.quoted());
    return {};
}

HRTFFilterPair loadHeadsetEqByIndex (int)
{
    // The program has no built-in headset profiles.
    return {};
}

} // namespace ambiro
