#pragma once

namespace ambiro
{

/** Holds the amount of audio waiting between the capture and the headphone
    device at a target by steering the output resampler's ratio, as JACK's
    alsa_in and zita-ajbridge do: the two sound cards run on clocks that
    never agree exactly, and without steering the FIFO between them slowly
    fills up or runs dry.

    The measured fill is smoothed by two one-pole low-passes (the capture
    arrives in bursts, the device takes blocks: the fill saw-tooths by a
    block or so), and a PI controller turns its distance from the target
    into a small correction of the ratio. The integral term learns the true
    ratio of the two clocks; the proportional term pulls the fill back.

    Plain arithmetic on the audio thread: no allocation, no locks.
*/
class FillSteering
{
public:
    /** The largest correction, either way (parts per one). */
    static constexpr double maxCorrection = 0.005;

    /** Sets the fill to hold, in frames at the base rate. */
    void setTarget (double frames, double baseSampleRate) noexcept;

    double getTargetFrames() const noexcept { return targetFrames; }

    /** Starts measuring afresh from this fill (after the FIFO was primed
        again). What was learnt of the clocks is kept.
    */
    void restart (double fillFrames) noexcept;

    /** Forgets what was learnt too (another device, another clock). */
    void reset() noexcept;

    /** One measurement, `seconds` after the previous one. Returns the number
        of input frames to consume per output frame (1 + correction).
    */
    double update (double fillFrames, double seconds) noexcept;

    /** Input frames consumed per output frame; above 1 when the capture
        runs fast.
    */
    double getInputStep() const noexcept { return 1.0 + correction; }

    /** Output frames made per input frame: the clocks' ratio as learnt. */
    double getRatio() const noexcept { return 1.0 / getInputStep(); }

    /** The smoothed fill, in frames. */
    double getSmoothedFill() const noexcept { return smoothed2; }

private:
    double targetFrames = 0.0, sampleRate = 48000.0;
    double smoothed1 = 0.0, smoothed2 = 0.0;
    double integral = 0.0, correction = 0.0;
};

} // namespace ambiro
