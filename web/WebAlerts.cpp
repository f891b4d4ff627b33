/*
 * Routes alerts given as localisation keys to one replaceable handler, falling back to JUCE's
 * asynchronous message box while none is set.
 */
#include "web/WebAlerts.h"

#include "core/Localisation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{
namespace
{
WebAlertHandler& getHandler()
{
    // Needs no lock because both callers assert the message thread; it starts empty, which selects
    // the fallback box.
    static WebAlertHandler handler;
    return handler;
}
} // namespace

void setWebAlertHandler (WebAlertHandler handler)
{
    JUCE_ASSERT_MESSAGE_THREAD
    getHandler() = std::move (handler);
}

void showWebAlert (const juce::String& titleKey, const juce::String& messageKey)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (const auto& handler = getHandler())
        handler (titleKey, messageKey);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, localise (titleKey),
                                                localise (messageKey));
}

} // namespace ambiro
