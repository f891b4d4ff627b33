// A machine that stops for tens of milliseconds (a virtual machine's host
// taking every CPU) stops the sound server and both of the engine's threads
// together. When it resumes, the server's sinks catch up on the time they
// missed at once, the capture arrives in a burst and the device asks for
// blocks back to back. Whatever is lost around the stall is the machine's;
// the road must be back at its cushion at once, not run dry seconds later
// while the steering pulls a leftover backlog down.

#include "tests/audio/engine/SimulatedRoad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ambiro
{
namespace
{

constexpr double rate = 44100.0;
constexpr int deviceBlock = 512;
constexpr int captureFragment = 441;
// The output stream as the device layer asks for it: three device blocks,
// requested in half blocks; after running dry the server waits until it
// holds all three again before it plays.
constexpr int streamFrames = 3 * deviceBlock;
constexpr int requestFrames = deviceBlock / 2;
constexpr double step = 0.00025;

/** The processor between a capture and a device stream on one sound server,
    which all stop together for `stallMs` at `stallAt` seconds.
*/
struct StalledMachine
{
    double stallAt = 10.0, stallMs = 50.0;
    bool captureWakesFirst = true;
    double seconds = 18.0;

    struct Result
    {
        // Seconds after the stall's end of the last loss (negative: none after it).
        double lastLossAfterStall = -1.0;
        std::int64_t lossesBefore = 0, losses = 0;
        double worstFillErrorLate = 0.0, targetFill = 0.0;
        int sinkUnderflows = 0;
    };

    Result run() const
    {
        test::SimulatedRoad road (rate, deviceBlock);
        auto& now = road.now;
        auto& processor = road.processor;
        auto& capture = road.capture;

        std::vector<float> fragment (8 * captureFragment, 0.25f);
        juce::AudioBuffer<float> device (2, deviceBlock);

        const auto losses = [&]
        {
            return (std::int64_t) processor.getUnderruns() + processor.getOverruns() + capture.getDroppedFrames()
                   + processor.getMisses().capture;
        };

        double recorded = 0.0, streamLevel = 0.0;
        int delivered = 0, pending = 0;
        bool sinkPlaying = false, stalled = false;
        const auto stallEnd = stallAt + stallMs / 1000.0;
        std::int64_t lastLosses = 0;
        Result r;
        r.targetFill = processor.getTargetFill();

        // The sinks' clocks: the virtual device's monitor records, the
        // headphones play (stopping when their stream runs dry).
        const auto advanceServer = [&] (double seconds)
        {
            recorded += seconds * rate;

            if (! sinkPlaying && streamLevel >= streamFrames)
                sinkPlaying = true;

            if (sinkPlaying)
            {
                streamLevel -= seconds * rate;

                if (streamLevel < 0.0)
                {
                    ++r.sinkUnderflows;
                    streamLevel = 0.0;
                    sinkPlaying = false;
                }
            }
        };

        const auto runCapture = [&]
        {
            while (recorded - delivered >= captureFragment)
            {
                capture.handleCapturedFrames (fragment.data(), captureFragment, 8);
                delivered += captureFragment;
            }
        };

        const auto runOutput = [&]
        {
            for (;;)
            {
                if (pending == 0)
                {
                    // The fill as the steering measures it, before each block.
                    if (now > stallEnd + 1.0)
                        r.worstFillErrorLate
                            = std::max (r.worstFillErrorLate, std::abs (processor.getWaitingFrames() - r.targetFill));

                    processor.processBlock (deviceBlock);
                    processor.deliverOutput (device.getArrayOfWritePointers(), 2, deviceBlock);
                    pending = deviceBlock;
                }

                const auto room = streamFrames - streamLevel;

                if (room < requestFrames)
                    return;

                const auto written = std::min ((double) pending, room);
                streamLevel += written;
                pending -= (int) written;
            }
        };

        for (now = 0.0; now < seconds; now += step)
        {
            if (now >= stallAt && now < stallEnd)
            {
                stalled = true;
                continue;
            }

            if (stalled)
            {
                // Everything resumes; the server catches up on what it missed.
                stalled = false;
                advanceServer (stallMs / 1000.0);
            }

            advanceServer (step);

            if (captureWakesFirst)
            {
                runCapture();
                runOutput();
            }
            else
            {
                runOutput();
                runCapture();
            }

            const auto total = losses();

            if (total != lastLosses)
            {
                if (now < stallAt)
                    r.lossesBefore = total;
                else
                    r.lastLossAfterStall = now - stallEnd;

                lastLosses = total;
            }
        }

        r.losses = lastLosses;
        return r;
    }
};

TEST (StallRecovery, TheRoadIsBackOnItsCushionWithinASecondOfAStall)
{
    for (const auto stallMs : { 20.0, 35.0, 50.0, 70.0, 100.0 })
    {
        for (const auto captureFirst : { true, false })
        {
            SCOPED_TRACE (testing::Message()
                          << stallMs << " ms stall, " << (captureFirst ? "capture" : "device") << " wakes first");
            const auto r = StalledMachine { 10.0, stallMs, captureFirst }.run();

            EXPECT_EQ (r.lossesBefore, 0) << "nothing lost before the stall";
            EXPECT_LT (r.lastLossAfterStall, 1.0) << "the last of " << r.losses << " losses came late";
            EXPECT_LE (r.worstFillErrorLate, 0.003 * rate)
                << "from a second after the stall the fill stays on its target of " << r.targetFill << " frames";
        }
    }
}

} // namespace
} // namespace ambiro
