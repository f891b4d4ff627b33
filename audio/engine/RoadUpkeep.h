#pragma once

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/EngineCapture.h"
#include "audio/engine/EngineFlags.h"
#include "audio/engine/OutputRestarter.h"
#include "audio/engine/VirtualDeviceEnabler.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

namespace ambiro
{

/** The engine watchdog's upkeep: keeps the road up after a server restart,
    a lost virtual device, lost headphones or a stopped capture. The engine
    runs it from its timer and from the device's stop reports. Message thread
    only.
*/
class RoadUpkeep
{
public:
    /** What the upkeep needs of the engine beyond the helpers it is given. */
    struct Hooks
    {
        /** Closes the capture, empties both FIFOs and opens the capture of the endpoint. */
        std::function<void (const juce::String& endpointId)> restartCapture;

        /** Watches the volume of the endpoint (or of the default) and reads it now. */
        std::function<void (const juce::String& endpointId)> watchVolume;

        /** Opens CurrentOutput again; hears whether it opened. */
        std::function<void (bool failureIsFatal, OutputRestarter::OpenedCallback then)> restartOutput;
    };

    RoadUpkeep (juce::AudioDeviceManager& deviceManager, juce::ValueTree state, EngineFlags& flags,
                EngineCapture& capture, BlockProcessor& processor, VirtualDeviceEnabler& enabler,
                OutputRestarter& output, const std::atomic<bool>& shuttingDown, Hooks hooks);

    /** The headphones stopped: they are opened again once they can be. */
    void outputStopped();

    /** Waits for a sound server, enables a pending device, makes the virtual
        device again when it went away and opens lost headphones again.
    */
    void keepRoadUp();

    /** Opens a stopped capture again, or a failed one once its back-off is
        over; true when it did.
    */
    bool keepCaptureUp();

    /** An enabling found no sound server: its return is a server coming back. */
    void noteServerAway() noexcept { serverAnswered = false; }

private:
    bool wantsVirtualDeviceAsDefault() const;
    void rebuildVirtualDevice();
    void reopenLostOutput();

    juce::AudioDeviceManager& deviceManager;
    juce::ValueTree state;
    EngineFlags& flags;
    EngineCapture& capture;
    BlockProcessor& processor;
    VirtualDeviceEnabler& enabler;
    OutputRestarter& output;
    const std::atomic<bool>& shuttingDown;
    Hooks hooks;

    bool serverAnswered = true;
    bool virtualDeviceSeen = true;

    JUCE_DECLARE_NON_COPYABLE (RoadUpkeep)
};

} // namespace ambiro
