/*
 * Brings the virtual device and the headphones into use in one pass. The sequence first checks
 * that a default endpoint exists; without one it only marks the work as pending, for a later
 * caller to collect. Otherwise it looks up the virtual device, picks a real output, publishes both
 * to the state tree and asks the engine to open that output. What remains happens in the callback
 * of that opening, so the tree must be filled before the request goes out.
 */
#include "audio/engine/VirtualDeviceEnabler.h"

#include "audio/engine/AudioComponentConstants.h"
#include "audio/engine/EndpointControl.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "platform/EndpointBackend.h"
#include "platform/VirtualDevice.h"

namespace ambiro
{

VirtualDeviceEnabler::VirtualDeviceEnabler (juce::AudioDeviceManager& manager, juce::ValueTree tree, Hooks h)
    : deviceManager (manager), state (std::move (tree)), hooks (std::move (h))
{
}

// The backend gives the default only as an id, so the name comes from a search of the active
// endpoints. The result is empty when there is no default or when it is not active.
juce::String VirtualDeviceEnabler::defaultEndpointName (bool communications) const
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

void VirtualDeviceEnabler::findVirtualDevice()
{
    state.setProperty (StateKeys::TEMP_VACoutputFriendlyName, findRenderEndpointByMarker (VirtualDevice::marker),
                       nullptr);
}

void VirtualDeviceEnabler::setDefaultEndpointFromName (const juce::String& name, bool communications)
{
    if (name.isNotEmpty() && ! setDefaultRenderEndpointByName (name, communications))
        writeLogLine (logTag, "Could not make \"" + name + "\" the default output");
}

bool VirtualDeviceEnabler::enable (std::function<void()> whenEnabled)
{
    // Set before the first check, so an attempt that ends in a fatal message counts too.
    attempted = true;
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
    {
        writeLogLine (logTag, "No output device type");
        hooks.showFatalError (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));
        return false;
    }

    auto names = type->getDeviceNames (false);
    const auto currentName = deviceManager.getAudioDeviceSetup().outputDeviceName;
    // Read before the rescan and applied again after it, so the communications role stays with the
    // device that held it at the start.
    const auto communicationsName = defaultEndpointName (true);

    findVirtualDevice();
    state.setProperty (StateKeys::TEMP_currOutputID, queryWasapiDeviceByName (currentName), nullptr);

    // A mute on either device ends up on the current output, so enabling does not suddenly make a
    // silenced system audible.
    if (isVirtualDeviceMuted (state) || isCurrentOutputMuted (state))
        setCurrentOutputMuted (state, true);

    // The headphones are not made the default first: our output stream names
    // its device, and games that follow the default would hear the plain
    // down-mix on the headphones for as long as the role stayed there.

    const auto vacName = state[StateKeys::TEMP_VACoutputFriendlyName].toString();
    type->scanForDevices();
    names = type->getDeviceNames (false);

    setDefaultEndpointFromName (communicationsName, true);

    // The name was found through the endpoint backend, while outputs are opened from the device
    // type's own list, so the device must appear in both.
    if (vacName.isEmpty() || ! names.contains (vacName))
    {
        writeLogLine (logTag, "The virtual device \"" + vacName
                                  + "\" is not among the outputs: " + names.joinIntoString (", "));
        hooks.showFatalError (localise ("WARN_NO_VAC_TITLE"), localise ("WARN_NO_VAC_MESSAGE"));
        return false;
    }

    names.removeString (vacName, true);

    // Other outputs carrying this word, in upper or lower case, are no candidates for the
    // headphones either. Counting down keeps the indices still to be visited valid after a
    // removal.
    for (int i = names.size(); --i >= 0;)
        if (names[i].containsIgnoreCase ("Ambiro"))
            names.remove (i);

    if (names.isEmpty())
    {
        writeLogLine (logTag, "No output device besides the virtual device \"" + vacName + "\"");
        hooks.showFatalError (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));
        return false;
    }

    // The current output is kept if it is still a candidate, else the first one is taken. With
    // Headphones and Speakers left, a current Speakers stays, while an empty name, the virtual
    // device or an unplugged device gives Headphones. The list is not empty here, so the first
    // entry exists.
    const auto outputName
        = currentName.isEmpty() || currentName.equalsIgnoreCase (vacName) || ! names.contains (currentName)
              ? names[0]
              : currentName;

    publishOutputs (names, outputName, communicationsName);

    // The outcome arrives in the callback, so the true returned below means that the opening was
    // requested, not that it succeeded. The callback captures this object, which must therefore
    // still exist when it runs.
    hooks.restartOutput (true,
                         [this, whenEnabled = std::move (whenEnabled)] (bool opened)
                         {
                             if (! opened)
                                 return;

                             state.setProperty (StateKeys::TEMP_VACoutputID,
                                                findWasapiDeviceMatching (VirtualDevice::marker), nullptr);

                             if (whenEnabled)
                                 whenEnabled();
                         });
    return true;
}

void VirtualDeviceEnabler::publishOutputs (const juce::StringArray& names, const juce::String& outputName,
                                           const juce::String& communicationsName)
{
    juce::Array<juce::var> list;
    for (const auto& n : names)
        list.add (n);

    // Tree listeners are called during each write, so one that reacts to CurrentOutput already
    // finds the matching id and device list, but not yet the new communications name.
    state.setProperty (StateKeys::TEMP_currOutputID, queryWasapiDeviceByName (outputName), nullptr);
    state.setProperty (StateKeys::OutputDevices, list, nullptr);
    state.setProperty (StateKeys::CurrentOutput, outputName, nullptr);
    state.setProperty (StateKeys::CommunicationsOutput, communicationsName, nullptr);
}

// The result tells only whether a server answered: it is true even when enable() gave up with a
// fatal message.
bool VirtualDeviceEnabler::runSequence()
{
    // No sound server: the user hears why once, and the upkeep tries again.
    if (! getEndpointBackend().getDefaultEndpointId (EndpointRole::console).has_value())
    {
        writeLogLine (logTag, "No sound server answers; the virtual device is enabled once one does");
        pending = true;

        if (! toldNoServer)
            hooks.showMessage (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));

        toldNoServer = true;
        return false;
    }

    // The program is ending with a message: enable nothing further.
    enable ([this] { hooks.startRoad(); });
    return true;
}

bool VirtualDeviceEnabler::takePending() noexcept
{
    // The flag is cleared before the caller tries again, so a new runSequence() that still finds
    // no server can set it afresh.
    const auto wasPending = pending;
    pending = false;
    return wasPending;
}

} // namespace ambiro
