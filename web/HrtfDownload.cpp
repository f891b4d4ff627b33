/*
 * Fetches the file of one catalogue entry and saves it to disk. The entry is looked up on the
 * message thread and handed to the worker as plain strings, so the worker never touches the tree
 * itself. The body is then collected in memory, checked against its announced length and only
 * after that written out. Two retry layers work together: attempts within one download, and a
 * second download when the first is incomplete. The replaceable pause between attempts is the one
 * piece of shared state, guarded by a mutex.
 */
#include "web/HrtfDownload.h"

#include "core/AppPaths.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "web/HttpTransport.h"
#include "web/ServiceSettings.h"

#include <mutex>

namespace ambiro
{
namespace
{
// Counts the requests of one download; downloadHrtfFile may run two downloads, so one file can
// take ten.
constexpr int maximumAttempts = 5;

struct SleeperSlot
{
    std::mutex lock;
    AttemptSleeper sleeper;
};

SleeperSlot& getSleeperSlot()
{
    static SleeperSlot slot;
    return slot;
}

void report (const StatusTextCallback& statusText, const juce::String& text)
{
    if (statusText)
        statusText (text);
}

// Anything below 1, including the -1 of an unknown length, is stored as 0.
void store (std::atomic<juce::int64>* counter, juce::int64 value)
{
    if (counter != nullptr)
        counter->store (value < 1 ? 0 : value);
}

/** What downloadHrtfFile needs of the tree, read on the message thread. */
struct HrtfTarget
{
    bool found = false;
    juce::String url, id, altSavePath;
};

// A given targetRecord takes precedence over the current user's record, whatever the reason. Each
// way of failing leaves found false, which downloadHrtfFile reports as DownloadFailed.
HrtfTarget findHrtfTarget (PullReason reason, const juce::ValueTree& state, juce::DynamicObject* targetRecord)
{
    HrtfTarget target;
    const auto* record = targetRecord != nullptr ? targetRecord : getCurrentUserRecord (state);

    if (record == nullptr)
        return target;

    const auto* list
        = record->getProperty (isGenericPull (reason) ? StateKeys::generic_hrtfs : StateKeys::hrtfs).getArray();

    if (list == nullptr || list->isEmpty())
        return target;

    juce::var entry;

    if (reason == PullReason::RecoverPersonal || reason == PullReason::RecoverGeneric)
    {
        const auto hrtfId = state[StateKeys::TEMP_RecoverHrtfId].toString();
        const auto imageId = state[StateKeys::TEMP_RecoverHrtfImageId].toString();

        // Only ids that are there match: an entry without a file has an empty id.
        auto matches = [] (const juce::var& candidate, const juce::Identifier& key, const juce::String& id)
        { return id.isNotEmpty() && candidate.getProperty (key, {}).toString().equalsIgnoreCase (id); };

        for (const auto& candidate : *list)
        {
            // Either id is enough and list order decides: an earlier entry that matches by image
            // wins over a later one that matches by hrtf_id.
            if (matches (candidate, StateKeys::hrtf_id, hrtfId) || matches (candidate, StateKeys::img_id, imageId))
            {
                entry = candidate;
                break;
            }
        }
    }
    else
    {
        entry = list->getLast();
    }

    // The entry is still void here when no recovery id matched.
    if (! isJsonObject (entry))
        return target;

    target.found = true;
    target.url = entry.getProperty ("hrtf_url", {}).toString();
    target.id = entry.getProperty (StateKeys::hrtf_id, {}).toString();
    target.altSavePath = state[StateKeys::TEMP_HRTFAltSavePath].toString();
    return target;
}
} // namespace

double computeDownloadProgress (juce::int64 total, juce::int64 remaining) noexcept
{
    if (total <= 0)
        return 0.0;

    // The clamp keeps the result within 0 and 1: total 200 with 50 remaining gives 0.75, and a
    // negative remainder gives 1.0.
    return 1.0 - (double) juce::jlimit ((juce::int64) 0, total, remaining) / (double) total;
}

void setDownloadAttemptSleeper (AttemptSleeper sleeper)
{
    auto& slot = getSleeperSlot();
    const std::scoped_lock lock (slot.lock);
    slot.sleeper = std::move (sleeper);
}

bool pauseBeforeNextAttempt (int milliseconds, const std::atomic<bool>* cancel)
{
    // The sleeper is copied under the lock and called after its release, so a long pause does not
    // block setDownloadAttemptSleeper, and a sleeper may itself call that function without
    // deadlock.
    AttemptSleeper sleeper;

    {
        auto& slot = getSleeperSlot();
        const std::scoped_lock lock (slot.lock);
        sleeper = slot.sleeper;
    }

    return sleeper ? sleeper (milliseconds, cancel) : sleepUnlessAborted (milliseconds, cancel);
}

bool isCompleteDownload (const DownloadResult& result) noexcept
{
    // Without an announced length nothing shows whether the body was cut short, so such a reply
    // does not count as complete.
    return result.status >= 200 && result.status < 300 && result.announcedLength >= 1
           && result.size == result.announcedLength;
}

DownloadResult downloadToMemoryWithProgress (const juce::String& url, std::atomic<double>* progress,
                                             std::atomic<juce::int64>* total, std::atomic<juce::int64>* remaining,
                                             const std::atomic<bool>* cancel, juce::int64 maximumBytes)
{
    // Clears the figures of an earlier download before the first request goes out.
    store (total, 0);
    store (remaining, 0);

    HttpRequest request;
    request.url = upgradeToHttps (url, false, getWebServiceSettings().allowInsecureLoopback);
    request.maximumBytes = maximumBytes;
    request.cancel = cancel;
    request.totalTimeoutMs = 600000;

    // With 1000 bytes announced and 250 received, left is 750 and progress 0.25. With no announced
    // length both counters show 0 and progress stays at 0.0.
    request.progress = [&] (juce::int64 received, juce::int64 announced)
    {
        const auto left = announced >= 0 ? announced - received : -1;
        store (total, announced);
        store (remaining, left);

        if (progress != nullptr)
            progress->store (computeDownloadProgress (announced, left));
    };

    DownloadResult result;
    HttpResponse response;

    for (int attempt = 0; attempt < maximumAttempts; ++attempt)
    {
        const auto isLast = attempt == maximumAttempts - 1;
        request.acceptHeaders = acceptLengthOrLastAttempt (isLast);

        response = performHttpRequest (request);

        // Another attempt could not change either outcome, so both end the loop at once.
        if (response.outcome == HttpResponse::Outcome::cancelled
            || response.outcome == HttpResponse::Outcome::refusedAddress)
            break;

        const auto usable = response.isSuccess();

        if (usable && response.announcedLength > 0)
            break;

        // A usable reply without a length skips this pause and goes straight to the next attempt.
        // A false result from the pause ends the loop, and no pause follows the last attempt, so
        // one download waits at most four times.
        if (! usable && ! isLast && ! pauseBeforeNextAttempt (1000, cancel))
            break;
    }

    result.status = response.status;
    result.announcedLength = response.hasReply() ? response.announcedLength : -1;

    // The status and announced length are already set, so the caller can still see why there are
    // no bytes.
    if (! response.isSuccess())
        return result;

    result.bytes.append (response.body.data(), response.body.size());
    result.size = (juce::int64) response.body.size();

    // Needed when no length was announced, since the callback then reported only 0.0.
    if (progress != nullptr)
        progress->store (1.0);

    return result;
}

DownloadResult downloadToMemory (const juce::String& url, std::atomic<double>* progress, juce::int64 maximumBytes)
{
    std::atomic<juce::int64> total { 0 }, remaining { 0 };
    return downloadToMemoryWithProgress (url, progress, &total, &remaining, nullptr, maximumBytes);
}

ApiResultCode downloadHrtfFile (PullReason reason, juce::ValueTree state, std::atomic<double>* progress,
                                StatusTextCallback statusText, juce::DynamicObject* targetRecord)
{
    // The lambda copies the tree handle, which refers to the same shared tree; the lookup must run
    // on the message thread. An empty result means it did not run.
    const auto target = callOnMessageThread<HrtfTarget> ([reason, state, targetRecord]
                                                         { return findHrtfTarget (reason, state, targetRecord); });

    if (! target.has_value() || ! target->found || target->url.isEmpty())
        return ApiResultCode::DownloadFailed;

    juce::File file;

    if (target->altSavePath.isNotEmpty())
    {
        // The run-time override is set locally; it may name any absolute path.
        if (! juce::File::isAbsolutePath (target->altSavePath))
            return ApiResultCode::SaveFailed;

        file = juce::File (target->altSavePath);
    }
    else
    {
        // The id comes from the service: it becomes a file name only as a plain name.
        if (! AppPaths::isPlainFileName (target->id))
        {
            writeLogLine ("HRTF download", "refused an hrtf_id that is not a plain file name");
            return ApiResultCode::DownloadFailed;
        }

        file = AppPaths::getDataFolder().getChildFile (target->id);
    }

    // Existence alone decides. This relies on the save below, which puts a file under this name
    // only once the whole body has arrived.
    if (file.existsAsFile())
        return ApiResultCode::Success;

    const auto url = upgradeToHttps (target->url, true, getWebServiceSettings().allowInsecureLoopback);
    auto download = downloadToMemory (url, progress);

    // The second download replaces the first result entirely; nothing is resumed or joined.
    if (! isCompleteDownload (download) && ! isWebWorkAborted())
        download = downloadToMemory (url, progress);

    if (! isCompleteDownload (download))
    {
        report (statusText, localise ("FTUI_ERROR_CANT_DOWNLOAD_SOFA"));
        return ApiResultCode::DownloadFailed;
    }

    if (! AppPaths::writeFileAtomically (file, download.bytes.getData(), download.bytes.getSize()))
    {
        report (statusText, localise ("FTUI_ERROR_CANT_SAVE_SOFA"));
        return ApiResultCode::SaveFailed;
    }

    return ApiResultCode::Success;
}

juce::String getUserHeadphoneEq (const juce::ValueTree& state)
{
    return getCurrentUserProperty (state, StateKeys::headphone_eq).toString();
}

} // namespace ambiro
