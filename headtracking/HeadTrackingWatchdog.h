#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace ambiro
{

/** The head-tracking manager's one-second watchdog: in each tick it watches
    the frame stream, the face, the calibration sequence and the yaw, in that
    order, and decides what happens; its owner carries it out through Actions.

    The calibration sequence pauses twice (before the tracker calibrates, and
    before it finishes); a pause runs as a delayed call, never as a sleep, and
    a tick that comes meanwhile waits for it, as if the pause held the thread.

    Threads: the message thread, except noteOrientation, which the audio
    thread calls (atomics only), and isCalibrationRunning, which any may call.
*/
class HeadTrackingWatchdog
{
public:
    /** What the watchdog asks of its owner. Message thread. */
    class Actions
    {
    public:
        virtual ~Actions() = default;

        virtual bool isTrackingOn() const = 0;
        virtual bool isShutDown() const = 0;
        virtual bool isCameraChosen() const = 0;
        virtual bool isOnSetupScreen() const = 0;

        /** Frame watch: the stream's freshness, switching tracking off or back on. */
        virtual void checkFrameStream() = 0;

        /** The face is there (or a calibration is wanted): any no-face notice goes. */
        virtual void faceSeen() = 0;

        /** No face for long enough: true when a notice was given now. */
        virtual bool announceMissingFace() = 0;

        /** The tracker starts calibrating (the run flags are already set). */
        virtual void beginCalibration() = 0;

        /** The tracker stops calibrating and keeps what it learnt, or the saved calibration comes back. */
        virtual void finishCalibration (bool faceWasSeen) = 0;

        /** The test sound stopped while the tracker was calibrating: the saved calibration comes back. */
        virtual void abandonCalibration() = 0;

        /** The test sound stopped before the sequence ended. */
        virtual void calibrationInterrupted() = 0;

        /** The mean yaw stayed beyond the limit for too long. */
        virtual void yawStayedOff() = 0;

        /** Runs the work on the message thread after the delay. */
        virtual void callAfterDelay (int milliseconds, std::function<void()> work) = 0;
    };

    explicit HeadTrackingWatchdog (Actions& owner) : actions (owner) { }

    /** One second's tick. */
    void tick();

    /** Drops the pause in progress and the ticks that waited for it. */
    void cancelPause();

    /** The test sound started (on the head-tracking settings page) or stopped. */
    void setCalibrationRequested (bool requested);

    /** The face count starts again (a notice was shown, the user or the screen changed). */
    void resetNoFaceCount() noexcept { noFaceTicks = 0; }

    void resetYawStatistics();

    /** The stretch multiplier the yaw limit grows with. */
    void setYawLimitScale (float scale) noexcept { yawLimitScale = scale; }

    /** The tracker's latest answer. Audio thread: atomics only. */
    void noteOrientation (bool faceMissing, const float* yaw) noexcept;

    bool isCalibrationRunning() const noexcept { return calibrationRunning.load(); }

private:
    enum class Pause
    {
        none,
        beforeCalibration,
        beforeFinishing
    };

    enum class Step
    {
        frameWatch,
        faceWatch,
        calibrationSequence,
        calibrationRun,
        yawWatch
    };

    void runFrom (Step from);
    void watchFace();
    bool stepCalibrationSequence();
    bool stepCalibrationRun();
    void watchYaw();

    void startPause (Pause pause, Step continueAt);
    void finishPause (int generation);

    Actions& actions;

    static constexpr int noFaceTickThreshold = 20;
    static constexpr int calibrationStartTick = 15;
    static constexpr int calibrationLengthTicks = 6;
    static constexpr int calibrationPauseMs = 600;
    static constexpr int badCalibrationTickLimit = 180;
    static constexpr float yawLimit = 10.0f;

    // Written by the audio thread's polls.
    std::atomic<bool> faceMissing { true };
    std::atomic<float> lastYaw { 0.0f };
    std::atomic<bool> calibrationRunning { false };
    std::atomic<bool> faceSeenDuringCalibration { true };

    // Calibration sequence.
    bool calibrationRequested = false;
    int calibrationTick = 0;
    int calibrationRunTicks = 0;

    // Face and yaw watch.
    int noFaceTicks = 0;
    float yawLimitScale = 1.0f;
    float meanYaw = 0.0f;
    float yawSum = 0.0f;
    int yawSampleCount = 0;
    int badYawTicks = 0;

    // The pauses run as timer states, never as sleeps.
    Pause pendingPause = Pause::none;
    Step resumeStep = Step::frameWatch;
    int pauseGeneration = 0;
    int deferredTicks = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HeadTrackingWatchdog)
    JUCE_DECLARE_NON_COPYABLE (HeadTrackingWatchdog)
};

} // namespace ambiro
