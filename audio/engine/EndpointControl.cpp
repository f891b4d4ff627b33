#include "audio/engine/EndpointControl.h"

#include "core/AppPaths.h"
#include "core/StateKeys.h"
#include "platform/OutputDeviceList.h"
#include "platform/VirtualDevice.h"

#include <cmath>

namespace ambiro
{

namespace
{
EndpointRole roleFor (bool communications) noexcept
{
    return communications ? EndpointRole::communications : EndpointRole::console;
}

const EndpointInfo* findById (const std::vector<EndpointInfo>& endpoints, const juce::String& id)
{
    for (const auto& endpoint : endpoints)
        if (endpoint.id == id)
            return &endpoint;

    return nullptr;
}

bool isVirtualDevice (const EndpointInfo* endpoint)
{
    return endpoint != nullptr && endpoint->propertiesContain (VirtualDevice::marker);
}

/** Shows every marked endpoint; true when the walk saw the whole list. */
bool showMarkedEndpoints (EndpointBackend& backend, const juce::String& marker, juce::String& lastName)
{
    const auto list = backend.listRenderEndpoints (EndpointStateMask::activeOrDisabled);

    for (const auto& endpoint : list.endpoints)
    {
        if (endpoint.propertiesContain (marker))
        {
            lastName = endpoint.friendlyName;
            backend.setEndpointVisible (endpoint.id, true);
        }
    }

    return list.complete;
}

//==============================================================================
// The endpoint that was the console default before the virtual device took
// the role, kept in a file so that a crash cannot lose it.

juce::File getPreviousDefaultFile()
{
    return AppPaths::getDataFolder().getChildFile ("previous_default_output.txt");
}

void rememberPreviousDefault (const juce::String& id)
{
    const auto text = id.toStdString();
    AppPaths::writeFileAtomically (getPreviousDefaultFile(), text.data(), text.size());
}

void forgetPreviousDefault()
{
    getPreviousDefaultFile().deleteFile();
}

juce::String readPreviousDefault()
{
    const auto file = getPreviousDefaultFile();
    return file.existsAsFile() ? file.loadFileAsString().trim() : juce::String();
}

juce::String idFrom (const juce::ValueTree& state, const juce::Identifier& key)
{
    return state.getProperty (key).toString();
}
} // namespace

//==============================================================================
juce::String findRenderEndpointByMarker (const juce::String& marker)
{
    auto& backend = getEndpointBackend();
    juce::String name;
    const bool complete = showMarkedEndpoints (backend, marker, name);

    // A hidden virtual device is gone from the system, so showing it means
    // making it again. Only a full walk proves it is missing.
    if (name.isEmpty() && complete && marker == VirtualDevice::marker
        && backend.createVirtualDevice() == EndpointResult::ok)
        showMarkedEndpoints (backend, marker, name);

    return name;
}

bool setDefaultRenderEndpointByName (const juce::String& friendlyName, bool communications,
                                     const juce::String& preferredId)
{
    auto& backend = getEndpointBackend();
    std::vector<EndpointInfo> candidates;

    for (auto& endpoint : backend.listRenderEndpoints (EndpointStateMask::active).endpoints)
        if (endpoint.friendlyName == friendlyName)
            candidates.push_back (std::move (endpoint));

    if (candidates.empty())
        return false;

    const EndpointInfo* chosen = findById (candidates, preferredId);

    if (chosen == nullptr)
        if (const auto current = backend.getDefaultEndpointId (roleFor (communications)))
            chosen = findById (candidates, *current);

    if (chosen == nullptr)
        chosen = &candidates.front();

    return setDefaultRenderEndpointById (chosen->id, communications) == EndpointResult::ok;
}

EndpointResult showRenderEndpoint (const juce::String& endpointId)
{
    return getEndpointBackend().setEndpointVisible (endpointId, true);
}

EndpointResult setDefaultRenderEndpointById (const juce::String& endpointId, bool communications)
{
    auto& backend = getEndpointBackend();

    if (communications)
        return backend.setDefaultEndpoint (endpointId, EndpointRole::communications);

    const auto endpoints = backend.listRenderEndpoints (EndpointStateMask::activeOrDisabled).endpoints;
    const bool targetIsVirtual = isVirtualDevice (findById (endpoints, endpointId));

    if (targetIsVirtual)
    {
        const auto current = backend.getDefaultEndpointId (EndpointRole::console);

        if (current && current->isNotEmpty() && *current != endpointId
            && ! isVirtualDevice (findById (endpoints, *current)))
            rememberPreviousDefault (*current);
    }

    const auto result = backend.setDefaultEndpoint (endpointId, EndpointRole::console);

    if (result == EndpointResult::ok && ! targetIsVirtual)
        forgetPreviousDefault();

    return result;
}

bool restorePreviousDefaultOutput()
{
    const auto previous = readPreviousDefault();

    if (previous.isEmpty())
    {
        forgetPreviousDefault();
        return false;
    }

    auto& backend = getEndpointBackend();
    const auto list = backend.listRenderEndpoints (EndpointStateMask::active);
    const auto current = backend.getDefaultEndpointId (EndpointRole::console);

    // Without an answer from the server the memory is kept for a later try.
    if (! current || ! list.complete)
        return false;

    // The user may have chosen another device since: that choice stands.
    const auto* currentEndpoint = findById (list.endpoints, *current);
    const bool ourDeviceHoldsRole = currentEndpoint == nullptr || isVirtualDevice (currentEndpoint);
    const bool previousExists = findById (list.endpoints, previous) != nullptr;

    // The device that went away (unplugged, its server module unloaded) may
    // come back: while our device holds the role the memory stays for the
    // next try, at the next start at the latest.
    if (ourDeviceHoldsRole && ! previousExists)
        return false;

    bool restored = false;

    if (ourDeviceHoldsRole && *current != previous)
        restored = backend.setDefaultEndpoint (previous, EndpointRole::console) == EndpointResult::ok;

    forgetPreviousDefault();
    return restored;
}

void rememberDefaultToRestore (const juce::String& endpointId)
{
    if (endpointId.isEmpty())
        return;

    const auto endpoints = getEndpointBackend().listRenderEndpoints (EndpointStateMask::active).endpoints;

    if (const auto* endpoint = findById (endpoints, endpointId); endpoint != nullptr && ! isVirtualDevice (endpoint))
        rememberPreviousDefault (endpointId);
}

bool releaseDefaultWithoutOutputs()
{
    restorePreviousDefaultOutput();

    auto& backend = getEndpointBackend();
    const auto list = backend.listRenderEndpoints (EndpointStateMask::active);

    if (! list.complete)
        return false;

    // A real output exists: the role is where restoring put it, or where the user chose.
    for (const auto& endpoint : list.endpoints)
        if (! isVirtualDevice (&endpoint))
            return false;

    // The server keeps the role on a device of that name for as long as it
    // exists, even after a real output appears; once it is gone, the first
    // real output to appear takes the role. The program makes it again at
    // its next start.
    bool removed = false;

    for (const auto& endpoint : list.endpoints)
        removed = backend.setEndpointVisible (endpoint.id, false) == EndpointResult::ok || removed;

    return removed;
}

//==============================================================================
juce::String queryWasapiDeviceByName (const juce::String& deviceName)
{
    for (const auto& device : scanOutputDevices (getEndpointBackend()))
        if (device.name == deviceName)
            return device.endpoint.id;

    return {};
}

juce::String findWasapiDeviceMatching (const juce::String& text)
{
    for (const auto& device : scanOutputDevices (getEndpointBackend()))
        if (device.endpoint.propertiesContain (text))
            return device.endpoint.id;

    return {};
}

//==============================================================================
std::optional<float> getEndpointGain (const juce::String& endpointId)
{
    if (endpointId.isEmpty())
        return std::nullopt;

    return getEndpointBackend().getVolume (endpointId);
}

bool setEndpointGain (const juce::String& endpointId, float gain)
{
    if (endpointId.isEmpty() || ! std::isfinite (gain))
        return false;

    return getEndpointBackend().setVolume (endpointId, juce::jlimit (0.0f, 1.0f, gain)) == EndpointResult::ok;
}

bool isEndpointMuted (const juce::String& endpointId)
{
    if (endpointId.isEmpty())
        return false;

    return getEndpointBackend().getMute (endpointId).value_or (false);
}

bool setEndpointMuted (const juce::String& endpointId, bool muted)
{
    if (endpointId.isEmpty())
        return false;

    return getEndpointBackend().setMute (endpointId, muted) == EndpointResult::ok;
}

//==============================================================================
std::optional<float> getVirtualDeviceGain (const juce::ValueTree& state)
{
    return getEndpointGain (idFrom (state, StateKeys::TEMP_VACoutputID));
}

bool setVirtualDeviceGain (const juce::ValueTree& state, float gain)
{
    return setEndpointGain (idFrom (state, StateKeys::TEMP_VACoutputID), gain);
}

bool isVirtualDeviceMuted (const juce::ValueTree& state)
{
    return isEndpointMuted (idFrom (state, StateKeys::TEMP_VACoutputID));
}

bool setVirtualDeviceMuted (const juce::ValueTree& state, bool muted)
{
    return setEndpointMuted (idFrom (state, StateKeys::TEMP_VACoutputID), muted);
}

std::optional<float> getCurrentOutputGain (const juce::ValueTree& state)
{
    return getEndpointGain (idFrom (state, StateKeys::TEMP_currOutputID));
}

bool setCurrentOutputGain (const juce::ValueTree& state, float gain)
{
    return setEndpointGain (idFrom (state, StateKeys::TEMP_currOutputID), gain);
}

bool isCurrentOutputMuted (const juce::ValueTree& state)
{
    return isEndpointMuted (idFrom (state, StateKeys::TEMP_currOutputID));
}

bool setCurrentOutputMuted (const juce::ValueTree& state, bool muted)
{
    return setEndpointMuted (idFrom (state, StateKeys::TEMP_currOutputID), muted);
}

} // namespace ambiro
