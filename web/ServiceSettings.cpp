/*
 * Holds one process-wide copy of the service settings behind a mutex. At start-up the loaded state
 * is turned into a complete settings value, which is published, and the raw keys are then copied
 * into the live tree. Readers get a whole copy, so none of them sees half of a change.
 */
#include "web/ServiceSettings.h"

#include "core/CoreHelpers.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"

#include <mutex>

namespace ambiro
{
namespace
{
WebServiceSettings makeDefaultSettings()
{
    WebServiceSettings settings;
    settings.baseUrl = WebServiceDefaults::baseUrl;
    settings.clientKey = WebServiceDefaults::clientKey;
    return settings;
}

struct SettingsStore
{
    std::mutex lock;
    WebServiceSettings settings = makeDefaultSettings();
};

SettingsStore& getStore()
{
    // Built on first use and already filled with the defaults, so a reader that comes before
    // applyWebServiceSettings still gets a complete value.
    static SettingsStore store;
    return store;
}

const juce::Identifier* const settingKeys[] = { &StateKeys::WebServiceURL, &StateKeys::WebServiceClientKey,
                                                &StateKeys::AllowInsecureLoopback, &StateKeys::InstallerPublicKey };
} // namespace

WebServiceSettings getWebServiceSettings()
{
    auto& store = getStore();
    const std::scoped_lock lock (store.lock);
    return store.settings;
}

void setWebServiceSettings (WebServiceSettings settings)
{
    auto& store = getStore();
    const std::scoped_lock lock (store.lock);
    store.settings = std::move (settings);
}

WebServiceSettings readWebServiceSettings (const juce::ValueTree& loaded)
{
    auto settings = makeDefaultSettings();

    if (loaded.hasProperty (StateKeys::WebServiceURL))
    {
        const auto address = loaded[StateKeys::WebServiceURL].toString().trim();

        if (isUsableServiceAddress (address))
            settings.baseUrl = address.endsWithChar ('/') ? address : address + "/";
        else
            writeLogLine ("Web service", "the configured service address is not usable; the default is used");
    }

    // A key that is absent or only blanks leaves the default in place.
    if (const auto key = loaded[StateKeys::WebServiceClientKey].toString().trim(); key.isNotEmpty())
        settings.clientKey = key;

    settings.allowInsecureLoopback = (bool) loaded.getProperty (StateKeys::AllowInsecureLoopback, false);
    settings.installerPublicKey = loaded[StateKeys::InstallerPublicKey].toString().trim();
    return settings;
}

void applyWebServiceSettings (juce::ValueTree state, const juce::ValueTree& loaded)
{
    setWebServiceSettings (readWebServiceSettings (loaded));

    for (const auto* key : settingKeys)
        if (loaded.hasProperty (*key))
            state.setProperty (*key, loaded[*key], nullptr);
}

} // namespace ambiro
