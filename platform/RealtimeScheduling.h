#pragma once

#include <juce_core/juce_core.h>

namespace ambiro
{

/** Real-time scheduling for the audio threads.

    JUCE's highest thread priority is still an ordinary time-shared thread on
    Linux: a game that loads every core then delays the audio. The threads
    that move audio (the output thread, the sound-server loops of the output
    and the capture) ask for round-robin real-time scheduling: directly when
    the process may (root, CAP_SYS_NICE or an rtprio limit), else through
    rtkit on the system bus as PipeWire's clients do, else they stay at
    normal priority and say so once in the log.
*/
namespace RealtimeScheduling
{
/** The priority asked for: the lowest real-time one, which is above every
    ordinary thread yet below the sound server's own.
*/
inline constexpr int priority = 1;

enum class Outcome
{
    direct,
    rtkit,
    none
};

/** Starts a thread real-time when the process may, through
    juce::Thread::startRealtimeThread; otherwise starts it at the highest
    ordinary priority and returns false: the thread should then call
    makeCurrentThreadRealtime() itself (rtkit needs the thread's own id).
*/
bool startRealtimeThread (juce::Thread& thread);

/** Makes the calling thread real-time: directly, else through rtkit. When
    neither is allowed, one line goes to the log (once per process).
*/
Outcome makeCurrentThreadRealtime();

/** True when the calling thread runs with a real-time policy. */
bool isCurrentThreadRealtime();

/** The rtkit request alone (for tests and the fallback above). */
bool requestRealtimeFromRtkit (int threadId, int wantedPriority);
} // namespace RealtimeScheduling

} // namespace ambiro
