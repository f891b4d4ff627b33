#pragma once

#include "web/ApiClientConfig.h"

namespace ambiro
{

/* The HRTF pull: asks the service for a user's HRTF catalogue and stores it
   in the user record. A caller runs the steps in order on one worker thread
   and stops at the first result other than Success: requestHrtfPull (stop
   when the reply is not an object), checkPullReply, applyPullReply, then the
   download and selection. The state tree and the user records belong to the
   message thread: the steps read and write them there (waiting for it), and
   the network waits happen on the caller's thread.
*/

/** The request record for a reason. Message thread. */
ApiClientConfig makePullConfig (PullReason reason, const juce::ValueTree& state);

/** The "pull-client/v1.1" request body (keys in the service's order). */
juce::var buildPullClientBody (const ApiClientConfig& config);

/** Posts the pull request built from the record. Blocks; worker threads only. */
ApiReply postPullClient (ApiClientConfig config);

/** Reports FTUI_PULL_START, builds the record for the reason and posts it;
    a reply that is not an object is asked for once more at once. Blocks;
    worker threads only.
*/
ApiReply requestHrtfPull (PullReason reason, juce::ValueTree state, StatusTextCallback statusText);

/** Examines a pull reply: Success, ReplyError (with the error text reported)
    or ImageRejected (a rejected ear photograph: the bad-image alert is posted
    and the QR step starts again). A 403 with return code 3 on a personal pull
    raises command 19 instead of a text. A reply that is not an object passes.
*/
ApiResultCode checkPullReply (PullReason reason, juce::ValueTree state, const ApiReply& reply,
                              StatusTextCallback statusText);

/** Tells the user the photograph was rejected, counts the attempt and returns
    to the QR step. Message thread.
*/
void showBadImageAlert (int attemptsSoFar, juce::ValueTree state);

/** Stores the reply's catalogue (personal or generic, by reason) in the target
    record, or in the current user's record when there is no target. A reply
    without the lists it should carry (`profile_info.image_info` and `urls`
    for a personal pull, `generic_hrtf_info.urls` for a generic one) is a
    ReplyError and stores nothing. The store runs on the message thread.
*/
ApiResultCode applyPullReply (PullReason reason, juce::ValueTree state, const ApiReply& reply,
                              StatusTextCallback statusText, juce::DynamicObject* targetRecord = nullptr);

/** Writes a personal catalogue into the record: one entry per image, with the
    file of its last matching url, and the selected image with the file the
    service selected. Without an image list nothing is written. Message thread.
*/
void storeUserHrtfCatalogue (juce::DynamicObject& record, const juce::var& images, const juce::var& urls,
                             const juce::var& selection);

/** The same into the current user's record; also `UsingGenericHRTF` := false. */
void storeCurrentUserHrtfCatalogue (juce::ValueTree state, const juce::var& images, const juce::var& urls,
                                    const juce::var& selection);

/** Writes a generic catalogue into a given record and switches it to the
    generic HRTF (day stamp of the given date, counter 0, entry 0).
*/
void storeGenericHrtfCatalogue (juce::DynamicObject& record, const juce::var& urls,
                                juce::Time now = juce::Time::getCurrentTime());

/** Replaces the current user's generic catalogue; nothing else changes. */
void storeCurrentGenericHrtfCatalogue (juce::ValueTree state, const juce::var& urls);

/** Applies the `user_hrtf_info` section of a status-check reply: the six
    allowance keys (defaults 5 and 20 when the section is missing or failed)
    and the image list of the profile. Returns 1. Message thread.
*/
int applyUserHrtfInfo (juce::ValueTree state, const ApiReply& reply, StatusTextCallback statusText);

/** Rebuilds the current user's `hrtfs` from an image list, keeping the files
    of entries whose image ids match. Message thread.
*/
void buildUserHrtfEntries (juce::ValueTree state, const juce::var& images);

} // namespace ambiro
