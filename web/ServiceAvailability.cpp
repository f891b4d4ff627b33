/*
 * Keeps the reported names in a static set behind a mutex; only a name's first insertion goes on
 * to log, after the lock is released.
 */
#include "web/ServiceAvailability.h"

#include "core/DataLogger.h"

#include <mutex>
#include <set>
#include <string>

namespace ambiro
{

void logWebServiceUnavailable (const char* operationName)
{
    static std::mutex mutex;
    static std::set<std::string> reported;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (! reported.insert (operationName).second)
            return;
    }

    writeLogLine ("Web service not available", operationName);
}

} // namespace ambiro
