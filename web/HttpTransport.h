#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>

namespace ambiro
{

/** One HTTP exchange of the web client.

    Every request of the program goes through performHttpRequest, which holds
    the rules for talking to the outside: https only (plain http only to a
    loopback address, and only when the setting allows it), certificates
    verified against the system's store (or against the authorities file that
    SSL_CERT_FILE names, as OpenSSL's programs do), redirects followed only to the same
    scheme, host and port, no compressed transfer asked for, a cap on what is
    read, time limits, and an abort that takes effect within a tenth of a
    second when the caller's flag is raised or the web work is aborted.
*/
struct HttpRequest
{
    juce::String url;
    bool post = false;
    std::string body;          // POST data, sent as it is
    juce::StringArray headers; // "Name: value" lines

    /** Replies longer than this (announced or read) are refused. */
    juce::int64 maximumBytes = 8 * 1024 * 1024;

    int connectTimeoutMs = 30000;
    int totalTimeoutMs = 300000; // the whole exchange, redirects included
    int maximumRedirects = 5;

    /** Raised by another thread to abort the transfer (may be null). */
    const std::atomic<bool>* cancel = nullptr;

    /** Told the bytes read so far and the announced length (-1 when unknown)
        once a reply has begun, at most every 100 ms and once at the end, on
        the transfer's thread.
    */
    std::function<void (juce::int64 received, juce::int64 announced)> progress;

    /** When set, told the status and announced length (-1 when none) of the
        final reply once its headers are in; returning false ends the transfer
        there, before the body is read (outcome declined).
    */
    std::function<bool (int status, juce::int64 announced)> acceptHeaders;

    /** When set, the body goes here instead of into the response; returning
        false aborts the transfer.
    */
    std::function<bool (const char* data, size_t size)> sink;
};

struct HttpResponse
{
    enum class Outcome
    {
        completed,       // the whole reply arrived
        noConnection,    // no reply at all: refused, unreachable, TLS failure, closed at once
        refusedAddress,  // the address breaks the rules (scheme, host); nothing was sent
        refusedRedirect, // a redirect to another scheme, host or port, or too many of them
        tooLarge,        // the reply is longer than the cap
        partial,         // the reply stopped before its announced length
        timedOut,
        cancelled,
        declined, // acceptHeaders refused the reply
        failed    // any other transfer error after the reply began
    };

    Outcome outcome = Outcome::noConnection;
    int status = 0;                   // HTTP status of the last reply; 0 when none arrived
    juce::int64 announcedLength = -1; // Content-Length of the last reply; -1 when unknown
    std::string body;                 // what was read (empty when a sink took it)
    juce::int64 received = 0;         // bytes read of the last reply

    /** A reply arrived (the equivalent of an opened stream). */
    bool hasReply() const noexcept { return status > 0; }

    /** A reply with a 2xx status arrived. */
    bool isSuccess() const noexcept { return status >= 200 && status < 300; }

    bool isComplete() const noexcept { return outcome == Outcome::completed; }
};

/** The header gate of the download attempt loops: a successful reply is read
    only when it announces a length, or on the last attempt; error replies are
    read (they end the loop). So no attempt's body is ever added to another's.
*/
std::function<bool (int status, juce::int64 announced)> acceptLengthOrLastAttempt (bool isLastAttempt);

/** Performs the exchange on the calling thread. Never call it on the message thread. */
HttpResponse performHttpRequest (const HttpRequest& request);

/** True for the addresses the client may contact: https with a host, or http to
    a loopback host when allowInsecureLoopback is set. The scheme is compared
    without regard to letter case.
*/
bool isAllowedWebAddress (const juce::String& url, bool allowInsecureLoopback);

/** True for 127.0.0.0/8, ::1 and "localhost". */
bool isLoopbackHost (const juce::String& host);

/** The address with an "http://" prefix (in the letter case given, or any
    letter case when ignoreCase is set) turned into "https://". A loopback
    address stays plain when plain loopback is allowed, since nothing there
    answers https.
*/
juce::String upgradeToHttps (const juce::String& url, bool ignoreCase, bool allowInsecureLoopback);

/** The scheme, host and port of an address ("https://host:443"), lower case,
    with the scheme's default port filled in; empty when it cannot be parsed.
*/
juce::String getWebOrigin (const juce::String& url);

} // namespace ambiro
