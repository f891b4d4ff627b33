#pragma once

#include <juce_core/juce_core.h>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ambiro
{

/** A client connection to the PulseAudio server (or PipeWire's pulse
    server): one pa_context on its own pa_threaded_mainloop.

    Callers on other threads start operations with the loop locked and then
    wait without holding it, on a condition that the operation's callback
    completes, for at most a time-out; an operation that times out is
    cancelled under the loop's lock, so its callback never runs afterwards.
    Callbacks only record results and never wait.

    The server is never started on our behalf (no autospawn). With
    reconnection on, a lost connection is retried about once a second, and
    onReady runs again each time it comes back.
*/
class PulseSession
{
public:
    static constexpr int defaultTimeoutMs = 500;

    /** With `realtimeLoop`, the loop's thread asks for real-time scheduling
        as it starts (streams that carry audio run their callbacks there).
    */
    explicit PulseSession (const juce::String& clientName, bool reconnect = false, bool realtimeLoop = false);
    ~PulseSession();

    /** Runs on the loop thread, with the loop locked, each time the context
        becomes ready. Set before connect().
    */
    std::function<void (pa_context*)> onReady;

    /** Runs on the loop thread when a ready connection is lost. */
    std::function<void()> onLost;

    /** Starts connecting and waits until the context is ready or failed, or
        the time-out passes. True when ready.
    */
    bool connect (int timeoutMs = defaultTimeoutMs);

    /** True when the context is ready; waits up to the time-out while a
        connection attempt is under way.
    */
    bool waitUntilReady (int timeoutMs = defaultTimeoutMs);

    bool isLoopThread() const;

    /** Holds the loop's lock; never taken on the loop thread itself. */
    class ScopedLock
    {
    public:
        explicit ScopedLock (const PulseSession& session);
        ~ScopedLock();

    private:
        pa_threaded_mainloop* mainloop;
        JUCE_DECLARE_NON_COPYABLE (ScopedLock)
    };

    /** The context; only valid with the loop locked (or on the loop thread). */
    pa_context* getContext() const noexcept { return context; }

    pa_threaded_mainloop* getMainloop() const noexcept { return mainloop; }

    /** Wakes threads waiting in pa_threaded_mainloop_wait (stream users). */
    void signal() const;

    /** The result an operation's callback hands to its waiting caller. */
    template <typename Value>
    class Pending
    {
    public:
        void finish (Value result)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            value = std::move (result);
            done = true;
            condition.notify_all();
        }

        Value& getValue() noexcept { return value; }

        bool waitFor (int timeoutMs)
        {
            std::unique_lock<std::mutex> lock (mutex);
            return condition.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return done; });
        }

        bool isDone()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return done;
        }

    private:
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        Value value {};
    };

    /** Starts an operation with the loop locked and waits for its result.
        `start` receives the context and the Pending to pass as the callback's
        user data, and returns the operation (null when it could not start).
        No value on failure, time-out or lost connection.
    */
    template <typename Value, typename Start>
    std::optional<Value> run (Start&& start, int timeoutMs = defaultTimeoutMs)
    {
        if (isLoopThread() || ! waitUntilReady (timeoutMs))
            return std::nullopt;

        Pending<Value> pending;
        pa_operation* operation = nullptr;

        {
            const ScopedLock lock (*this);

            if (context == nullptr || pa_context_get_state (context) != PA_CONTEXT_READY)
                return std::nullopt;

            operation = start (context, &pending);
        }

        if (operation == nullptr)
            return std::nullopt;

        pending.waitFor (timeoutMs);

        {
            const ScopedLock lock (*this);

            if (! pending.isDone())
                pa_operation_cancel (operation);

            pa_operation_unref (operation);
        }

        if (! pending.isDone())
            return std::nullopt;

        return std::move (pending.getValue());
    }

    /** A callback for operations that report success (pa_context_success_cb_t). */
    static void finishSuccess (pa_context*, int success, void* userData);

private:
    void startContext();
    void dropContext();
    void scheduleReconnect();
    void handleStateChange();

    static void stateCallback (pa_context*, void* userData);
    static void reconnectCallback (pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userData);

    const juce::String clientName;
    const bool reconnect;

    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    pa_time_event* reconnectEvent = nullptr;
    bool wasReady = false;
    bool shuttingDown = false;

    // The connection's progress, mirrored for waiters that do not hold the loop.
    std::mutex stateMutex;
    std::condition_variable stateCondition;
    pa_context_state_t mirroredState = PA_CONTEXT_UNCONNECTED;

    JUCE_DECLARE_NON_COPYABLE (PulseSession)
};

/** Ends a stream and the session it was made on: the stream's callbacks are
    cleared, it is disconnected and released, and the session's loop thread
    stops, so that no callback is running when this returns. Both are left
    empty; either may be empty already.
*/
void closeStreamAndSession (std::unique_ptr<PulseSession>& session, pa_stream*& stream);

} // namespace ambiro
