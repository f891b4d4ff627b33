#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace ambiro
{

/** One alert window: texts already localised, buttons left to right. The
    answer given to the callback is the position of the chosen button.
*/
struct HeadTrackingAlert
{
    juce::String title, message;
    juce::StringArray buttons;
    bool warningIcon = false;
    int escapeAnswer = 0; ///< the button the escape key stands for
};

/** The head-tracking alerts: their texts and buttons, and what each answer
    means to the owner.

    Most are posted to the message thread and shown there, unless the owner
    has been destroyed or stopped by then; an answer reaches the owner while
    it exists. The owner's callbacks may therefore use the owner freely.
    Message thread.
*/
class HeadTrackingAlerts
{
public:
    /** Shows an alert; the callback gets the chosen button's position. */
    using Show = std::function<void (const HeadTrackingAlert& alert, std::function<void (int answer)> onAnswer)>;

    explicit HeadTrackingAlerts (Show showAlert);
    ~HeadTrackingAlerts();

    /** Alerts posted but not yet shown are dropped from now on. */
    void stop();

    /** The framework's alert window, as the program shows these alerts. */
    static void showInWindow (const HeadTrackingAlert& alert, std::function<void (int)> onAnswer);

    void showVirtualCameraMissing();

    /** No face seen: resolving opens the head-tracking settings. */
    void showNoFace (std::function<void()> onShown, std::function<void (bool resolve)> onAnswer);

    void showCalibrationSuccess (std::function<void()> onConfirmed);

    /** Shown at once (not posted): the test sound stopped before the calibration ended. */
    void showCalibrationInterrupted();

    enum class BadCalibrationAnswer
    {
        dontRemind,
        dismiss,
        resolve
    };

    void showBadCalibration (std::function<void()> onShown, std::function<void (BadCalibrationAnswer)> onAnswer);

private:
    struct Liveness
    {
        bool stopped = false;
    };

    void post (HeadTrackingAlert alert, std::function<void()> onShown, std::function<void (int)> onAnswer);

    Show show;
    std::shared_ptr<Liveness> liveness = std::make_shared<Liveness>();

    JUCE_DECLARE_NON_COPYABLE (HeadTrackingAlerts)
};

} // namespace ambiro
