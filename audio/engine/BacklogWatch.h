#pragma once

namespace ambiro
{

/** Tells a backlog that stays from the fill's ordinary ups and downs, so
    that the road can shed it at once.

    When the machine stops for tens of milliseconds (a virtual machine's host
    taking every CPU), the sound server's sinks catch up on the time they
    missed as soon as it resumes: the capture brings all of it, while the
    headphones, whose stream ran dry, lost part of it. What is left waits in
    the road as a backlog. Left to the steering, whose measure is smoothed
    over seconds, it was pulled down at the largest correction for seconds
    after the fill was back on its target, and the road ran dry two to four
    seconds after the stall.

    The watch looks at the fill, measured at the same point of each device
    block, over short windows. A fill whose lowest point in a whole window
    stays above the target by more than a tolerance is a backlog: the
    ordinary bursts of the capture and the device make the fill dip below
    the target in every window, and drift moves it by a fraction of a
    millisecond a second, which the steering holds. The watch then says how
    much to shed: down to that lowest point, never below it.

    Plain arithmetic, for the audio thread.
*/
class BacklogWatch
{
public:
    /** The window and the tolerance, in frames at the base rate. */
    void prepare (double windowFrames, double toleranceFrames) noexcept
    {
        window = windowFrames;
        tolerance = toleranceFrames;
        restart();
    }

    /** Starts a new window (after the road was primed or emptied). */
    void restart() noexcept
    {
        watched = 0.0;
        lowest = highest = 0.0;
    }

    struct Verdict
    {
        /** False until a window is complete. */
        bool windowDone = false;
        /** Frames of backlog to shed now (0: none). */
        double excess = 0.0;
        /** The window's lowest and highest fill. */
        double lowest = 0.0, highest = 0.0;
    };

    /** One measurement of the fill, then `frames` (base rate) of the device
        block. At a window's end, says what the window saw.
    */
    Verdict update (double fillFrames, double targetFrames, double frames) noexcept
    {
        const auto first = watched == 0.0;
        lowest = first || fillFrames < lowest ? fillFrames : lowest;
        highest = first || fillFrames > highest ? fillFrames : highest;
        watched += frames;

        if (watched < window)
            return {};

        const auto excess = lowest - targetFrames;
        const Verdict verdict { true, excess > tolerance ? excess : 0.0, lowest, highest };
        restart();
        return verdict;
    }

private:
    double window = 0.0, tolerance = 0.0, watched = 0.0, lowest = 0.0, highest = 0.0;
};

} // namespace ambiro
