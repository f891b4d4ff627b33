#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace ambiro
{

/** Webcam head tracking: turns the rendered scene with the listener's head.

    One process-wide instance. The first getInstance call constructs it with the
    given state tree; later calls ignore the argument, so the audio thread can
    call it in every block without allocating or locking once it exists.

    The head-tracking library is not loaded by this build: tracking never
    becomes active, pollHeadYaw never writes, and `TEMP_HasHTDependencies` is
    cleared so the interface can say why.
*/
class HeadTrackingManager final : private juce::ValueTree::Listener
{
public:
    static HeadTrackingManager& getInstance (juce::ValueTree state = {});

    /** Destroys the instance if it exists. Message thread only, after audio has stopped. */
    static void destroyInstance();

    ~HeadTrackingManager() override;

    /** Stops head tracking for good: releases the camera and the tracker and stops
        the timer. Safe when tracking never started.
    */
    void shutdown();

    /** Writes the current head yaw in degrees when the tracker is loaded; leaves the
        argument untouched otherwise. Lock-free; called on the audio thread.
    */
    void pollHeadYaw (float& yawDegrees) noexcept;

    /** Lock-free; read on the audio thread. */
    bool isTrackingActive() const noexcept { return trackingActive.load (std::memory_order_relaxed); }

    /** True when the head-tracking library is loaded. */
    bool isLibraryLoaded() const noexcept { return libraryLoaded; }

private:
    explicit HeadTrackingManager (juce::ValueTree state);

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void updateTrackingActive();

    juce::ValueTree state;
    const bool libraryLoaded = false;
    std::atomic<bool> trackingActive { false };
    std::atomic<bool> faceFound { false };
    std::atomic<bool> stopped { false };

    JUCE_DECLARE_NON_COPYABLE (HeadTrackingManager)
};

} // namespace ambiro
