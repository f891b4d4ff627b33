#include "web/StatusCheck.h"

#include "web/ServiceAvailability.h"

namespace ambiro
{

ApiReply postStatusCheck (ApiClientConfig)
{
    logWebServiceUnavailable ("status-check/v1.0");
    return {};
}

bool runStatusCheck (juce::ValueTree)
{
    logWebServiceUnavailable ("status-check/v1.0");
    return false;
}

} // namespace ambiro
