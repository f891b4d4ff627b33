/*
 * Puts up one modal alert and takes it down again, the window pointer itself telling whether one
 * exists.
 */
#include "audio/engine/OutputOpeningNotice.h"

#include "core/Localisation.h"

namespace ambiro
{

void OutputOpeningNotice::show()
{
    if (window != nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    window = std::make_unique<juce::AlertWindow> (localise ("WARN_AUDIO_DEVICE_CHANGE_TITLE"),
                                                  localise ("WARN_AUDIO_DEVICE_CHANGE_MESSAGE"),
                                                  juce::MessageBoxIconType::NoIcon);
    // The last argument is false because the unique_ptr owns the alert; JUCE must not delete it on
    // dismissal too.
    window->enterModalState (true, nullptr, false);
}

void OutputOpeningNotice::dismiss()
{
    if (window != nullptr)
        window->exitModalState (0);

    window.reset();
}

} // namespace ambiro
