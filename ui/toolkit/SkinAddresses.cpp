/*
 * Makes the links by putting a host from the state tree between a fixed scheme and a fixed path.
 * Each host comes through readHost, which keeps the stored value only when isPlainHost accepts it
 * and otherwise returns the default.
 */
#include "ui/toolkit/SkinAddresses.h"

#include "core/StateKeys.h"

namespace ambiro
{
namespace
{
// The first colon splits name from port: "shop:8080" passes, while "shop:" has an empty port and
// "a:1:2" leaves "1:2", which is not all digits. The 253 limit counts the port too.
bool isPlainHost (const juce::String& host)
{
    if (host.isEmpty() || host.length() > 253 || host.startsWithChar ('.') || host.startsWithChar ('-'))
        return false;

    const auto name = host.upToFirstOccurrenceOf (":", false, false);
    const auto port = host.fromFirstOccurrenceOf (":", false, false);

    return name.isNotEmpty() && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
           && (! host.containsChar (':')
               || (port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789")));
}

juce::String readHost (const juce::ValueTree& tree, const juce::Identifier& key, const char* fallback)
{
    // An absent key gives an empty string, which fails the check and so yields the fallback.
    const auto stored = tree.getProperty (key).toString().trim();
    return isPlainHost (stored) ? stored : juce::String (fallback);
}
} // namespace

juce::String getStoreHost (const juce::ValueTree& tree)
{
    return readHost (tree, StateKeys::StoreHost, SkinAddresses::defaultStoreHost);
}

juce::String getWebHost (const juce::ValueTree& tree)
{
    return readHost (tree, StateKeys::WebHost, SkinAddresses::defaultWebHost);
}

juce::String getGameSetupHelpUrl (const juce::ValueTree& tree)
{
    return "https://" + getWebHost (tree) + "/blogs/ambiro-gamesetup";
}

juce::String getHelpCentreUrl (const juce::ValueTree& tree)
{
    return "https://" + getWebHost (tree) + "/pages/help-center";
}

juce::String getChannelDetectionHelpUrl (const juce::ValueTree& tree)
{
    return "https://" + getWebHost (tree) + "/blogs/ambiro-channel-detection";
}

} // namespace ambiro
