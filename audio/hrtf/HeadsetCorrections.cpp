#include "audio/hrtf/HeadphoneEq.h"

#include "core/DataLogger.h"
#include "core/HeadsetDatabase.h"

#include <juce_events/juce_events.h>

namespace ambiro
{

HRTFFilterPair loadHeadsetEqByName (const juce::String& headsetUid)
{
    // The headset database belongs to the message thread; the correction
    // files are copied out of it before they are decoded.
    JUCE_ASSERT_MESSAGE_THREAD

    juce::MemoryBlock left, right;

    {
        const auto& database = getHeadsetDatabase();
        const auto* headset = database.findHeadset (headsetUid.toStdString());

        if (headset == nullptr)
            return {};

        // An empty block is not copied: the framework's copy hands its null
        // data pointer to memcpy.
        if (! headset->leftCorrectionData.isEmpty())
            left = headset->leftCorrectionData;

        if (! headset->rightCorrectionData.isEmpty())
            right = headset->rightCorrectionData;
    }

    auto pair = makeHeadsetEqPair (left, right);

    if (pair.getNumSamples() == 0)
        writeLogLine ("Headphone EQ", "no usable correction for " + headsetUid.quoted());

    return pair;
}

HRTFFilterPair loadHeadsetEqByIndex (int)
{
    // The program has no built-in headset profiles.
    return {};
}

} // namespace ambiro
