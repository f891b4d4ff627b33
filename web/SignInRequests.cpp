/*
 * Builds the JSON bodies of three sign-in requests and posts them. Each post function passes its
 * config to the matching builder and sends the result through one local helper, which composes the
 * path and writes the text. The builders touch no network and share no state, so a body can be
 * built and examined without sending it.
 */
#include "web/SignInRequests.h"

#include "web/ApiClient.h"

namespace ambiro
{
namespace
{
ApiReply post (const ApiClientConfig& config, const char* endpoint, const juce::var& body)
{
    return postJsonRequest (config.baseUrl, composeApiPath (endpoint, config), writeApiBody (body), apiUserAgent);
}
} // namespace

juce::var buildCredentialRequestBody (const ApiClientConfig& config)
{
    // Nothing owns the raw object until juce::var takes a reference at the end, so an early return
    // in between would leak it.
    auto* body = new juce::DynamicObject();
    body->setProperty ("client_key", config.clientKey);
    body->setProperty ("product_info", buildProductInfo (config));

    const auto userInfo = buildUserInfo (config);

    // The var refers to a shared object, so a property added through getDynamicObject also appears
    // in the user_info already held by userInfo.
    if (config.userLanguage.isNotEmpty())
        userInfo.getDynamicObject()->setProperty ("user_language", config.userLanguage);

    body->setProperty ("user_info", userInfo);
    body->setProperty ("device_info", buildDeviceInfo (config));

    auto* credential = new juce::DynamicObject();
    credential->setProperty ("type", "otp");
    body->setProperty ("cred_info", juce::var (credential));
    return juce::var (body);
}

ApiReply postCredentialRequest (ApiClientConfig config)
{
    return post (config, "credential-generator/v1.0", buildCredentialRequestBody (config));
}

juce::var buildUserSignInBody (const ApiClientConfig& config)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("client_key", config.clientKey);

    const auto userInfo = buildUserInfo (config);
    auto* user = userInfo.getDynamicObject();

    // One credential is sent, and the key wins: with both an auth key and a password set, the
    // password is left out.
    if (config.authKey.isNotEmpty())
        user->setProperty ("auth_key", config.authKey);
    else
        user->setProperty ("otp", config.otp); // present even when empty

    body->setProperty ("user_info", userInfo);
    body->setProperty ("product_info", buildProductInfo (config));
    return juce::var (body);
}

ApiReply postUserSignIn (ApiClientConfig config)
{
    return post (config, "user-login/v1.0", buildUserSignInBody (config));
}

juce::var buildQrCodeRequestBody (const ApiClientConfig& config)
{
    auto* body = new juce::DynamicObject();
    // A session needs both its id and a language; an id alone sends no session part. The language
    // travels once: inside the session when there is one, otherwise as user_language in the user
    // part, provided a user id is known.
    const auto withSession = config.onboardSessionId.isNotEmpty() && config.userLanguage.isNotEmpty();

    if (withSession)
    {
        auto* session = new juce::DynamicObject();
        session->setProperty ("onboard_session_id", config.onboardSessionId);
        session->setProperty ("onboard_session_language", config.userLanguage);
        body->setProperty ("onboard_session_info", juce::var (session));
    }

    if (config.userId.isNotEmpty() || config.onboardUserId.isNotEmpty())
    {
        const auto userInfo = buildUserInfo (config);

        if (config.userLanguage.isNotEmpty() && ! withSession)
            userInfo.getDynamicObject()->setProperty ("user_language", config.userLanguage);

        body->setProperty ("user_info", userInfo);
    }

    body->setProperty ("client_key", config.clientKey);
    body->setProperty ("product_info", buildProductInfo (config));
    return juce::var (body);
}

ApiReply postQrCodeRequest (ApiClientConfig config)
{
    return post (config, "qr-code-generator/v1.0", buildQrCodeRequestBody (config));
}

} // namespace ambiro
