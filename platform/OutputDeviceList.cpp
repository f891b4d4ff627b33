/*
 * Turns the backend's render endpoints into output devices with unique names, keeping their order
 * and marking the virtual device by its text properties.
 */
#include "platform/OutputDeviceList.h"

#include "platform/VirtualDevice.h"

namespace ambiro
{

std::vector<OutputDevice> makeOutputDeviceList (const std::vector<EndpointInfo>& endpoints)
{
    std::vector<OutputDevice> devices;
    juce::StringArray names;

    for (const auto& endpoint : endpoints)
    {
        if (endpoint.state != EndpointState::active)
            continue;

        const auto base = endpoint.friendlyName.isNotEmpty() ? endpoint.friendlyName : endpoint.id;
        auto name = base;

        // Each try starts from the base name and is checked against all names given so far: three
        // sinks called "Speakers" become "Speakers", "Speakers (2)" and "Speakers (3)".
        for (int suffix = 2; names.contains (name); ++suffix)
            name = base + " (" + juce::String (suffix) + ")";

        names.add (name);
        devices.push_back ({ name, endpoint, endpoint.propertiesContain (VirtualDevice::marker) });
    }

    return devices;
}

std::vector<OutputDevice> scanOutputDevices (EndpointBackend& backend)
{
    return makeOutputDeviceList (backend.listRenderEndpoints (EndpointStateMask::active).endpoints);
}

} // namespace ambiro
