/*
 * Carries out one HTTP exchange over libcurl on the calling thread and follows redirects itself
 * instead of leaving them to libcurl. performHttpRequest checks the first address, fixes the
 * origin and a deadline, then runs one hop after another until a reply names no further target or
 * a limit is hit. Each hop gets a new easy handle driven by a multi handle; the header and body
 * callbacks write into the response through a Transfer, which also notes why a callback stopped
 * the hop. classify turns that record and the curl code into the outcome. The response is reset
 * for each hop, so it describes the last one.
 */
#include "web/HttpTransport.h"

#include "core/DataLogger.h"
#include "web/ServiceSettings.h"
#include "web/WebWorkers.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace ambiro
{
namespace
{
void initialiseCurlOnce()
{
    // Several workers may arrive here at once: call_once lets one of them run libcurl's global
    // set-up and holds the others until it is done.
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

struct UrlParts
{
    juce::String scheme, host, port;
    bool valid = false;
};

UrlParts parseUrl (const juce::String& url)
{
    initialiseCurlOnce();
    UrlParts parts;

    const std::unique_ptr<CURLU, decltype (&curl_url_cleanup)> handle (curl_url(), curl_url_cleanup);

    // With flags 0 the parser guesses no scheme, so an address such as "host/path" fails here and
    // comes back with valid still false.
    if (handle == nullptr || curl_url_set (handle.get(), CURLUPART_URL, url.toRawUTF8(), 0) != CURLUE_OK)
        return parts;

    // curl_url_get hands over a string that the caller must release with curl_free, so the text is
    // copied first. A part that is absent gives an empty string.
    auto read = [&handle] (CURLUPart part, unsigned int flags) -> juce::String
    {
        char* value = nullptr;

        if (curl_url_get (handle.get(), part, &value, flags) != CURLUE_OK || value == nullptr)
            return {};

        const auto text = juce::String::fromUTF8 (value);
        curl_free (value);
        return text;
    };

    parts.scheme = read (CURLUPART_SCHEME, 0).toLowerCase();
    parts.host = read (CURLUPART_HOST, 0).toLowerCase();
    // The default port is filled in so that an https address without a port and the same address
    // with :443 give equal origins in getWebOrigin.
    parts.port = read (CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.valid = parts.scheme.isNotEmpty() && parts.host.isNotEmpty();
    return parts;
}

bool isRedirectStatus (int status)
{
    // Other 3xx codes, 304 for instance, are not listed and so count as final replies: their
    // bodies are read and acceptHeaders is asked about them.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the curl callbacks share with performHop for one hop. It holds references, so request and
// response must outlive the transfer. libcurl reports a callback's refusal just as a write error;
// the three flags keep the actual reason for classify and performHop.
struct Transfer
{
    const HttpRequest& request;
    HttpResponse& response;
    CURL* handle = nullptr;
    bool overCap = false;
    bool sinkRefused = false;
    bool declined = false;
    juce::int64 headerLength = -1;
};

/** Watches the header lines for the announced length and the end of the
    headers, where the caller may decline the reply.
*/
size_t receiveHeader (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto bytes = size * count;
    const auto line = juce::String::fromUTF8 (data, (int) bytes).trim();

    if (line.startsWithIgnoreCase ("HTTP/"))
    {
        // A status line starts a new reply, for example the 200 after an interim 100, so a length
        // announced by the earlier one must not carry over.
        transfer.headerLength = -1;
    }
    else if (line.startsWithIgnoreCase ("content-length:"))
    {
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        // A value that is empty or holds anything but digits counts as no announced length, -1.
        transfer.headerLength = value.containsOnly ("0123456789") && value.isNotEmpty() ? value.getLargeIntValue() : -1;
    }
    else if (line.isEmpty() && transfer.request.acceptHeaders)
    {
        long status = 0;
        curl_easy_getinfo (transfer.handle, CURLINFO_RESPONSE_CODE, &status);

        // Interim replies and redirects are not the reply the caller asked about.
        if (status >= 200 && ! isRedirectStatus ((int) status)
            && ! transfer.request.acceptHeaders ((int) status, transfer.headerLength))
        {
            // Returning a count other than the bytes given makes libcurl end the transfer. The
            // flag is set first so that classify reports declined and not a general failure.
            transfer.declined = true;
            return 0;
        }
    }

    return bytes;
}

size_t receiveBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const auto bytes = size * count;

    // A redirect's own body is nobody's business.
    long status = 0;
    curl_easy_getinfo (transfer.handle, CURLINFO_RESPONSE_CODE, &status);

    // Claiming the bytes as handled lets the redirect run to its normal end, which performHop
    // requires before it reads the target. They count neither towards the cap nor towards
    // received.
    if (isRedirectStatus ((int) status))
        return bytes;

    // Tested before anything is stored, so a chunk that would cross the cap is dropped whole. With
    // a cap of 100 and 90 bytes received, a chunk of 10 is taken and one of 20 ends the transfer
    // with 90 kept.
    if (transfer.response.received + (juce::int64) bytes > transfer.request.maximumBytes)
    {
        transfer.overCap = true;
        return 0;
    }

    // Counted before the sink sees the chunk, so after a refusal received includes bytes that the
    // sink did not accept.
    transfer.response.received += (juce::int64) bytes;

    if (transfer.request.sink)
    {
        if (! transfer.request.sink (data, bytes))
        {
            transfer.sinkRefused = true;
            return 0;
        }
    }
    else
    {
        transfer.response.body.append (data, bytes);
    }

    return bytes;
}

using EasyHandle = std::unique_ptr<CURL, decltype (&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)>;

bool isCancelled (const HttpRequest& request)
{
    return isWebWorkAborted() || (request.cancel != nullptr && request.cancel->load());
}

HttpResponse::Outcome classify (CURLcode code, const Transfer& transfer, bool cancelled)
{
    using Outcome = HttpResponse::Outcome;

    // Must come first: a cancelled hop leaves the loop before curl gives a result, so its code is
    // still CURLE_OK and would read as completed below.
    if (cancelled || code == CURLE_ABORTED_BY_CALLBACK)
        return Outcome::cancelled;

    // This test and the cap test precede the switch because curl's code for both is the write
    // error, which the default case would turn into failed.
    if (transfer.declined)
        return Outcome::declined;

    if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED)
        return Outcome::tooLarge;

    switch (code)
    {
        case CURLE_OK:
            return Outcome::completed;
        case CURLE_OPERATION_TIMEDOUT:
            // A time limit that runs out before any status line has arrived counts as no
            // connection; timedOut means that a reply had begun.
            return transfer.response.hasReply() ? Outcome::timedOut : Outcome::noConnection;
        case CURLE_PARTIAL_FILE:
            return Outcome::partial;
        default:
            return transfer.response.hasReply() ? Outcome::failed : Outcome::noConnection;
    }
}

/** Sets what every hop shares: the address, the protocols and certificate
    checks, the time limits, the size cap and the callbacks.
*/
void setTransferOptions (CURL* handle, const juce::String& url, int connectTimeoutMs, int timeoutMs,
                         juce::int64 maximumBytes, const curl_slist* headers, Transfer& transfer)
{
    curl_easy_setopt (handle, CURLOPT_URL, url.toRawUTF8());
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time limits; signals are process-wide and do not
    // suit transfers on several threads.
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    // Redirects stay off here because performHttpRequest has to compare each target's origin
    // before anything is sent to it.
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 2L);

    // The system's authorities, unless the environment names a file of its
    // own the way OpenSSL's programs read it: then that file's alone.
    if (const auto* authorities = std::getenv ("SSL_CERT_FILE"); authorities != nullptr && *authorities != 0)
    {
        curl_easy_setopt (handle, CURLOPT_CAINFO, authorities);
        curl_easy_setopt (handle, CURLOPT_CAPATH, static_cast<const char*> (nullptr));
    }
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) connectTimeoutMs);
    // libcurl takes 0 as "no limit", so the value is kept at 1 ms or more.
    curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, (long) juce::jmax (1, timeoutMs));
    // Stops a reply whose announced length is over the cap. One that announces no length gets past
    // this option and is stopped by the count in receiveBody.
    curl_easy_setopt (handle, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maximumBytes);
    // libcurl keeps the pointer and does not copy the list, so the caller must hold it until the
    // transfer is over, as performHop does.
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt (handle, CURLOPT_HEADERDATA, &transfer);

    // A proxy from the environment must never see loopback traffic.
    if (isLoopbackHost (parseUrl (url).host))
        curl_easy_setopt (handle, CURLOPT_PROXY, "");
}

void setMethod (CURL* handle, bool post, const std::string& body)
{
    if (post)
    {
        curl_easy_setopt (handle, CURLOPT_POST, 1L);
        // The body is not copied either: it must stay unchanged during the hop. The explicit size
        // lets it contain zero bytes.
        curl_easy_setopt (handle, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.size());
    }
    else
    {
        curl_easy_setopt (handle, CURLOPT_HTTPGET, 1L);
    }
}

HeaderList makeHeaderList (const juce::StringArray& lines)
{
    // curl_slist_append returns the head of the list, so ownership is released to it and taken
    // back at each step; the list is then freed once, by the deleter.
    HeaderList headers (nullptr, curl_slist_free_all);

    for (const auto& line : lines)
        headers.reset (curl_slist_append (headers.release(), line.toRawUTF8()));

    // libcurl would otherwise wait for "100 Continue" before sending a larger body.
    headers.reset (curl_slist_append (headers.release(), "Expect:"));
    return headers;
}

/** Reports the bytes received to the caller at most every 100 ms, and once
    more at the end.
*/
class ProgressReporter
{
public:
    ProgressReporter (const HttpRequest& r, const HttpResponse& resp) : request (r), response (resp) { }

    void report (bool force)
    {
        const auto now = juce::Time::getMillisecondCounter();

        // Even a forced report is held back until a status has arrived. The unsigned subtraction
        // stays right when the millisecond counter wraps: from 50 before the wrap to 20 after it
        // gives 70, still too soon.
        if (request.progress && response.hasReply() && (force || now - lastReport >= 100u))
        {
            lastReport = now;
            request.progress (response.received, response.announcedLength);
        }
    }

private:
    const HttpRequest& request;
    const HttpResponse& response;
    // Set a second into the past so that the first report does not have to wait for the 100 ms
    // interval.
    juce::uint32 lastReport = juce::Time::getMillisecondCounter() - 1000u;
};

struct HopResult
{
    CURLcode code = CURLE_OK;
    bool cancelled = false;
};

/** Runs the added transfer to its end or to a cancellation. The multi
    interface lets the loop look at the abort flags every 100 ms, whatever the
    peer does, so a shutdown never waits for a stalled server.
*/
HopResult runTransfer (CURLM* multi, CURL* handle, Transfer& transfer, ProgressReporter& progress)
{
    HopResult result;
    auto running = 1;

    for (;;)
    {
        curl_multi_perform (multi, &running);

        long status = 0;
        curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
        // Copied after every step because the progress report, and later classify, judge by the
        // response whether a reply has begun.
        transfer.response.status = (int) status;
        transfer.response.announcedLength = transfer.headerLength;

        // Looked at before the cancel flags, so a transfer that finished in this very step keeps
        // its own result.
        if (running == 0)
            break;

        if (isCancelled (transfer.request))
        {
            result.cancelled = true;
            return result;
        }

        progress.report (false);
        // Returns early when a socket has something to do, so 100 ms is the longest idle wait and
        // does not slow a running transfer.
        curl_multi_poll (multi, nullptr, 0, 100, nullptr);
    }

    int left = 0;

    // The transfer's own result comes through the multi handle's message queue, not from
    // curl_multi_perform.
    while (const auto* message = curl_multi_info_read (multi, &left))
        if (message->msg == CURLMSG_DONE)
            result.code = message->data.result;

    return result;
}

juce::String readRedirectTarget (CURL* handle)
{
    // libcurl gives the absolute address here, with a relative Location already resolved. The
    // string belongs to the handle, hence the copy.
    char* location = nullptr;

    if (curl_easy_getinfo (handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
        return juce::String::fromUTF8 (location);

    return {};
}

/** One hop: a single request without following any redirect. */
void performHop (const HttpRequest& request, const juce::String& url, bool post, int timeoutMs, HttpResponse& response,
                 juce::String& redirectTo)
{
    // Clears what the previous hop left. With an old 302 still in status, a hop that could not
    // connect would look like one that had a reply.
    redirectTo = {};
    response.status = 0;
    response.announcedLength = -1;
    response.received = 0;
    response.body.clear();

    const EasyHandle easy (curl_easy_init(), curl_easy_cleanup);

    if (easy == nullptr)
    {
        response.outcome = HttpResponse::Outcome::failed;
        return;
    }

    auto* handle = easy.get();
    Transfer transfer { request, response, handle };
    const auto headers = makeHeaderList (request.headers);

    setTransferOptions (handle, url, request.connectTimeoutMs, timeoutMs, request.maximumBytes, headers.get(),
                        transfer);
    setMethod (handle, post, request.body);

    const std::unique_ptr<CURLM, decltype (&curl_multi_cleanup)> multi (curl_multi_init(), curl_multi_cleanup);

    if (multi == nullptr || curl_multi_add_handle (multi.get(), handle) != CURLM_OK)
    {
        response.outcome = HttpResponse::Outcome::failed;
        return;
    }

    ProgressReporter progress (request, response);
    const auto hop = runTransfer (multi.get(), handle, transfer, progress);

    // The easy handle must leave the multi handle before either is cleaned up. Going by
    // declaration order, multi is then destroyed first, the header list next and the easy handle
    // last.
    curl_multi_remove_handle (multi.get(), handle);
    response.outcome = classify (hop.code, transfer, hop.cancelled);

    if (transfer.sinkRefused)
        response.outcome = HttpResponse::Outcome::failed;

    progress.report (true);

    // A redirect without a Location leaves the target empty, and performHttpRequest then returns
    // the 3xx reply itself as the result.
    if (isRedirectStatus (response.status) && response.outcome == HttpResponse::Outcome::completed)
        redirectTo = readRedirectTarget (handle);
}
} // namespace

bool isLoopbackHost (const juce::String& host)
{
    auto name = host.toLowerCase();

    // An IPv6 host taken from an address stands in brackets, "[::1]", and is compared without
    // them.
    if (name.startsWithChar ('[') && name.endsWithChar (']'))
        name = name.substring (1, name.length() - 1);

    if (name == "localhost" || name == "::1")
        return true;

    juce::StringArray octets;
    octets.addTokens (name, ".", {});

    if (octets.size() != 4 || octets[0] != "127")
        return false;

    for (const auto& octet : octets)
        if (! octet.containsOnly ("0123456789") || octet.isEmpty() || octet.length() > 3 || octet.getIntValue() > 255)
            return false;

    return true;
}

bool isAllowedWebAddress (const juce::String& url, bool allowInsecureLoopback)
{
    if (url.containsAnyOf ("\r\n\t ") || url.length() > 8192)
        return false;

    const auto parts = parseUrl (url);

    if (! parts.valid)
        return false;

    if (parts.scheme == "https")
        return true;

    return parts.scheme == "http" && allowInsecureLoopback && isLoopbackHost (parts.host);
}

juce::String upgradeToHttps (const juce::String& url, bool ignoreCase, bool allowInsecureLoopback)
{
    const auto prefix = url.substring (0, 7);
    const auto isPlain = ignoreCase ? prefix.equalsIgnoreCase ("http://") : prefix == "http://";

    if (! isPlain)
        return url;

    if (allowInsecureLoopback && isLoopbackHost (parseUrl (url).host))
        return url;

    return "https" + url.substring (4);
}

juce::String getWebOrigin (const juce::String& url)
{
    const auto parts = parseUrl (url);
    return parts.valid ? parts.scheme + "://" + parts.host + ":" + parts.port : juce::String();
}

std::function<bool (int, juce::int64)> acceptLengthOrLastAttempt (bool isLastAttempt)
{
    // With a 200 that announces no length or 0, an early attempt is declined and the last one is
    // read; a 404 is read on any attempt.
    return [isLastAttempt] (int status, juce::int64 announced)
    { return isLastAttempt || status < 200 || status >= 300 || announced > 0; };
}

HttpResponse performHttpRequest (const HttpRequest& request)
{
    // Blocking for as long as a server takes is never acceptable on the message thread.
    jassert (! juce::MessageManager::existsAndIsCurrentThread());

    initialiseCurlOnce();
    const auto allowLoopback = getWebServiceSettings().allowInsecureLoopback;
    HttpResponse response;

    if (! isAllowedWebAddress (request.url, allowLoopback))
    {
        writeLogLine ("Web", "refused an address that is neither https nor an allowed loopback address");
        response.outcome = HttpResponse::Outcome::refusedAddress;
        return response;
    }

    // Taken from the first address and compared with every target, so the scheme and host checked
    // above hold for later hops too.
    const auto origin = getWebOrigin (request.url);
    // One deadline for all hops: each gets the time that is left, not a fresh limit.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + request.totalTimeoutMs;
    auto url = request.url;
    auto post = request.post;

    for (int hop = 0;; ++hop)
    {
        if (isCancelled (request))
        {
            // From the second hop on, a response returned here or at the deadline below still
            // carries the status of the redirect before it.
            response.outcome = HttpResponse::Outcome::cancelled;
            return response;
        }

        const auto left = (int) (deadline - juce::Time::getMillisecondCounterHiRes());

        if (left <= 0)
        {
            response.outcome = HttpResponse::Outcome::timedOut;
            return response;
        }

        juce::String redirectTo;
        // Hops count from 0, so with maximumRedirects 5 up to six requests are sent, and a
        // redirect from the sixth is refused. A target that cannot be parsed has an empty origin
        // and is refused as well.
        performHop (request, url, post, left, response, redirectTo);

        if (redirectTo.isEmpty())
            return response;

        // Only the same scheme, host and port: a redirect must never lead a
        // request (and its key) elsewhere, or from https down to http.
        if (hop >= request.maximumRedirects || getWebOrigin (redirectTo) != origin)
        {
            writeLogLine ("Web", "refused a redirect to another scheme, host or port, or one too many");
            response.outcome = HttpResponse::Outcome::refusedRedirect;
            response.body.clear();
            return response;
        }

        // 303 always, and 301/302 after a POST, continue as GET, as browsers do.
        if (response.status == 303 || (post && (response.status == 301 || response.status == 302)))
            post = false;

        // After a 307 or 308 post is unchanged, so the same body is posted to the new address.
        // Once post has become false, the remaining hops stay GET.
        url = redirectTo;
    }
}

} // namespace ambiro
