/*
 * Offers the backend's sinks to the framework as output devices. A scan stores the device list and
 * the default endpoint's id, and the queries answer from that snapshot without asking the backend
 * again. When the backend reports a change on its own thread, an asynchronous update carries it to
 * the message thread, which rescans and then tells the listeners.
 */
#include "platform/PulseAudioDeviceType.h"

#include "platform/PulseAudioIODevice.h"

namespace ambiro
{

PulseAudioDeviceType::PulseAudioDeviceType (EndpointBackend* backendToUse)
    : juce::AudioIODeviceType ("PulseAudio"), backend (backendToUse != nullptr ? *backendToUse : getEndpointBackend())
{
    // Reported on the backend's thread; rescanning waits for the message thread.
    watcherId = backend.addEndpointListWatcher ([this] { triggerAsyncUpdate(); });
}

PulseAudioDeviceType::~PulseAudioDeviceType()
{
    // The watcher goes first: once removeWatcher returns, its callback can no longer trigger an
    // update, so the cancel that follows leaves none pending for a destroyed object.
    backend.removeWatcher (watcherId);
    cancelPendingUpdate();
}

void PulseAudioDeviceType::scanForDevices()
{
    hasScanned = true;
    devices = scanOutputDevices (backend);
    // A default that could not be read is stored like an absent one, as an empty id.
    defaultId = backend.getDefaultEndpointId (EndpointRole::console).value_or (juce::String());
}

juce::StringArray PulseAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    jassert (hasScanned);
    juce::StringArray names;

    if (! wantInputNames)
        for (const auto& device : devices)
            names.add (device.name);

    return names;
}

int PulseAudioDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    if (forInput || devices.empty())
        return -1;

    int firstPlayable = -1;

    for (int i = 0; i < static_cast<int> (devices.size()); ++i)
    {
        const auto& device = devices[static_cast<size_t> (i)];

        if (device.isVirtualDevice)
            continue;

        // The virtual device was skipped above, even as the default: with the list virtual,
        // "Speakers", "Headphones" the result is 2 when "Headphones" is the default and 1 when the
        // virtual device is.
        if (device.endpoint.id == defaultId)
            return i;

        if (firstPlayable < 0)
            firstPlayable = i;
    }

    // While the virtual device is the system default, the first real device.
    return juce::jmax (0, firstPlayable);
}

int PulseAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (device == nullptr || asInput)
        return -1;

    return getDeviceNames().indexOf (device->getName());
}

bool PulseAudioDeviceType::hasSeparateInputsAndOutputs() const
{
    return true;
}

juce::AudioIODevice* PulseAudioDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String&)
{
    // Names are unique within a scan, so the first match is the only one. The caller owns the new
    // device; a name from an older scan may give null.
    for (const auto& device : devices)
        if (device.name == outputDeviceName)
            return new PulseAudioIODevice (device);

    return nullptr;
}

juce::String PulseAudioDeviceType::getDefaultOutputName() const
{
    for (const auto& device : devices)
        if (device.endpoint.id == defaultId)
            return device.name;

    return {};
}

void PulseAudioDeviceType::handleAsyncUpdate()
{
    // The scan comes first so that listeners who ask for names find the new list.
    scanForDevices();
    callDeviceChangeListeners();
}

} // namespace ambiro
