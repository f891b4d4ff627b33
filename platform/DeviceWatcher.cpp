/*
 * Turns inotify events into one delayed callback. A background thread sleeps in poll until the
 * folder changes or the destructor wakes it; a matching event triggers the async update, which
 * moves to the message thread and starts the timer there, and the timer's expiry runs the
 * callback. Only the trigger crosses threads, so the callback needs no lock.
 */
#include "platform/DeviceWatcher.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace ambiro
{

/** The inotify descriptor and the thread that reads it. */
struct DeviceWatcher::Reader
{
    // A failure leaves its reason in problem and no thread running; isWatching and the destructor
    // both tell this from joinable().
    Reader (const juce::File& folder, juce::AsyncUpdater& owner)
    {
        inotifyFd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        wakeFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

        if (inotifyFd < 0 || wakeFd < 0)
        {
            problem = "cannot watch for devices: " + juce::String (std::strerror (errno));
            return;
        }

        // Nodes appear and disappear; attribute changes follow udev setting their permissions.
        const auto mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;

        if (inotify_add_watch (inotifyFd, folder.getFullPathName().toRawUTF8(), mask) < 0)
        {
            problem = "cannot watch " + folder.getFullPathName() + ": " + juce::String (std::strerror (errno));
            return;
        }

        // Started last, because run() uses both descriptors without a lock.
        thread = std::thread ([this, &owner] { run (owner); });
    }

    ~Reader()
    {
        if (thread.joinable())
        {
            const uint64_t one = 1;
            // Makes wakeFd readable and so ends the poll, which has no timeout; without it join()
            // could wait for ever. The descriptors are closed only after the thread is gone.
            [[maybe_unused]] const auto ignored = write (wakeFd, &one, sizeof (one));
            thread.join();
        }

        if (inotifyFd >= 0)
            close (inotifyFd);

        if (wakeFd >= 0)
            close (wakeFd);
    }

    void run (juce::AsyncUpdater& owner)
    {
        alignas (inotify_event) char events[4096];

        for (;;)
        {
            pollfd waits[2] = { { inotifyFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };

            if (poll (waits, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;

                return;
            }

            // Tested before the events, so a steady stream of changes cannot delay the shutdown.
            if ((waits[1].revents & POLLIN) != 0)
                return;

            const auto length = read (inotifyFd, events, sizeof (events));

            if (length <= 0)
                continue;

            for (ssize_t at = 0; at + (ssize_t) sizeof (inotify_event) <= length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events + at);

                // After a queue overflow events are lost, and a camera may be among them, so it
                // counts as a change. Events without a name have a len of 0.
                if ((event->mask & IN_Q_OVERFLOW) != 0
                    || (event->len > 0 && std::strncmp (event->name, "video", 5) == 0))
                    owner.triggerAsyncUpdate();

                // Records vary in length: the name, with its padding, follows the fixed header.
                at += (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
            }
        }
    }

    int inotifyFd = -1, wakeFd = -1;
    juce::String problem;
    std::thread thread;
};

DeviceWatcher::DeviceWatcher (const juce::File& folder, std::function<void()> onChange)
    : callback (std::move (onChange))
{
    // The base is private, so the conversion has to happen here; make_unique could not do it.
    juce::AsyncUpdater& owner = *this;
    reader = std::make_unique<Reader> (folder, owner);
}

DeviceWatcher::~DeviceWatcher()
{
    // The order matters: a running thread could trigger another update, and a pending update could
    // start the timer again.
    reader.reset();
    cancelPendingUpdate();
    stopTimer();
}

bool DeviceWatcher::isWatching() const noexcept
{
    return reader != nullptr && reader->thread.joinable();
}

juce::String DeviceWatcher::getProblem() const
{
    return reader != nullptr ? reader->problem : juce::String();
}

void DeviceWatcher::handleAsyncUpdate()
{
    // Every new change restarts the wait.
    startTimer (settleMilliseconds);
}

void DeviceWatcher::timerCallback()
{
    // JUCE timers repeat; stopping it gives one call per quiet period.
    stopTimer();

    if (callback)
        callback();
}

} // namespace ambiro
