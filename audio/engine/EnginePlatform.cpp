/*
 * Connects the engine's capture and output interfaces to PulseAudio. The opener builds a new
 * stream for each call and hands it over only once its capture has opened, so a caller holds
 * either an open stream or null with an error text.
 */
#include "audio/engine/AudioComponent.h"

#include "platform/PulseAudioDeviceType.h"
#include "platform/VirtualDeviceCapture.h"

namespace ambiro
{

namespace
{
/** The virtual device's recording on the sound server. */
class VirtualDeviceCaptureStream final : public CaptureStream
{
public:
    bool open (const juce::String& endpointId, double sampleRate, CaptureInput& input, juce::String& error)
    {
        // The callback keeps a reference to input, which must therefore outlive this stream.
        const auto ok
            = capture.open (endpointId, sampleRate,
                            [&input] (const float* frames, int numFrames)
                            { input.handleCapturedFrames (frames, numFrames, VirtualDeviceCapture::numChannels); });

        // Copied out now, because a failed stream is destroyed when the opener returns. On success
        // error stays untouched.
        if (! ok)
            error = capture.getLastError();

        return ok;
    }

    bool isRunning() const override { return capture.getState() == VirtualDeviceCapture::State::running; }

private:
    VirtualDeviceCapture capture;
};
} // namespace

CaptureOpener makeVirtualDeviceCaptureOpener()
{
    return [] (const juce::String& endpointId, double sampleRate, CaptureInput& input,
               juce::String& error) -> std::unique_ptr<CaptureStream>
    {
        auto stream = std::make_unique<VirtualDeviceCaptureStream>();

        if (! stream->open (endpointId, sampleRate, input, error))
            return nullptr;

        return stream;
    };
}

void registerOutputDeviceType (juce::AudioDeviceManager& manager)
{
    // The manager takes ownership of the device type.
    manager.addAudioDeviceType (std::make_unique<PulseAudioDeviceType>());
}

} // namespace ambiro
