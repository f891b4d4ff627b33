#include "ui/toolkit/WebView2Component.h"

#include "ui/toolkit/RetiredEmbeds.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace ambiro
{
namespace
{
bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

/** The host of an address of the form scheme://host[:port]/... */
juce::String hostOf (const juce::String& address)
{
    const auto rest = address.fromFirstOccurrenceOf ("://", false, false);
    const auto authority = rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
    const auto hostAndPort = authority.fromLastOccurrenceOf ("@", false, false);
    if (hostAndPort.startsWith ("["))
        return hostAndPort.upToFirstOccurrenceOf ("]", true, false);
    return hostAndPort.upToFirstOccurrenceOf (":", false, false);
}

/** Set once a browser process ended before it showed its window: the
    runtime is there on paper but does not start here. */
std::atomic<bool> browserFailedToStart { false };

/** The argument with which this executable runs the framework's WebKit side
    (the framework's application start and the test main look for it). */
constexpr const char* childArgument = "--juce-gtkwebkitfork-child";

/** The descriptors the child finds its two pipe ends on. */
constexpr int childReadFd = 3, childWriteFd = 4;

/** Longest message accepted from the child: its messages are an address or an error text. */
constexpr size_t maxMessageBytes = 1 << 20;

void closeFd (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

/** Ends the child and closes its pipes on a thread of its own, so that the
    interface never waits for it. The framework's child takes no quit request
    reliably (one that arrives before its GTK loop runs is lost) and keeps no
    data worth a graceful end: it is terminated, and killed if it lingers. */
void retireChild (pid_t pid, int toChild, int fromChild)
{
    ::kill (pid, SIGTERM);
    std::thread (
        [pid, toChild, fromChild]() mutable
        {
            int status = 0;
            bool gone = false;
            for (int i = 0; i < 20 && ! gone; ++i)
            {
                gone = ::waitpid (pid, &status, WNOHANG) == pid;
                if (! gone)
                    std::this_thread::sleep_for (std::chrono::milliseconds (50));
            }
            if (! gone)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, &status, 0);
            }
            closeFd (toChild);
            closeFd (fromChild);
        })
        .detach();
}
} // namespace

/** The framework's WebKit side (a GTK plug holding a WebKit view) run in a
    child process started from this executable, and embedded here through
    XEmbed. The two sides speak the framework's pipe protocol: the child first
    writes its plug's window id, then messages of a native size_t length
    followed by that many bytes of JSON, each way.

    Unlike the framework's own browser on this platform, nothing here waits on
    the message thread: the reading thread sleeps in poll until the child
    writes, posts what it reads, and never waits for it to be handled; the
    window id arrives the same way, so a slow WebKit start-up never holds up
    the interface, and a child that ends is noticed (end of file) and reported.
    The child is started by exec, never by a bare fork of this multi-threaded
    process, and sees only its own two pipe ends.
*/
class WebView2Component::Browser final
    : public juce::Component
    , private juce::Thread
{
public:
    explicit Browser (WebView2Component& ownerToUse) : juce::Thread ("browser pipe"), owner (ownerToUse)
    {
        setOpaque (true);
        // The pipe thread copies this; made here, since the framework builds a
        // component's weak reference on first use without a lock.
        safeThis = this;
        if (launch())
            startThread();
    }

    ~Browser() override
    {
        isLost = true; // nothing is reported from here on
        if (isThreadRunning())
        {
            signalThreadShouldExit();
            const char wakeByte = 0;
            [[maybe_unused]] const auto written = ::write (wake[1], &wakeByte, 1);
            stopThread (5000);
        }
        RetiredEmbeds::retire (std::move (embed));

        if (child > 0)
        {
            retireChild (child, toChild, fromChild);
            toChild = fromChild = -1;
        }
        closeFd (toChild);
        closeFd (fromChild);
        closeFd (wake[0]);
        closeFd (wake[1]);
    }

    void goToURL (const juce::String& address)
    {
        auto* params = new juce::DynamicObject();
        params->setProperty ("url", address);
        send ("goToURL", juce::var (params));
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    void resized() override
    {
        if (embed != nullptr)
            embed->setBounds (getLocalBounds());
    }

private:
    bool launch()
    {
        int toChildPipe[2], fromChildPipe[2];
        if (::pipe2 (toChildPipe, O_CLOEXEC) != 0)
            return false;
        if (::pipe2 (fromChildPipe, O_CLOEXEC) != 0 || ::pipe2 (wake, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            for (auto fd : { toChildPipe[0], toChildPipe[1], fromChildPipe[0], fromChildPipe[1] })
                if (fd >= 0)
                    ::close (fd);
            return false;
        }

        // Everything the child runs is prepared before the fork: between fork
        // and exec only async-signal-safe calls are allowed.
        const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const juce::StringArray arguments { executable, childArgument, juce::String (childReadFd),
                                            juce::String (childWriteFd), userAgent };
        std::vector<const char*> argv;
        for (const auto& a : arguments)
            argv.push_back (a.toRawUTF8());
        argv.push_back (nullptr);
        const auto parent = ::getpid();

        const auto pid = ::fork();
        if (pid == 0)
        {
            // Ends with this process, so that no WebKit is left behind a crash.
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit (1);

            const int readEnd = ::fcntl (toChildPipe[0], F_DUPFD, 10);
            const int writeEnd = ::fcntl (fromChildPipe[1], F_DUPFD, 10);
            if (readEnd < 0 || writeEnd < 0 || ::dup2 (readEnd, childReadFd) < 0 || ::dup2 (writeEnd, childWriteFd) < 0)
                ::_exit (1);
            ::syscall (SYS_close_range, childWriteFd + 1, ~0U, 0);
            ::execv (argv[0], const_cast<char* const*> (argv.data()));
            ::_exit (1);
        }

        ::close (toChildPipe[0]);
        ::close (fromChildPipe[1]);
        // A child that stops reading must never block the message thread.
        ::fcntl (toChildPipe[1], F_SETFL, ::fcntl (toChildPipe[1], F_GETFL) | O_NONBLOCK);
        toChild = toChildPipe[1];
        fromChild = fromChildPipe[0];
        if (pid < 0)
            return false;

        child = pid;
        return true;
    }

    /** Writes one message to the child. A child that takes no more (its pipe
        is full or gone) is reported once and no longer written to. */
    void send (const juce::String& command, const juce::var& params)
    {
        if (toChild < 0)
            return;

        auto* message = new juce::DynamicObject();
        message->setProperty ("cmd", command);
        if (! params.isVoid())
            message->setProperty ("params", params);
        const auto json = juce::JSON::toString (juce::var (message), true);

        const size_t length = json.getNumBytesAsUTF8();
        juce::MemoryBlock block (&length, sizeof (length));
        block.append (json.toRawUTF8(), length);

        auto* data = static_cast<const char*> (block.getData());
        size_t done = 0;
        while (done < block.getSize())
        {
            const auto n = ::write (toChild, data + done, block.getSize() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += (size_t) n;
        }
        if (done < block.getSize())
            lost ("the browser process stopped answering");
    }

    void run() override
    {
        juce::MemoryBlock pending;
        bool haveWindow = false;
        char buffer[4096];

        while (! threadShouldExit())
        {
            pollfd fds[] = { { fromChild, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            if (::poll (fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[1].revents != 0 || threadShouldExit())
                return;

            const auto n = ::read (fromChild, buffer, sizeof (buffer));
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
            {
                if (! haveWindow)
                    browserFailedToStart = true;
                post ("processEnded", {});
                return;
            }
            pending.append (buffer, (size_t) n);

            if (! haveWindow && pending.getSize() >= sizeof (unsigned long))
            {
                unsigned long windowId = 0;
                pending.copyTo (&windowId, 0, sizeof (windowId));
                pending.removeSection (0, sizeof (windowId));
                haveWindow = true;
                auto* params = new juce::DynamicObject();
                params->setProperty ("window", (juce::int64) windowId);
                post ("window", juce::var (params));
            }

            while (haveWindow && pending.getSize() >= sizeof (size_t))
            {
                size_t length = 0;
                pending.copyTo (&length, 0, sizeof (length));
                if (length > maxMessageBytes)
                {
                    post ("processEnded", {});
                    return;
                }
                if (pending.getSize() < sizeof (size_t) + length)
                    break;

                const auto json = juce::String::fromUTF8 (
                    static_cast<const char*> (pending.getData()) + sizeof (size_t), (int) length);
                pending.removeSection (0, sizeof (size_t) + length);
                const auto message = juce::JSON::parse (json);
                post (message.getProperty ("cmd", {}).toString(), message.getProperty ("params", {}));
            }
        }
    }

    /** Hands a message to the message thread; dropped if the browser is gone by then. */
    void post (const juce::String& command, const juce::var& params)
    {
        juce::MessageManager::callAsync (
            [self = safeThis, command, params]
            {
                if (self != nullptr)
                    self->handle (command, params);
            });
    }

    void handle (const juce::String& command, const juce::var& params)
    {
        if (isLost)
            return;
        const auto address = params.getProperty ("url", {}).toString();

        if (command == "window")
        {
            embed = std::make_unique<juce::XEmbedComponent> (
                (unsigned long) (juce::int64) params.getProperty ("window", 0));
            addAndMakeVisible (*embed);
            embed->setBounds (getLocalBounds());
        }
        else if (command == "pageAboutToLoad")
        {
            auto* reply = new juce::DynamicObject();
            reply->setProperty ("decision_id", params.getProperty ("decision_id", 0));
            const auto allow = pageAboutToLoad (address);
            reply->setProperty ("allow", allow);
            send ("decision", juce::var (reply));
            if (allow && address != "about:blank")
                currentLoadFailed = false;
        }
        else if (command == "pageFinishedLoading")
        {
            // After a failed load WebKit still reports finished loads (of the
            // previous address, then of its own error page): none is a page
            // until the next navigation starts. The framework's child also
            // reports the blank page it starts on.
            if (! currentLoadFailed && address.isNotEmpty() && address != "about:blank" && owner.onPageLoaded)
                owner.onPageLoaded (address);
        }
        else if (command == "pageLoadHadNetworkError")
        {
            currentLoadFailed = true;
            if (owner.onLoadError)
                owner.onLoadError (params.getProperty ("error", "unknown error").toString());
        }
        else if (command == "processEnded")
        {
            lost ("the browser process ended");
        }
    }

    bool pageAboutToLoad (const juce::String& address) const
    {
        if (address == "about:blank")
            return true;
        if (! isAllowedAddress (address))
            return false;
        return ! owner.onNavigationStarting || owner.onNavigationStarting (address);
    }

    /** The child is gone or stuck: its window leaves, and the owner hears of it once. */
    void lost (const juce::String& reason)
    {
        if (isLost)
            return;
        isLost = true;
        RetiredEmbeds::retire (std::move (embed));
        if (owner.onLoadError)
            owner.onLoadError (reason);
    }

    WebView2Component& owner;
    juce::Component::SafePointer<Browser> safeThis;
    pid_t child = -1;
    int toChild = -1, fromChild = -1;
    int wake[2] { -1, -1 };
    bool isLost = false;
    bool currentLoadFailed = false;
    std::unique_ptr<juce::XEmbedComponent> embed;
};

WebView2Component::WebView2Component() = default;

WebView2Component::~WebView2Component()
{
    handles.reset();
}

bool WebView2Component::isRuntimeAvailable()
{
    // The libraries the framework's browser process loads, by the names it
    // loads them with, looked for where the dynamic loader looks. They are not
    // loaded here: WebKit starts threads of its own as soon as it is loaded.
    static const bool librariesFound = []
    {
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("LD_LIBRARY_PATH", {}), ":", {});
        folders.addArray ({ "/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu",
                            "/usr/lib/aarch64-linux-gnu", "/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib", "/lib" });
        folders.removeEmptyStrings();

        const auto found = [&folders] (const char* name)
        {
            for (const auto& folder : folders)
                if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (name).existsAsFile())
                    return true;
            return false;
        };

        return found ("libwebkit2gtk-4.0.so") && found ("libgtk-3.so");
    }();

    return librariesFound && ! browserFailedToStart;
}

bool WebView2Component::isAllowedAddress (const juce::String& address)
{
    if (address.length() > 8192 || address.containsAnyOf ("\r\n\t ") || hostOf (address).isEmpty())
        return false;

    const auto lower = address.toLowerCase();
    if (lower.startsWith ("https://"))
        return true;
    return allowLoopbackHttp && lower.startsWith ("http://") && isLoopbackHost (hostOf (lower));
}

void WebView2Component::navigate (const juce::String& address)
{
    if (! isAllowedAddress (address))
    {
        if (onLoadError)
            onLoadError (refusedAddressError);
        return;
    }

    pendingUrl = address;
    if (handles != nullptr)
        handles->goToURL (address);
}

void WebView2Component::createBrowserIfNeeded()
{
    if (handles != nullptr || ! isShowing())
        return;

    auto* window = getTopLevelComponent();
    if (window == nullptr || window->getPeer() == nullptr)
        return;

    handles = std::make_unique<Browser> (*this);
    addAndMakeVisible (*handles);
    handles->setBounds (getLocalBounds());
    if (pendingUrl.isNotEmpty())
        handles->goToURL (pendingUrl);
}

void WebView2Component::paint (juce::Graphics&)
{
    // Creating a child from inside paint would change the hierarchy mid-paint:
    // the creation is posted instead.
    if (handles == nullptr)
    {
        juce::Component::SafePointer<WebView2Component> self (this);
        juce::MessageManager::callAsync (
            [self]
            {
                if (self != nullptr)
                    self->createBrowserIfNeeded();
            });
    }
}

void WebView2Component::resized()
{
    createBrowserIfNeeded();
    if (handles != nullptr)
        handles->setBounds (getLocalBounds());
}

void WebView2Component::visibilityChanged()
{
    if (! isVisible())
    {
        handles.reset();
        return;
    }
    createBrowserIfNeeded();
}

void WebView2Component::parentHierarchyChanged()
{
    createBrowserIfNeeded();
}

} // namespace ambiro
