#pragma once

#include "core/MessageThreadCalls.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace ambiro
{

/* Every thread of the web client runs on the program's shared workers
   (core/WorkerThreads), so that the program's shutdown can end them:
   abortWebWork makes every transfer in flight end within a fraction of a
   second and every wait for the message thread give up, and joinWebWorkers
   then waits for the threads. Nothing is ever detached.
*/

/** Runs the work on a new registered thread. Refused (false) once the web work
    has been aborted. Any thread.
*/
bool startWebWorker (std::function<void()> work);

/** Ends the web work: transfers abort, waits give up, no worker starts. Any thread. */
void abortWebWork();

/** True once abortWebWork has been called (and resumeWebWork has not). Any thread. */
bool isWebWorkAborted() noexcept;

/** Waits for every registered thread. Call after abortWebWork, from the thread
    that will not be waited for (the message thread at shutdown).
*/
void joinWebWorkers();

/** Lets web work start again after an abort (tests that abort on purpose). */
void resumeWebWork();

/** Sleeps for the time, in steps, and returns false as soon as the web work is
    aborted or the flag (when given) is raised. The attempt schedules of the
    downloads sleep through a function of this shape so that tests can count
    the pauses.
*/
bool sleepUnlessAborted (int milliseconds, const std::atomic<bool>* cancel = nullptr);

/** The pause between download attempts: sleepUnlessAborted by default. */
using AttemptSleeper = std::function<bool (int milliseconds, const std::atomic<bool>* cancel)>;

} // namespace ambiro
