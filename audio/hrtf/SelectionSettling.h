#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace ambiro
{

/** The HRTF selections that run on workers, and the callbacks waiting for
    them all to end with the outcome of the last one. Any thread.
*/
class SelectionSettling
{
public:
    using Callback = std::function<void (bool selected)>;

    /** A selection moves to a worker. */
    void begin() noexcept { ++pending; }

    /** A selection on a worker ended: the callbacks to call, when it was the last. */
    std::vector<Callback> end();

    /** Keeps the callback until the selections running end (true); false when none runs. */
    bool keepUntilSettled (const Callback& callback);

    bool isPending() const noexcept { return pending.load() > 0; }

    void noteOutcome (bool selected) noexcept { lastSucceeded.store (selected); }
    bool didLastSucceed() const noexcept { return lastSucceeded.load(); }

private:
    std::atomic<int> pending { 0 };
    std::atomic<bool> lastSucceeded { false };
    std::mutex lock; // guards callbacks
    std::vector<Callback> callbacks;
};

} // namespace ambiro
