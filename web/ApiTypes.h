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

/** True for a JSON object. The framework's var counts an array as an object
    too; a reply or section that is an array has none of an object's keys.
*/
inline bool isJsonObject (const juce::var& value) noexcept
{
    return value.getDynamicObject() != nullptr;
}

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

/** Why an HRTF is pulled from the web service. 0 to 3 ask for the personal
    catalogue, 4 to 6 for the generic one.
*/
enum class PullReason : int
{
    NewUser = 0,         // personal, for the address typed in the first-time setup
    FirstTimeSetup = 1,  // personal, current user, after the ear photographs
    RefetchPersonal = 2, // personal, current user, fetch again
    RecoverPersonal = 3, // personal, current user, the entry of the recovery ids
    NewUserGeneric = 4,  // generic, for the address typed in the first-time setup
    RefetchGeneric = 5,  // generic, current user, fetch again
    RecoverGeneric = 6,  // generic, current user, the entry of the recovery ids
};

/** True for the reasons that ask for the generic catalogue (4 to 6). */
inline bool isGenericPull (PullReason reason) noexcept
{
    return static_cast<int> (reason) >= 4;
}

/** What a download into memory read. */
struct DownloadResult
{
    juce::MemoryBlock bytes;
    juce::int64 size = 0;
    juce::int64 announcedLength = -1; // of the last reply; -1 when none came or it announced none
    int status = 0;                   // HTTP status of the last reply; 0 when none came
};

/** Receives a status text to show while a request runs; may be empty. */
using StatusTextCallback = std::function<void (const juce::String&)>;

} // namespace ambiro
