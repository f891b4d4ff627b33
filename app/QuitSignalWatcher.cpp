/*
 * Carries SIGTERM and SIGINT out of signal context through a pipe. The constructor opens the pipe,
 * starts a thread that blocks reading it and then installs onSignal, which writes one byte per
 * signal. The thread answers a quit byte with deliver(), which runs the quit handler or keeps the
 * request pending. The mutex guards the handler and both flags, since the watcher thread and
 * callers share them.
 */
#include "app/QuitSignalWatcher.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace ambiro
{
namespace
{
// A signal handler may only do async-signal-safe work: it writes one byte into a pipe.
std::atomic<int> signalPipe { -1 };
std::atomic<QuitSignalWatcher*> instance { nullptr };

constexpr char quitByte = 'q';
constexpr char stopByte = 's';

void onSignal (int)
{
    // The write may change errno, and the interrupted code may be about to read its own value.
    const auto savedErrno = errno;

    if (const int fd = signalPipe.load(); fd >= 0)
    {
        const char byte = quitByte;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}

struct sigaction previousTerm
{
}, previousInt {};
} // namespace

QuitSignalWatcher::QuitSignalWatcher()
{
    // On failure the descriptors stay -1, which makes the destructor and installHandlers() return
    // early, and the signals keep their earlier actions.
    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
        return;

    signalPipe = pipeFds[1];
    instance = this;

    watcher = std::thread (
        [this]
        {
            for (;;)
            {
                char byte = 0;
                const auto got = ::read (pipeFds[0], &byte, 1);

                if (got < 0 && errno == EINTR)
                    continue;

                if (got != 1 || byte == stopByte)
                    return;

                deliver();
            }
        });

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousTerm);
    ::sigaction (SIGINT, &action, &previousInt);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (pipeFds[0] < 0)
        return;

    ::sigaction (SIGTERM, &previousTerm, nullptr);
    ::sigaction (SIGINT, &previousInt, nullptr);
    signalPipe = -1;
    instance = nullptr;

    const char byte = stopByte;
    // The pipe keeps byte order, so quit bytes written earlier are still delivered before the
    // thread stops.
    [[maybe_unused]] const auto written = ::write (pipeFds[1], &byte, 1);

    if (watcher.joinable())
        watcher.join();

    ::close (pipeFds[0]);
    ::close (pipeFds[1]);
}

QuitSignalWatcher* QuitSignalWatcher::getInstance() noexcept
{
    return instance.load();
}

void QuitSignalWatcher::installHandlers()
{
    if (pipeFds[0] < 0)
        return;

    struct sigaction action
    {
    };
    // The old actions are not saved here, so the destructor still restores those the constructor
    // found.
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, nullptr);
    ::sigaction (SIGINT, &action, nullptr);
}

void QuitSignalWatcher::setQuitHandler (std::function<void()> handler)
{
    bool deliverNow = false;

    {
        const std::lock_guard<std::mutex> guard (lock);
        onQuit = std::move (handler);
        deliverNow = std::exchange (pending, false) && onQuit != nullptr && ! ignoring;
    }

    if (deliverNow)
        deliver();
}

void QuitSignalWatcher::ignoreFurtherRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    ignoring = true;
    onQuit = nullptr;
}

void QuitSignalWatcher::deliver()
{
    std::function<void()> handler;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (ignoring)
            return;

        if (onQuit == nullptr)
        {
            pending = true;
            return;
        }

        // Copied so that it runs without the lock: a handler that calls ignoreFurtherRequests()
        // would otherwise deadlock.
        handler = onQuit;
    }

    handler();
}

} // namespace ambiro
