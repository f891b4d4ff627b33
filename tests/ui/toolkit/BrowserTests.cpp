/*
 * Drives the browser component from its address rules up to real WebKit child processes that load
 * pages from a small server on the loopback interface. Page loads and errors come back through
 * callbacks on the message loop, so a test pumps messages until one of the two lists fills and
 * then compares it. Plain http to the loopback is let through by a static flag, which the fixture
 * sets and clears again. Child processes are found through /proc, which ties these tests to Linux.
 * The last test works on an X11 embedding component directly, without a browser.
 */
#include "tests/support/TestEnvironment.h"
#include "ui/toolkit/RetiredEmbeds.h"
#include "ui/toolkit/WebView2Component.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <fstream>
#include <signal.h>
#include <unistd.h>

namespace ambiro
{
using namespace test;

namespace
{
/** Serves one small page to every request on a loopback port. */
class PageServer : private juce::Thread
{
public:
    // The listener is opened before the thread starts, so the port can be read as soon as the
    // object exists.
    PageServer() : juce::Thread ("page server")
    {
        // Starts at a random port from 47000 to 48999 and moves up past those in use, which keeps
        // test runs side by side from settling on the same one.
        for (int port = 47000 + juce::Random::getSystemRandom().nextInt (2000); ! listening && port < 50000; ++port)
            if (socket.createListener (port, "127.0.0.1"))
                listening = true;
        startThread();
    }

    // The order matters: the flag is raised first, then closing the socket wakes the thread from
    // its wait for a connection, and the loop sees the flag and ends. Closed without the flag, the
    // loop would go round on null clients.
    ~PageServer() override
    {
        signalThreadShouldExit();
        socket.close();
        stopThread (5000);
    }

    int getPort() const { return socket.getPort(); }
    // Atomic because the server thread counts while the test thread reads.
    std::atomic<int> requests { 0 };

private:
    // Serves one client at a time. The client socket is owned by the loop body, so it closes at
    // the end of each turn, as the "Connection: close" header promises.
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (socket.waitForNextConnection());
            if (client == nullptr)
                continue;

            char request[4096] {};
            // The request is read but not looked at. A client that sends nothing within the wait
            // is still counted and answered.
            if (client->waitUntilReady (true, 2000) == 1)
                client->read (request, sizeof (request) - 1, false);
            // Counted before the reply goes out, so a page that has loaded is already in the
            // count.
            ++requests;

            const juce::String body = "<html><head><title>Loopback</title></head><body>loopback page</body></html>";
            // The length is given in UTF-8 bytes, the unit HTTP counts in, not in characters.
            const auto reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                               + juce::String (body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
            client->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        }
    }

    juce::StreamingSocket socket;
    bool listening = false;
};

/** The longest a WebKit process may take to start and answer, on a busy machine. */
constexpr int webKitAnswer = 30000;

/** The ids of this process's WebKit children still running. */
juce::StringArray browserProcesses()
{
    // Looks at the numbered folders of /proc and keeps those whose parent is this process, that
    // aren't zombies and that carry JUCE's WebKit child switch on their command line. A process
    // that ends during the scan reads as empty text, gives too few fields and is passed over.
    juce::StringArray found;
    const auto self = juce::String (::getpid());
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        if (! entry.getFile().getFileName().containsOnly ("0123456789"))
            continue;

        // The files under /proc report no size: they are read to their end.
        const auto read = [&entry] (const char* name)
        {
            std::ifstream in (entry.getFile().getChildFile (name).getFullPathName().toStdString());
            std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            // The arguments in cmdline are separated by zero bytes; as spaces they stay one string
            // instead of ending at the first.
            std::replace (text.begin(), text.end(), '\0', ' ');
            return juce::String (text);
        };
        // The program name in stat stands in brackets and may itself hold spaces or brackets, so
        // splitting starts after the last one: "12 (a b) S 77 ..." gives "S", the state, and "77",
        // the parent.
        const auto fields
            = juce::StringArray::fromTokens (read ("stat").fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() >= 2 && fields[1] == self && fields[0] != "Z"
            && read ("cmdline").contains ("--juce-gtkwebkitfork-child"))
            found.add (entry.getFile().getFileName());
    }
    return found;
}

/** A port on which nothing listens. */
int closedPort()
{
    // Port 0 lets the system pick a free port. Its number must be read before the socket closes;
    // after that nothing of this test listens there.
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const auto port = probe.getBoundPort();
    probe.close();
    return port;
}

// Holds a browser inside a window that stays hidden until show(), so a test can set addresses and
// callbacks before any WebKit process starts.
struct Browser : ::testing::Test
{
    Browser()
    {
        WebView2Component::allowLoopbackHttp = true;
        // The content is a member of the fixture, so the window must not delete it.
        window.setContentNonOwned (&content, false);
        content.setSize (400, 300);
        browser.setBounds (0, 0, 400, 300);
        content.addAndMakeVisible (browser);
        browser.onPageLoaded = [this] (const juce::String& address) { loaded.add (address); };
        browser.onLoadError = [this] (const juce::String& error) { errors.add (error); };
    }

    ~Browser() override { WebView2Component::allowLoopbackHttp = false; }

    void show()
    {
        window.setBounds (50, 50, 400, 300);
        window.setVisible (true);
    }

    // Declared first and so destroyed last, after the content and the browser inside it.
    juce::DocumentWindow window { "browser", juce::Colours::black, 0 };
    juce::Component content;
    WebView2Component browser;
    juce::StringArray loaded, errors;
};
} // namespace

TEST (BrowserAddresses, OnlyHttpsAndTestLoopback)
{
    // Each address is tried with the loopback flag off and on. The flag opens http for a host that
    // is exactly the loopback: "127.0.0.1.example.org" merely begins like it and stays refused
    // both ways.
    const struct
    {
        const char* address;
        bool allowed, allowedWithLoopback;
    } cases[] = {
        { "https://store.example.org/checkout", true, true },
        { "HTTPS://store.example.org/", true, true },
        { "http://store.example.org/", false, false },
        { "http://127.0.0.1:8080/page", false, true },
        { "http://localhost/page", false, true },
        { "http://127.0.0.1.example.org/", false, false },
        { "file:///etc/passwd", false, false },
        { "javascript:alert(1)", false, false },
        { "data:text/html,<b>x</b>", false, false },
        { "https://", false, false },
        { "https://host/a b", false, false },
        { "about:blank", false, false },
    };

    for (const auto& c : cases)
    {
        WebView2Component::allowLoopbackHttp = false;
        EXPECT_EQ (WebView2Component::isAllowedAddress (c.address), c.allowed) << c.address;
        WebView2Component::allowLoopbackHttp = true;
        EXPECT_EQ (WebView2Component::isAllowedAddress (c.address), c.allowedWithLoopback) << c.address;
    }
    // The flag is static, so it must not stay on for later tests.
    WebView2Component::allowLoopbackHttp = false;
}

TEST_F (Browser, NoWindowNoBrowser)
{
    // Has no parent and therefore no window. Neither the explicit call nor becoming visible starts
    // a browser, and the address waits in pendingUrl.
    WebView2Component loose;
    loose.setBounds (0, 0, 100, 100);
    loose.navigate ("https://example.org/");
    loose.createBrowserIfNeeded();
    loose.setVisible (true);
    EXPECT_FALSE (loose.hasBrowser());
    EXPECT_EQ (loose.pendingUrl, "https://example.org/") << "kept for later";
}

TEST_F (Browser, RefusedAddressesNeverLoad)
{
    browser.navigate ("https://example.org/first");
    browser.navigate ("file:///etc/passwd");
    // The refusal is reported within navigate() itself, as no messages are pumped here. The single
    // entry also shows that the first address raised no error.
    EXPECT_EQ (errors, juce::StringArray { WebView2Component::refusedAddressError });
    EXPECT_EQ (browser.pendingUrl, "https://example.org/first") << "the refused address replaces nothing";
}

// The runs below start the real WebKit (a child process of this test) on the
// test's private display and load pages from a loopback server.
TEST_F (Browser, LoadsALoopbackPageAndReportsAClosedPort)
{
    PageServer server;
    const auto page = "http://127.0.0.1:" + juce::String (server.getPort()) + "/index.html";
    browser.navigate (page);
    EXPECT_FALSE (browser.hasBrowser());

    show();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return browser.hasBrowser(); }, 5000));
    // Waits for either list, so a failed load ends the wait early and its error appears in the
    // message below.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! loaded.isEmpty() || ! errors.isEmpty(); }, webKitAnswer));
    EXPECT_EQ (loaded, juce::StringArray { page }) << errors.joinIntoString (", ");
    EXPECT_GE (server.requests.load(), 1);

    // Emptied so that the earlier page can't be taken for a report about the closed port.
    loaded.clear();
    browser.navigate ("http://127.0.0.1:" + juce::String (closedPort()) + "/");
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! errors.isEmpty(); }, webKitAnswer))
        << loaded.joinIntoString (", ");
    // Leaves time for a late "loaded" callback, which would arrive after the error.
    pumpMessages (300);
    EXPECT_TRUE (loaded.isEmpty()) << "a failed load is not reported as loaded";

    // Hidden, the browser closes; shown again, a new one opens the last address.
    browser.setVisible (false);
    EXPECT_FALSE (browser.hasBrowser());
    // While hidden the component only keeps the address; the browser made by the next setVisible()
    // opens it. The window is already up, so that browser exists at once, without pumping.
    browser.navigate (page);
    errors.clear();
    browser.setVisible (true);
    EXPECT_TRUE (browser.hasBrowser());
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! loaded.isEmpty() || ! errors.isEmpty(); }, webKitAnswer));
    EXPECT_EQ (loaded, juce::StringArray { page }) << errors.joinIntoString (", ");
}

TEST_F (Browser, StartingCallbackCancelsSilently)
{
    PageServer server;
    // Returning false cancels the navigation before a request is sent, and neither list gets an
    // entry.
    browser.onNavigationStarting = [] (const juce::String& address) { return ! address.contains ("blocked"); };
    show();
    const auto base = "http://127.0.0.1:" + juce::String (server.getPort());
    browser.navigate (base + "/blocked");
    // Nothing is expected to happen, so there is nothing to wait for and a fixed time is pumped
    // instead.
    pumpMessages (3000);
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString (", ");
    EXPECT_EQ (server.requests.load(), 0);

    // The same browser must still load after a cancelled navigation.
    browser.navigate (base + "/open");
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! loaded.isEmpty() || ! errors.isEmpty(); }, webKitAnswer));
    EXPECT_EQ (loaded, juce::StringArray { base + "/open" });
}

// Closing a browser while its WebKit process is busy reporting (loads under
// way) must neither wait on it nor leave the process behind.
TEST_F (Browser, ClosingMidLoadNeverWaitsAndLeavesNoProcess)
{
    PageServer server;
    const auto page = "http://127.0.0.1:" + juce::String (server.getPort()) + "/page";
    show();
    for (int round = 0; round < 6; ++round)
    {
        browser.setVisible (true);
        ASSERT_TRUE (browser.hasBrowser());
        browser.navigate (page + juce::String (round));
        // Pumps 0, 150, 300 and so on up to 750 ms, so each round closes the browser at a
        // different stage of starting or loading.
        pumpMessages (round * 150);
        browser.setVisible (false);
        ASSERT_FALSE (browser.hasBrowser());
    }
    // The component lets go of its browser at once, but the child processes may take a while to
    // end, hence the wait.
    EXPECT_TRUE (pumpMessagesUntil ([] { return browserProcesses().isEmpty(); }, 8000))
        << "left running: " << browserProcesses().joinIntoString (" ");

    // Some of the earlier rounds may have finished loading; only the reopened browser's report
    // should count.
    loaded.clear();
    errors.clear();
    browser.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! loaded.isEmpty() || ! errors.isEmpty(); }, webKitAnswer));
    // Rounds run from 0 to 5, so the last address asked for ends in "5".
    EXPECT_EQ (loaded, juce::StringArray { page + "5" }) << errors.joinIntoString (", ");
}

// A WebKit process that dies is noticed and reported once; the component
// stays usable.
TEST_F (Browser, ABrowserProcessThatDiesIsReported)
{
    show();
    // A visible component starts its process even with no address given. Exactly one must be
    // running, since the first in the list is the one killed.
    ASSERT_TRUE (pumpMessagesUntil ([] { return browserProcesses().size() == 1; }, 5000));
    ::kill (browserProcesses()[0].getIntValue(), SIGKILL);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! errors.isEmpty(); }, webKitAnswer));
    // Gives a second report the chance to arrive, so that the exact comparison below can catch it.
    pumpMessages (200);
    EXPECT_EQ (errors, juce::StringArray { "the browser process ended" });
}

// The framework's embedding component posts a call to itself when the
// embedded window reports a new size. A browser closed just then must leave
// the component alive until that call has run (under the address sanitizer a
// component deleted at once shows up here as a use after free), and take it
// off the screen at once.
TEST (RetiredEmbeds, OutliveTheCallsPostedToThemAndLeaveTheScreenAtOnce)
{
    // A plain window of another connection stands for the browser process's.
    Display* const display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto client = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 200, 100, 0, 0, 0);
    // Makes the X server finish creating the window before the framework uses its id over a
    // different connection.
    XSync (display, False);

    juce::DocumentWindow window { "embed", juce::Colours::black, 0 };
    juce::Component content;
    window.setContentNonOwned (&content, false);
    content.setSize (400, 300);
    window.setVisible (true);
    pumpMessages (100);
    ASSERT_NE (window.getPeer(), nullptr);

    auto embed = std::make_unique<juce::XEmbedComponent> (client, true, false);
    content.addAndMakeVisible (*embed);
    embed->setBounds (0, 0, 300, 200);
    // Turns null by itself when the component is deleted, so the test can watch its life without
    // owning it.
    const juce::Component::SafePointer<juce::Component> watched (embed.get());

    // The event the framework receives when the embedded window changes size.
    XEvent resized {};
    // The event is filled in by hand and passed straight to the framework's handler, so its call
    // is posted at a known moment and not whenever the X server reports.
    resized.xconfigure.type = ConfigureNotify;
    resized.xconfigure.display = display;
    resized.xconfigure.event = client;
    resized.xconfigure.window = client;
    resized.xconfigure.width = 250;
    resized.xconfigure.height = 150;
    ASSERT_TRUE (juce::juce_handleXEmbedEvent (window.getPeer(), &resized));

    bool heldWhenEarlierCallsRan = false;
    // Posted after the framework's call and before the retirement, and messages run in the order
    // they were posted. If the component is still there when this runs, it has outlived the
    // framework's call too.
    juce::MessageManager::callAsync ([&] { heldWhenEarlierCallsRan = watched != nullptr; });
    RetiredEmbeds::retire (std::move (embed));
    ASSERT_NE (watched, nullptr);
    // Checked before any messages are pumped: the component has left its parent but still exists.
    EXPECT_EQ (watched->getParentComponent(), nullptr);
    EXPECT_EQ (content.getNumChildComponents(), 0);

    // Being held is only for a time; once the posted calls have run, the component must really be
    // deleted.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return watched == nullptr; }, 5000));
    EXPECT_TRUE (heldWhenEarlierCallsRan);

    // The client window goes only after the component that embedded it, and before the connection
    // that made it is closed.
    XDestroyWindow (display, client);
    XCloseDisplay (display);
}

} // namespace ambiro
