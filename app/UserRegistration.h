#pragma once

#include "web/ApiTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace ambiro
{

/** What registerExistingUser returns besides the pull and download results. */
namespace RegistrationResult
{
inline constexpr std::uint32_t noStatusReply = 0x80000000;   // the status check gave no object
inline constexpr std::uint32_t statusNotOk = 0x80000001;     // the status check's status was not 200
inline constexpr std::uint32_t alreadyOnDevice = 2;          // the user was already on this device
inline constexpr std::uint32_t anotherRunning = 0x80000002;  // a registration is already running
} // namespace RegistrationResult

/** Adds the user named by `TEMP_FTUIusername` to this device: a status check
    for the user (its quotas are applied), then, for a user not yet on this
    device, the pull for the reason (NewUser or NewUserGeneric) into a new
    record, the download of its newest HRTF file and, on success, the record
    appended to `UserArray` and made current with that HRTF. A user already on
    this device is made current instead (alreadyOnDevice).

    Returns 1 on success, else the first result other than 1 of the steps, or
    one of RegistrationResult. Only one registration runs at a time: a second
    call while one runs returns anotherRunning at once. The user id is checked
    again on the message thread right before the record is appended, so two
    registrations of one address never make two users.

    Progress and status texts are reported through the callback and the
    progress value (either may be null) on this thread. Blocks for as long as
    the service takes: worker threads only (refused on the message thread).
*/
std::uint32_t registerExistingUser (PullReason reason, StatusTextCallback statusText, juce::ValueTree state,
                                    std::atomic<double>* progress);

} // namespace ambiro
