#pragma once

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/CaptureInput.h"

#include "tests/audio/engine/EngineTestStages.h"

#include <cmath>

namespace ambiro::test
{

/** The processor and the capture that feeds it, on a simulation's time line:
    every clock they read is `now` (seconds), which the simulation moves. The
    road plays every channel rendered, without limiter, and the capture is
    watched as the engine watches it.
*/
struct SimulatedRoad
{
    SimulatedRoad (double deviceRate, int deviceBlock)
    {
        flags.surroundType = 8;
        flags.virtualDeviceVolume = 1.0f;
        flags.virtualDeviceEnabled = true;
        flags.limiterEnabled = false;
        processor.watchCapture (&capture);
        processor.prepare (deviceRate, deviceBlock);
    }

    double now = 0.0;
    EngineFlags flags;
    FakeStages stages;
    BlockProcessor processor { flags, stages, [this] { return nanoseconds(); } };
    CaptureInput capture { flags, processor.getInputFifo(), [this] { return nanoseconds(); } };

private:
    std::int64_t nanoseconds() const { return (std::int64_t) std::llround (now * 1.0e9); }
};

} // namespace ambiro::test
