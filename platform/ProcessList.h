#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** True when a running process's executable name equals the given name,
    ignoring letter case. A process counts by its command name, the file name
    of its executable or the file name of its first argument, so programs run
    under a loader (Wine, a script interpreter) are found by their own name.
*/
bool isProcessRunning (const juce::String& executableName);

/** The same over another process folder (tests point it at a fixture). */
bool isProcessRunning (const juce::String& executableName, const juce::File& procFolder);

} // namespace ambiro
