#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace ambiro
{

/** The one owner of the program's services: it builds them at start-up and
    tears them down at shutdown in a stated order, so that nothing is used
    after it went and every teardown line still reaches the log.

    Start-up, in this order (after the single-instance hand-over):
        1. the log (every later line reaches the file),
        2. the services on the state tree: head tracking, the HRTF manager.
    The application builds its window (and with it the engine) after these.

    Shutdown, in this order:
        1. head tracking stops (its camera thread writes the tree),
        2. the interface, which the caller saves and closes: the settings
           are saved, then the main window goes with the engine, whose
           devices and capture stop and whose teardown lines (run counts,
           the default output given back) are logged,
        3. the looks, now that no component uses one,
        4. the HRTF manager's workers (joined; none starts any more),
        5. the sound-server connection, which the engine used until it went,
        6. the head-tracking and resource singletons, the translations,
        7. the log, last.

    Message thread only.
*/
class AppServices final
{
public:
    AppServices() = default;

    /** Stops what is still running, in the order above. */
    ~AppServices();

    /** Start-up step 1: opens the log on the tree. */
    void openLog (juce::ValueTree state);

    /** Start-up step 2: the services that follow the tree. */
    void startServices (juce::ValueTree state);

    /** The shutdown above; closeInterface (saving the settings and closing
        the window) runs at step 2. Once only.
    */
    void stop (const std::function<void()>& closeInterface);

    bool isRunning() const noexcept { return running; }

private:
    bool running = false, servicesStarted = false;

    JUCE_DECLARE_NON_COPYABLE (AppServices)
};

} // namespace ambiro
