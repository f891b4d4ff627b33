// The manager's reactions: to the state tree (one handler per group of keys)
// and to its watchdog (the frame stream, the no-face notice, the calibration
// and the bad-calibration alert). Message thread.

#include "headtracking/HeadTrackingManager.h"

#include "core/Commands.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"

#include <cmath>
#include <iterator>

namespace ambiro
{
namespace
{
// Six seconds, compared with steady-clock nanoseconds. checkFrameStream can apply it twice in a
// row before it switches tracking off.
constexpr juce::int64 frameWaitNs = 6'000'000'000;

bool isSetupView (int view) noexcept
{
    // Both ends count as setup, and the test relies on the setup views being numbered without a
    // gap between them.
    return view >= ftuiWelcomeView && view <= ftuiFinishView;
}

/** The multiplier of the field stretch, by listening mode and an exact aspect match. */
float fieldStretchMultiplierFor (int gameMode, float aspect) noexcept
{
    // The three tables are read at the same position: an aspect of 1.5 is at position 1, giving
    // 1.3 in mode 0 and 1.2 in modes 1 and 2. The exact comparison works because 2, 1.5 and 1 have
    // exact float values; anything else, such as 1.78 or -1, falls through to 1.
    static constexpr float aspects[] = { 2.0f, 1.5f, 1.0f };
    static constexpr float modeZero[] = { 1.2f, 1.3f, 1.5f };
    static constexpr float otherModes[] = { 1.1f, 1.2f, 1.3f };

    if (gameMode < 0 || gameMode > 2)
        return 1.0f;

    for (size_t i = 0; i < std::size (aspects); ++i)
        if (aspect == aspects[i])
            return gameMode == 0 ? modeZero[i] : otherModes[i];

    return 1.0f;
}
} // namespace

// The changed node is ignored: JUCE also reports changes in child nodes, so a listed key reacts
// wherever it is written, while the handlers read their values from the root.
void HeadTrackingManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    // Reactions open cameras and show alerts: they belong to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Only the key travels, not its value: the handler reads the tree when it runs, so after
        // several quick writes it acts on the latest one.
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<HeadTrackingManager> (this), key]
            {
                if (auto* manager = weak.get())
                {
                    juce::ValueTree root (manager->tree);
                    manager->valueTreePropertyChanged (root, key);
                }
            });
        return;
    }

    reactions.react (key);
}

void HeadTrackingManager::addStateReactions()
{
    using namespace StateKeys;

    // Each handler works out its whole result again from the tree, so it does not matter which key
    // of a group changed. Capturing this is enough, as the table is a member and goes with the
    // manager.
    reactions.add ({ DoHeadTracking, DoConvolution, TEMP_HasHTDependencies, HTCameraName },
                   [this] (const juce::Identifier&) { applyTrackingSwitch(); });
    reactions.add ({ HTCameraIndex }, [this] (const juce::Identifier&) { applyCameraIndex(); });
    reactions.add ({ EnableScalingFactor, ScalingFactor, GameMode, AspectRatioFactor },
                   [this] (const juce::Identifier&) { applyFieldStretch(); });
    reactions.add ({ CurrentUser }, [this] (const juce::Identifier&) { applyUserChange(); });
    reactions.add ({ ViewState }, [this] (const juce::Identifier&) { applyViewChange(); });
    reactions.add ({ TEMP_TestPlaying }, [this] (const juce::Identifier&) { applyTestSoundChange(); });
}

void HeadTrackingManager::applyTrackingSwitch()
{
    using namespace StateKeys;

    // The virtual camera itself, or any other virtual source, is never tracked.
    const auto isVirtual = tree.getProperty (HTCameraName).toString().containsIgnoreCase ("virtual");
    // All conditions must hold at once, and after shutdown the result is false whatever the tree
    // says.
    const auto active = ! stopped && static_cast<bool> (tree.getProperty (DoHeadTracking, false))
                        && static_cast<bool> (tree.getProperty (TEMP_HasHTDependencies, false))
                        && static_cast<bool> (tree.getProperty (DoConvolution, false)) && ! isVirtual;
    // Set before a camera is opened, because openCamera can run applyCameraIndex within the call,
    // and that reads this flag.
    trackingActive = active;

    if (active)
    {
        if (currentCamera != nullptr)
        {
            // Listeners always see a change to false when the stream does not run.
            if (! currentCamera->resume())
            {
                // A tree stays silent when a value does not change, so false alone would go
                // unnoticed if the flag was false already.
                tree.setProperty (TEMP_HTImageStreamValid, true, nullptr);
                tree.setProperty (TEMP_HTImageStreamValid, false, nullptr);
            }
        }
        else
        {
            // The result is not needed here: if no camera opens, no picture arrives and
            // checkFrameStream notices it after its wait.
            openCamera (tree.getProperty (HTCameraIndex, -1));
        }

        // Starts a fresh wait; otherwise the pause since the last picture would count as a dead
        // stream.
        noteFrameTime();
        loadSavedCalibration();
    }
    else
    {
        hideNoFaceNotification();

        // Paused rather than closed, so that switching back on only has to resume it.
        if (currentCamera != nullptr)
            currentCamera->pause();

        storeLatestFrame ({});
    }

    watchdog.resetYawStatistics();
}

void HeadTrackingManager::applyCameraIndex()
{
    noteFrameTime();
    watchdog.resetYawStatistics();
    const int index = tree.getProperty (StateKeys::HTCameraIndex, -1);

    if (trackingActive.load())
        openCamera (index);

    // No camera means no calibration; the other cameras keep theirs stored.
    if (index == -1)
        clearCalibration();
    else
        loadSavedCalibration();
}

void HeadTrackingManager::applyFieldStretch()
{
    using namespace StateKeys;

    const auto enabled = static_cast<bool> (tree.getProperty (EnableScalingFactor, false));
    const auto scale = (float) static_cast<double> (tree.getProperty (ScalingFactor, 1.0));
    const auto aspect = (float) static_cast<double> (tree.getProperty (AspectRatioFactor, -1.0));
    // The raw aspect is passed on purpose, not the corrected ratio below: -1 gives a multiplier of
    // 1, whereas a ratio of 1 would give 1.5 in mode 0.
    fieldStretchMultiplier = fieldStretchMultiplierFor (tree.getProperty (GameMode, 0), aspect);

    watchdog.setYawLimitScale (fieldStretchMultiplier);

    // The "detect it" value -1 (or any other non-ratio) counts as 1: a
    // negative stretch would mirror the tracked field.
    const auto ratio = std::isfinite (aspect) && aspect > 0.0f ? aspect : 1.0f;
    // In mode 0 with aspect 1.5 and scale 1 this sends 1.5 * 1 * 1.3 = 1.95; with the switch off
    // it sends 0.
    binding.setFieldStretch (enabled ? ratio * scale * fieldStretchMultiplier : 0.0f);
    watchdog.resetYawStatistics();
}

void HeadTrackingManager::applyUserChange()
{
    hideNoFaceNotification();
    watchdog.resetNoFaceCount();
    // Cleared before the record is read, so a user with nothing stored does not inherit the
    // previous user's choice.
    noFacePopupBypassed = false;
    watchdog.resetYawStatistics();

    if (const auto bypass = getCurrentUserProperty (tree, StateKeys::bypass_no_face_popup); ! bypass.isVoid())
        noFacePopupBypassed = static_cast<bool> (bypass);

    loadSavedCalibration();
}

void HeadTrackingManager::applyViewChange()
{
    // Entering or moving within setup hides the notice and restarts both counts; leaving it
    // restarts the counts only. Moves between other views change nothing, so what was gathered
    // there carries on. PrevViewState must be up to date before ViewState changes, or leaving goes
    // unnoticed.
    if (isSetupView (tree.getProperty (StateKeys::ViewState, noView)))
    {
        hideNoFaceNotification();
        watchdog.resetYawStatistics();
        watchdog.resetNoFaceCount();
    }
    else if (isSetupView (tree.getProperty (StateKeys::PrevViewState, noView)))
    {
        watchdog.resetYawStatistics();
        watchdog.resetNoFaceCount();
    }
}

void HeadTrackingManager::applyTestSoundChange()
{
    // The view is read only when TEMP_TestPlaying changes, so the head-tracking page must already
    // be the current view when the sound starts.
    const int view = tree.getProperty (StateKeys::ViewState, noView);
    const auto playing = static_cast<bool> (tree.getProperty (StateKeys::TEMP_TestPlaying, false));

    // The test sound on the head-tracking page is what the calibration sequence runs with.
    watchdog.setCalibrationRequested (view == settingsHeadTrackingView && playing);
}

//==============================================================================
void HeadTrackingManager::timerCallback()
{
    if (! stopped)
        watchdog.tick();
}

void HeadTrackingManager::callAfterDelay (int milliseconds, std::function<void()> work)
{
    services.callAfterDelay (milliseconds, std::move (work));
}

bool HeadTrackingManager::isCameraChosen() const
{
    return (int) tree.getProperty (StateKeys::HTCameraIndex, -1) >= 0;
}

bool HeadTrackingManager::isOnSetupScreen() const
{
    return isSetupView (tree.getProperty (StateKeys::ViewState, noView));
}

void HeadTrackingManager::faceSeen()
{
    // Someone whose face was seen once gets the quieter ribbon from now on.
    if (! noFacePopupBypassed)
    {
        noFacePopupBypassed = true;

        if (auto* record = getCurrentUserRecord (tree))
            record->setProperty (StateKeys::bypass_no_face_popup, true);
    }

    hideNoFaceNotification();
}

// Returns false while an earlier notice still stands, and true once this absence has been dealt
// with. That includes the cases where nothing appears, with no current user or a muted device:
// they also set noFaceNoticeShown, so the absence is not taken up again until that flag is
// cleared.
bool HeadTrackingManager::announceMissingFace()
{
    using namespace StateKeys;

    if (noFaceNoticeShown)
        return false;

    if (auto* record = getCurrentUserRecord (tree))
    {
        if (record->hasProperty (bypass_no_face_popup))
            noFacePopupBypassed = record->getProperty (bypass_no_face_popup);

        if (! noFacePopupBypassed)
        {
            postNoFaceAlert();
            // Recorded as soon as the alert is posted, not when it is answered; the next absence
            // reads it back from the record and takes the ribbon.
            record->setProperty (bypass_no_face_popup, true);
        }
        else if (! services.isVirtualDeviceMuted (tree))
        {
            // The kind is written before the ribbon is shown, so whoever reacts to the ribbon
            // finds it set. hideNoFaceNotification recognises its own notice by this 1.
            tree.setProperty (TEMP_internalNotification, 1, nullptr);
            tree.setProperty (TEMP_internalRibbonShow, true, nullptr);
            tree.setProperty (TEMP_internalRibbonLocked, true, nullptr);
        }
    }

    noFaceNoticeShown = true;
    return true;
}

//==============================================================================
void HeadTrackingManager::noteFrameTime()
{
    // Marks the start of a wait, not the arrival of a picture; that time is kept in
    // lastFrameReceivedNs by the camera thread.
    lastFrameTimeNs = services.getSteadyNanoseconds();
}

// Gives a silent stream two waits. If the last picture came at 10 s and the stream was valid, the
// first check from 16 s on clears TEMP_HTImageStreamValid and starts a new wait; with still no
// picture, the check six seconds later switches tracking off.
void HeadTrackingManager::checkFrameStream()
{
    const auto now = services.getSteadyNanoseconds();
    // Read after now, so a picture arriving in between can make the difference negative; the
    // signed arithmetic then still counts it as recent.
    const auto lastFrame = lastFrameReceivedNs.load();
    bool held;

    {
        // Held only for this one look, as the tree writes below can reach storeLatestFrame, which
        // takes the same mutex.
        const std::scoped_lock lock (frameMutex);
        held = latestFrame.isValid();
    }

    // A kept picture counts only while pictures keep coming: a stream can die after its first one.
    if (held && now - lastFrame < frameWaitNs)
    {
        if (! static_cast<bool> (tree.getProperty (StateKeys::TEMP_HTImageStreamValid, false)))
            markStreamRestored();

        return;
    }

    // The later of the two times counts: with the last picture 60 s old but a wait begun 2 s ago,
    // the stream still has 4 s.
    if (now - std::max (lastFrameTimeNs, lastFrame) < frameWaitNs)
        return;

    if (static_cast<bool> (tree.getProperty (StateKeys::TEMP_HTImageStreamValid, false)))
    {
        tree.setProperty (StateKeys::TEMP_HTImageStreamValid, false, nullptr);
        noteFrameTime();
    }
    else
    {
        markStreamLost();
    }
}

void HeadTrackingManager::markStreamLost()
{
    // The reaction runs within this call: it pauses the current camera and clears the kept
    // picture.
    tree.setProperty (StateKeys::DoHeadTracking, false, nullptr);
    tree.setProperty (StateKeys::TEMP_HTImageStreamValid, false, nullptr);
}

void HeadTrackingManager::markStreamRestored()
{
    // Tracking goes first because its reaction may itself write the stream flag when the camera
    // does not resume; the true written last is the one that stands.
    tree.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    tree.setProperty (StateKeys::TEMP_HTImageStreamValid, true, nullptr);
}

//==============================================================================
void HeadTrackingManager::applyCalibration (float pitch, float roll, float yaw)
{
    watchdog.resetYawStatistics();

    if (binding.isBound())
    {
        const auto current = binding.getCalibration();

        // Values the tracker already holds end the call before the save, so switching tracking on
        // again and again does not write the user data each time.
        if (current.pitch == pitch && current.roll == roll && current.yaw == yaw)
            return;

        // The order changes here: this method takes pitch, roll, yaw, but the structure is filled
        // as pitch, yaw, roll.
        binding.setCalibration ({ pitch, yaw, roll });
    }

    services.invokeCommand (CommandIds::SaveLocalUserData);
}

void HeadTrackingManager::clearCalibration()
{
    applyCalibration (0.0f, 0.0f, 0.0f);
}

void HeadTrackingManager::loadSavedCalibration()
{
    const auto saved = loadCameraCalibration (tree);
    applyCalibration (saved.pitch, saved.roll, saved.yaw);
}

void HeadTrackingManager::beginCalibration()
{
    // Remembered before the switch is turned off below, as the endings without a result put it
    // back.
    scalingEnabledBeforeCalibration = tree.getProperty (StateKeys::EnableScalingFactor, true);
    // Zeroes only the tracker's calibration. The stored record is left alone, which is what lets
    // loadSavedCalibration restore it later.
    clearCalibration();

    // The stretch listener sends no stretch while the tracker calibrates.
    tree.setProperty (StateKeys::EnableScalingFactor, false, nullptr);
    binding.startCalibration();
}

void HeadTrackingManager::finishCalibration (bool faceWasSeen)
{
    // Stopped before anything else, so the calibration is neither read nor replaced while the
    // tracker is still working on it.
    binding.stopCalibration();

    if (! faceWasSeen)
    {
        // Nothing learnt: the saved calibration and the user's stretch come back.
        postNoFaceAlert();
        loadSavedCalibration();
        tree.setProperty (StateKeys::EnableScalingFactor, scalingEnabledBeforeCalibration, nullptr);
        return;
    }

    const auto learnt = binding.getCalibration();
    saveCameraCalibration (tree, learnt.pitch, learnt.roll, learnt.yaw);
    applyCalibration (learnt.pitch, learnt.roll, learnt.yaw);

    // The tracker holds these values already, so applyCalibration may not save: the record must reach the file.
    services.invokeCommand (CommandIds::SaveLocalUserData);
    showCalibrationSuccessAlert();
    // A success turns the stretch on even if it was off before; the remembered setting is used
    // only when nothing was learnt.
    tree.setProperty (StateKeys::EnableScalingFactor, true, nullptr);
}

void HeadTrackingManager::abandonCalibration()
{
    // The same way back as finishCalibration without a face, but with no alert.
    binding.stopCalibration();
    loadSavedCalibration();
    tree.setProperty (StateKeys::EnableScalingFactor, scalingEnabledBeforeCalibration, nullptr);
}

void HeadTrackingManager::calibrationInterrupted()
{
    alerts.showCalibrationInterrupted();
}

//==============================================================================
void HeadTrackingManager::hideNoFaceNotification()
{
    // Only a ribbon showing kind 1 is taken down; another notification using the ribbon stays.
    if (static_cast<bool> (tree.getProperty (StateKeys::TEMP_internalRibbonShow, false))
        && static_cast<int> (tree.getProperty (StateKeys::TEMP_internalNotification, 0)) == 1)
    {
        tree.setProperty (StateKeys::TEMP_internalRibbonShow, false, nullptr);
        tree.setProperty (StateKeys::TEMP_internalRibbonLocked, false, nullptr);
    }

    // Outside the test because the notice may have been an alert, or nothing visible at all;
    // clearing it lets the next absence be announced.
    noFaceNoticeShown = false;
}

void HeadTrackingManager::postNoFaceAlert()
{
    // The count restarts when the window appears, so what was gathered while the alert waited in
    // the queue is dropped.
    alerts.showNoFace ([this] { watchdog.resetNoFaceCount(); },
                       [this] (bool resolve)
                       {
                           if (resolve)
                               changeViewState (tree, settingsHeadTrackingView);

                           noFaceNoticeShown = false;

                           // Starting a running timer restarts its period, so the next check comes
                           // a full second after the answer. An answer can still arrive after
                           // shutdown, and the timer must stay off then.
                           if (! stopped)
                               startTimer (watchdogPeriodMs);
                       });
}

void HeadTrackingManager::showCalibrationSuccessAlert()
{
    alerts.showCalibrationSuccess (
        [this]
        {
            changeViewState (tree, settingsHeadTrackingView);
            watchdog.resetNoFaceCount();
        });
}

void HeadTrackingManager::yawStayedOff()
{
    using Answer = HeadTrackingAlerts::BadCalibrationAnswer;

    // One alert at a time, none for a user who declined reminders, and none while TEMP_VACHasAudio
    // is unset or false.
    if (badCalibrationAlertPending
        || static_cast<bool> (getCurrentUserProperty (tree, StateKeys::disable_bad_ht_calibration_alert))
        || ! static_cast<bool> (tree.getProperty (StateKeys::TEMP_VACHasAudio, false)))
        return;

    badCalibrationAlertPending = true;

    alerts.showBadCalibration ([this] { watchdog.resetNoFaceCount(); },
                               [this] (Answer answer)
                               {
                                   // Stored in the user's record, so the choice silences the alert
                                   // for that user and not for others.
                                   if (answer == Answer::dontRemind)
                                       if (auto* record = getCurrentUserRecord (tree))
                                           record->setProperty (StateKeys::disable_bad_ht_calibration_alert, true);

                                   if (answer == Answer::resolve)
                                   {
                                       // The command runs asynchronously, so the view changes
                                       // first; applyTestSoundChange needs the head-tracking page
                                       // to be current when the sound starts.
                                       services.invokeCommand (CommandIds::PlayHeadTrackingSound);
                                       changeViewState (tree, settingsHeadTrackingView);
                                   }

                                   // Done for every answer, so yaw gathered before it does not
                                   // count towards another alert.
                                   watchdog.resetYawStatistics();
                                   badCalibrationAlertPending = false;
                               });
}

} // namespace ambiro
