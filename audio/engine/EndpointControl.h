#pragma once

#include "platform/EndpointBackend.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace ambiro
{

/*  Control of the system's render endpoints: the virtual device, the system
    defaults, volumes and mutes.

    Every function is synchronous, keeps no state between calls and talks to
    getEndpointBackend(); each backend call gives up after about half a
    second, so none of them can hang the message thread.

    Volume scale: 0..1 like a volume slider. On PulseAudio the amplitude is
    the cube of the scalar (0.5 is about -18 dB). The virtual device's
    capture records the sink's monitor, which comes after the sink's volume
    and after its mute: what the engine captures is already scaled by the
    virtual device's volume (amplitude = scalar³) and silent while it is
    muted.
*/

/** Finds the render endpoints (active or disabled) whose text properties
    contain the marker (case-sensitive), makes each visible, and returns the
    friendly name of the last one, or an empty text.

    For the virtual device's own marker, a device that is not there is
    created first (on PulseAudio, a marked null sink), since hiding it
    removed it. When the backend fails part-way, the endpoints listed before
    the failure are handled and nothing is created.
*/
juce::String findRenderEndpointByMarker (const juce::String& marker);

/** Makes one active render endpoint with exactly this friendly name the
    default for the console role, or the communications role when the flag is
    set. Names need not be unique: the endpoint with preferredId wins, then
    the one that already holds the role, then the first. False when no
    active endpoint has the name or the change failed.
*/
bool setDefaultRenderEndpointByName (const juce::String& friendlyName, bool communications,
                                     const juce::String& preferredId = {});

/** Makes the endpoint visible. */
EndpointResult showRenderEndpoint (const juce::String& endpointId);

/** Makes the endpoint the default for the console role, or the
    communications role when the flag is set.

    While the virtual device is made the console default, the endpoint that
    held the role before is remembered in the data folder, so that
    restorePreviousDefaultOutput() can give it back even after a crash.
    Making any other endpoint the default forgets it.
*/
EndpointResult setDefaultRenderEndpointById (const juce::String& endpointId, bool communications);

/** Gives the console default back to the endpoint remembered when the
    virtual device became the default, when the virtual device (or nothing
    of ours) still holds it. Call it when the virtual device is turned off,
    at exit, and at start-up (it then mends a previous run that crashed).
    True when the default was moved back.
*/
bool restorePreviousDefaultOutput();

/** Remembers the endpoint that restorePreviousDefaultOutput() gives the
    console default back to: the headphones in use, so that at exit the
    system's default is the device the player listened on. Nothing for an
    empty id or the virtual device itself.
*/
void rememberDefaultToRestore (const juce::String& endpointId);

/** For a program that ends while no real output exists: restores what it
    can, and when the virtual device is the only output left, removes it, so
    that the system's default cannot stay on a device nobody hears once a
    real output appears. True when the virtual device was removed.
*/
bool releaseDefaultWithoutOutputs();

/** The endpoint id of the output device with this name in the "PulseAudio"
    device type's list; empty when there is none.
*/
juce::String queryWasapiDeviceByName (const juce::String& deviceName);

/** The endpoint id of the first output device, in list order, one of whose
    text properties contains the text (an empty text matches the first device
    that has any text property); empty when none.
*/
juce::String findWasapiDeviceMatching (const juce::String& text);

/** The endpoint's volume scalar (0..1); no value when it could not be read,
    so that callers keep their last good value rather than take a 0.
*/
std::optional<float> getEndpointGain (const juce::String& endpointId);

/** Sets the volume scalar, clamped to 0..1 first. A gain that is not a
    finite number is refused. True when the system accepted it.
*/
bool setEndpointGain (const juce::String& endpointId, float gain);

/** True only when the mute state could be read and is on. */
bool isEndpointMuted (const juce::String& endpointId);

/** True when the system accepted the mute state. */
bool setEndpointMuted (const juce::String& endpointId, bool muted);

// The same, for the endpoint whose id the state tree holds under
// TEMP_VACoutputID (the virtual device) or TEMP_currOutputID (the
// headphones). A missing key gives an empty id.
std::optional<float> getVirtualDeviceGain (const juce::ValueTree& state);
bool setVirtualDeviceGain (const juce::ValueTree& state, float gain);
bool isVirtualDeviceMuted (const juce::ValueTree& state);
bool setVirtualDeviceMuted (const juce::ValueTree& state, bool muted);
std::optional<float> getCurrentOutputGain (const juce::ValueTree& state);
bool setCurrentOutputGain (const juce::ValueTree& state, float gain);
bool isCurrentOutputMuted (const juce::ValueTree& state);
bool setCurrentOutputMuted (const juce::ValueTree& state, bool muted);

} // namespace ambiro
