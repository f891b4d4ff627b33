// Enabling the virtual device: finding it and the headphones, making it the
// default and starting the road.

#include "audio/engine/AudioComponent.h"

#include "audio/engine/AudioComponentConstants.h"
#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "platform/EndpointBackend.h"
#include "platform/VirtualDevice.h"

namespace ambiro
{

// The backend gives the default only as an id, so the name is found by looking that id up among
// the active endpoints. The result is empty when there is no default or when the default is not in
// that list.
juce::String AudioComponent::defaultEndpointName (bool communications) const
{
    auto& backend = getEndpointBackend();
    const auto id
        = backend.getDefaultEndpointId (communications ? EndpointRole::communications : EndpointRole::console);

    if (! id.has_value())
        return {};

    for (const auto& endpoint : backend.listRenderEndpoints ((int) EndpointState::active).endpoints)
        if (endpoint.id == *id)
            return endpoint.friendlyName;

    return {};
}

// The name found by the marker is kept in the state, where the enabling and the reactions to
// rendering and to the communications output read it.
void AudioComponent::findVirtualDevice()
{
    state.setProperty (StateKeys::TEMP_VACoutputFriendlyName, findRenderEndpointByMarker (VirtualDevice::marker),
                       nullptr);
}

// An empty name asks for nothing and is passed over without a log line. A failure is only logged,
// so callers go on either way.
void AudioComponent::setDefaultEndpointFromName (const juce::String& name, bool communications)
{
    if (name.isNotEmpty() && ! setDefaultRenderEndpointByName (name, communications))
        writeLogLine (logTag, "Could not make \"" + name + "\" the default output");
}

// Checks the devices, publishes the outputs and asks for a restart of the output device; the rest
// runs in that restart's callback. False means the user was told why and no outputs were
// published. True means only that the restart was asked for: whenEnabled runs only if the device
// then opened.
bool AudioComponent::enableVirtualDevice (std::function<void()> whenEnabled)
{
    enableAttempted = true;
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
    {
        writeLogLine (logTag, "No output device type");
        services.showFatalError (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));
        return false;
    }

    auto names = type->getDeviceNames (false);
    const auto currentName = deviceManager.getAudioDeviceSetup().outputDeviceName;
    const auto communicationsName = defaultEndpointName (true);

    findVirtualDevice();
    state.setProperty (StateKeys::TEMP_currOutputID, queryWasapiDeviceByName (currentName), nullptr);

    // A mute on either device is gathered on the current output. finishEnableSequence then moves
    // it to the virtual device, so that a muted user does not suddenly hear sound.
    if (isVirtualDeviceMuted (state) || isCurrentOutputMuted (state))
        setCurrentOutputMuted (state, true);

    // The headphones are not made the default first: our output stream names
    // its device, and games that follow the default would hear the plain
    // down-mix on the headphones for as long as the role stayed there.

    const auto vacName = state[StateKeys::TEMP_VACoutputFriendlyName].toString();
    type->scanForDevices();
    names = type->getDeviceNames (false);

    // Puts back the communications default that was read before the scan.
    setDefaultEndpointFromName (communicationsName, true);

    if (vacName.isEmpty() || ! names.contains (vacName))
    {
        writeLogLine (logTag, "The virtual device \"" + vacName
                                  + "\" is not among the outputs: " + names.joinIntoString (", "));
        services.showFatalError (localise ("WARN_NO_VAC_TITLE"), localise ("WARN_NO_VAC_MESSAGE"));
        return false;
    }

    // The virtual device must not be offered as an output, or the road would play into the very
    // device it captures.
    names.removeString (vacName, true);

    // Runs backwards because remove() shifts the later entries down; going forwards would skip the
    // entry after each one removed.
    for (int i = names.size(); --i >= 0;)
        if (names[i].containsIgnoreCase ("Ambiro"))
            names.remove (i);

    if (names.isEmpty())
    {
        writeLogLine (logTag, "No output device besides the virtual device \"" + vacName + "\"");
        services.showFatalError (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));
        return false;
    }

    // The current device is kept only if it survived the filtering. With names A and B left and
    // the current device C, or the virtual device itself, A is chosen; names is not empty here.
    const auto outputName
        = currentName.isEmpty() || currentName.equalsIgnoreCase (vacName) || ! names.contains (currentName)
              ? names[0]
              : currentName;

    publishOutputs (names, outputName, communicationsName);

    restartOutputDevice (true,
                         [this, whenEnabled = std::move (whenEnabled)] (bool opened)
                         {
                             if (! opened)
                                 return;

                             // Stored before whenEnabled runs, because finishEnableSequence reads
                             // this id to open the capture.
                             state.setProperty (StateKeys::TEMP_VACoutputID,
                                                findWasapiDeviceMatching (VirtualDevice::marker), nullptr);

                             if (whenEnabled)
                                 whenEnabled();
                         });
    return true;
}

// Each changed value sets off its reaction. On a first enabling virtualDeviceEnabled is still
// false, so the change of CurrentOutput does not restart the device; enableVirtualDevice does that
// itself right afterwards.
void AudioComponent::publishOutputs (const juce::StringArray& names, const juce::String& outputName,
                                     const juce::String& communicationsName)
{
    juce::Array<juce::var> list;
    for (const auto& n : names)
        list.add (n);

    state.setProperty (StateKeys::TEMP_currOutputID, queryWasapiDeviceByName (outputName), nullptr);
    state.setProperty (StateKeys::OutputDevices, list, nullptr);
    state.setProperty (StateKeys::CurrentOutput, outputName, nullptr);
    state.setProperty (StateKeys::CommunicationsOutput, communicationsName, nullptr);
}

void AudioComponent::runEnableSequence()
{
    // No sound server: the user hears why once, and the upkeep tries again.
    if (! getEndpointBackend().getDefaultEndpointId (EndpointRole::console).has_value())
    {
        writeLogLine (logTag, "No sound server answers; the virtual device is enabled once one does");
        enablePending = true;
        serverAnswered = false;

        if (! toldNoServer)
            services.showMessage (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));

        toldNoServer = true;
        return;
    }

    // The program is ending with a message: enable nothing further.
    enableVirtualDevice ([this] { finishEnableSequence(); });
}

void AudioComponent::finishEnableSequence()
{
    // The flag is raised only at the end of this method, so a later run leaves the gain as the
    // user set it.
    if (static_cast<int> (state[StateKeys::PrevViewState]) == ftuiFinishView && ! flags.virtualDeviceEnabled)
        setVirtualDeviceGain (state, 1.0f);

    // Done only now that the output has opened: made the default sooner, the virtual device would
    // take the programs' sound with nothing to play it on.
    setDefaultEndpointFromName (state[StateKeys::TEMP_VACoutputFriendlyName].toString(), false);

    // Reopened here as well as in reactToVirtualDeviceId, since the tree reports an id only when
    // it changes and a repeated enabling may find the same one.
    if (const auto id = state[StateKeys::TEMP_VACoutputID].toString(); id.isNotEmpty())
    {
        closeVirtualDeviceCapture();
        openVirtualDeviceCapture (id);
        refreshVolume();
    }

    if (isCurrentOutputMuted (state))
    {
        setVirtualDeviceMuted (state, true);
        setCurrentOutputMuted (state, false);
    }

    testSound.installPlayer (blockSize, baseSampleRate > 0.0 ? baseSampleRate : 48000.0);

    // The old notifier lets go of this listener before it is replaced.
    if (volumeNotifier != nullptr)
        volumeNotifier->removeChangeListener (this);

    volumeNotifier = std::make_unique<VolumeChangeListener> (juce::String());
    volumeNotifier->addChangeListener (this);
    refreshVolume();

    // A fresh road: fresh stages, prepared while the device plays on, and
    // both FIFOs emptied by the audio thread.
    if (deviceSampleRate > 0.0)
    {
        prepareStagesFor (baseSampleRate, true);
        processor.requestFifoReset();
    }

    // Raised last: from here on a change of output restarts the device, and the block processor
    // waits briefly for late input.
    flags.virtualDeviceEnabled = true;

    startReportPump();
}

} // namespace ambiro
