/*
 * Gathers small helpers for alerts, web addresses, network checks and colours, driven by the state
 * tree or by plain text. The reachability address passes the same check when it is chosen from the
 * settings and again just before it is contacted. The help link is assembled from the state, with
 * each query value percent-encoded.
 */
#include "core/CoreHelpers.h"

#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/Version.h"

namespace ambiro
{
namespace
{
constexpr int reachabilityMaximumBytes = 64 * 1024;
constexpr int maxServiceAddressLength = 2048;

juce::String currentHrtfId (const juce::ValueTree& state)
{
    const auto* record = getCurrentUserRecord (state);
    if (record == nullptr)
        return {};

    // The flag picks which list the position refers to. With three entries, positions 0 to 2 are
    // valid; -1, 3 or a property that is no array gives an empty id.
    const bool generic = record->getProperty (StateKeys::using_generic_hrtf);
    const auto list = record->getProperty (generic ? StateKeys::generic_hrtfs : StateKeys::hrtfs);
    const auto* entries = list.getArray();
    const int position = record->getProperty (StateKeys::curr_hrtf);

    if (entries == nullptr || ! juce::isPositiveAndBelow (position, entries->size()))
        return {};

    return entries->getReference (position).getProperty (StateKeys::hrtf_id, {}).toString();
}

bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}
} // namespace

void markPrimaryAlertButton (juce::AlertWindow* alert, const juce::String& buttonText)
{
    if (alert == nullptr)
        return;

    // The alert's buttons are its only button children, in the order added.
    for (auto* child : alert->getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == buttonText)
        {
            // Only the component name changes; a button stores its caption separately, so the
            // visible text stays.
            button->setName (StateDefaults::primaryButtonName);
            return;
        }
    }
}

juce::String percentEncodeQueryValue (const juce::String& value)
{
    juce::String encoded;
    const auto* bytes = value.toRawUTF8();

    for (auto i = 0; bytes[i] != 0; ++i)
    {
        // Works on UTF-8 bytes, unsigned so that bytes from 0x80 up do not turn into negative
        // numbers: "é" becomes "%C3%A9". Padding keeps two digits, so a line feed becomes "%0A".
        const auto c = (unsigned char) bytes[i];

        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            encoded << (char) c;
        else if (c == '-' || c == '.' || c == '_' || c == '~')
            encoded << (char) c;
        else
            encoded << '%' << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }

    return encoded;
}

juce::String buildHelpPageUrl (const juce::ValueTree& state)
{
    // The base must have no query of its own, since "?" is appended to it. An unknown user or HRTF
    // leaves an empty value, but its key is still sent.
    const auto base = state.getProperty (StateKeys::HelpPageURL, CoreAddresses::helpPage).toString();
    const auto userId = getCurrentUserProperty (state, StateKeys::user_id).toString();

    return base + "?product_name=" + percentEncodeQueryValue ("AmbiroWindowsDriver")
           + "&product_version=" + percentEncodeQueryValue (getApplicationVersionText()) + "&client_name="
           + percentEncodeQueryValue ("parvaneg_eval_qr_code") + "&user_id=" + percentEncodeQueryValue (userId)
           + "&hrtf_id=" + percentEncodeQueryValue (currentHrtfId (state));
}

bool isUsableServiceAddress (const juce::String& address)
{
    if (address.isEmpty() || address.length() > maxServiceAddressLength)
        return false;

    for (const auto c : address)
        if (c <= ' ' || c == 0x7f)
            return false;

    const juce::URL url (address);
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false);
    const auto host = url.getDomain();

    // The separator must be checked separately: without it, upToFirstOccurrenceOf returns the
    // whole text, so the bare word "https" would pass as a scheme.
    if (host.isEmpty() || ! address.containsIgnoreCase ("://"))
        return false;

    // Plain http is accepted only for this machine, by exact host text; other hosts need https.
    return scheme.equalsIgnoreCase ("https") || (scheme.equalsIgnoreCase ("http") && isLoopbackHost (host));
}

juce::URL getReachabilityTestPage (const juce::ValueTree& state)
{
    const auto setting = state.getProperty (StateKeys::ReachabilityTestPageURL).toString();
    // An unset property reads as empty text, fails the check and so selects the built-in page.
    return juce::URL (isUsableServiceAddress (setting) ? setting : juce::String (CoreAddresses::reachabilityTestPage));
}

bool isInternetReachable (const juce::URL& testPage, int timeoutMilliseconds)
{
    // A check before network work must not stall whoever asks: it gives up
    // after the time limit and is never run on the message thread.
    jassert (! juce::MessageManager::existsAndIsCurrentThread());

    if (! isUsableServiceAddress (testPage.toString (false)))
        return false;

    // Taken before connecting, so time spent on the connection also shortens the reading below.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    // Redirects are not followed, so the request stays at the address just checked.
    auto stream = testPage.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                  .withConnectionTimeoutMs (timeoutMilliseconds)
                                                  .withNumRedirectsToFollow (0));
    if (stream == nullptr)
        return false;

    char buffer[1024];
    int total = 0;

    while (total < reachabilityMaximumBytes && juce::Time::getMillisecondCounter() < deadline)
    {
        const auto read = stream->read (buffer, (int) sizeof (buffer));
        if (read <= 0)
            break;
        total += read;
    }

    // One byte received is enough; the content and the HTTP status are not examined.
    return total > 0;
}

juce::Colour colourFromHexText (const juce::String& text)
{
    const auto digits = text.trimCharactersAtStart ("#");
    auto argb = (juce::uint32) digits.getHexValue32();

    // Fewer than eight characters, counting any "#", means no alpha was given: "#ff8800" becomes
    // opaque 0xffff8800, while "80ff8800" keeps its alpha of 0x80. Empty text gives opaque black.
    if (text.length() < 8)
        argb |= 0xff000000u;

    return juce::Colour (argb);
}

} // namespace ambiro
