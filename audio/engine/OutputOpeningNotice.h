#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** The notice shown while the headphones are being opened: a modal alert
    without buttons, so that the player does not act on a device that is not
    ready. Only where a display exists (never in a headless run). Message
    thread.
*/
class OutputOpeningNotice
{
public:
    OutputOpeningNotice() = default;

    /** Shows the notice unless it is up already. */
    void show();

    /** Takes the notice down, if it is up. */
    void dismiss();

    /** Deletes the notice without ending its modal state (teardown). */
    void close() { window.reset(); }

private:
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE (OutputOpeningNotice)
};

} // namespace ambiro
