#include "audio/HRTFManager.h"

// The web services that fetch HRTF files are not part of this build yet:
// every fetch fails (and says so) until they are.

namespace ambiro
{

bool HRTFManager::downloadUserHRTF (juce::ValueTree, bool)
{
    juce::Logger::writeToLog ("HRTF: fetching HRTF files from the web service is not available in this build");
    return false;
}

void HRTFManager::runBackgroundUpdate (HRTFManager& manager)
{
    juce::Logger::writeToLog ("HRTF: the background profile update is not available in this build");
    manager.noteBackgroundUpdateFailed();
}

} // namespace ambiro
