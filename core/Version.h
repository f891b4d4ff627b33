#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** The product code printed at start and written into the log's START line. */
inline constexpr const char* productCode = "QXAWD";

/** The four-part build version, for example "2.0.2.9". */
inline juce::String getBuildVersion()
{
    return AMBIRO_VERSION_STRING;
}

/** The version users and the web service see: the first three parts of the build version. */
juce::String getApplicationVersionText();

} // namespace ambiro
