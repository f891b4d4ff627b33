/*
 * Owns the loaded tracking library and its tracker, and passes calls on to it from several
 * threads. bind publishes the tracker in an atomic handle, and the other calls load that handle
 * first and do nothing useful without it. release takes the handle away, waits until the count of
 * polls drops to zero and only then destroys the tracker. Pictures are not part of that count, so
 * their source has to be stopped beforehand.
 */
#include "headtracking/TrackerBinding.h"

#include "platform/CameraFrames.h"

#include <chrono>
#include <thread>

namespace ambiro
{
namespace
{
// Libraries from this version on need their yaw-offset data folder beside them.
constexpr int firstVersionNeedingYawOffset = 0x10206;
} // namespace

void waitUntilNoneInFlight (const std::atomic<int>& count)
{
    while (count.load() != 0)
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}

TrackerBinding::Outcome TrackerBinding::bind (const juce::File& folder, const Log& log)
{
    library = std::make_unique<HeadTrackerLibrary> (folder);
    Outcome outcome;
    outcome.libraryFound = library->getStatus() != HeadTrackerLibrary::Status::notFound;

    if (! outcome.libraryFound)
    {
        // The normal case on Linux: no tracking library ships with the program.
        log ("Head tracking not available",
             juce::String ("no ") + HeadTrackerLibrary::fileName + " beside the program");
        return outcome;
    }

    auto usable = library->isBound();
    int version = 0;

    if (usable)
    {
        version = api().getHTVersionNumber();

        // The handle is stored even if the data folder turns out to be missing below, so isBound
        // can be true while canTrack is false.
        if (auto* tracker = api().createHeadTracker(); tracker != nullptr)
            handle.store (tracker);
        else
            usable = false;
    }

    const auto yawOffsetData = folder.getChildFile ("yaw_offset").isDirectory();

    // The reasons run from the most basic to the most specific, so just the first that applies is
    // logged.
    if (! library->isBound())
        log ("Head-tracking library not usable", library->getFile().getFullPathName() + ": " + library->getProblem());
    else if (! usable)
        log ("Head-tracking library not usable", "it made no tracker");
    else if (version >= firstVersionNeedingYawOffset && ! yawOffsetData)
        log ("Head-tracking library not usable",
             "version " + juce::String (version) + " needs its yaw_offset folder beside it");
    else
        log ("Head tracking available", "library version " + juce::String (version));

    // Version 0x10205 can track without the folder, 0x10206 cannot.
    outcome.canTrack = usable && (version < firstVersionNeedingYawOffset || yawOffsetData);
    return outcome;
}

void TrackerBinding::release()
{
    // Clearing the handle first stops new polls; the one in progress is awaited.
    if (auto* tracker = handle.exchange (nullptr))
    {
        // A poll raises the count before it loads the handle, so it either finds null or is seen
        // here. The library stays loaded, which keeps the entry point below valid.
        waitUntilNoneInFlight (pollsInFlight);
        api().destroyHeadTracker (tracker);
    }
}

// Without a tracker the orientation is left as it was.
bool TrackerBinding::poll (GazelinkOrientation& orientation) noexcept
{
    // Counted before the handle is read, so release can wait for this poll.
    ++pollsInFlight;
    auto* tracker = handle.load();

    if (tracker != nullptr)
        orientation = api().getOrientation (tracker);

    // Lowered only after the last use of the tracker, since release may destroy it as soon as the
    // count is zero.
    --pollsInFlight;
    return tracker != nullptr;
}

void TrackerBinding::feedPicture (const juce::Image& rgbFrame)
{
    if (auto* tracker = handle.load())
    {
        // The tracker reads rows of exactly width × 3 bytes; the framework pads its rows.
        const std::scoped_lock lock (inputLock);
        // The buffer is a member shared by all calls, so the lock has to cover both the packing
        // and the hand-over. A picture 640 pixels wide gives rows of 1920 bytes.
        copyPackedRgb (rgbFrame, packedFrame);
        api().setCameraInput (tracker, packedFrame.data(), rgbFrame.getWidth(), rgbFrame.getHeight());
    }
}

void TrackerBinding::setFieldStretch (float factor)
{
    if (auto* tracker = handle.load())
    {
        // The refresh comes after the new factor, so that it takes effect at once.
        api().setFieldStretchFactor (tracker, factor);
        api().refreshHT (tracker);
    }
}

GazelinkCalibration TrackerBinding::getCalibration() const
{
    auto* tracker = handle.load();
    // Without a tracker the caller gets a default-initialised calibration, not an error.
    return tracker != nullptr ? api().getCalibration (tracker) : GazelinkCalibration {};
}

void TrackerBinding::setCalibration (const GazelinkCalibration& calibration)
{
    if (auto* tracker = handle.load())
    {
        api().setCalibration (tracker, &calibration);
        api().refreshHT (tracker);
    }
}

void TrackerBinding::startCalibration()
{
    if (auto* tracker = handle.load())
    {
        // Here the refresh comes before the start, whereas stopCalibration refreshes after the
        // stop.
        api().refreshHT (tracker);
        api().startCalibration (tracker);
    }
}

void TrackerBinding::stopCalibration()
{
    if (auto* tracker = handle.load())
    {
        api().stopCalibration (tracker);
        api().refreshHT (tracker);
    }
}

} // namespace ambiro
