#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace ambiro
{

/** The parsed JSON reply of a web-API request: an object (always carrying an
    integer `status_code`), an array as parsed, or void when there was no usable
    reply.
*/
using ApiReply = juce::var;

/** Result of the HRTF pull and download steps. The values are the service
    protocol's own and are compared by callers, so they never change.
*/
enum class ApiResultCode : std::uint32_t
{
    Success = 1,
    ReplyError = 0x80000004,
    ImageRejected = 0x80000005,
    DownloadFailed = 0x80000006,
    SaveFailed = 0x80000007,
};

/** Why an HRTF is pulled from the web service. */
enum class PullReason : int
{
    NewUser = 0,
    FirstTimeSetup = 1,
    RefetchPersonal = 2,
    RecoverPersonal = 3,
    RefetchGeneric = 5,
    RecoverGeneric = 6,
};

/** Receives a status text to show while a request runs; may be empty. */
using StatusTextCallback = std::function<void (const juce::String&)>;

} // namespace ambiro
