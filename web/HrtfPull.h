#pragma once

#include "web/ApiClientConfig.h"

#include <atomic>

namespace ambiro
{

/** Posts the "pull-client/v1.1" request for the current user (up to two
    attempts, until the reply is a JSON object). Blocks; worker threads only.
*/
ApiReply requestHrtfPull (PullReason reason, juce::ValueTree state, StatusTextCallback statusText);

/** Examines a pull reply: Success for status 200, otherwise the error code,
    after reporting the error text through the callback.
*/
ApiResultCode checkPullReply (PullReason reason, juce::ValueTree state, const ApiReply& reply,
                              StatusTextCallback statusText);

/** Stores the reply's HRTF catalogue (personal or generic, by reason) into the
    target record, or into the current user's record when the target is null.
*/
ApiResultCode applyPullReply (PullReason reason, juce::ValueTree state, const ApiReply& reply,
                              StatusTextCallback statusText, juce::DynamicObject* targetRecord = nullptr);

/** Downloads the chosen catalogue entry's SOFA file and saves it under its
    `hrtf_id`; the progress (0..1) is written when a pointer is given.
    Blocks; worker threads only.
*/
ApiResultCode downloadHrtfFile (PullReason reason, juce::ValueTree state, std::atomic<double>* progress,
                                StatusTextCallback statusText, juce::DynamicObject* targetRecord = nullptr);

} // namespace ambiro
