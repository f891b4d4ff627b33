#pragma once

#include "platform/EndpointBackend.h"

#include <vector>

namespace ambiro
{

/** One output device as the "PulseAudio" device type offers it. */
struct OutputDevice
{
    /** The name shown in device lists: the sink's description, made unique
        with " (2)", " (3)"... when several sinks share one description.
    */
    juce::String name;

    EndpointInfo endpoint;

    /** True for the virtual device, which is listed (the engine looks for it
        among the names) but never opened for output.
    */
    bool isVirtualDevice = false;
};

/** The output devices for a set of render endpoints: active ones only, in
    the endpoints' order.
*/
std::vector<OutputDevice> makeOutputDeviceList (const std::vector<EndpointInfo>& endpoints);

/** The output devices of the backend's current render endpoints. */
std::vector<OutputDevice> scanOutputDevices (EndpointBackend& backend);

} // namespace ambiro
