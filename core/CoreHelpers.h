#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The built-in addresses of the help page and of the reachability test page,
    used while the settings HelpPageURL and ReachabilityTestPageURL name none.
*/
namespace CoreAddresses
{
inline constexpr const char* helpPage = "https://www.ambiro.com/pages/help";
inline constexpr const char* reachabilityTestPage = "https://www.ambiro.com/";
inline constexpr int reachabilityTimeoutMilliseconds = 4000;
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

/** True when a web-service address may be used: an https address with a host,
    or plain http on this machine (a local proxy or test server), at most
    2048 characters, without spaces or control characters.
*/
bool isUsableServiceAddress (const juce::String& address);

/** The reachability test page: the setting ReachabilityTestPageURL when it
    holds a usable address, else the built-in page. Read it on the thread that
    writes the tree (the message thread) and hand the address to the worker.
*/
juce::URL getReachabilityTestPage (const juce::ValueTree& state);

/** True when the test page could be read within the time limit and is not
    empty. Only usable service addresses are read; no redirect is followed.
    Blocks for up to the time limit: never call it on the message thread.
*/
bool isInternetReachable (const juce::URL& testPage,
                          int timeoutMilliseconds = CoreAddresses::reachabilityTimeoutMilliseconds);

/** A colour from hexadecimal text: leading "#" characters are dropped, the rest
    is read as a 32-bit ARGB number (characters that are not hexadecimal are
    skipped, more than eight digits keep the last eight), and a text of fewer
    than eight characters ("#" included) is made fully opaque.
*/
juce::Colour colourFromHexText (const juce::String& text);

} // namespace ambiro
