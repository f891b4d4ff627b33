#include "audio/engine/OutputOpener.h"

namespace ambiro
{

void OutputOpener::start (Attempt newAttempt, int retries, int delayMs, Done done)
{
    stopTimer();
    attempt = std::move (newAttempt);
    remaining = juce::jmax (0, retries);

    if (done)
        waiting.insert (waiting.begin(), std::move (done));

    attemptOnce();

    // Started only when the first attempt failed and another is due.
    if (attempt)
        startTimer (juce::jmax (1, delayMs));
}

void OutputOpener::cancel()
{
    stopTimer();
    attempt = nullptr;
    waiting.clear();
}

void OutputOpener::timerCallback()
{
    attemptOnce();

    if (! attempt)
        stopTimer();
}

void OutputOpener::attemptOnce()
{
    const auto error = attempt();

    if (error.isNotEmpty() && remaining-- > 0)
        return;

    // The callers may start again from their callbacks: the list is taken first.
    stopTimer();
    attempt = nullptr;
    auto finished = std::exchange (waiting, {});

    for (auto& done : finished)
        done (error);
}

} // namespace ambiro
