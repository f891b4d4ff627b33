#pragma once

#include "web/ApiClientConfig.h"

namespace ambiro
{

/* The transport and the shared pieces of every web-API request: one blocking
   POST of a JSON object to the service, answered with JSON. The request
   builders live with their features (status check, sign-in, pull, resources).
*/

/** The user agent of every request. */
inline constexpr const char* apiUserAgent = "varnell_ambiro";

/** The longest reply the client reads. */
inline constexpr juce::int64 maximumApiReplyBytes = 8 * 1024 * 1024;

/** {product_name, product_version}, both always present. */
juce::var buildProductInfo (ApiClientConfig config);

/** {device_id}, always present. */
juce::var buildDeviceInfo (ApiClientConfig config);

/** {user_id, onboard_user_id}, each only when not empty; may be an empty object. */
juce::var buildUserInfo (ApiClientConfig config);

/** The endpoint path followed, when the record's client name is not empty, by
    "?client_name=" and the name.
*/
juce::String composeApiPath (const juce::String& endpoint, const ApiClientConfig& config);

/** The request object as the body text: the framework's multi-line JSON with
    up to 15 decimal places.
*/
juce::String writeApiBody (const juce::var& body);

/** Posts the body to the base address's scheme and host with the path in
    place of everything after the host. Returns void when no reply arrived or
    the reply is not a JSON object or array; an object always carries an
    integer `status_code` (the server's own, else the HTTP status). Blocks for
    up to 300 seconds (aborted at shutdown); worker threads only.
*/
ApiReply postJsonRequest (const juce::String& baseUrl, const juce::String& path, const juce::String& body,
                          const juce::String& userAgent);

/** The request address: the base address's scheme, host and port, then "/" and the path. */
juce::String composeRequestUrl (const juce::String& baseUrl, const juce::String& path);

/** Parses reply text: an object or an array at the top level, nested at most
    a few hundred levels deep (deeper text would exhaust the parser's stack),
    else void. An object without `status_code` gets the HTTP status.
*/
ApiReply parseApiReply (const std::string& bytes, int httpStatus);

/** The localised error text of a failed pull reply: the generic error
    followed by " <status> <return code>L", or the exhausted-pulls message for
    403 with return code 3.
*/
juce::String formatApiErrorText (int statusCode, int returnCode);

/** The error text of the sign-in steps: the text of the status (400, 401, 403,
    500) or the generic one with "CHT", then " Err: <status>/<return code>".
*/
juce::String formatPullClientErrorText (int statusCode, int returnCode);

/** `ViewState` as an integer, 0 when absent. Message thread. */
int getViewState (const juce::ValueTree& state);

/** The property as an object, or void when the reply is not an object or the
    property is missing or not an object.
*/
juce::var getObjectProperty (const juce::var& replyObject, const juce::Identifier& key);

/** Copies a text property of the reply object into the tree key; anything
    that is not a text leaves the tree unchanged. Message thread.
*/
void copyTextPropertyToTree (juce::ValueTree state, const juce::Identifier& treeKey, const juce::var& replyObject,
                             const juce::Identifier& replyKey);

/** An integer property of a reply object, 0 when missing (the framework's conversion). */
int getReplyInt (const juce::var& object, const juce::Identifier& key);

} // namespace ambiro
