/*
 * Builds the head tracker's messages and turns the button pressed into an answer for the caller.
 * Most alerts go through post, which defers them to the message thread and hands them to the
 * display function given at construction; showInWindow is such a function, using a JUCE window. A
 * button's index in the alert's list is its answer, so the order of the buttons and the tests on
 * the answer must change together. The shared liveness record ties the posted callbacks to this
 * object's lifetime.
 */
#include "headtracking/HeadTrackingAlerts.h"

#include "core/Localisation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

HeadTrackingAlerts::HeadTrackingAlerts (Show showAlert) : show (std::move (showAlert)) { }

HeadTrackingAlerts::~HeadTrackingAlerts() = default;

void HeadTrackingAlerts::stop()
{
    // Drops alerts that are posted but not yet shown. One already on screen stays, and its answer
    // is still delivered while this object exists.
    liveness->stopped = true;
}

void HeadTrackingAlerts::showInWindow (const HeadTrackingAlert& alert, std::function<void (int)> onAnswer)
{
    // Not leaked: the last argument of enterModalState makes JUCE delete the window once it is
    // dismissed.
    auto* window = new juce::AlertWindow (alert.title, alert.message,
                                          alert.warningIcon ? juce::MessageBoxIconType::WarningIcon
                                                            : juce::MessageBoxIconType::NoIcon);

    // Each button returns its index, and only the one at escapeAnswer also reacts to the Escape
    // key.
    for (int i = 0; i < alert.buttons.size(); ++i)
        window->addButton (alert.buttons[i], i,
                           i == alert.escapeAnswer ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [answer = std::move (onAnswer)] (int result)
                                 {
                                     // An alert that only informs passes no callback, as
                                     // showCalibrationInterrupted does.
                                     if (answer)
                                         answer (result);
                                 }),
                             true);
}

// The posted lambda carries a copy of the display function and a weak reference instead of `this`,
// so it can still run after this object is gone and then does nothing.
void HeadTrackingAlerts::post (HeadTrackingAlert alert, std::function<void()> onShown,
                               std::function<void (int)> onAnswer)
{
    // The owner holds these alerts: while the liveness record lives, so does the owner.
    juce::MessageManager::callAsync (
        [weak = std::weak_ptr<Liveness> (liveness), showAlert = show, alert = std::move (alert),
         onShown = std::move (onShown), onAnswer = std::move (onAnswer)]
        {
            const auto live = weak.lock();

            if (live == nullptr || live->stopped)
                return;

            // Runs before the display function, so the caller's note that the alert is up is in
            // place before any answer can arrive. It is not called for an alert that was dropped.
            if (onShown)
                onShown();

            showAlert (alert,
                       [weak, onAnswer] (int answer)
                       {
                           // Checked again because the user may answer long after the alert was
                           // shown, when the owner may be gone.
                           if (weak.lock() != nullptr && onAnswer)
                               onAnswer (answer);
                       });
        });
}

void HeadTrackingAlerts::showVirtualCameraMissing()
{
    HeadTrackingAlert alert { localise ("WARN_HT_VCAM_NOT_FOUND_TITLE"),
                              localise ("WARN_HT_VCAM_NOT_FOUND_MESSAGE"),
                              { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } };
    alert.warningIcon = true;
    post (std::move (alert), nullptr, nullptr);
}

void HeadTrackingAlerts::showNoFace (std::function<void()> onShown, std::function<void (bool)> onAnswer)
{
    // Button 0 cancels and button 1 resolves, so onAnswer gets true only for 1. It is called
    // without a null check here, so the caller must supply it; onShown may be empty.
    post ({ localise ("WARN_HT_NO_FACE_TITLE_CHECK_CAMERA"),
            localise ("WARN_HT_NO_FACE_MESSAGE"),
            { localise ("WARN_HT_NO_FACE_CANCEL_BUTTON"), localise ("WARN_HT_NO_FACE_RESOLVE_BUTTON") } },
          std::move (onShown), [onAnswer = std::move (onAnswer)] (int answer) { onAnswer (answer == 1); });
}

void HeadTrackingAlerts::showCalibrationSuccess (std::function<void()> onConfirmed)
{
    post ({ localise ("WARN_HT_CALIBRATION_SUCCESS_TITLE"),
            localise ("WARN_HT_CALIBRATION_SUCCESS_MESSAGE"),
            { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } },
          nullptr,
          [onConfirmed = std::move (onConfirmed)] (int answer)
          {
              // The single button has index 0. As above, onConfirmed must not be empty.
              if (answer == 0)
                  onConfirmed();
          });
}

void HeadTrackingAlerts::showCalibrationInterrupted()
{
    // Calls the display function directly, not through post: the alert appears at once, even after
    // stop, and the call has to come from the message thread when that function opens a window.
    show ({ localise ("WARN_HT_CALIBRATION_FAILED_TITLE"),
            localise ("WARN_HT_CALIBRATION_FAILED_INTERRUPTED_MESSAGE"),
            { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } },
          nullptr);
}

void HeadTrackingAlerts::showBadCalibration (std::function<void()> onShown,
                                             std::function<void (BadCalibrationAnswer)> onAnswer)
{
    HeadTrackingAlert alert { localise ("WARN_HT_BAD_CALIBRATION_TITLE"),
                              localise ("WARN_HT_BAD_CALIBRATION_MESSAGE"),
                              { localise ("WARN_HT_BAD_CALIBRATION_DONT_REMIND_BUTTON"),
                                localise ("WARN_HT_BAD_CALIBRATION_DISMISS_BUTTON"),
                                localise ("WARN_HT_BAD_CALIBRATION_RESOLVE_BUTTON") } };
    // Escape counts as the dismiss button, so it neither silences later reminders nor starts the
    // resolve step.
    alert.escapeAnswer = 1;

    post (std::move (alert), std::move (onShown),
          [onAnswer = std::move (onAnswer)] (int answer)
          {
              // Answer 0 is dontRemind and 2 is resolve; 1 and any unexpected number end as
              // dismiss, the choice that asks for nothing further.
              onAnswer (answer == 0   ? BadCalibrationAnswer::dontRemind
                        : answer == 2 ? BadCalibrationAnswer::resolve
                                      : BadCalibrationAnswer::dismiss);
          });
}

} // namespace ambiro
