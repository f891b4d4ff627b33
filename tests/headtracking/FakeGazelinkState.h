#pragma once

#include "platform/GazelinkInterface.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ambiro::test
{

/** What the fake head-tracking library reports and what it was told. The
    library exports it under fakeGazelinkState (a test-only entry point), so a
    test sets the yaw, the no-face flag and the version and reads back the
    stretch factor and the picture it was fed.
*/
struct FakeGazelinkState
{
    std::atomic<int32_t> version { 0x10205 };
    std::atomic<float> yaw { 0.0f };
    std::atomic<bool> noFace { false };
    std::atomic<bool> trackerCreationFails { false };

    std::atomic<int> trackersCreated { 0 }, trackersAlive { 0 };
    std::atomic<int> orientationCalls { 0 }, refreshCalls { 0 }, stretchCalls { 0 };
    std::atomic<int> startCalibrationCalls { 0 }, stopCalibrationCalls { 0 }, setCalibrationCalls { 0 };
    std::atomic<float> stretchFactor { 0.0f };

    // A poll that waits inside the library until released (shutdown tests).
    std::atomic<bool> holdOrientation { false }, insideOrientation { false };
    std::atomic<bool> destroyedDuringPoll { false };

    std::mutex lock; // guards what follows
    GazelinkCalibration calibration {};
    GazelinkCalibration learnt {}; ///< what a calibration run ends with
    bool calibrating = false;
    int frameCount = 0, frameWidth = 0, frameHeight = 0;
    std::vector<uint8_t> framePixels; ///< a copy of the last picture, width × height × 3 bytes

    void reset()
    {
        version = 0x10205;
        yaw = 0.0f;
        noFace = false;
        trackerCreationFails = false;
        trackersCreated = 0;
        orientationCalls = refreshCalls = stretchCalls = 0;
        startCalibrationCalls = stopCalibrationCalls = setCalibrationCalls = 0;
        stretchFactor = 0.0f;
        holdOrientation = insideOrientation = destroyedDuringPoll = false;
        const std::scoped_lock guard (lock);
        calibration = learnt = {};
        calibrating = false;
        frameCount = frameWidth = frameHeight = 0;
        framePixels.clear();
    }
};

} // namespace ambiro::test
