#include "ui/toolkit/AlertWindows.h"

#include "core/Localisation.h"

namespace ambiro
{

void showLocalisedAlert (const juce::String& titleKey, const juce::String& messageKey)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, localise (titleKey),
                                            localise (messageKey));
}

} // namespace ambiro
