#pragma once

#include "core/Commands.h"
#include "core/StateKeys.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/TestEnvironment.h"
#include "web/ServiceSettings.h"
#include "web/WebWorkers.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <future>

namespace ambiro::test
{

/** Points the web client at a loopback server for one test, plain http
    allowed, and restores the settings afterwards.
*/
struct ScopedWebSettings
{
    explicit ScopedWebSettings (const juce::String& baseUrl, bool allowLoopback = true)
        : previous (getWebServiceSettings())
    {
        auto settings = previous;
        settings.baseUrl = baseUrl;
        settings.allowInsecureLoopback = allowLoopback;
        setWebServiceSettings (settings);
    }

    ~ScopedWebSettings() { setWebServiceSettings (previous); }

    WebServiceSettings previous;
};

using Server = LoopbackWebServer;

inline juce::var obj (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    return LoopbackWebServer::object (properties);
}

inline juce::var list (std::initializer_list<juce::var> items)
{
    return juce::Array<juce::var> (items);
}

/** The request body a server recorded, parsed. */
inline juce::var bodyOf (const juce::var& request)
{
    return juce::JSON::parse (request.getProperty ("body", {}).toString());
}

/** The value of a recorded request's header (first match, any letter case), or empty. */
inline juce::String headerOf (const juce::var& request, const juce::String& name)
{
    if (const auto* headers = request.getProperty ("headers", {}).getArray())
        for (const auto& pair : *headers)
            if (pair[0].toString().equalsIgnoreCase (name))
                return pair[1].toString();

    return {};
}

/** The property names of an object, in order. */
inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;

    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());

    return keys;
}

/** A state tree with one user record (returned for direct edits). */
inline juce::ValueTree makeStateWithUser (juce::DynamicObject*& record,
                                          const juce::String& userId = "player@example.org")
{
    record = new juce::DynamicObject();
    record->setProperty (StateKeys::user_id, userId);

    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::UserArray, juce::Array<juce::var> { juce::var (record) }, nullptr);
    state.setProperty (StateKeys::CurrentUser, 0, nullptr);
    return state;
}

/** Runs blocking work on a worker thread while the test's message thread keeps
    dispatching (the work may post to it and wait), and returns its result.
*/
template <typename Fn>
auto runOnWorker (Fn&& fn, int timeoutMs = 60000) -> decltype (fn())
{
    using Result = decltype (fn());
    std::packaged_task<Result()> task (std::forward<Fn> (fn));
    auto future = task.get_future();
    std::thread worker (std::move (task));

    pumpMessagesUntil ([&] { return future.wait_for (std::chrono::seconds (0)) == std::future_status::ready; },
                       timeoutMs);
    worker.join();
    return future.get();
}

/** A fresh Ed25519 key pair that signs installers the way the service does. */
struct KeyPair
{
    KeyPair()
    {
        EXPECT_GE (sodium_init(), 0);
        crypto_sign_keypair (publicKey, secretKey);
    }

    juce::String publicHex() const { return juce::String::toHexString (publicKey, (int) sizeof (publicKey), 0); }

    juce::MemoryBlock sign (const juce::String& text) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached (signature, nullptr, reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                              text.getNumBytesAsUTF8(), secretKey);
        return juce::MemoryBlock (signature, sizeof (signature));
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

/** Stands in for the main component: records the alert commands 19 and 32
    that the web client invokes, for the lifetime of the object.
*/
struct AlertCommandRecorder final : juce::ApplicationCommandTarget
{
    AlertCommandRecorder()
    {
        getCommandManager()->registerAllCommandsForTarget (this);
        getCommandManager()->setFirstCommandTarget (this);
    }

    ~AlertCommandRecorder() override { deleteCommandManager(); }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        commands.addArray ({ CommandIds::AlertPullsExhausted, CommandIds::AlertNeedPullAndPullsExhausted,
                             CommandIds::SaveLocalUserData });
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo (juce::String (id), {}, "Test", 0);
    }

    bool perform (const InvocationInfo& info) override
    {
        invoked.add (info.commandID);
        return true;
    }

    int count (juce::CommandID id) const
    {
        int n = 0;

        for (const auto command : invoked)
            n += command == id ? 1 : 0;

        return n;
    }

    juce::Array<juce::CommandID> invoked;
};

} // namespace ambiro::test
