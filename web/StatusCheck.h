#pragma once

#include "web/ApiClientConfig.h"

#include <functional>
#include <optional>

namespace ambiro
{

/** The "status-check/v1.0" request body built from the record: every section
    is present, the record's flags only set each section's `enable`.
*/
juce::var buildStatusCheckBody (const ApiClientConfig& config);

/** Posts the status check built from the record and blocks until the reply is
    read (void when none came). Worker threads only.
*/
ApiReply postStatusCheck (ApiClientConfig config);

/** The record of the standard status check for the current user, every
    section asked for; nothing without a current user record. Message thread.
*/
std::optional<ApiClientConfig> makeStatusCheckConfig (const juce::ValueTree& state);

/** Applies a status-check reply to the state tree: the software-update keys
    and the home-screen ribbon, the profile and generic-HRTF update flags, the
    user's HRTF allowance and the in-app messages, and, when the service has a
    newer profile, starts the background profile update (or, with no download
    left, raises command 32 and sets `TEMP_CurrentUserStatus` to 5). A reply
    that is not an object changes nothing. The record is the one the request
    was built from. Message thread.
*/
void applyStatusCheckReply (juce::ValueTree state, const ApiReply& reply, const ApiClientConfig& config,
                            bool honourForcedUpdate);

/** The standard status check for the current user: builds the record on the
    message thread, posts it on the calling thread and applies the reply on
    the message thread (waiting for it). Only `TEMP_DriverUpdateRequired`
    depends on the flag. Returns true when a reply was applied. Worker threads
    only: refused (false) on the message thread.
*/
bool runStatusCheck (juce::ValueTree state, bool honourForcedUpdate = false);

/** Copies the ribbon texts and colours of `software_update_info` into the
    `TEMP_ribbon*` keys, then sets `TEMP_ribbonShow`. Message thread.
*/
void applyUpdateDisplayParams (juce::ValueTree state, const juce::var& softwareUpdateInfo);

/** Starts the background profile update (the HRTF manager's, which lives
    above the web client and installs itself here). Called on the message
    thread with the ids the status check sent.
*/
using ProfileUpdateStarter = std::function<void (const juce::String& hrtfId, const juce::String& imageId)>;
void setProfileUpdateStarter (ProfileUpdateStarter starter);

} // namespace ambiro
