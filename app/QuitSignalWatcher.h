#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace ambiro
{

/** Turns SIGTERM and SIGINT into an ordinary quit, from the first moment of
    the process to its last: either signal hands a quit request to the
    handler on a watcher thread (the handler posts the quit to the message
    thread), so that settings are saved and the log is closed as after any
    other quit.

    main makes the one watcher before the framework starts, so that a signal
    during the framework's start-up is kept rather than ending the process,
    and keeps it until it returns. A request that comes before the program
    has set its handler waits for it; once the program is quitting, further
    requests are dropped. The previous handlers come back on destruction.

    Construction and destruction: main thread. The rest: message thread.
*/
class QuitSignalWatcher
{
public:
    QuitSignalWatcher();
    ~QuitSignalWatcher();

    /** The watcher main made, or null (in tests). */
    static QuitSignalWatcher* getInstance() noexcept;

    /** Installs the signal handlers again: the framework puts its own SIGINT
        handler in place when it starts, which would end the message loop
        without the program's quit.
    */
    void installHandlers();

    /** Where quit requests go from now on. A request that came while there
        was no handler is handed on at once.
    */
    void setQuitHandler (std::function<void()> handler);

    /** The program is quitting: later requests change nothing. */
    void ignoreFurtherRequests();

private:
    void deliver();

    std::mutex lock;
    std::function<void()> onQuit;
    bool pending = false, ignoring = false;

    std::thread watcher;
    int pipeFds[2] { -1, -1 };

    QuitSignalWatcher (const QuitSignalWatcher&) = delete;
    QuitSignalWatcher& operator= (const QuitSignalWatcher&) = delete;
};

} // namespace ambiro
