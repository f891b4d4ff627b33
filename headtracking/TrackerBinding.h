#pragma once

#include "platform/HeadTrackerLibrary.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ambiro
{

/** The head-tracking library and the one tracker it made.

    bind runs once at start-up and release at shutdown, both on the message
    thread, as do the calibration and stretch calls. poll runs on the audio
    thread and feedPicture on the camera's thread meanwhile: the tracker is
    published through an atomic handle, and release waits for a poll in
    progress before the tracker goes. Pictures are the owner's to stop before
    release (the manager waits for the one in progress).
*/
class TrackerBinding
{
public:
    struct Outcome
    {
        bool libraryFound = false; ///< a library file was there, usable or not
        bool canTrack = false;     ///< it made a tracker that can run here
    };

    using Log = std::function<void (const juce::String& tag, const juce::String& text)>;

    TrackerBinding() = default;
    ~TrackerBinding() { release(); }

    /** Loads the library from the folder and makes its tracker; logs what it found. */
    Outcome bind (const juce::File& folder, const Log& log);

    /** Destroys the tracker once no poll runs; later calls do nothing. */
    void release();

    bool isBound() const noexcept { return handle.load() != nullptr; }

    /** The tracker's orientation; false without a tracker. Audio thread: no lock, no allocation. */
    bool poll (GazelinkOrientation& orientation) noexcept;

    /** Hands an RGB picture to the tracker, packed as it reads it. Camera thread. */
    void feedPicture (const juce::Image& rgbFrame);

    /** The tracked field's stretch (0 for none), applied at once. */
    void setFieldStretch (float factor);

    GazelinkCalibration getCalibration() const;

    /** Sets the calibration and applies it at once. */
    void setCalibration (const GazelinkCalibration& calibration);

    void startCalibration();
    void stopCalibration();

private:
    const HeadTrackerLibrary::EntryPoints& api() const noexcept { return library->getEntryPoints(); }

    std::unique_ptr<HeadTrackerLibrary> library;
    std::atomic<GazelinkTracker> handle { nullptr };
    std::atomic<int> pollsInFlight { 0 };
    std::mutex inputLock;
    std::vector<uint8_t> packedFrame;

    JUCE_DECLARE_NON_COPYABLE (TrackerBinding)
};

/** Waits, in short sleeps, until the count of calls in progress is zero. */
void waitUntilNoneInFlight (const std::atomic<int>& count);

} // namespace ambiro
