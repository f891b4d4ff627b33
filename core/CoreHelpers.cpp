#include "core/CoreHelpers.h"

#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/Version.h"

namespace ambiro
{
namespace
{
constexpr int reachabilityTimeoutMilliseconds = 4000;
constexpr int reachabilityMaximumBytes = 64 * 1024;

juce::String currentHrtfId (const juce::ValueTree& state)
{
    const auto* record = getCurrentUserRecord (state);
    if (record == nullptr)
        return {};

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
    const auto base = state.getProperty (StateKeys::HelpPageURL, CoreAddresses::helpPage).toString();
    const auto userId = getCurrentUserProperty (state, StateKeys::user_id).toString();

    return base + "?product_name=" + percentEncodeQueryValue ("AmbiroWindowsDriver")
           + "&product_version=" + percentEncodeQueryValue (getApplicationVersionText()) + "&client_name="
           + percentEncodeQueryValue ("parvaneg_eval_qr_code") + "&user_id=" + percentEncodeQueryValue (userId)
           + "&hrtf_id=" + percentEncodeQueryValue (currentHrtfId (state));
}

bool isInternetReachable (const juce::URL& testPage, int timeoutMilliseconds, bool allowInsecureLoopback)
{
    // A check before network work must not stall whoever asks: it gives up
    // after the time limit and is never run on the message thread.
    jassert (! juce::MessageManager::existsAndIsCurrentThread());

    const auto address = testPage.toString (false);
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false);
    const auto host = testPage.getDomain();
    const bool allowed = scheme.equalsIgnoreCase ("https")
                         || (allowInsecureLoopback && scheme.equalsIgnoreCase ("http") && isLoopbackHost (host));

    if (! allowed)
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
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

    return total > 0;
}

bool isInternetReachable()
{
    return isInternetReachable (juce::URL (CoreAddresses::reachabilityTestPage), reachabilityTimeoutMilliseconds);
}

juce::Colour colourFromHexText (const juce::String& text)
{
    const auto digits = text.trimCharactersAtStart ("#");
    auto argb = (juce::uint32) digits.getHexValue32();

    if (text.length() < 8)
        argb |= 0xff000000u;

    return juce::Colour (argb);
}

} // namespace ambiro
