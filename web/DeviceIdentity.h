#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** The two-letter country of the user's locale from the POSIX locale
    variables, in their order of precedence (LC_ALL, LC_MESSAGES, LANG): the
    part after "_" of the first one that is set ("en_GB.UTF-8" gives "GB").
    "US" when the locale names no country. Reads the environment, which
    (unlike the C library's locale calls) is safe on any thread.
*/
juce::String getUserRegion();

/** The same from given values (any may be empty); tests use it directly. */
juce::String getUserRegionFrom (const juce::String& lcAll, const juce::String& lcMessages, const juce::String& lang);

/** A stable identifier of this computer for the web service: a keyed hash of
    the machine id (/etc/machine-id), so the raw id never leaves the computer
    and other programs' identifiers cannot be linked to ours. 64 lower-case
    hexadecimal digits. Falls back to the host name when there is no machine id.
*/
juce::String getDeviceIdentifier();

/** The keyed hash of a given machine id (tests). */
juce::String makeDeviceIdentifier (const juce::String& machineId);

} // namespace ambiro
