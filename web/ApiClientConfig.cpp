#include "web/ApiClientConfig.h"

#include "core/StateKeys.h"
#include "core/Version.h"

namespace ambiro
{

ApiClientConfig::ApiClientConfig()
    : clientName ("parvaneg_eval_qr_code")
    , cpuModel (juce::SystemStats::getCpuModel().trim())
    , cpuVendor (juce::SystemStats::getCpuVendor())
    , osName (juce::SystemStats::getOperatingSystemName())
    , deviceType ("Windows (Desktop)")
    , productName ("AmbiroWindowsDriver")
    , productVersion (getApplicationVersionText())
{
    // The service reads these values as the product registered them, so the
    // device type keeps its registered text on every platform.
    const auto region = juce::SystemStats::getUserRegion();
    userRegion = region.isNotEmpty() ? region : juce::String ("US");
}

void ApiClientConfig::setLanguageFromSettings (const juce::ValueTree& state)
{
    userLanguage = static_cast<int> (state.getProperty (StateKeys::UILanguage, 1)) == 2 ? "ja" : "en";
}

} // namespace ambiro
