#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace ambiro
{

/** Opens the headphones in a few attempts spaced by a timer, so that the
    message thread keeps running its messages between two attempts instead of
    sleeping through them.

    The first attempt is made at once; when it succeeds the callers hear of it
    before start() returns. Message thread only.
*/
class OutputOpener : private juce::Timer
{
public:
    /** One attempt: an empty string when the device opened, else the error. */
    using Attempt = std::function<juce::String()>;

    /** Hears the last attempt's error (empty when one opened). */
    using Done = std::function<void (const juce::String& error)>;

    OutputOpener() = default;
    ~OutputOpener() override { cancel(); }

    /** Makes the first attempt now and up to `retries` more, `delayMs` apart.
        A start while attempts are pending replaces them; everyone waiting
        hears of the new attempts' result, the latest caller first.
    */
    void start (Attempt attempt, int retries, int delayMs, Done done);

    /** Drops the pending attempts; nobody waiting hears of them. */
    void cancel();

    bool isPending() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;
    void attemptOnce();

    Attempt attempt;
    int remaining = 0;
    std::vector<Done> waiting;

    JUCE_DECLARE_NON_COPYABLE (OutputOpener)
};

} // namespace ambiro
