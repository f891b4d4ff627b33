#pragma once

#include <functional>
#include <thread>

namespace ambiro
{

/** Turns SIGTERM and SIGINT into an ordinary quit: while it exists, either
    signal runs the callback on a watcher thread (the callee posts the quit to
    the message thread), so that settings are saved and the log is closed as
    after any other quit. The previous handlers are restored on destruction.
*/
class QuitSignalWatcher
{
public:
    explicit QuitSignalWatcher (std::function<void()> onQuitSignal);
    ~QuitSignalWatcher();

private:
    std::function<void()> onQuitSignal;
    std::thread watcher;
    int pipeFds[2] { -1, -1 };

    QuitSignalWatcher (const QuitSignalWatcher&) = delete;
    QuitSignalWatcher& operator= (const QuitSignalWatcher&) = delete;
};

} // namespace ambiro
