/*
 * Decides at start-up whether this process becomes the running instance or passes its request to
 * one that already runs. An exclusive file lock settles the role, and a socket beside it carries a
 * short exchange: "show" one way, "ok" back. claim() either takes the lock and starts a listener
 * thread, or connects as a client and waits for the reply. The thread and the destructor share the
 * listening descriptor and the stop flag, so the thread is joined before anything is closed.
 */
#include "app/InstanceHandover.h"

#include "core/AppPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ambiro
{
namespace
{
constexpr const char* showRequest = "show\n";
constexpr const char* showReply = "ok\n";
constexpr int replyTimeoutMs = 3000;
constexpr int connectTimeoutMs = 3000;

bool makeAddress (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    address = {};
    address.sun_family = AF_UNIX;

    // The terminating null must fit too: with Linux's 108-byte sun_path, a path of 107 characters
    // passes and one of 108 is refused.
    if (path.size() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

/** Reads up to size bytes or until a line end, waiting at most timeoutMs in total. */
std::string readLine (int fd, size_t size, int timeoutMs)
{
    std::string text;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (text.size() < size && text.find ('\n') == std::string::npos)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            break;

        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, (int) (deadline - now)) <= 0)
            break;

        char c = 0;

        if (::read (fd, &c, 1) != 1)
            break;

        text.push_back (c);
    }

    return text;
}

bool writeAll (int fd, const char* text)
{
    const auto length = std::strlen (text);
    // MSG_NOSIGNAL turns a peer that has already gone into a false result instead of a SIGPIPE,
    // which would end the process by default.
    return ::send (fd, text, length, MSG_NOSIGNAL) == (ssize_t) length;
}

bool isSameUser (int connection)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);

    return ::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
           && credentials.uid == ::getuid();
}
} // namespace

juce::File InstanceHandover::getDefaultRuntimeFolder()
{
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

    if (juce::File::isAbsolutePath (runtime) && juce::File (runtime).isDirectory())
        return juce::File (runtime);

    // The data folder is private to the user too, so a stranger cannot take the socket's name.
    return AppPaths::getDataFolder();
}

InstanceHandover::InstanceHandover (juce::File runtimeFolder, const juce::String& key)
    : lockFile (runtimeFolder.getChildFile ("ambiro-" + key + ".lock"))
    , socketFile (runtimeFolder.getChildFile ("ambiro-" + key + ".sock"))
{
}

// The socket file is removed while the lock is still held; otherwise a new instance could take the
// lock and bind, and lose its fresh socket to this unlink.
InstanceHandover::~InstanceHandover()
{
    stopping = true;

    if (listener.joinable())
        listener.join();

    if (listenFd >= 0)
    {
        ::close (listenFd);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }

    if (lockFd >= 0)
        ::close (lockFd); // releases the lock
}

InstanceHandover::Role InstanceHandover::claim (std::function<void()> callback)
{
    lockFd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    // LOCK_NB makes a taken lock fail at once. The kernel drops the lock when its holder dies, so
    // a crash leaves no stale claim.
    if (lockFd >= 0 && ::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
    {
        // Stored before the thread starts, because serve() reads it there without a mutex.
        onAnotherStart = std::move (callback);

        // Without a socket this instance still runs alone; later starts then fail to hand over.
        if (bindAndListen())
            listener = std::thread ([this] { listen(); });

        return Role::primary;
    }

    if (lockFd >= 0)
    {
        ::close (lockFd);
        lockFd = -1;
    }

    return askRunningInstanceToShow() ? Role::handedOver : Role::failed;
}

bool InstanceHandover::bindAndListen()
{
    sockaddr_un address;

    if (! makeAddress (socketFile, address))
        return false;

    // Holding the lock proves that any socket file left here belongs to a dead instance.
    ::unlink (address.sun_path);

    // Non-blocking, so that accept4 cannot hang when a client leaves between poll and accept,
    // which would keep the destructor waiting in join.
    listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    if (listenFd < 0)
        return false;

    if (::bind (listenFd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0 || ::listen (listenFd, 4) != 0)
    {
        ::close (listenFd);
        listenFd = -1;
        return false;
    }

    return true;
}

bool InstanceHandover::askRunningInstanceToShow() const
{
    sockaddr_un address;

    if (! makeAddress (socketFile, address))
        return false;

    // The running instance may still be starting: retry until its socket answers.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) connectTimeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd < 0)
            return false;

        // Connecting succeeds once the other side listens, even before it accepts. From then on
        // there is one try only: a missing or wrong reply ends the attempt without a retry.
        if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0)
        {
            const bool answered = writeAll (fd, showRequest) && readLine (fd, 8, replyTimeoutMs) == showReply;
            ::close (fd);
            return answered;
        }

        ::close (fd);
        juce::Thread::sleep (50);
    }

    return false;
}

void InstanceHandover::listen()
{
    while (! stopping)
    {
        pollfd p { listenFd, POLLIN, 0 };

        // The 100 ms limit bounds how long an idle listener takes to notice the stop flag.
        if (::poll (&p, 1, 100) <= 0)
            continue;

        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
        {
            serve (connection);
            ::close (connection);
        }
    }
}

// Connections are served one at a time, and a silent client holds the thread for up to 3000 ms.
// The reply follows the callback, so "ok" tells the other process that the callback has returned.
void InstanceHandover::serve (int connection)
{
    if (! isSameUser (connection))
        return;

    if (readLine (connection, 8, replyTimeoutMs) != showRequest)
        return;

    if (onAnotherStart != nullptr)
        onAnotherStart();

    writeAll (connection, showReply);
}

} // namespace ambiro
