/*
 * Runs a PulseAudio context on its own loop thread, tracks its progress and retries it after a
 * loss. The loop's lock guards the context, the reconnect timer and the two flags; a separate
 * mutex guards a copy of the connection state, so that waiters need not hold the loop. State
 * changes arrive in handleStateChange(), which runs the owner's hooks, arms the timer on failure
 * and then wakes the waiters. When the timer fires, the old context is dropped and a new one
 * started.
 */
#include "platform/PulseSession.h"

#include "platform/RealtimeScheduling.h"

namespace ambiro
{

namespace
{
constexpr pa_usec_t reconnectIntervalUs = 1000 * 1000;

// Unconnected counts as settled, so waiting before connect() returns false at once instead of
// sitting out the time-out.
bool isSettled (pa_context_state_t state) noexcept
{
    return state == PA_CONTEXT_READY || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED
           || state == PA_CONTEXT_UNCONNECTED;
}
} // namespace

PulseSession::PulseSession (const juce::String& name, bool shouldReconnect, bool realtimeLoop)
    : clientName (name), reconnect (shouldReconnect)
{
    mainloop = pa_threaded_mainloop_new();

    if (mainloop != nullptr)
        pa_threaded_mainloop_set_name (mainloop, name.toRawUTF8());

    if (mainloop != nullptr && pa_threaded_mainloop_start (mainloop) < 0)
    {
        // A null mainloop marks a session that has no loop: connect() then returns false and the
        // destructor has nothing to undo.
        pa_threaded_mainloop_free (mainloop);
        mainloop = nullptr;
    }

    if (mainloop != nullptr && realtimeLoop)
    {
        // Queued with the loop locked (the loop's event list is not thread-safe);
        // the request itself runs on the loop's thread without the lock.
        const ScopedLock lock (*this);
        pa_threaded_mainloop_once_unlocked (
            mainloop, [] (pa_threaded_mainloop*, void*) { RealtimeScheduling::makeCurrentThreadRealtime(); }, nullptr);
    }
}

PulseSession::~PulseSession()
{
    if (mainloop == nullptr)
        return;

    {
        const ScopedLock lock (*this);
        shuttingDown = true;

        if (reconnectEvent != nullptr)
        {
            pa_threaded_mainloop_get_api (mainloop)->time_free (reconnectEvent);
            reconnectEvent = nullptr;
        }

        dropContext();
    }

    // Stopping joins the loop thread, which may need the lock to finish, so the scope above has
    // released it by now.
    pa_threaded_mainloop_stop (mainloop);
    pa_threaded_mainloop_free (mainloop);
}

bool PulseSession::connect (int timeoutMs)
{
    if (mainloop == nullptr || isLoopThread())
        return false;

    {
        const ScopedLock lock (*this);

        if (context == nullptr)
            startContext();
    }

    return waitUntilReady (timeoutMs);
}

bool PulseSession::waitUntilReady (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (stateMutex);
    stateCondition.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return isSettled (mirroredState); });
    return mirroredState == PA_CONTEXT_READY;
}

bool PulseSession::isLoopThread() const
{
    return mainloop != nullptr && pa_threaded_mainloop_in_thread (mainloop) != 0;
}

PulseSession::ScopedLock::ScopedLock (const PulseSession& session) : mainloop (session.mainloop)
{
    jassert (! session.isLoopThread());
    pa_threaded_mainloop_lock (mainloop);
}

PulseSession::ScopedLock::~ScopedLock()
{
    pa_threaded_mainloop_unlock (mainloop);
}

void PulseSession::signal() const
{
    pa_threaded_mainloop_signal (mainloop, 0);
}

void PulseSession::finishSuccess (pa_context*, int success, void* userData)
{
    static_cast<Pending<bool>*> (userData)->finish (success != 0);
}

// Called with the loop locked.
void PulseSession::startContext()
{
    auto* api = pa_threaded_mainloop_get_api (mainloop);
    context = pa_context_new (api, clientName.toRawUTF8());

    if (context == nullptr)
    {
        scheduleReconnect();
        return;
    }

    {
        // Set before connecting: written later, it could cover a failure already recorded and
        // leave waiters to time out.
        const std::lock_guard<std::mutex> lock (stateMutex);
        mirroredState = PA_CONTEXT_CONNECTING;
    }

    pa_context_set_state_callback (context, stateCallback, this);

    // An immediate refusal may not reach the state callback, so the state is read here as well. If
    // both happen, the timer is still armed only once.
    if (pa_context_connect (context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        handleStateChange();
}

// Called with the loop locked.
void PulseSession::dropContext()
{
    if (context != nullptr)
    {
        // Cleared first, because disconnecting changes the state and would otherwise re-enter
        // handleStateChange() and count as a loss.
        pa_context_set_state_callback (context, nullptr, nullptr);
        pa_context_disconnect (context);
        pa_context_unref (context);
        context = nullptr;
    }

    const std::lock_guard<std::mutex> lock (stateMutex);
    mirroredState = PA_CONTEXT_FAILED;
    stateCondition.notify_all();
}

// Called with the loop locked.
void PulseSession::scheduleReconnect()
{
    if (! reconnect || shuttingDown || reconnectEvent != nullptr)
        return;

    timeval when {};
    pa_timeval_add (pa_gettimeofday (&when), reconnectIntervalUs);
    reconnectEvent = pa_threaded_mainloop_get_api (mainloop)->time_new (pa_threaded_mainloop_get_api (mainloop), &when,
                                                                        reconnectCallback, this);
}

void PulseSession::reconnectCallback (pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userData)
{
    auto& session = *static_cast<PulseSession*> (userData);
    api->time_free (event);
    // Cleared before the new attempt, so that startContext() can arm another timer if this one
    // fails too.
    session.reconnectEvent = nullptr;

    if (! session.shuttingDown)
    {
        session.dropContext();
        session.startContext();
    }
}

void PulseSession::stateCallback (pa_context*, void* userData)
{
    static_cast<PulseSession*> (userData)->handleStateChange();
}

// Runs on the loop thread (or with the loop locked).
void PulseSession::handleStateChange()
{
    const auto state = pa_context_get_state (context);

    if (state == PA_CONTEXT_READY)
    {
        wasReady = true;

        // Runs before the state is mirrored, so a caller held in waitUntilReady() goes on only
        // after the hook has finished.
        if (onReady)
            onReady (context);
    }
    else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
    {
        // Retries that fail one after another report no loss, since wasReady is set only by a
        // ready state.
        if (wasReady && onLost)
            onLost();

        wasReady = false;
        scheduleReconnect();
    }

    const std::lock_guard<std::mutex> lock (stateMutex);
    mirroredState = state;
    stateCondition.notify_all();
}

void closeStreamAndSession (std::unique_ptr<PulseSession>& session, pa_stream*& stream)
{
    if (session == nullptr)
        return;

    {
        const PulseSession::ScopedLock lock (*session);

        if (stream != nullptr)
        {
            // The callbacks go before the disconnect, whose own state change would otherwise still
            // reach the stream's owner.
            pa_stream_set_state_callback (stream, nullptr, nullptr);
            pa_stream_set_read_callback (stream, nullptr, nullptr);
            pa_stream_set_write_callback (stream, nullptr, nullptr);
            pa_stream_disconnect (stream);
            pa_stream_unref (stream);
            stream = nullptr;
        }
    }

    // Outside the scope above, because the lock's destructor still uses the loop that this frees.
    session.reset();
}

} // namespace ambiro
