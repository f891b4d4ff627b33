#pragma once

#include "platform/EndpointBackend.h"

#include <functional>

namespace ambiro
{

/** What one search for marked endpoints did. */
struct HideResult
{
    /** The friendly name of the last endpoint that carried the marker. */
    juce::String lastName;

    /** How many of them were really hidden. */
    int numHidden = 0;
};

/** Hides one endpoint from the system's device lists. */
EndpointResult setEndpointVisibilityOff (EndpointBackend& backend, const juce::String& endpointId);

/** Hides every active or disabled render endpoint whose text properties
    contain the marker (case-sensitive). An endpoint that cannot be hidden is
    skipped and the search goes on with the rest.
*/
HideResult hideMatchingRenderEndpoints (EndpointBackend& backend, const juce::String& marker);

/** Searches up to maxAttempts times until at least one endpoint was hidden,
    calling waitBetween after every attempt that hid nothing (the last one
    included, so a run without the device takes its full time). Returns the
    number of attempts made.
*/
int hideWithRetries (EndpointBackend& backend, const juce::String& marker, int maxAttempts,
                     const std::function<void()>& waitBetween);

} // namespace ambiro
