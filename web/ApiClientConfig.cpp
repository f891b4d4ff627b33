#include "web/ApiClientConfig.h"

#include "core/StateKeys.h"
#include "core/Version.h"
#include "web/DeviceIdentity.h"
#include "web/ServiceSettings.h"

namespace ambiro
{

ApiClientConfig::ApiClientConfig()
    : clientName ("parvaneg_eval_qr_code")
    , deviceId (getDeviceIdentifier())
    , cpuModel (juce::SystemStats::getCpuModel().trim())
    , cpuVendor (juce::SystemStats::getCpuVendor())
    , osName (juce::SystemStats::getOperatingSystemName())
    // The service reads these values as the product registered them, so the
    // device type keeps its registered text on every platform.
    , deviceType ("Windows (Desktop)")
    , productName ("AmbiroWindowsDriver")
    , productVersion (getApplicationVersionText())
{
    const auto settings = getWebServiceSettings();
    baseUrl = settings.baseUrl;
    clientKey = settings.clientKey;

    // From the environment: the framework's locale call is not safe on the
    // worker threads that build most records.
    userRegion = getUserRegion();
}

void ApiClientConfig::setLanguageFromSettings (const juce::ValueTree& state)
{
    userLanguage = static_cast<int> (state.getProperty (StateKeys::UILanguage, 1)) == 2 ? "ja" : "en";
}

} // namespace ambiro
