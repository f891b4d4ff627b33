#pragma once

#include "platform/EndpointBackend.h"
#include "platform/OutputDeviceList.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace ambiro
{

/** The "PulseAudio" device type: one output device per sink, named by the
    sink's description. The virtual device is listed (the engine checks
    that it is there) but refuses to open. Sinks that come, go or are
    renamed make it rescan and tell its listeners, on the message thread.

    Register it with AudioDeviceManager::addAudioDeviceType.
*/
class PulseAudioDeviceType final
    : public juce::AudioIODeviceType
    , private juce::AsyncUpdater
{
public:
    /** Uses getEndpointBackend() unless given another backend. */
    explicit PulseAudioDeviceType (EndpointBackend* backend = nullptr);
    ~PulseAudioDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    /** The name of the device that was the system default at the latest
        scan; empty when it is not among the devices.
    */
    juce::String getDefaultOutputName() const;

private:
    void handleAsyncUpdate() override;

    EndpointBackend& backend;
    EndpointBackend::WatcherId watcherId;
    std::vector<OutputDevice> devices;
    juce::String defaultId;
    bool hasScanned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulseAudioDeviceType)
};

} // namespace ambiro
