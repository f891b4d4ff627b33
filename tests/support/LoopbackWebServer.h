#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace ambiro::test
{

/** The tests' stand-in for the web service (tests/support/webserver.py),
    started for the lifetime of the object on 127.0.0.1: a scriptable service
    port, plain http or (with tls) https with a self-signed certificate, and a
    control port that scripts the replies and reports the requests received.
    The script's format is described in webserver.py.
*/
class LoopbackWebServer
{
public:
    explicit LoopbackWebServer (bool tls = false);

    /** In TLS mode, presenting the given certificate (PEM) and its key. */
    LoopbackWebServer (const juce::File& certificate, const juce::File& key);
    ~LoopbackWebServer();

    bool isRunning() const noexcept { return servicePort > 0; }

    /** "http://127.0.0.1:PORT/" (or https in TLS mode). */
    juce::String getBaseUrl() const;

    /** The base address followed by the path (no leading "/"). */
    juce::String urlFor (const juce::String& path) const { return getBaseUrl() + path; }

    /** Replaces the script: a JSON object {"rules": [...], "close_next_accepts": K}. */
    bool setScript (const juce::var& script);

    /** One rule answering every request for the path with the given responses.
        The path is the request's, with its leading "/" (unlike urlFor's): one
        without it could never match, every request would get an empty 404,
        which a browser shows as a blank page, so it is refused (false).
    */
    bool serve (const juce::String& path, const juce::Array<juce::var>& responses);

    /** Every request received so far, as parsed JSON records. */
    juce::Array<juce::var> getRequests() const;

    /** The requests whose path equals the given one. */
    juce::Array<juce::var> getRequestsFor (const juce::String& path) const;

    /** Forgets the script and the requests. */
    bool reset();

    /** Builds one response record (see webserver.py). */
    static juce::var response (int status, const juce::var& json);

    /** A JSON object from "key", value pairs, in order. */
    static juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties);

private:
    juce::var control (const juce::String& path, const juce::String& postBody) const;
    void start (const juce::File& certificate, const juce::File& key);

    pid_t pid = -1;
    int inputFd = -1;
    int servicePort = 0, controlPort = 0;
    bool tls = false;
    juce::File folder;
};

} // namespace ambiro::test
