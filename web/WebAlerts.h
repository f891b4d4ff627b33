#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ambiro
{

/** Shows an alert whose title and message are localisation keys. The web
    client sits below the interface, so the program installs the skin's alert
    (and tests a recorder); the default is the framework's plain alert window.
    Message thread.
*/
using WebAlertHandler = std::function<void (const juce::String& titleKey, const juce::String& messageKey)>;

void setWebAlertHandler (WebAlertHandler handler);

/** Shows the alert through the installed handler. Message thread. */
void showWebAlert (const juce::String& titleKey, const juce::String& messageKey);

} // namespace ambiro
