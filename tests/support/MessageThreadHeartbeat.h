#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <thread>

namespace ambiro::test
{

/** Measures how long the message thread keeps work waiting: a thread of its
    own posts a beat every few milliseconds and records the longest time from
    posting to running. The message thread must be dispatching (the test pumps
    it). Used by the tests (which fail only on a hang) and the benchmarks
    (which report the figure).
*/
class MessageThreadHeartbeat
{
public:
    explicit MessageThreadHeartbeat (int intervalMs = 5)
    {
        beating = std::thread (
            [this, intervalMs]
            {
                while (! stopping.load())
                {
                    auto posted = std::make_shared<std::atomic<bool>> (false);
                    const auto sent = juce::Time::getMillisecondCounterHiRes();
                    auto alive = state;

                    juce::MessageManager::callAsync (
                        [alive, posted, sent]
                        {
                            const auto waited = juce::Time::getMillisecondCounterHiRes() - sent;
                            auto previous = alive->longest.load();

                            while (waited > previous && ! alive->longest.compare_exchange_weak (previous, waited))
                            {
                            }

                            posted->store (true);
                        });

                    // The next beat waits for this one, so a stall is one long wait.
                    while (! posted->load() && ! stopping.load())
                    {
                        const auto waited = juce::Time::getMillisecondCounterHiRes() - sent;
                        auto previous = state->longest.load();

                        if (waited > previous)
                            state->longest.compare_exchange_weak (previous, waited);

                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    }

                    std::this_thread::sleep_for (std::chrono::milliseconds (intervalMs));
                }
            });
    }

    ~MessageThreadHeartbeat() { stop(); }

    void stop()
    {
        stopping = true;

        if (beating.joinable())
            beating.join();
    }

    /** The longest a beat waited for the message thread, in milliseconds. */
    double getLongestStallMs() const { return state->longest.load(); }

private:
    struct Shared
    {
        std::atomic<double> longest { 0.0 };
    };

    std::shared_ptr<Shared> state = std::make_shared<Shared>();
    std::atomic<bool> stopping { false };
    std::thread beating;
};

} // namespace ambiro::test
