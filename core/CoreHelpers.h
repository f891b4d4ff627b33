#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** Where the help page (unless the setting HelpPageURL names another) and the
    reachability test page are.
*/
namespace CoreAddresses
{
inline constexpr const char* helpPage = "https://www.ambiro.com/pages/help";
inline constexpr const char* reachabilityTestPage = "https://www.ambiro.com/";
} // namespace CoreAddresses

/** Gives the first button of the alert (in the order added) whose component
    name equals the text the name "PRIMARY_BUTTON", so the alert's look draws
    it as the primary button; its visible text stays. Call after the buttons
    are added and before the alert is shown. Nothing happens without an alert
    or a matching button.
*/
void markPrimaryAlertButton (juce::AlertWindow* alert, const juce::String& buttonText);

/** The help page address for the current user: the base address with the
    product, version, client, user id and current HRTF id as query values,
    each percent-encoded. Without a current user the two user values are empty.
*/
juce::String buildHelpPageUrl (const juce::ValueTree& state);

/** Percent-encodes a query value: every byte of its UTF-8 form except letters,
    digits and "-._~".
*/
juce::String percentEncodeQueryValue (const juce::String& value);

/** True when the reachability test page could be read and is not empty.
    Blocks for at most a few seconds: never call it on the message thread.
*/
bool isInternetReachable();

/** The same against a given page and time limit. Only https pages are read,
    or plain http on a loopback address when allowInsecureLoopback is set (tests).
*/
bool isInternetReachable (const juce::URL& testPage, int timeoutMilliseconds, bool allowInsecureLoopback = false);

/** A colour from hexadecimal text: leading "#" characters are dropped, the rest
    is read as a 32-bit ARGB number (characters that are not hexadecimal are
    skipped, more than eight digits keep the last eight), and a text of fewer
    than eight characters ("#" included) is made fully opaque.
*/
juce::Colour colourFromHexText (const juce::String& text);

} // namespace ambiro
