#pragma once

#include "web/ApiTypes.h"
#include "web/WebWorkers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace ambiro
{

/** The largest SOFA file the client accepts. */
inline constexpr juce::int64 maximumSofaBytes = 64 * 1024 * 1024;

/** The fraction done of a download: 1 - remaining / total, or 0 while the
    total is unknown or zero (never NaN).
*/
double computeDownloadProgress (juce::int64 total, juce::int64 remaining) noexcept;

/** Downloads an address into memory, at most maximumBytes.

    An address beginning "http://" (in that letter case) is fetched over https.
    Up to five attempts: after one without a usable reply (none, or an error
    status) the next follows a one-second pause; after a reply that announces
    no positive length the next follows at once, and the last attempt's reply
    is read whatever it announces. While the body arrives, total and remaining
    (0 when unknown) and progress are updated about every 100 ms; progress is
    1.0 at the end. Raising the cancel flag (or aborting the web work) ends the
    transfer; what was read is returned. Any pointer may be null. Blocks;
    worker threads only.
*/
DownloadResult downloadToMemoryWithProgress (const juce::String& url, std::atomic<double>* progress,
                                             std::atomic<juce::int64>* total, std::atomic<juce::int64>* remaining,
                                             const std::atomic<bool>* cancel,
                                             juce::int64 maximumBytes = maximumSofaBytes);

/** downloadToMemoryWithProgress with counters nobody reads and no cancel flag. */
DownloadResult downloadToMemory (const juce::String& url, std::atomic<double>* progress,
                                 juce::int64 maximumBytes = maximumSofaBytes);

/** True when a download arrived whole: a successful status, a positive
    announced length, and exactly that many bytes.
*/
bool isCompleteDownload (const DownloadResult& result) noexcept;

/** Replaces the pause between download attempts (tests count the pauses). An
    empty function restores the real pause.
*/
void setDownloadAttemptSleeper (AttemptSleeper sleeper);

/** The pause between attempts, through the installed sleeper. */
bool pauseBeforeNextAttempt (int milliseconds, const std::atomic<bool>* cancel);

/** Downloads the SOFA file of the catalogue entry the reason chooses and saves
    it under the entry's `hrtf_id` in the data folder (or at
    `TEMP_HRTFAltSavePath` when that holds an absolute path).

    Reasons 0 to 3 take `hrtfs`, 4 to 6 `generic_hrtfs` of the target record
    or of the current user's; 3 and 6 take the first entry whose `hrtf_id` or
    `img_id` matches the recovery ids, the others the last entry. A file
    already there is Success without any download. The file is written
    atomically and only when the whole file arrived (one retry), so a short or
    failed download never leaves anything behind. An `hrtf_id` that is not a
    plain file name is refused (DownloadFailed). Blocks; worker threads only.
*/
ApiResultCode downloadHrtfFile (PullReason reason, juce::ValueTree state, std::atomic<double>* progress,
                                StatusTextCallback statusText, juce::DynamicObject* targetRecord = nullptr);

/** The current user's `headphone_eq`, or an empty text. Message thread. */
juce::String getUserHeadphoneEq (const juce::ValueTree& state);

} // namespace ambiro
