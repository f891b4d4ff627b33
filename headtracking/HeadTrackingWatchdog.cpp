// The manager's behaviour over time: the tree reactions, the one-second
// watchdog, the calibration sequence and the alerts. Message thread.

#include "headtracking/HeadTrackingManager.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace ambiro
{
namespace
{
constexpr juce::int64 frameWaitNs = 6'000'000'000;

bool isSetupView (int view) noexcept
{
    return view >= ftuiWelcomeView && view <= ftuiFinishView;
}

/** The multiplier of the field stretch, by listening mode and an exact aspect match. */
float fieldStretchMultiplierFor (int gameMode, float aspect) noexcept
{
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

void HeadTrackingManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    using namespace StateKeys;

    // Reactions open cameras and show alerts: they belong to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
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

    if (key == DoHeadTracking || key == DoConvolution || key == TEMP_HasHTDependencies || key == HTCameraName)
        applyTrackingSwitch();
    else if (key == HTCameraIndex)
        applyCameraIndex();
    else if (key == EnableScalingFactor || key == ScalingFactor || key == GameMode || key == AspectRatioFactor)
        applyFieldStretch();
    else if (key == CurrentUser)
        applyUserChange();
    else if (key == ViewState)
        applyViewChange();
    else if (key == TEMP_TestPlaying)
        applyTestSoundChange();
}

void HeadTrackingManager::applyTrackingSwitch()
{
    using namespace StateKeys;

    // The virtual camera itself, or any other virtual source, is never tracked.
    const auto isVirtual = tree.getProperty (HTCameraName).toString().containsIgnoreCase ("virtual");
    const auto active = ! stopped && static_cast<bool> (tree.getProperty (DoHeadTracking, false))
                        && static_cast<bool> (tree.getProperty (TEMP_HasHTDependencies, false))
                        && static_cast<bool> (tree.getProperty (DoConvolution, false)) && ! isVirtual;
    trackingActive = active;

    if (active)
    {
        if (currentCamera != nullptr)
        {
            // Listeners always see a change to false when the stream does not run.
            if (! currentCamera->resume())
            {
                tree.setProperty (TEMP_HTImageStreamValid, true, nullptr);
                tree.setProperty (TEMP_HTImageStreamValid, false, nullptr);
            }
        }
        else
        {
            openCamera (tree.getProperty (HTCameraIndex, -1));
        }

        noteFrameTime();
        loadSavedCalibration();
    }
    else
    {
        hideNoFaceNotification();

        if (currentCamera != nullptr)
            currentCamera->pause();

        storeLatestFrame ({});
    }

    resetYawStatistics();
}

void HeadTrackingManager::applyCameraIndex()
{
    noteFrameTime();
    resetYawStatistics();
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
    fieldStretchMultiplier = fieldStretchMultiplierFor (tree.getProperty (GameMode, 0), aspect);

    if (auto* tracker = getTracker())
    {
        // The "detect it" value -1 (or any other non-ratio) counts as 1: a
        // negative stretch would mirror the tracked field.
        const auto ratio = std::isfinite (aspect) && aspect > 0.0f ? aspect : 1.0f;
        api().setFieldStretchFactor (tracker, enabled ? ratio * scale * fieldStretchMultiplier : 0.0f);
        api().refreshHT (tracker);
    }

    resetYawStatistics();
}

void HeadTrackingManager::applyUserChange()
{
    hideNoFaceNotification();
    noFaceTicks = 0;
    noFacePopupBypassed = false;
    resetYawStatistics();

    if (const auto bypass = getCurrentUserProperty (tree, StateKeys::bypass_no_face_popup); ! bypass.isVoid())
        noFacePopupBypassed = static_cast<bool> (bypass);

    loadSavedCalibration();
}

void HeadTrackingManager::applyViewChange()
{
    if (isSetupView (tree.getProperty (StateKeys::ViewState, 0)))
    {
        hideNoFaceNotification();
        resetYawStatistics();
        noFaceTicks = 0;
    }
    else if (isSetupView (tree.getProperty (StateKeys::PrevViewState, 0)))
    {
        resetYawStatistics();
        noFaceTicks = 0;
    }
}

void HeadTrackingManager::applyTestSoundChange()
{
    const int view = tree.getProperty (StateKeys::ViewState, 0);
    const auto playing = static_cast<bool> (tree.getProperty (StateKeys::TEMP_TestPlaying, false));

    if (view == settingsHeadTrackingView && playing)
    {
        calibrationRequested = true;
    }
    else if (calibrationRequested)
    {
        calibrationRequested = false;
        abandonCalibration();

        if (calibrationTick < calibrationStartTick + calibrationLengthTicks)
            services.showAlert ({ localise ("WARN_HT_CALIBRATION_FAILED_TITLE"),
                                  localise ("WARN_HT_CALIBRATION_FAILED_INTERRUPTED_MESSAGE"),
                                  { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } },
                                nullptr);
    }

    calibrationTick = 0;
    calibrationRunTicks = 0;
    resetYawStatistics();
}

//==============================================================================
void HeadTrackingManager::timerCallback()
{
    if (stopped)
        return;

    // A tick that comes while a pause runs waits for it, as if the pause had held the thread.
    if (pendingPause != Pause::none)
    {
        ++deferredTicks;
        return;
    }

    runTick (TickStep::frameWatch);
}

void HeadTrackingManager::runTick (TickStep from)
{
    using namespace StateKeys;

    // An unplugged camera (index -1) is waited for, not a failed stream: the
    // tracking switch stays as the user left it until the camera returns.
    if (from <= TickStep::frameWatch && trackingActive.load() && (int) tree.getProperty (HTCameraIndex, -1) >= 0)
        checkFrameStream();

    if (from <= TickStep::faceWatch)
    {
        const auto missing = faceMissing.load();
        const auto active = trackingActive.load();

        if (calibrationRequested || (! missing && active))
        {
            // Someone whose face was seen once gets the quieter ribbon from now on.
            if (! noFacePopupBypassed)
            {
                noFacePopupBypassed = true;

                if (auto* record = getCurrentUserRecord (tree))
                    record->setProperty (bypass_no_face_popup, true);
            }

            hideNoFaceNotification();
            noFaceTicks = 0;
        }
        else if (missing && active && ! isSetupView (tree.getProperty (ViewState, 0)))
        {
            if (++noFaceTicks >= noFaceTickThreshold && ! noFaceNoticeShown)
            {
                if (auto* record = getCurrentUserRecord (tree))
                {
                    if (record->hasProperty (bypass_no_face_popup))
                        noFacePopupBypassed = record->getProperty (bypass_no_face_popup);

                    if (! noFacePopupBypassed)
                    {
                        postNoFaceAlert (localise ("WARN_HT_NO_FACE_TITLE_CHECK_CAMERA"));
                        record->setProperty (bypass_no_face_popup, true);
                    }
                    else if (! services.isVirtualDeviceMuted (tree))
                    {
                        tree.setProperty (TEMP_internalNotification, 1, nullptr);
                        tree.setProperty (TEMP_internalRibbonShow, true, nullptr);
                        tree.setProperty (TEMP_internalRibbonLocked, true, nullptr);
                    }
                }

                noFaceNoticeShown = true;
                resetYawStatistics();
            }
        }
    }

    const auto lastCalibrationTick = calibrationStartTick + calibrationLengthTicks;

    if (from <= TickStep::calibrationSequence && calibrationRequested)
    {
        ++calibrationTick;

        if (calibrationStartTick <= calibrationTick && calibrationTick < lastCalibrationTick
            && ! calibrationRunning.load())
        {
            startPause (Pause::beforeCalibration, TickStep::calibrationRun);
            return;
        }

        if (calibrationTick > lastCalibrationTick)
            calibrationRunning = false;
    }

    if (from <= TickStep::calibrationRun && calibrationRunning.load())
    {
        if (++calibrationRunTicks >= calibrationLengthTicks)
        {
            startPause (Pause::beforeFinishing, TickStep::yawWatch);
            return;
        }
    }

    if (from <= TickStep::yawWatch && trackingActive.load() && ! faceMissing.load() && ! calibrationRequested)
    {
        yawSum += lastYaw.load();
        ++yawSampleCount;
        meanYaw = yawSum / (float) yawSampleCount;

        const auto limit = fieldStretchMultiplier * yawLimit;
        const auto outside = meanYaw > 0.0f ? meanYaw > limit : meanYaw < -limit;
        badYawTicks = outside ? badYawTicks + 1 : 0;

        if (badYawTicks >= badCalibrationTickLimit)
            maybeShowBadCalibrationAlert();

        if (yawSampleCount >= badCalibrationTickLimit)
            resetYawStatistics();
    }
}

void HeadTrackingManager::startPause (Pause pause, TickStep continueAt)
{
    pendingPause = pause;
    resumeStep = continueAt;
    const auto generation = ++pauseGeneration;

    services.callAfterDelay (calibrationPauseMs,
                             [weak = juce::WeakReference<HeadTrackingManager> (this), generation]
                             {
                                 if (auto* manager = weak.get())
                                     manager->finishPause (generation);
                             });
}

void HeadTrackingManager::finishPause (int generation)
{
    if (generation != pauseGeneration || pendingPause == Pause::none || stopped)
        return;

    const auto pause = std::exchange (pendingPause, Pause::none);

    if (pause == Pause::beforeCalibration)
    {
        beginCalibration();
    }
    else
    {
        calibrationRunTicks = 0;
        calibrationRunning = false;
        finishCalibration();
    }

    runTick (resumeStep);

    while (deferredTicks > 0 && pendingPause == Pause::none && ! stopped)
    {
        --deferredTicks;
        runTick (TickStep::frameWatch);
    }
}

void HeadTrackingManager::cancelPause()
{
    pendingPause = Pause::none;
    deferredTicks = 0;
    ++pauseGeneration;
}

//==============================================================================
void HeadTrackingManager::noteFrameTime()
{
    lastFrameTimeNs = services.getSteadyNanoseconds();
}

void HeadTrackingManager::checkFrameStream()
{
    const auto now = services.getSteadyNanoseconds();
    const auto lastFrame = lastFrameReceivedNs.load();
    bool held;

    {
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
    tree.setProperty (StateKeys::DoHeadTracking, false, nullptr);
    tree.setProperty (StateKeys::TEMP_HTImageStreamValid, false, nullptr);
}

void HeadTrackingManager::markStreamRestored()
{
    tree.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    tree.setProperty (StateKeys::TEMP_HTImageStreamValid, true, nullptr);
}

//==============================================================================
void HeadTrackingManager::applyCalibration (float pitch, float roll, float yaw)
{
    resetYawStatistics();

    if (auto* tracker = getTracker())
    {
        const auto current = api().getCalibration (tracker);

        if (current.pitch == pitch && current.roll == roll && current.yaw == yaw)
            return;

        const GazelinkCalibration calibration { pitch, yaw, roll };
        api().setCalibration (tracker, &calibration);
        api().refreshHT (tracker);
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
    calibrationRunning = true;
    faceSeenDuringCalibration = false;
    scalingEnabledBeforeCalibration = tree.getProperty (StateKeys::EnableScalingFactor, true);
    clearCalibration();

    // The stretch listener sends no stretch while the tracker calibrates.
    tree.setProperty (StateKeys::EnableScalingFactor, false, nullptr);

    if (auto* tracker = getTracker())
    {
        api().refreshHT (tracker);
        api().startCalibration (tracker);
    }
}

void HeadTrackingManager::finishCalibration()
{
    calibrationRunning = false;
    auto* tracker = getTracker();

    if (tracker != nullptr)
    {
        api().stopCalibration (tracker);
        api().refreshHT (tracker);
    }

    if (! faceSeenDuringCalibration.load())
    {
        // Nothing learnt: the saved calibration and the user's stretch come back.
        postNoFaceAlert (localise ("WARN_HT_NO_FACE_TITLE_CHECK_CAMERA"));
        loadSavedCalibration();
        tree.setProperty (StateKeys::EnableScalingFactor, scalingEnabledBeforeCalibration, nullptr);
        return;
    }

    const auto learnt = tracker != nullptr ? api().getCalibration (tracker) : GazelinkCalibration {};
    saveCameraCalibration (tree, learnt.pitch, learnt.roll, learnt.yaw);
    applyCalibration (learnt.pitch, learnt.roll, learnt.yaw);

    // The tracker holds these values already, so applyCalibration may not save: the record must reach the file.
    services.invokeCommand (CommandIds::SaveLocalUserData);
    showCalibrationSuccessAlert();
    tree.setProperty (StateKeys::EnableScalingFactor, true, nullptr);
}

void HeadTrackingManager::abandonCalibration()
{
    cancelPause();

    if (! calibrationRunning.load())
        return;

    calibrationRunning = false;

    if (auto* tracker = getTracker())
    {
        api().stopCalibration (tracker);
        api().refreshHT (tracker);
    }

    loadSavedCalibration();
    tree.setProperty (StateKeys::EnableScalingFactor, scalingEnabledBeforeCalibration, nullptr);
}

//==============================================================================
void HeadTrackingManager::hideNoFaceNotification()
{
    if (static_cast<bool> (tree.getProperty (StateKeys::TEMP_internalRibbonShow, false))
        && static_cast<int> (tree.getProperty (StateKeys::TEMP_internalNotification, 0)) == 1)
    {
        tree.setProperty (StateKeys::TEMP_internalRibbonShow, false, nullptr);
        tree.setProperty (StateKeys::TEMP_internalRibbonLocked, false, nullptr);
    }

    noFaceNoticeShown = false;
}

void HeadTrackingManager::postNoFaceAlert (const juce::String& title)
{
    postAlert (
        { title,
          localise ("WARN_HT_NO_FACE_MESSAGE"),
          { localise ("WARN_HT_NO_FACE_CANCEL_BUTTON"), localise ("WARN_HT_NO_FACE_RESOLVE_BUTTON") } },
        [] (HeadTrackingManager& manager) { manager.noFaceTicks = 0; },
        [] (HeadTrackingManager& manager, int answer)
        {
            if (answer == 1)
                changeViewState (manager.tree, settingsHeadTrackingView);

            manager.noFaceNoticeShown = false;

            if (! manager.stopped)
                manager.startTimer (watchdogPeriodMs);
        });
}

void HeadTrackingManager::maybeShowBadCalibrationAlert()
{
    if (badCalibrationAlertPending
        || static_cast<bool> (getCurrentUserProperty (tree, StateKeys::disable_bad_ht_calibration_alert))
        || ! static_cast<bool> (tree.getProperty (StateKeys::TEMP_VACHasAudio, false)))
        return;

    badCalibrationAlertPending = true;
    showBadCalibrationAlert();
}

void HeadTrackingManager::resetYawStatistics()
{
    yawSum = 0.0f;
    meanYaw = 0.0f;
    yawSampleCount = 0;
    badYawTicks = 0;
}

void HeadTrackingManager::postAlert (Alert alert, std::function<void (HeadTrackingManager&)> onShown,
                                     std::function<void (HeadTrackingManager&, int)> onAnswer)
{
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<HeadTrackingManager> (this), alert = std::move (alert),
         onShown = std::move (onShown), onAnswer = std::move (onAnswer)]
        {
            auto* manager = weak.get();

            if (manager == nullptr || manager->stopped)
                return;

            if (onShown)
                onShown (*manager);

            manager->services.showAlert (alert,
                                         [weak, onAnswer] (int answer)
                                         {
                                             if (auto* answered = weak.get(); answered != nullptr && onAnswer)
                                                 onAnswer (*answered, answer);
                                         });
        });
}

void HeadTrackingManager::showVirtualCameraMissingAlert()
{
    Alert alert { localise ("WARN_HT_VCAM_NOT_FOUND_TITLE"),
                  localise ("WARN_HT_VCAM_NOT_FOUND_MESSAGE"),
                  { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } };
    alert.warningIcon = true;
    postAlert (std::move (alert), nullptr, nullptr);
}

void HeadTrackingManager::showCalibrationSuccessAlert()
{
    postAlert ({ localise ("WARN_HT_CALIBRATION_SUCCESS_TITLE"),
                 localise ("WARN_HT_CALIBRATION_SUCCESS_MESSAGE"),
                 { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } },
               nullptr,
               [] (HeadTrackingManager& manager, int answer)
               {
                   if (answer == 0)
                   {
                       changeViewState (manager.tree, settingsHeadTrackingView);
                       manager.noFaceTicks = 0;
                   }
               });
}

void HeadTrackingManager::showBadCalibrationAlert()
{
    Alert alert { localise ("WARN_HT_BAD_CALIBRATION_TITLE"),
                  localise ("WARN_HT_BAD_CALIBRATION_MESSAGE"),
                  { localise ("WARN_HT_BAD_CALIBRATION_DONT_REMIND_BUTTON"),
                    localise ("WARN_HT_BAD_CALIBRATION_DISMISS_BUTTON"),
                    localise ("WARN_HT_BAD_CALIBRATION_RESOLVE_BUTTON") } };
    alert.escapeAnswer = 1;

    postAlert (
        std::move (alert), [] (HeadTrackingManager& manager) { manager.noFaceTicks = 0; },
        [] (HeadTrackingManager& manager, int answer)
        {
            if (answer == 0)
                if (auto* record = getCurrentUserRecord (manager.tree))
                    record->setProperty (StateKeys::disable_bad_ht_calibration_alert, true);

            if (answer == 2)
            {
                manager.services.invokeCommand (CommandIds::PlayHeadTrackingSound);
                changeViewState (manager.tree, settingsHeadTrackingView);
            }

            manager.resetYawStatistics();
            manager.badCalibrationAlertPending = false;
        });
}

} // namespace ambiro
