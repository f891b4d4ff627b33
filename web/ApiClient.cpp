/*
 * Turns configuration records into JSON bodies and addresses, sends them with a blocking POST and
 * reads the answer. postJsonRequest composes the address, runs the transport and passes the
 * received bytes to parseApiReply. A transport or parse failure ends as a void value, and the
 * property readers further down accept void, so callers can chain them without checking first. No
 * state is kept between calls.
 */
#include "web/ApiClient.h"

#include "core/DatabaseFile.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "web/HttpTransport.h"

namespace ambiro
{
namespace
{
constexpr int maximumJsonNesting = 256;

// The new object has no owner until the caller wraps it in a juce::var, which then holds the
// reference count.
juce::DynamicObject* makeObject()
{
    return new juce::DynamicObject();
}

/** True when brackets nest deeper than the limit (strings are skipped). */
bool nestsTooDeeply (const std::string& text)
{
    int depth = 0;
    auto inString = false;

    // Scanning bytes is enough for UTF-8 text, since no byte of a multi-byte character equals a
    // quote, backslash or bracket.
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            // Skips the escaped character too, so \" does not end the string and brackets after it
            // are still read as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            // 256 open levels pass; the 257th ends the scan at once.
            if (++depth > maximumJsonNesting)
                return true;
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
    }

    return false;
}
} // namespace

juce::var buildProductInfo (ApiClientConfig config)
{
    auto* info = makeObject();
    info->setProperty ("product_name", config.productName);
    info->setProperty ("product_version", config.productVersion);
    return juce::var (info);
}

juce::var buildDeviceInfo (ApiClientConfig config)
{
    auto* info = makeObject();
    info->setProperty ("device_id", config.deviceId);
    return juce::var (info);
}

juce::var buildUserInfo (ApiClientConfig config)
{
    auto* info = makeObject();

    if (config.userId.isNotEmpty())
        info->setProperty ("user_id", config.userId);

    if (config.onboardUserId.isNotEmpty())
        info->setProperty ("onboard_user_id", config.onboardUserId);

    return juce::var (info);
}

juce::String composeApiPath (const juce::String& endpoint, const ApiClientConfig& config)
{
    return config.clientName.isEmpty() ? endpoint : endpoint + "?client_name=" + config.clientName;
}

juce::String writeApiBody (const juce::var& body)
{
    return juce::JSON::toString (body, false, 15);
}

juce::String composeRequestUrl (const juce::String& baseUrl, const juce::String& path)
{
    const auto origin = baseUrl.upToFirstOccurrenceOf ("://", true, false)
                        + baseUrl.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    return origin + "/" + (path.startsWithChar ('/') ? path.substring (1) : path);
}

ApiReply parseApiReply (const std::string& bytes, int httpStatus)
{
    // The nesting check has to precede the parse, because the parser recurses once per level.
    if (bytes.empty() || nestsTooDeeply (bytes))
        return {};

    auto reply = juce::JSON::parse (databaseTextToString (bytes));

    // The object is shared with reply, so setting the property here changes what is returned. A
    // status_code sent by the server wins over the HTTP one, and arrays have no dynamic object and
    // pass through without any.
    if (auto* object = reply.getDynamicObject(); object != nullptr && ! object->hasProperty ("status_code"))
        object->setProperty ("status_code", httpStatus);

    return isJsonObject (reply) || reply.isArray() ? reply : juce::var();
}

ApiReply postJsonRequest (const juce::String& baseUrl, const juce::String& path, const juce::String& body,
                          const juce::String& userAgent)
{
    HttpRequest request;
    request.url = composeRequestUrl (baseUrl, path);
    request.post = true;
    request.body = body.toStdString();
    request.headers = { "User-Agent: " + userAgent, "Content-Type: application/json" };
    request.maximumBytes = maximumApiReplyBytes;
    request.connectTimeoutMs = 300000;
    request.totalTimeoutMs = 300000;

    const auto response = performHttpRequest (request);

    // Error statuses still carry the server's JSON; anything cut short does not.
    if (! response.isComplete())
        return {};

    return parseApiReply (response.body, response.status);
}

juce::String formatApiErrorText (int statusCode, int returnCode)
{
    if (statusCode == 403 && returnCode == 3)
        return localise ("WARN_EXHAUSTED_PULLS_MESSAGE");

    // Status 500 with return code 2 gives " 500 2L"; the leading space stays even when the generic
    // text is empty.
    const auto suffix = " " + juce::String (statusCode) + " " + juce::String (returnCode) + "L";
    const auto generic = localise ("API_ERR_GENERIC_");
    return generic.isEmpty() ? suffix : generic + suffix;
}

juce::String formatPullClientErrorText (int statusCode, int returnCode)
{
    // The default for statuses without their own text: 404 with return code 1 ends in "CHT Err:
    // 404/1", while 401 replaces the whole base, "CHT" included, with the API_ERR_PC_401 text.
    auto base = localise ("API_ERR_GENERIC_") + "CHT";

    switch (statusCode)
    {
        case 400:
        case 401:
        case 403:
        case 500:
            base = localise ("API_ERR_PC_" + juce::String (statusCode));
            break;
        default:
            break;
    }

    return base + " Err: " + juce::String (statusCode) + "/" + juce::String (returnCode);
}

int getViewState (const juce::ValueTree& state)
{
    return state.getProperty (StateKeys::ViewState, 0);
}

juce::var getObjectProperty (const juce::var& replyObject, const juce::Identifier& key)
{
    if (! isJsonObject (replyObject))
        return {};

    const auto value = replyObject.getProperty (key, {});
    return isJsonObject (value) ? value : juce::var();
}

// The tree is taken by value, but a ValueTree is a handle to shared data, so the write reaches the
// caller's tree and its listeners. An empty text is still a text and overwrites the old value. No
// undo step is recorded.
void copyTextPropertyToTree (juce::ValueTree state, const juce::Identifier& treeKey, const juce::var& replyObject,
                             const juce::Identifier& replyKey)
{
    if (! isJsonObject (replyObject))
        return;

    if (const auto value = replyObject.getProperty (replyKey, {}); value.isString())
        state.setProperty (treeKey, value, nullptr);
}

// A number sent as text is converted, so "12" reads as 12. A result of 0 can mean a real zero, a
// missing key or a reply that is not an object.
int getReplyInt (const juce::var& object, const juce::Identifier& key)
{
    return isJsonObject (object) ? (int) object.getProperty (key, 0) : 0;
}

} // namespace ambiro
