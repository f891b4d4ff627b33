/*
 * Tests the helpers for alert buttons, the help page address, the connection check and colour
 * texts. The address tests build a state tree with makeRecord and makeState and compare the whole
 * address or its tail. The connection tests run a LoopbackServer on its own thread and call the
 * check from another thread through reachableOnWorker. A server handles a single connection, so
 * each check that expects an answer gets a new one.
 */
#include "core/CoreHelpers.h"
#include "core/StateKeys.h"
#include "core/Version.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ambiro
{
namespace
{
// Builds a user record with two entries in its own list and one in the generic list. The tests
// depend on these lengths: index 1 is p-1 in the first list, and 5 is past its end. Each
// DynamicObject is reference-counted and held by the var that wraps it, so nothing here deletes
// it.
juce::var makeRecord (const juce::String& userId, bool generic, int currentHrtf)
{
    auto* record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, userId);
    record->setProperty (StateKeys::using_generic_hrtf, generic);
    record->setProperty (StateKeys::curr_hrtf, currentHrtf);

    const auto entry = [] (const char* id)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty (StateKeys::hrtf_id, id);
        return juce::var (e);
    };
    record->setProperty (StateKeys::hrtfs, juce::Array<juce::var> { entry ("p-0"), entry ("p-1") });
    record->setProperty (StateKeys::generic_hrtfs, juce::Array<juce::var> { entry ("g-0") });
    return juce::var (record);
}

juce::ValueTree makeState (juce::Array<juce::var> users, int currentUser)
{
    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::UserArray, users, nullptr);
    state.setProperty (StateKeys::CurrentUser, currentUser, nullptr);
    return state;
}

/** A one-shot web server on the loopback address that answers with a fixed
    reply, or holds the connection silently when the reply is empty.
*/
class LoopbackServer
{
public:
    explicit LoopbackServer (juce::String replyToSend) : reply (std::move (replyToSend))
    {
        // Port 0 lets the system pick a free port. The socket listens before the thread starts, so
        // getUrl has the real port once the constructor returns, and an early client waits in the
        // queue.
        listener.createListener (0, "127.0.0.1");
        thread = std::thread (
            [this]
            {
                // Gives null when the listener is closed before a client comes; the thread then
                // ends and the destructor can join it.
                std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
                if (client == nullptr)
                    return;
                char request[2048];
                // With false, read returns what has arrived instead of waiting for 2048 bytes,
                // which a short request would never fill. The content is not looked at.
                client->read (request, sizeof (request), false);
                if (reply.isNotEmpty())
                    client->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
                else
                    while (! stopping)
                        juce::Thread::sleep (20);
            });
    }

    ~LoopbackServer()
    {
        // Set before the join, since the silent thread polls this flag every 20 ms and would
        // otherwise never end. Closing the socket releases a thread that still waits for a
        // connection.
        stopping = true;
        listener.close();
        thread.join();
    }

    juce::URL getUrl() const { return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/"); }

private:
    juce::String reply;
    juce::StreamingSocket listener;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

bool reachableOnWorker (const juce::URL& url, int timeout)
{
    bool result = false;
    // The join comes before result is read, so a plain bool captured by reference is enough.
    std::thread worker ([&] { result = isInternetReachable (url, timeout); });
    worker.join();
    return result;
}
} // namespace

TEST (MarkPrimaryAlertButton, RenamesOnlyTheFirstButtonWithTheText)
{
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.addButton ("Try Now", 0);
    alert.addButton ("Learn More", 1);
    alert.addButton ("Try Now", 2);

    // Only this call may change a button: the next has a text that no button carries, and the last
    // has no window.
    markPrimaryAlertButton (&alert, "Try Now");
    markPrimaryAlertButton (&alert, "Nothing like it");
    markPrimaryAlertButton (nullptr, "Try Now");

    // Name and visible text are gathered apart, to show that the name changes while the user still
    // sees "Try Now".
    juce::StringArray names, texts;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            names.add (button->getName());
            texts.add (button->getButtonText());
        }

    EXPECT_EQ (names, juce::StringArray ("PRIMARY_BUTTON", "Learn More", "Try Now"));
    EXPECT_EQ (texts, juce::StringArray ("Try Now", "Learn More", "Try Now"));
}

TEST (HelpPageUrl, QueryValuesArePercentEncodedInFixedOrder)
{
    const auto version = getApplicationVersionText();
    // Index 1 selects p-1. In the user name "+" becomes %2B and "@" becomes %40, while the dots
    // stay.
    const auto state = makeState ({ makeRecord ("a+b.c@example.com", false, 1) }, 0);

    EXPECT_EQ (buildHelpPageUrl (state), juce::String (CoreAddresses::helpPage)
                                             + "?product_name=AmbiroWindowsDriver&product_version=" + version
                                             + "&client_name=parvaneg_eval_qr_code"
                                               "&user_id=a%2Bb.c%40example.com&hrtf_id=p-1");

    struct Case
    {
        juce::var record;
        const char* expectedTail;
    };

    // An index outside the chosen list, above or below, leaves hrtf_id empty but keeps the
    // parameter. A space is written as %20, not as "+".
    const Case cases[] = {
        { makeRecord ("u&x=1#frag", true, 0), "&user_id=u%26x%3D1%23frag&hrtf_id=g-0" }, // generic list
        { makeRecord ("u", false, 5), "&user_id=u&hrtf_id=" },                           // past the list's end
        { makeRecord ("u", false, -1), "&user_id=u&hrtf_id=" },
        { makeRecord (juce::String::fromUTF8 ("ユーザー x"), false, 0),
          "&user_id=%E3%83%A6%E3%83%BC%E3%82%B6%E3%83%BC%20x&hrtf_id=p-0" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (buildHelpPageUrl (makeState ({ c.record }, 0)).endsWith (c.expectedTail)) << c.expectedTail;

    // Without a current user the user values are empty; the base is a setting.
    auto noUser = makeState ({}, 0);
    noUser.setProperty (StateKeys::HelpPageURL, "https://help.example.org/pages/help", nullptr);
    EXPECT_EQ (buildHelpPageUrl (noUser), "https://help.example.org/pages/help?product_name=AmbiroWindowsDriver"
                                          "&product_version="
                                              + version + "&client_name=parvaneg_eval_qr_code&user_id=&hrtf_id=");
}

TEST (InternetReachable, ReadsANonEmptyPageWithinTheTimeLimit)
{
    {
        // No length is given, so the page ends when the server closes the connection as client
        // goes out of scope.
        LoopbackServer server ("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello");
        EXPECT_TRUE (reachableOnWorker (server.getUrl(), 2000));
    }
    {
        LoopbackServer server ("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
        EXPECT_FALSE (reachableOnWorker (server.getUrl(), 2000)); // empty page
    }
    {
        // A server that never answers: the check gives up by itself.
        LoopbackServer silent ({});
        EXPECT_FALSE (reachableOnWorker (silent.getUrl(), 1000));
    }

    EXPECT_FALSE (reachableOnWorker (juce::URL ("http://127.0.0.1:1/"), 1000)); // nobody listens
    EXPECT_FALSE (reachableOnWorker (juce::URL ("http://example.com/"), 1000)); // plain http off this machine
    EXPECT_FALSE (reachableOnWorker (juce::URL ("file:///etc/hostname"), 1000));
}

TEST (InternetReachable, TestPageIsASetting)
{
    struct Case
    {
        juce::var setting; // void: no setting
        juce::String page;
    };

    const juce::String builtIn (CoreAddresses::reachabilityTestPage);
    // In these cases a setting counts when it is text with an https address, or an http address on
    // this machine; a number such as 42 falls back to the built-in page.
    const Case cases[] = {
        { juce::var(), builtIn },
        { "https://probe.example.org/ok", "https://probe.example.org/ok" },
        { "http://127.0.0.1:8080/", "http://127.0.0.1:8080/" },
        { "http://probe.example.org/", builtIn }, // plain http off this machine
        { "file:///etc/hostname", builtIn },
        { "", builtIn },
        { 42, builtIn },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree state (StateKeys::root);

        if (! c.setting.isVoid())
            state.setProperty (StateKeys::ReachabilityTestPageURL, c.setting, nullptr);

        EXPECT_EQ (getReachabilityTestPage (state).toString (false), c.page) << c.setting.toString();
    }

    // A test server on this machine answers through the setting.
    LoopbackServer server ("HTTP/1.0 200 OK\r\n\r\nhello");
    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::ReachabilityTestPageURL, server.getUrl().toString (false), nullptr);
    EXPECT_TRUE (reachableOnWorker (getReachabilityTestPage (state), 2000));
}

TEST (ColourFromHexText, ReadsArgbAndMakesShortTextsOpaque)
{
    struct Case
    {
        const char* text;
        juce::uint32 argb;
    };

    // Texts under eight characters, counted with their "#", get alpha ff: "#336699" has seven and
    // becomes ff336699. With more than eight digits the leading ones fall off, so 1234567890 keeps
    // 34567890.
    const Case cases[] = {
        { "#336699", 0xff336699 },     { "#80336699", 0x80336699 }, { "336699", 0xff336699 },
        { "80336699", 0x80336699 },    { "##336699", 0x00336699 }, // 8 characters with both "#": alpha kept
        { "#F7B00B", 0xfff7b00b },     { "", 0xff000000 },          { "#xyz", 0xff000000 },
        { "#1234567890", 0x34567890 }, // the last eight digits
        { "#3g3", 0xff000033 },        // non-hexadecimal characters skipped
    };

    for (const auto& c : cases)
        EXPECT_EQ (colourFromHexText (c.text).getARGB(), c.argb) << c.text;
}

} // namespace ambiro
