#include "ui/toolkit/AlertWindows.h"

namespace ambiro
{

juce::String localiseKey (const juce::String& key)
{
    // Looks the key up in the installed translation table.
    return juce::translate (key);
}

void showLocalisedAlert (const juce::String& titleKey, const juce::String& messageKey)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, localiseKey (titleKey),
                                            localiseKey (messageKey));
}

} // namespace ambiro
