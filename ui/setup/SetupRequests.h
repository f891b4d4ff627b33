#pragma once

#include "web/ApiTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ambiro
{

/** Hands the results of a screen's web requests back to the screen.

    Each request the screen starts takes a number (begin). A worker's result
    is posted to the message thread and runs there only while the screen is
    still visible and the request is still the newest one: a screen that was
    left, or a request that a newer one replaced (Cancel, Back, a new scan),
    drops what arrives late. The worker never touches the screen itself.

    begin, invalidate and isCurrent: message thread. land and the status
    callback: any thread.
*/
class SetupRequests
{
public:
    explicit SetupRequests (juce::Component& screen) : safeScreen (&screen) {}

    /** Starts a new request and returns its number; every older one is void. */
    int begin() { return ++*newest; }

    /** Voids every request (the screen was hidden). */
    void invalidate() { ++*newest; }

    bool isCurrent (int request) const { return newest->load() == request; }

    /** A function that posts a result of the request; call it from any thread. */
    std::function<void (std::function<void()>)> lander (int request) const
    {
        return [screen = safeScreen, latest = newest, request] (std::function<void()> work)
        {
            juce::MessageManager::callAsync (
                [screen, latest, request, work = std::move (work)]
                {
                    if (screen != nullptr && screen->isVisible() && latest->load() == request)
                        work();
                });
        };
    }

    /** A status-text callback for the request: each text lands as above. */
    StatusTextCallback statusText (int request, std::function<void (const juce::String&)> show) const
    {
        return [land = lander (request), show] (const juce::String& text) { land ([show, text] { show (text); }); };
    }

private:
    juce::Component::SafePointer<juce::Component> safeScreen;
    std::shared_ptr<std::atomic<int>> newest = std::make_shared<std::atomic<int>> (0);
};

/** The value a progress bar shows, written by a download on a worker: the
    worker writes the atomic, a timer copies it into the bar's own value on
    the message thread while the bar is visible.
*/
class SetupProgress final : private juce::Timer
{
public:
    SetupProgress() = default;
    ~SetupProgress() override { stopTimer(); }

    std::atomic<double>* target() noexcept { return &shared; }

    /** Starts (or stops) copying; the value restarts at 0 when started. Message thread. */
    void follow (bool shouldFollow)
    {
        if (shouldFollow)
        {
            shared = 0.0;
            shown = 0.0;
            startTimer (100);
        }
        else
        {
            stopTimer();
        }
    }

    /** The value the progress bar is bound to. */
    double shown = 0.0;

private:
    void timerCallback() override { shown = shared.load(); }

    std::atomic<double> shared { 0.0 };
};

} // namespace ambiro
