/*
 * Performs one status round trip: a request is built from the current user's record, posted, and
 * the reply's sections are written into the state tree. runStatusCheck drives this from a worker
 * and changes threads twice, because the tree is read and written on the message thread while the
 * blocking post stays on the worker. The software and profile sections are judged separately, so a
 * failure in one does not hold back the other. When a profile must be downloaded anew, the work
 * goes to the starter registered through setProfileUpdateStarter, which therefore has to be set
 * before the first check.
 */
#include "web/StatusCheck.h"

#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "web/ApiClient.h"
#include "web/HrtfPull.h"
#include "web/InAppMessageQueue.h"
#include "web/WebWorkers.h"

#include <mutex>

namespace ambiro
{
namespace
{
// The lock guards the starter itself and is held just long enough to copy or replace it, not while
// it runs.
struct StarterSlot
{
    std::mutex lock;
    ProfileUpdateStarter starter;
};

StarterSlot& getStarterSlot()
{
    static StarterSlot slot;
    return slot;
}

juce::var makeEnable (bool enable)
{
    auto* section = new juce::DynamicObject();
    section->setProperty ("enable", enable);
    return juce::var (section);
}

// Success needs both codes. Status 200 with return code 1 passes either way; 200 with 2 passes
// only when the flag is set; 200 with 4 fails in both modes.
bool isSuccess (const juce::var& section, bool anyReturnCodeBut4 = false)
{
    if (! isJsonObject (section) || getReplyInt (section, "status_code") != 200)
        return false;

    const auto returnCode = getReplyInt (section, "return_code");
    return anyReturnCodeBut4 ? returnCode != 4 : returnCode == 1;
}

// This is an outcome of its own: a section with 403 and 2 fails isSuccess, so it offers no update
// message, yet it still leads to a download in applyStatusCheckReply.
bool needsNewDownload (const juce::var& section)
{
    return isJsonObject (section) && getReplyInt (section, "status_code") == 403
           && getReplyInt (section, "return_code") == 2;
}

/** `show` counts when it is the number 1, true, or a text holding the digit 1. */
bool isShown (const juce::var& value)
{
    if (value.isBool())
        return (bool) value;

    if (value.isInt() || value.isInt64() || value.isDouble())
        return (double) value == 1.0;

    // The text is compared whole after trimming, so " 1 " shows the ribbon while "01" and "true"
    // do not.
    return value.isString() && value.toString().trim() == "1";
}

void startProfileUpdate (const juce::String& hrtfId, const juce::String& imageId)
{
    ProfileUpdateStarter starter;

    {
        auto& slot = getStarterSlot();
        const std::scoped_lock lock (slot.lock);
        // Copied under the lock and called outside it, so a starter that registers another one
        // does not deadlock, and a replacement made meanwhile cannot destroy the function being
        // called.
        starter = slot.starter;
    }

    if (starter)
        starter (hrtfId, imageId);
    else
        writeLogLine ("Web", "a newer profile is available, but nothing can update it");
}
} // namespace

void setProfileUpdateStarter (ProfileUpdateStarter starter)
{
    auto& slot = getStarterSlot();
    const std::scoped_lock lock (slot.lock);
    slot.starter = std::move (starter);
}

juce::var buildStatusCheckBody (const ApiClientConfig& config)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("client_key", config.clientKey);

    // The request names either the onboarding session or the user, not both. A session id takes
    // precedence even when a user id is set as well.
    if (config.onboardSessionId.isNotEmpty())
    {
        auto* session = new juce::DynamicObject();
        session->setProperty ("onboard_session_id", config.onboardSessionId);
        body->setProperty ("onboard_session_info", juce::var (session));
    }
    else
    {
        body->setProperty ("user_info", buildUserInfo (config));
    }

    auto* device = new juce::DynamicObject();
    device->setProperty ("device_id", config.deviceId);
    device->setProperty ("cpu_model", config.cpuModel);
    device->setProperty ("cpu_vendor", config.cpuVendor);
    device->setProperty ("os_name", config.osName);
    device->setProperty ("device_type", config.deviceType);
    device->setProperty ("user_region", config.userRegion);
    body->setProperty ("device_info", juce::var (device));

    body->setProperty ("product_info", buildProductInfo (config));
    // A check that is switched off is still sent, with enable set to false and its parameters in
    // place; only selection_scheme is left out when it does not apply.
    body->setProperty ("user_hrtf_info_fetch", makeEnable (config.userHrtfInfoFetch));
    body->setProperty ("in_app_messages_fetch", makeEnable (config.inAppMessagesFetch));

    auto* params = new juce::DynamicObject();
    params->setProperty ("current_ambiro_id", config.currentAmbiroId);
    params->setProperty ("current_hrtf_id", config.currentHrtfId);
    params->setProperty ("current_img_id", config.currentImgId);

    if (config.clientLocalSelection)
        params->setProperty ("selection_scheme", "client_local_selection");

    auto* profileCheck = new juce::DynamicObject();
    profileCheck->setProperty ("enable", config.ambiroUpdateCheck);
    profileCheck->setProperty ("params", juce::var (params));
    body->setProperty ("ambiro_update_check", juce::var (profileCheck));

    auto* softwareCheck = new juce::DynamicObject();
    softwareCheck->setProperty ("product_name", config.productName);
    softwareCheck->setProperty ("product_version", config.productVersion);
    softwareCheck->setProperty ("enable", config.softwareUpdateCheck);
    body->setProperty ("software_update_check", juce::var (softwareCheck));

    auto* genericParams = new juce::DynamicObject();
    genericParams->setProperty ("current_generic_hrtf_id", config.currentGenericHrtfId);

    auto* genericCheck = new juce::DynamicObject();
    genericCheck->setProperty ("params", juce::var (genericParams));
    genericCheck->setProperty ("enable", config.genericHrtfUpdateCheck);
    body->setProperty ("generic_hrtf_update_check", juce::var (genericCheck));

    return juce::var (body);
}

ApiReply postStatusCheck (ApiClientConfig config)
{
    const auto body = writeApiBody (buildStatusCheckBody (config));
    return postJsonRequest (config.baseUrl, composeApiPath ("status-check/v1.0", config), body, apiUserAgent);
}

// Chooses which ids the service compares with its own. A generic profile fills only the generic
// id, a personal one fills the three current ids, and a record without an hrtfs list sends them
// all empty. No value means there is no current user, and runStatusCheck then stops before
// posting.
std::optional<ApiClientConfig> makeStatusCheckConfig (const juce::ValueTree& state)
{
    const auto* record = getCurrentUserRecord (state);

    if (record == nullptr)
        return std::nullopt;

    const auto generic = (bool) record->getProperty (StateKeys::using_generic_hrtf);
    ApiClientConfig config;

    if (generic)
    {
        config.currentGenericHrtfId = record->getProperty (StateKeys::curr_hrtf_id).toString();
        config.clientLocalSelection = true;
    }
    else if (const auto hrtfs = record->getProperty (StateKeys::hrtfs); hrtfs.isArray())
    {
        // The service may pick among the files only when every entry has one.
        config.clientLocalSelection = true;

        // One entry without an id is enough to clear the flag: ids "a" and "b" keep it, "a" and an
        // empty text do not. An empty list leaves it set.
        for (const auto& entry : *hrtfs.getArray())
            if (! isJsonObject (entry) || entry.getProperty (StateKeys::hrtf_id, {}).toString().isEmpty())
                config.clientLocalSelection = false;

        config.currentHrtfId = record->getProperty (StateKeys::curr_hrtf_id).toString();
        config.currentImgId = record->getProperty (StateKeys::curr_img_id).toString();
        config.currentAmbiroId = record->getProperty (StateKeys::curr_ambiro_id).toString();
    }
    else
    {
        config.clientLocalSelection = true;
    }

    config.setLanguageFromSettings (state);
    config.userId = record->getProperty (StateKeys::user_id).toString();
    config.softwareUpdateCheck = true;
    config.ambiroUpdateCheck = true;
    config.userHrtfInfoFetch = true;
    config.inAppMessagesFetch = true;
    // The one check that depends on the user; the four above are requested for everybody.
    config.genericHrtfUpdateCheck = generic;
    return config;
}

void applyUpdateDisplayParams (juce::ValueTree state, const juce::var& softwareUpdateInfo)
{
    const auto params = getObjectProperty (softwareUpdateInfo, "software_update_display_params");
    const auto ribbon = getObjectProperty (params, "ribbon_1");

    if (isJsonObject (ribbon))
    {
        copyTextPropertyToTree (state, StateKeys::TEMP_ribbonColor, ribbon, "color");

        if (const auto button = getObjectProperty (ribbon, "button_1"); isJsonObject (button))
        {
            copyTextPropertyToTree (state, StateKeys::TEMP_ribbonButtonColor, button, "color");
            copyTextPropertyToTree (state, StateKeys::TEMP_ribbonButtonURL, button, "href");
            copyTextPropertyToTree (state, StateKeys::TEMP_ribbonButtonText, button, "text");
            copyTextPropertyToTree (state, StateKeys::TEMP_ribbonButtonTextColor, button, "text_color");
        }

        if (const auto header = getObjectProperty (ribbon, "header_1"); isJsonObject (header))
        {
            copyTextPropertyToTree (state, StateKeys::TEMP_ribbonHeaderText, header, "text");
            copyTextPropertyToTree (state, StateKeys::TEMP_ribbonHeaderTextColor, header, "text_color");
        }
    }

    // Last, so that the ribbon shows only once its texts and colours are in place.
    const auto show = isJsonObject (ribbon) && isShown (ribbon.getProperty ("show", {}));
    // Written on every call, so a reply without a ribbon hides one shown earlier. The old texts
    // and colours then remain in the tree but are not shown.
    state.setProperty (StateKeys::TEMP_ribbonShow, show, nullptr);
}

// A reply that is not an object changes nothing, so the values of the last check survive a failed
// post. An object with a failed or absent section does clear the matching update texts.
void applyStatusCheckReply (juce::ValueTree state, const ApiReply& reply, const ApiClientConfig& config,
                            bool honourForcedUpdate)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isJsonObject (reply))
        return;

    const auto software = getObjectProperty (reply, "software_update_info");

    if (isSuccess (software))
    {
        state.setProperty (StateKeys::DriverUpdateMessage, software.getProperty ("message", {}).toString(), nullptr);
        state.setProperty (StateKeys::DriverUpdateReleaseNotes, software.getProperty ("release_notes", {}).toString(),
                           nullptr);
        state.setProperty (StateKeys::DriverUpdateURL, software.getProperty ("download_url", {}).toString(), nullptr);
        // The service's demand takes effect only when the caller agrees; otherwise false is
        // written, which also withdraws a demand set by an earlier check.
        state.setProperty (StateKeys::TEMP_DriverUpdateRequired,
                           honourForcedUpdate && (bool) software.getProperty ("force_update", false), nullptr);
    }
    else
    {
        // A failed section empties the texts, so that no stale update is offered.
        state.setProperty (StateKeys::DriverUpdateMessage, juce::String(), nullptr);
        state.setProperty (StateKeys::DriverUpdateReleaseNotes, juce::String(), nullptr);
        state.setProperty (StateKeys::DriverUpdateURL, juce::String(), nullptr);
    }

    // Called for a failed software section too, since the ribbon is judged by its own content and
    // not by the section's codes.
    applyUpdateDisplayParams (state, software);

    const auto profile = getObjectProperty (reply, "ambiro_update_info");
    const auto generic = getObjectProperty (reply, "generic_hrtf_update_check");

    // The personal profile is tested first and by the looser rule, so 200 with return code 2
    // already counts. Each branch writes both flags, which keeps at most one of them true: if both
    // sections succeed, only the personal update is offered and the generic message is dropped.
    if (isSuccess (profile, true))
    {
        state.setProperty (StateKeys::AmbiroUpdateMessage, profile.getProperty ("message", {}).toString(), nullptr);
        state.setProperty (StateKeys::AmbiroUpdateAvailable, true, nullptr);
        state.setProperty (StateKeys::GenericHRTFUpdateAvailable, false, nullptr);
    }
    else if (isSuccess (generic))
    {
        state.setProperty (StateKeys::AmbiroUpdateMessage, generic.getProperty ("message", {}).toString(), nullptr);
        state.setProperty (StateKeys::GenericHRTFUpdateAvailable, true, nullptr);
        state.setProperty (StateKeys::AmbiroUpdateAvailable, false, nullptr);
    }
    else
    {
        state.setProperty (StateKeys::AmbiroUpdateMessage, juce::String(), nullptr);
        state.setProperty (StateKeys::AmbiroUpdateAvailable, false, nullptr);
        state.setProperty (StateKeys::GenericHRTFUpdateAvailable, false, nullptr);
    }

    // The allowance and the in-app messages travel in the same reply.
    applyUserHrtfInfo (state, reply, nullptr);
    applyInAppMessagesInfo (state, reply);

    const auto profileNeedsDownload = needsNewDownload (profile);
    const auto genericNeedsDownload = needsNewDownload (generic);

    if (profileNeedsDownload || genericNeedsDownload)
    {
        const auto allowance = getObjectProperty (reply, "user_hrtf_info");
        // With 3 pulls allowed and 2 requested, one is left and the update starts. With 3 and 3
        // the result is 0, and a personal profile leads to the alert instead. A generic profile
        // does not depend on the allowance and starts in either case.
        const auto pullsLeft = getReplyInt (allowance, "pull_allowed") - getReplyInt (allowance, "pull_requested");

        if (pullsLeft > 0 || genericNeedsDownload)
        {
            // The ids come from the config that was sent, not from the tree, so they match the
            // question this reply answers even if the user's record changed during the post.
            startProfileUpdate (config.currentHrtfId, config.currentImgId);
        }
        else
        {
            invokeCommandAsync (CommandIds::AlertNeedPullAndPullsExhausted);
            state.setProperty (StateKeys::TEMP_CurrentUserStatus, 5, nullptr);
        }
    }
}

bool runStatusCheck (juce::ValueTree state, bool honourForcedUpdate)
{
    // The post blocks until the service answers, which would freeze the interface here, so the
    // call is refused before anything is read or sent.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        jassertfalse;
        writeLogLine ("Web", "a status check was refused on the message thread");
        return false;
    }

    // Two layers can be empty: the outer one when the call gave no result, the inner one when
    // there is no current user. Both are tested before the double dereference below.
    const auto config
        = callOnMessageThread<std::optional<ApiClientConfig>> ([state] { return makeStatusCheckConfig (state); });

    if (! config.has_value() || ! config->has_value())
        return false;

    const auto reply = postStatusCheck (**config);

    if (! isJsonObject (reply))
        return false;

    // The lambda captures copies, so it does not depend on this function's locals. A true result
    // means that the reply was handed to applyStatusCheckReply, not that its sections reported
    // success.
    return runOnMessageThreadAndWait ([state, reply, config = **config, honourForcedUpdate]
                                      { applyStatusCheckReply (state, reply, config, honourForcedUpdate); });
}

} // namespace ambiro
