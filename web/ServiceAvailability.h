#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** Logs, once per operation and run, that a web operation was asked for while
    the web-service client is not part of this build. Callers then return
    their failure value, so nothing pretends to have talked to the service.
*/
void logWebServiceUnavailable (const char* operationName);

} // namespace ambiro
