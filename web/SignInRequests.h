#pragma once

#include "web/ApiClientConfig.h"

namespace ambiro
{

/* The sign-in and onboarding requests of the first-time setup. Each posts its
   body (keys in the service's order) and returns the reply unchanged: void
   for no reply, else the object with its `status_code` and `return_code`.
   Nothing is retried and nothing is written to the state tree. Each blocks
   for up to 300 seconds: worker threads only.
*/

/** "credential-generator/v1.0": asks the service to mail a one-time password to `userId`. */
juce::var buildCredentialRequestBody (const ApiClientConfig& config);
ApiReply postCredentialRequest (ApiClientConfig config);

/** "user-login/v1.0": signs `userId` in with `authKey`, or else with `otp`. */
juce::var buildUserSignInBody (const ApiClientConfig& config);
ApiReply postUserSignIn (ApiClientConfig config);

/** "qr-code-generator/v1.0": asks for the onboarding QR code and instructions. */
juce::var buildQrCodeRequestBody (const ApiClientConfig& config);
ApiReply postQrCodeRequest (ApiClientConfig config);

} // namespace ambiro
