#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

namespace ambiro
{

class CaptureInput;

/** An open recording of the virtual device. Closing it (destroying it) waits
    until its thread has stopped, so no callback arrives afterwards.
*/
class CaptureStream
{
public:
    virtual ~CaptureStream() = default;

    /** False once the stream stopped on its own (the device went away). */
    virtual bool isRunning() const = 0;
};

/** Opens a recording of the endpoint at the given rate that hands its frames
    to the capture input; null with an error text when that failed.
*/
using CaptureOpener = std::function<std::unique_ptr<CaptureStream> (const juce::String& endpointId, double sampleRate,
                                                                    CaptureInput& input, juce::String& error)>;

/** Adds the sound server's output devices to a device manager. */
void registerOutputDeviceType (juce::AudioDeviceManager& manager);

/** The real opener: the sound server's recording of the virtual device. */
CaptureOpener makeVirtualDeviceCaptureOpener();

} // namespace ambiro
