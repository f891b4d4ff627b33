#include "app/QuitSignalWatcher.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ambiro
{
namespace
{
// A signal handler may only do async-signal-safe work: it writes one byte into a pipe.
std::atomic<int> signalPipe { -1 };

constexpr char quitByte = 'q';
constexpr char stopByte = 's';

void onSignal (int)
{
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

QuitSignalWatcher::QuitSignalWatcher (std::function<void()> callback) : onQuitSignal (std::move (callback))
{
    if (::pipe2 (pipeFds, O_CLOEXEC) != 0)
        return;

    signalPipe = pipeFds[1];

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousTerm);
    ::sigaction (SIGINT, &action, &previousInt);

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

                if (onQuitSignal != nullptr)
                    onQuitSignal();
            }
        });
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (pipeFds[0] < 0)
        return;

    ::sigaction (SIGTERM, &previousTerm, nullptr);
    ::sigaction (SIGINT, &previousInt, nullptr);
    signalPipe = -1;

    const char byte = stopByte;
    [[maybe_unused]] const auto written = ::write (pipeFds[1], &byte, 1);

    if (watcher.joinable())
        watcher.join();

    ::close (pipeFds[0]);
    ::close (pipeFds[1]);
}

} // namespace ambiro
