#include "web/HrtfPull.h"

#include "web/ServiceAvailability.h"

namespace ambiro
{

ApiReply requestHrtfPull (PullReason, juce::ValueTree, StatusTextCallback)
{
    logWebServiceUnavailable ("pull-client/v1.1");
    return {};
}

ApiResultCode checkPullReply (PullReason, juce::ValueTree, const ApiReply& reply, StatusTextCallback)
{
    if (reply.isObject() && static_cast<int> (reply.getProperty ("status_code", 0)) == 200)
        return ApiResultCode::Success;

    return ApiResultCode::ReplyError;
}

ApiResultCode applyPullReply (PullReason, juce::ValueTree, const ApiReply&, StatusTextCallback, juce::DynamicObject*)
{
    // Storing a catalogue needs the reply schema of the pull client, which is not built yet.
    logWebServiceUnavailable ("pull-client catalogue");
    return ApiResultCode::ReplyError;
}

ApiResultCode downloadHrtfFile (PullReason, juce::ValueTree, std::atomic<double>*, StatusTextCallback,
                                juce::DynamicObject*)
{
    logWebServiceUnavailable ("HRTF download");
    return ApiResultCode::DownloadFailed;
}

} // namespace ambiro
