#pragma once

#include "web/ApiClientConfig.h"

namespace ambiro
{

/** Posts the "status-check/v1.0" request built from the record and blocks the
    calling thread until the reply is read. Worker threads only.
    Returns void when no request could be made, else the reply object.
*/
ApiReply postStatusCheck (ApiClientConfig config);

/** Posts the status check for the current user and applies the reply to the
    state tree. Blocks; worker threads only. Returns false when no reply came.
*/
bool runStatusCheck (juce::ValueTree state);

} // namespace ambiro
