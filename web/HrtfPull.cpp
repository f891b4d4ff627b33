/*
 * Asks the web service for a user's HRTF catalogue and turns the reply into entries of that user's
 * record. A pull passes through requestHrtfPull, checkPullReply and applyPullReply in that order:
 * the first posts the request, the second sorts out error statuses, and the third checks the lists
 * and stores them. These three hop to the message thread whenever they read or change the state
 * tree, while the small store functions expect to be on it already. Personal and generic
 * catalogues take separate branches throughout, with different reply sections and keys. The usage
 * counts are handled apart from this, by applyUserHrtfInfo, which can also rebuild the personal
 * list.
 */
#include "web/HrtfPull.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StatePost.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "web/ApiClient.h"
#include "web/WebAlerts.h"
#include "web/WebWorkers.h"

namespace ambiro
{
namespace
{
void report (const StatusTextCallback& statusText, const juce::String& text)
{
    if (statusText)
        statusText (text);
}

// The var owns the reference-counted object, so a pointer from getDynamicObject is good only while
// some var still holds it.
juce::var newObject()
{
    return juce::var (new juce::DynamicObject());
}

// A missing key gives an empty text, so callers cannot tell it from a key that holds one.
juce::String textOf (const juce::var& object, const juce::Identifier& key)
{
    return object.getProperty (key, {}).toString();
}

// The source is either an item of the service's list or, in buildUserHrtfEntries, an earlier
// entry. Both are read with the same keys, so the entry keys must stay equal to the service's. A
// key missing in the source overwrites the entry's value with an empty text.
void copyFile (juce::DynamicObject& entry, const juce::var& url)
{
    entry.setProperty (StateKeys::hrtf_id, textOf (url, "hrtf_id"));
    entry.setProperty (StateKeys::ambiro_id, textOf (url, "ambiro_id"));
    entry.setProperty ("hrtf_url", textOf (url, "hrtf_url"));
}

// Builds one entry per image, in the order of the images, then fills in the files. The images must
// be an array, which the callers check, because the pointer is used without a test. An image that
// no file refers to keeps only its name and image id.
juce::Array<juce::var> makePersonalEntries (const juce::var& images, const juce::var& urls, const juce::var& selection)
{
    // The default of -1 fails the range check below, so a reply without a selection simply leaves
    // the last file of each image in place.
    const int selectedIndex = selection.getProperty ("urls_index", -1);
    const auto selectedImage = textOf (selection, "img_id");
    const auto* urlList = urls.getArray();
    juce::Array<juce::var> entries;

    for (const auto& image : *images.getArray())
    {
        auto entry = newObject();
        entry.getDynamicObject()->setProperty ("name", textOf (image, "name"));
        entry.getDynamicObject()->setProperty (StateKeys::img_id, textOf (image, "img_id"));
        entries.add (entry);
    }

    if (urlList == nullptr)
        return entries;

    // Every entry ends with the last file computed from its image; the image
    // the service selected ends with the file it selected.
    for (const auto& url : *urlList)
    {
        // Take images A and B, files f1 (A), f2 (A) and f3 (B), and a selection of A with index 0.
        // A receives f1, then f2, but the selection puts f1 back on every pass; B receives f3.
        // Without the selection A would end with f2.
        for (auto& entry : entries)
        {
            auto& object = *entry.getDynamicObject();
            const auto imageId = textOf (entry, StateKeys::img_id);

            if (imageId.equalsIgnoreCase (textOf (url, "img_id")))
                copyFile (object, url);

            // Must come after the copy above, which would otherwise overwrite the selected file.
            if (selectedImage.equalsIgnoreCase (imageId) && juce::isPositiveAndBelow (selectedIndex, urlList->size()))
                copyFile (object, urlList->getReference (selectedIndex));
        }
    }

    return entries;
}

// The generic list names its fields "id" and "url" where the personal one has "hrtf_id" and
// "hrtf_url"; both end up under the same entry keys, so findHrtfTarget can read either list. The
// entries carry no image id. The urls must be an array, as the callers check.
juce::Array<juce::var> makeGenericEntries (const juce::var& urls)
{
    juce::Array<juce::var> entries;

    for (const auto& url : *urls.getArray())
    {
        auto entry = newObject();
        auto& object = *entry.getDynamicObject();
        object.setProperty ("name", textOf (url, "name"));
        object.setProperty (StateKeys::hrtf_id, textOf (url, "id"));
        object.setProperty ("hrtf_url", textOf (url, "url"));
        entries.add (entry);
    }

    return entries;
}

// Clears the array in place. A var shares its array with its copies, so another holder of the old
// list sees it empty too instead of keeping outdated entries. A property that is not an array is
// left alone.
void emptyList (juce::DynamicObject& record, const juce::Identifier& key)
{
    if (auto* old = record.getProperty (key).getArray())
        old->clear();
}
} // namespace

// Reads the state tree, so requestHrtfPull runs it on the message thread. Without a current user
// the user id keeps its default, and the generic flag is set all the same.
ApiClientConfig makePullConfig (PullReason reason, const juce::ValueTree& state)
{
    ApiClientConfig config;

    if (reason == PullReason::NewUser || reason == PullReason::NewUserGeneric)
    {
        // The id comes from the setup field, not from the current user's record, which may belong
        // to somebody else or not exist.
        config.userId = state[StateKeys::TEMP_FTUIusername].toString();
    }
    else if (const auto* record = getCurrentUserRecord (state))
    {
        config.userId = record->getProperty (StateKeys::user_id).toString();

        if (reason == PullReason::RecoverPersonal || reason == PullReason::RecoverGeneric)
        {
            config.currentImgId = state[StateKeys::TEMP_RecoverHrtfImageId].toString();
            config.currentHrtfId = state[StateKeys::TEMP_RecoverHrtfId].toString();
        }
    }

    config.sendGenericHrtf = isGenericPull (reason);
    return config;
}

juce::var buildPullClientBody (const ApiClientConfig& config)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("client_key", config.clientKey);
    body->setProperty ("product_info", buildProductInfo (config));

    // An onboarding session stands in for the user: when it is set, neither the user information
    // nor the authorisation key is sent.
    if (config.onboardSessionId.isNotEmpty())
    {
        auto session = newObject();
        session.getDynamicObject()->setProperty ("onboard_session_id", config.onboardSessionId);
        body->setProperty ("onboard_session_info", session);
    }
    else
    {
        body->setProperty ("user_info", buildUserInfo (config));

        if (config.authKey.isNotEmpty())
            body->setProperty ("user_auth", config.authKey);
    }

    body->setProperty ("device_info", buildDeviceInfo (config));

    auto params = newObject();
    // Only these two rates pass through; "96000", for instance, is sent as "default".
    const auto rateIsKnown = config.resolution == "48000" || config.resolution == "44100";
    params.getDynamicObject()->setProperty ("resolution", rateIsKnown ? config.resolution : juce::String ("default"));

    // The image id governs the whole section: without it the other two ids are not sent, even when
    // they are set.
    if (config.currentImgId.isNotEmpty())
    {
        auto selection = newObject();
        auto& object = *selection.getDynamicObject();
        object.setProperty ("current_img_id", config.currentImgId);

        if (config.currentAmbiroId.isNotEmpty())
            object.setProperty ("current_ambiro_id", config.currentAmbiroId);

        if (config.currentHrtfId.isNotEmpty())
            object.setProperty ("current_hrtf_id", config.currentHrtfId);

        object.setProperty ("selection_scheme", "client_local_selection");
        params.getDynamicObject()->setProperty ("hrtf_selection_info", selection);
    }

    auto update = newObject();
    update.getDynamicObject()->setProperty ("update", 1);
    update.getDynamicObject()->setProperty ("params", params);
    body->setProperty ("update_info", update);
    // Flags are sent as the numbers 1 and 0, not as JSON booleans.
    body->setProperty ("send_generic_hrtf", config.sendGenericHrtf ? 1 : 0);

    if (config.pullReason.isNotEmpty())
    {
        auto misc = newObject();
        misc.getDynamicObject()->setProperty ("pull_reason", config.pullReason);
        body->setProperty ("misc_info", misc);
    }

    // The var takes ownership of the object that was built through a bare pointer.
    return juce::var (body);
}

ApiReply postPullClient (ApiClientConfig config)
{
    const auto body = writeApiBody (buildPullClientBody (config));
    return postJsonRequest (config.baseUrl, composeApiPath ("pull-client/v1.1", config), body, apiUserAgent);
}

ApiReply requestHrtfPull (PullReason reason, juce::ValueTree state, StatusTextCallback statusText)
{
    report (statusText, localise ("FTUI_PULL_START"));

    // The settings are read once, so both posts below send the same request even if the tree
    // changes in between.
    const auto config
        = callOnMessageThread<ApiClientConfig> ([reason, state] { return makePullConfig (reason, state); });

    if (! config.has_value())
        return {};

    auto reply = postPullClient (*config);

    // Only a reply that is no JSON object is asked for again; an error status inside an object is
    // an answer and goes to checkPullReply. Aborted web work gets no second post.
    if (! isJsonObject (reply) && ! isWebWorkAborted())
        reply = postPullClient (*config);

    return reply;
}

void showBadImageAlert (int attemptsSoFar, juce::ValueTree state)
{
    JUCE_ASSERT_MESSAGE_THREAD

    showWebAlert ("WARN_WE_HAVE_A_PROBLEM_TITLE", "API_ERR_PC_500");
    // The count is passed in, not read again, so the stored value follows from the one
    // checkPullReply based its decision on.
    state.setProperty (StateKeys::TEMP_NumBadImageAttempts, attemptsSoFar + 1, nullptr);

    if (getViewState (state) != ftuiQrView)
        changeViewState (state, ftuiQrView);
}

// Success here means that no error status was found. A reply that is no object also passes, and
// applyPullReply then turns it into ReplyError, so this result alone does not prove a usable
// reply.
ApiResultCode checkPullReply (PullReason reason, juce::ValueTree state, const ApiReply& reply,
                              StatusTextCallback statusText)
{
    if (! isJsonObject (reply))
        return ApiResultCode::Success;

    if (isGenericPull (reason))
    {
        // A generic pull is judged by the status inside its own section; the status of the whole
        // reply is not looked at.
        const auto section = getObjectProperty (reply, "generic_hrtf_info");
        const auto status = getReplyInt (section, "status_code");

        if (status == 200)
            return ApiResultCode::Success;

        report (statusText, formatApiErrorText (status, getReplyInt (section, "return_code")));
        return ApiResultCode::ReplyError;
    }

    const auto status = getReplyInt (reply, "status_code");
    const auto returnCode = getReplyInt (reply, "return_code");

    if (status == 200)
        return ApiResultCode::Success;

    const auto attempts = callOnMessageThread<int> (
        [state] { return (int) state.getProperty (StateKeys::TEMP_NumBadImageAttempts, 0); });

    // No value means the read did not take place on the message thread, so no text can depend on
    // the count and none is shown.
    if (! attempts.has_value())
        return ApiResultCode::ReplyError;

    // The first 500 finds 0 and stores 1, the second finds 1 and stores 2, and both ask for a new
    // image. The third finds 2, falls through to the general error and sets the count back to 0.
    if (status == 500 && *attempts < 2)
    {
        runOnMessageThread ([count = *attempts, state] { showBadImageAlert (count, state); });
        report (statusText, localise ("API_ERR_PC_500_BAD_IMAGE"));
        return ApiResultCode::ImageRejected;
    }

    // The command takes the place of a status text, and the count of bad images stays as it is.
    if (status == 403 && returnCode == 3)
    {
        juce::MessageManager::callAsync ([] { invokeCommandAsync (CommandIds::AlertPullsExhausted); });
        return ApiResultCode::ReplyError;
    }

    // Reported on the message thread, so a callback that updates the
    // interface needs nothing of its own.
    runOnMessageThreadAndWait (
        [state, status, returnCode, statusText]() mutable
        {
            // Starts a new series, so the next rejected image is again treated as the first.
            state.setProperty (StateKeys::TEMP_NumBadImageAttempts, 0, nullptr);
            report (statusText, formatApiErrorText (status, returnCode));
        });

    return ApiResultCode::ReplyError;
}

void storeUserHrtfCatalogue (juce::DynamicObject& record, const juce::var& images, const juce::var& urls,
                             const juce::var& selection)
{
    if (! images.isArray())
        return;

    record.setProperty (StateKeys::hrtfs, makePersonalEntries (images, urls, selection));
    // Both values lie outside what storeGenericHrtfCatalogue writes, a day of the year from 0
    // upwards and a counter of 0, so they cannot be mistaken for a generic catalogue's.
    record.setProperty (StateKeys::generic_hrtf_day_stamp, -1);
    record.setProperty (StateKeys::generic_hrtf_day_counter, -1);
    record.setProperty (StateKeys::using_generic_hrtf, false);
}

// Besides the record, this updates the flag in the state tree, which storeUserHrtfCatalogue cannot
// reach. Without a current user or an image list nothing changes and the old list stays.
void storeCurrentUserHrtfCatalogue (juce::ValueTree state, const juce::var& images, const juce::var& urls,
                                    const juce::var& selection)
{
    auto* record = getCurrentUserRecord (state);

    if (record == nullptr || ! images.isArray())
        return;

    emptyList (*record, StateKeys::hrtfs);
    storeUserHrtfCatalogue (*record, images, urls, selection);
    state.setProperty (StateKeys::UsingGenericHRTF, false, nullptr);
}

// Sets up the whole generic state of a record, not just its list: day stamp, counter, flag and
// curr_hrtf start afresh. Anything but an array leaves the record untouched.
void storeGenericHrtfCatalogue (juce::DynamicObject& record, const juce::var& urls, juce::Time now)
{
    if (! urls.isArray())
        return;

    record.setProperty (StateKeys::generic_hrtf_day_stamp, now.getDayOfYear());
    record.setProperty (StateKeys::generic_hrtf_day_counter, 0);
    record.setProperty (StateKeys::using_generic_hrtf, true);
    record.setProperty (StateKeys::curr_hrtf, 0);
    record.setProperty (StateKeys::generic_hrtfs, makeGenericEntries (urls));
}

// Replaces the list alone; unlike storeGenericHrtfCatalogue it keeps the day stamp, the counter,
// the flag and curr_hrtf.
void storeCurrentGenericHrtfCatalogue (juce::ValueTree state, const juce::var& urls)
{
    auto* record = getCurrentUserRecord (state);

    if (record == nullptr || ! urls.isArray())
        return;

    emptyList (*record, StateKeys::generic_hrtfs);
    record->setProperty (StateKeys::generic_hrtfs, makeGenericEntries (urls));
}

ApiResultCode applyPullReply (PullReason reason, juce::ValueTree state, const ApiReply& reply,
                              StatusTextCallback statusText, juce::DynamicObject* targetRecord)
{
    report (statusText, localise ("FTUI_UPDATING_PROFILE"));

    if (! isJsonObject (reply))
        return ApiResultCode::ReplyError;

    // Stays empty unless the reply holds the lists its branch needs, which the test further down
    // uses to recognise a broken reply before anything is stored.
    std::function<void()> store;

    if (isGenericPull (reason))
    {
        const auto urls = getObjectProperty (reply, "generic_hrtf_info").getProperty ("urls", {});

        if (urls.isArray())
            store = [=]
            {
                // The target record counts only for the two new-user reasons; for the others it is
                // ignored even when given. It is held as a plain pointer, so the caller must keep
                // the record alive until this function returns.
                if (reason == PullReason::NewUserGeneric && targetRecord != nullptr)
                    storeGenericHrtfCatalogue (*targetRecord, urls);
                else
                    storeCurrentGenericHrtfCatalogue (state, urls);
            };
    }
    else
    {
        const auto images = getObjectProperty (reply, "profile_info").getProperty ("image_info", {});
        const auto urls = reply.getProperty ("urls", {});
        const auto selection = getObjectProperty (reply, "hrtf_selection_info");

        // The selection is optional and therefore not tested.
        if (images.isArray() && urls.isArray())
            store = [=]
            {
                if (reason == PullReason::NewUser && targetRecord != nullptr)
                    storeUserHrtfCatalogue (*targetRecord, images, urls, selection);
                else
                    storeCurrentUserHrtfCatalogue (state, images, urls, selection);
            };
    }

    // A success status without its lists is a broken reply, not an empty catalogue.
    if (! store)
    {
        report (statusText,
                formatApiErrorText (getReplyInt (reply, "status_code"), getReplyInt (reply, "return_code")));
        return ApiResultCode::ReplyError;
    }

    // Waits for the store to finish, so on Success a following downloadHrtfFile finds the new
    // entries.
    return runOnMessageThreadAndWait (store) ? ApiResultCode::Success : ApiResultCode::ReplyError;
}

// Rebuilds the personal list from the service's images while keeping the files already known for
// them. Old entries whose image is no longer listed disappear, and an empty image array empties
// the list.
void buildUserHrtfEntries (juce::ValueTree state, const juce::var& images)
{
    const auto* imageList = images.getArray();
    auto* record = getCurrentUserRecord (state);

    if (imageList == nullptr || record == nullptr)
        return;

    juce::Array<juce::var> entries;

    for (const auto& image : *imageList)
    {
        auto entry = newObject();
        entry.getDynamicObject()->setProperty ("name", textOf (image, "name"));
        entry.getDynamicObject()->setProperty (StateKeys::img_id, textOf (image, "img_id"));
        entries.add (entry);
    }

    if (auto* old = record->getProperty (StateKeys::hrtfs).getArray())
    {
        for (auto& entry : entries)
        {
            const auto imageId = textOf (entry, StateKeys::img_id);

            // With old entries A (f1) and B (f2) and new images B and C, B keeps f2, C has no file
            // yet and A is gone. The first old entry with the same image id is used, and empty ids
            // never match.
            for (const auto& previous : *old)
            {
                if (imageId.isNotEmpty() && imageId.equalsIgnoreCase (textOf (previous, StateKeys::img_id)))
                {
                    copyFile (*entry.getDynamicObject(), previous);
                    break;
                }
            }
        }

        // Must follow the loop above, which reads the files out of these old entries.
        old->clear();
    }

    record->setProperty (StateKeys::hrtfs, entries);
}

// Returns 1 whatever the reply holds; the outcome shows only in the state properties.
int applyUserHrtfInfo (juce::ValueTree state, const ApiReply& reply, StatusTextCallback)
{
    // These values are stored as they stand when the reply or its section reports no success, so
    // the user then appears to have the full allowance.
    int hrtfsAllowed = 5, hrtfsRequested = 0, hrtfsLeft = 5;
    int pullsAllowed = 20, pullsRequested = 0, pullsLeft = 20;

    const auto info = getObjectProperty (reply, "user_hrtf_info");

    if (getReplyInt (reply, "status_code") == 200 && isJsonObject (info))
    {
        if (getReplyInt (info, "status_code") == 200 && getReplyInt (info, "return_code") == 1)
        {
            hrtfsAllowed = getReplyInt (info, "hrtf_allowed");
            hrtfsRequested = getReplyInt (info, "hrtf_requested");
            pullsAllowed = getReplyInt (info, "pull_allowed");
            pullsRequested = getReplyInt (info, "pull_requested");
            // Never negative: 5 allowed and 7 requested leave 0, not -2.
            hrtfsLeft = juce::jmax (0, hrtfsAllowed - hrtfsRequested);
            pullsLeft = juce::jmax (0, pullsAllowed - pullsRequested);
        }

        // Outside the check above on purpose of order: the images are applied even when the
        // section's own codes withhold the counts.
        const auto images = getObjectProperty (info, "profile_info").getProperty ("image_info", {});

        if (images.isArray())
            buildUserHrtfEntries (state, images);
    }

    // All six are written on every call, so counts from an earlier reply never mix with the new
    // ones.
    state.setProperty (StateKeys::CurrentUserHRTFsAllowed, hrtfsAllowed, nullptr);
    state.setProperty (StateKeys::CurrentUserHRTFsRequested, hrtfsRequested, nullptr);
    state.setProperty (StateKeys::CurrentUserHRTFsLeft, hrtfsLeft, nullptr);
    state.setProperty (StateKeys::CurrentUserPullsAllowed, pullsAllowed, nullptr);
    state.setProperty (StateKeys::CurrentUserPullsRequested, pullsRequested, nullptr);
    state.setProperty (StateKeys::CurrentUserPullsLeft, pullsLeft, nullptr);
    return 1;
}

} // namespace ambiro
