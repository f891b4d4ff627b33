/*
 * Runs a Python web server as a child process and drives it over loopback HTTP. Both constructors
 * go through start(), which spawns the script, waits for its port file and reads two ports from
 * it. Scripting and request queries pass through control() to one port, while the addresses handed
 * to tests use the other. The destructor stops the process before it deletes the folder.
 */
#include "tests/support/LoopbackWebServer.h"

#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ambiro::test
{

LoopbackWebServer::LoopbackWebServer (bool useTls) : tls (useTls), folder (makeUniqueTempFolder ("ambiro-web"))
{
    start ({}, {});
}

LoopbackWebServer::LoopbackWebServer (const juce::File& certificate, const juce::File& key)
    : tls (true), folder (makeUniqueTempFolder ("ambiro-web"))
{
    start (certificate, key);
}

// Failures are not thrown: the ports end up as 0 and isRunning() returns false.
void LoopbackWebServer::start (const juce::File& certificate, const juce::File& key)
{
    const auto script = juce::File (AMBIRO_SOURCE_DIR).getChildFile ("tests/support/webserver.py");
    const auto portFile = folder.getChildFile ("ports.json");

    int fds[2];

    // Close-on-exec keeps the write end out of the child. If the child held a copy, its standard
    // input would never reach end of file. The duplicate made for standard input does not carry
    // the flag and stays open.
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    std::vector<std::string> args { "python3", script.getFullPathName().toStdString(), "--port-file",
                                    portFile.getFullPathName().toStdString() };

    if (tls)
        args.push_back ("--tls");

    if (certificate != juce::File())
        for (const auto& a : { std::string ("--cert"), certificate.getFullPathName().toStdString(),
                               std::string ("--key"), key.getFullPathName().toStdString() })
            args.push_back (a);

    // These pointers refer to the strings in args, which must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;

    for (auto& a : args)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    // The server reads its standard input until it closes, so it also ends
    // when this process dies without running the destructor.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[0], STDIN_FILENO);

    if (::posix_spawnp (&pid, "python3", &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    ::close (fds[0]);
    inputFd = fds[1];

    // Allows 20 seconds for the port file to appear. A failed spawn leaves pid at -1, which ends
    // the loop at once.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000u;

    while (pid > 0 && ! portFile.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    // An absent or unreadable file parses to an empty value, so both ports fall back to 0.
    const auto ports = juce::JSON::parse (portFile);
    servicePort = ports.getProperty ("service", 0);
    controlPort = ports.getProperty ("control", 0);
}

LoopbackWebServer::~LoopbackWebServer()
{
    if (inputFd >= 0)
        ::close (inputFd);

    if (pid > 0)
    {
        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
    }

    // Deleted only after waitpid has confirmed the server's end, so it can no longer write here.
    folder.deleteRecursively();
}

juce::String LoopbackWebServer::getBaseUrl() const
{
    return juce::String (tls ? "https" : "http") + "://127.0.0.1:" + juce::String (servicePort) + "/";
}

juce::var LoopbackWebServer::control (const juce::String& path, const juce::String& postBody) const
{
    // Plain http even in TLS mode. Unlike urlFor(), the path brings its own leading slash.
    auto url = juce::URL ("http://127.0.0.1:" + juce::String (controlPort) + path);

    if (postBody.isNotEmpty())
        url = url.withPOSTData (postBody);

    // The body decides the method: a non-empty one is sent as POST, an empty one makes this a GET.
    auto options = juce::URL::InputStreamOptions (postBody.isNotEmpty() ? juce::URL::ParameterHandling::inPostData
                                                                        : juce::URL::ParameterHandling::inAddress)
                       .withConnectionTimeoutMs (10000);

    if (auto stream = url.createInputStream (options))
        return juce::JSON::parse (stream->readEntireStreamAsString());

    // Without a connection the result is an empty value, which callers turn into false or an empty
    // list.
    return {};
}

bool LoopbackWebServer::setScript (const juce::var& script)
{
    return control ("/script", juce::JSON::toString (script, true)).isObject();
}

bool LoopbackWebServer::serve (const juce::String& path, const juce::Array<juce::var>& responses)
{
    if (! path.startsWith ("/"))
        return false;

    // For "/a" this builds {"rules": [{"path": "/a", "responses": [...]}]}. It replaces the whole
    // script, so a second call drops the first path's rule.
    return setScript (
        object ({ { "rules", juce::Array<juce::var> { object ({ { "path", path }, { "responses", responses } }) } } }));
}

juce::Array<juce::var> LoopbackWebServer::getRequests() const
{
    const auto list = control ("/requests", {});
    return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
}

juce::Array<juce::var> LoopbackWebServer::getRequestsFor (const juce::String& path) const
{
    juce::Array<juce::var> matching;

    for (const auto& request : getRequests())
        if (request.getProperty ("path", {}).toString() == path)
            matching.add (request);

    return matching;
}

bool LoopbackWebServer::reset()
{
    // The empty object is there to make this a POST.
    return control ("/reset", "{}").isObject();
}

juce::var LoopbackWebServer::response (int status, const juce::var& json)
{
    return object ({ { "status", status }, { "json", json } });
}

juce::var LoopbackWebServer::object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();

    for (const auto& [key, value] : properties)
        o->setProperty (key, value);

    // The var takes a counted reference to the new object, which is freed with the last var that
    // refers to it.
    return juce::var (o);
}

} // namespace ambiro::test
