/*
 * Derives two facts about the computer: a two-letter region from the locale variables and a hashed
 * identifier. The region is worked out afresh from the environment on each call, while the
 * identifier is computed once and kept for the life of the process. A machine id file, or failing
 * that the host name, supplies the hash key, and a fixed text is the message.
 */
#include "web/DeviceIdentity.h"

#include <sodium.h>

#include <cstdlib>

namespace ambiro
{
namespace
{
juce::String readEnvironment (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::String readMachineId()
{
    for (const auto* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" })
    {
        const juce::File file (path);

        // A missing, empty or oversized file moves the search on to the next path.
        if (file.existsAsFile() && file.getSize() < 1024)
            if (const auto id = file.loadFileAsString().trim(); id.isNotEmpty())
                return id;
    }

    return {};
}
} // namespace

juce::String getUserRegionFrom (const juce::String& lcAll, const juce::String& lcMessages, const juce::String& lang)
{
    // POSIX: the first variable that is set and not empty decides.
    const auto& locale = lcAll.isNotEmpty() ? lcAll : (lcMessages.isNotEmpty() ? lcMessages : lang);

    // language[_territory][.codeset][@modifier]
    const auto territory = locale.upToFirstOccurrenceOf (".", false, false)
                               .upToFirstOccurrenceOf ("@", false, false)
                               .fromFirstOccurrenceOf ("_", false, false);

    // "sr_RS@latin" gives "RS"; "C.UTF-8" has no "_" and "es_419" has three characters after it,
    // so both give "US".
    if (territory.length() == 2 && territory.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        return territory.toUpperCase();

    return "US";
}

juce::String getUserRegion()
{
    return getUserRegionFrom (readEnvironment ("LC_ALL"), readEnvironment ("LC_MESSAGES"), readEnvironment ("LANG"));
}

juce::String makeDeviceIdentifier (const juce::String& machineId)
{
    // Part of the hashed input: changing one character gives every computer a new identifier.
    static constexpr char context[] = "Ambiro for Parvane: web service device id";

    // HMAC-SHA-256 keyed by the machine id: the same machine always gives the
    // same value, and the value reveals nothing of the id.
    unsigned char digest[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    const auto* key = machineId.toRawUTF8();

    crypto_auth_hmacsha256_init (&state, reinterpret_cast<const unsigned char*> (key), machineId.getNumBytesAsUTF8());
    // The length leaves out the terminating zero, so the message is the text alone.
    crypto_auth_hmacsha256_update (&state, reinterpret_cast<const unsigned char*> (context), sizeof (context) - 1);
    crypto_auth_hmacsha256_final (&state, digest);

    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

juce::String getDeviceIdentifier()
{
    // A function-local static is initialised once even when several threads arrive together; later
    // calls read no file.
    static const auto identifier = []
    {
        auto machineId = readMachineId();

        if (machineId.isEmpty())
            machineId = "host:" + juce::SystemStats::getComputerName();

        return makeDeviceIdentifier (machineId);
    }();

    return identifier;
}

} // namespace ambiro
