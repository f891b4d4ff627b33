/*
 * Turns periodic ticks into a fixed chain of checks that can stop halfway and carry on later. A
 * tick enters runFrom at the first step; when a calibration step starts a pause, the chain ends
 * there, and finishPause re-enters it at the stored step and then works off the ticks counted
 * meanwhile. noteOrientation feeds face and yaw values in through atomics, while the pause state
 * and the counters have no lock and belong to the message thread.
 */
#include "headtracking/HeadTrackingWatchdog.h"

#include <utility>

namespace ambiro
{

void HeadTrackingWatchdog::tick()
{
    // A tick that comes while a pause runs waits for it, as if the pause had held the thread.
    if (pendingPause != Pause::none)
    {
        ++deferredTicks;
        return;
    }

    runFrom (Step::frameWatch);
}

// The comparisons rely on the declaration order of Step: a resumed chain skips the steps that come
// before from.
void HeadTrackingWatchdog::runFrom (Step from)
{
    // An unplugged camera (no index) is waited for, not a failed stream: the
    // tracking switch stays as the user left it until the camera returns.
    if (from <= Step::frameWatch && actions.isTrackingOn() && actions.isCameraChosen())
        actions.checkFrameStream();

    if (from <= Step::faceWatch)
        watchFace();

    // A step that starts a pause ends the tick; the pause continues it.
    if (from <= Step::calibrationSequence && calibrationRequested && stepCalibrationSequence())
        return;

    if (from <= Step::calibrationRun && calibrationRunning.load() && stepCalibrationRun())
        return;

    if (from <= Step::yawWatch && actions.isTrackingOn() && ! faceMissing.load() && ! calibrationRequested)
        watchYaw();
}

void HeadTrackingWatchdog::watchFace()
{
    const auto missing = faceMissing.load();
    const auto active = actions.isTrackingOn();

    if (calibrationRequested || (! missing && active))
    {
        actions.faceSeen();
        noFaceTicks = 0;
    }
    else if (missing && active && ! actions.isOnSetupScreen())
    {
        // The count is not reset here, so an owner that answers false is asked again on the next
        // tick without a face.
        if (++noFaceTicks >= noFaceTickThreshold && actions.announceMissingFace())
            resetYawStatistics();
    }
}

// Returns true when it started a pause. With start 15 and length 6, ticks 15 to 20 may start a
// run. The run counts tick 15 as its first once the pause is over, reaches 6 at tick 20 and
// finishes; tick 21 lies outside the window, so no second run follows.
bool HeadTrackingWatchdog::stepCalibrationSequence()
{
    const auto lastCalibrationTick = calibrationStartTick + calibrationLengthTicks;
    ++calibrationTick;

    if (calibrationStartTick <= calibrationTick && calibrationTick < lastCalibrationTick && ! calibrationRunning.load())
    {
        startPause (Pause::beforeCalibration, Step::calibrationRun);
        return true;
    }

    if (calibrationTick > lastCalibrationTick)
        calibrationRunning = false;

    return false;
}

bool HeadTrackingWatchdog::stepCalibrationRun()
{
    if (++calibrationRunTicks < calibrationLengthTicks)
        return false;

    startPause (Pause::beforeFinishing, Step::yawWatch);
    return true;
}

void HeadTrackingWatchdog::watchYaw()
{
    yawSum += lastYaw.load();
    ++yawSampleCount;
    meanYaw = yawSum / (float) yawSampleCount;

    const auto limit = yawLimitScale * yawLimit;
    const auto outside = meanYaw > 0.0f ? meanYaw > limit : meanYaw < -limit;
    // The streak follows the running mean, not single samples: at scale 1, yaws of 12 and then 6
    // give means of 12 and 9, and the second sets it back to 0. As the window is also 180 samples
    // long, the limit is reached only if the mean was outside from the first sample on.
    badYawTicks = outside ? badYawTicks + 1 : 0;

    if (badYawTicks >= badCalibrationTickLimit)
        actions.yawStayedOff();

    if (yawSampleCount >= badCalibrationTickLimit)
        resetYawStatistics();
}

void HeadTrackingWatchdog::resetYawStatistics()
{
    yawSum = 0.0f;
    meanYaw = 0.0f;
    yawSampleCount = 0;
    badYawTicks = 0;
}

void HeadTrackingWatchdog::noteOrientation (bool missing, const float* yaw) noexcept
{
    faceMissing = missing;

    if (yaw != nullptr)
        lastYaw = *yaw;

    if (calibrationRunning.load() && ! missing)
        faceSeenDuringCalibration = true;
}

void HeadTrackingWatchdog::setCalibrationRequested (bool requested)
{
    if (requested)
    {
        calibrationRequested = true;
    }
    else if (calibrationRequested)
    {
        calibrationRequested = false;
        cancelPause();

        // During the pause before calibration this flag is still false, so there is nothing to
        // abandon and only the interruption is reported.
        if (calibrationRunning.exchange (false))
            actions.abandonCalibration();

        if (calibrationTick < calibrationStartTick + calibrationLengthTicks)
            actions.calibrationInterrupted();
    }

    calibrationTick = 0;
    calibrationRunTicks = 0;
    resetYawStatistics();
}

//==============================================================================
void HeadTrackingWatchdog::startPause (Pause pause, Step continueAt)
{
    pendingPause = pause;
    resumeStep = continueAt;
    // The delayed call carries its own number, so one left over from a cancelled pause cannot end
    // a later one.
    const auto generation = ++pauseGeneration;

    actions.callAfterDelay (calibrationPauseMs,
                            [weak = juce::WeakReference<HeadTrackingWatchdog> (this), generation]
                            {
                                if (auto* watchdog = weak.get())
                                    watchdog->finishPause (generation);
                            });
}

void HeadTrackingWatchdog::finishPause (int generation)
{
    if (generation != pauseGeneration || pendingPause == Pause::none || actions.isShutDown())
        return;

    // The pause is cleared before the chain goes on, because a resumed step may start the next
    // one.
    if (std::exchange (pendingPause, Pause::none) == Pause::beforeCalibration)
    {
        calibrationRunning = true;
        faceSeenDuringCalibration = false;
        actions.beginCalibration();
    }
    else
    {
        calibrationRunTicks = 0;
        calibrationRunning = false;
        actions.finishCalibration (faceSeenDuringCalibration.load());
    }

    runFrom (resumeStep);

    // A deferred tick can itself start a pause; the loop then stops and the remaining ticks wait
    // for that one.
    while (deferredTicks > 0 && pendingPause == Pause::none && ! actions.isShutDown())
    {
        --deferredTicks;
        runFrom (Step::frameWatch);
    }
}

void HeadTrackingWatchdog::cancelPause()
{
    pendingPause = Pause::none;
    deferredTicks = 0;
    ++pauseGeneration;
}

} // namespace ambiro
