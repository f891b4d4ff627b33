#pragma once

#include <atomic>

namespace ambiro
{

/** The retry of a failed background profile update: about an hour of the
    owner's one-second timer ticks, and at most a few updates started that way.

    The owner runs the timer; this counts. Message thread for arm, tick and
    takeAttempt; the readers may run on any thread.
*/
class ProfileUpdateRetry
{
public:
    static constexpr int retryAfterTicks = 3600;
    static constexpr int maxRetryUpdates = 15;

    /** A failure: true when this arms the retry, false when it is armed
        already (the hour then runs on).
    */
    bool arm() noexcept
    {
        if (armed.exchange (true))
            return false;

        ticks.store (0);
        return true;
    }

    void disarm() noexcept { armed.store (false); }

    /** One second: true, and disarmed, once the hour is up. */
    bool tick() noexcept
    {
        if (ticks.load() <= retryAfterTicks)
        {
            ++ticks;
            return false;
        }

        armed.store (false);
        return true;
    }

    /** Counts an update the retry starts: false once it has started its share. */
    bool takeAttempt() noexcept
    {
        if (attempts.load() >= maxRetryUpdates)
            return false;

        ++attempts;
        return true;
    }

    bool isArmed() const noexcept { return armed.load(); }
    int getTicks() const noexcept { return ticks.load(); }
    int getAttempts() const noexcept { return attempts.load(); }

private:
    std::atomic<int> ticks { 0 };
    std::atomic<bool> armed { false };
    std::atomic<int> attempts { 0 };
};

} // namespace ambiro
