// A stand-in for the head-tracking library: the twelve entry points over a
// state that the tests drive (see FakeGazelinkState). Built as
// libGazelink.so beside the test programs; a variant built with
// FAKE_GAZELINK_WITHOUT_REFRESH lacks one entry point.

#include "tests/headtracking/FakeGazelinkState.h"

#include <chrono>
#include <thread>

namespace
{
using ambiro::test::FakeGazelinkState;

// The exported functions all work on this one object, which a test reaches by pointer through
// fakeGazelinkState while the library stays loaded. Functions that use a tracker first check that
// it is live, then record the call or hand back what the test has set. Single values are atomic
// and used without the lock; the calibration and the picture are touched only under state.lock.
// Trackers hold no data of their own, so two of them would share everything.
FakeGazelinkState state;

constexpr uint32_t liveMagic = 0x6a617a65;

struct Tracker
{
    uint32_t magic = liveMagic;
};

// A call on a destroyed tracker reads freed memory: AddressSanitizer reports it.
bool isLive (GazelinkTracker handle)
{
    return handle != nullptr && static_cast<Tracker*> (handle)->magic == liveMagic;
}
} // namespace

// C linkage keeps the names unmangled, so they can be looked up by name, and default visibility
// exports them even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__ ((visibility ("default")))

FAKE_EXPORT FakeGazelinkState* fakeGazelinkState()
{
    return &state;
}

FAKE_EXPORT int32_t getHTVersionNumber()
{
    return state.version;
}

FAKE_EXPORT GazelinkTracker createHeadTracker()
{
    // A refused creation returns before the counters, so trackersCreated counts successes only.
    if (state.trackerCreationFails)
        return nullptr;

    ++state.trackersCreated;
    ++state.trackersAlive;
    return new Tracker();
}

FAKE_EXPORT void destroyHeadTracker (GazelinkTracker handle)
{
    // Checked before the handle, so the overlap is noted even when the handle is null.
    if (state.insideOrientation)
        state.destroyedDuringPoll = true;

    if (isLive (handle))
    {
        --state.trackersAlive;
        delete static_cast<Tracker*> (handle);
    }
}

FAKE_EXPORT void setCameraInput (GazelinkTracker handle, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (! isLive (handle) || pixels == nullptr || width <= 0 || height <= 0)
        return;

    // Reads every byte the caller promised: a short buffer shows under AddressSanitizer.
    const std::scoped_lock guard (state.lock);
    // Three bytes per pixel: 640 x 480 reads 921600 bytes. The casts come first so that the
    // product is not computed in 32 bits.
    state.framePixels.assign (pixels, pixels + (size_t) width * (size_t) height * 3);
    state.frameWidth = width;
    state.frameHeight = height;
    ++state.frameCount;
}

FAKE_EXPORT void* getCameraOutput (GazelinkTracker)
{
    return nullptr;
}

FAKE_EXPORT GazelinkOrientation getOrientation (GazelinkTracker handle)
{
    // Zeroed, so a null handle yields yaw 0 and no noFace flag.
    GazelinkOrientation orientation {};

    if (! isLive (handle))
        return orientation;

    // Raised before the wait, so a test can hold the poll, see this flag and then act while the
    // call is inside.
    state.insideOrientation = true;
    // The limit lets a poll go on after 5 s even if a test never releases it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (state.holdOrientation && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // Counted after the wait: a held poll does not show in the count until it is let go.
    ++state.orientationCalls;
    orientation.yaw = state.yaw;
    orientation.noFace = state.noFace ? 1 : 0;
    state.insideOrientation = false;
    return orientation;
}

FAKE_EXPORT void startCalibration (GazelinkTracker handle)
{
    if (! isLive (handle))
        return;

    ++state.startCalibrationCalls;
    const std::scoped_lock guard (state.lock);
    state.calibrating = true;
}

FAKE_EXPORT void stopCalibration (GazelinkTracker handle)
{
    if (! isLive (handle))
        return;

    ++state.stopCalibrationCalls;
    const std::scoped_lock guard (state.lock);

    // Only a run that was started yields a result; a stray stop is counted but leaves the
    // calibration as it was.
    if (state.calibrating)
        state.calibration = state.learnt;

    state.calibrating = false;
}

FAKE_EXPORT void setCalibration (GazelinkTracker handle, const GazelinkCalibration* calibration)
{
    if (! isLive (handle) || calibration == nullptr)
        return;

    ++state.setCalibrationCalls;
    const std::scoped_lock guard (state.lock);
    state.calibration = *calibration;
}

FAKE_EXPORT GazelinkCalibration getCalibration (GazelinkTracker handle)
{
    if (! isLive (handle))
        return {};

    const std::scoped_lock guard (state.lock);
    // The copy is made while the lock is still held, so the caller gets values from one single
    // write.
    return state.calibration;
}

FAKE_EXPORT void setFieldStretchFactor (GazelinkTracker handle, float factor)
{
    if (! isLive (handle))
        return;

    ++state.stretchCalls;
    state.stretchFactor = factor;
}

#ifndef FAKE_GAZELINK_WITHOUT_REFRESH
FAKE_EXPORT void refreshHT (GazelinkTracker handle)
{
    if (isLive (handle))
        ++state.refreshCalls;
}
#endif
