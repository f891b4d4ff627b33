/*
 * Goes through the active and disabled render endpoints, switches off the visibility of those
 * carrying the marker, and repeats the whole search until one pass has hidden something or the
 * attempts run out.
 */
#include "routeset/EndpointHider.h"

namespace ambiro
{

EndpointResult setEndpointVisibilityOff (EndpointBackend& backend, const juce::String& endpointId)
{
    return backend.setEndpointVisible (endpointId, false);
}

HideResult hideMatchingRenderEndpoints (EndpointBackend& backend, const juce::String& marker)
{
    HideResult result;

    for (const auto& endpoint : backend.listRenderEndpoints (EndpointStateMask::activeOrDisabled).endpoints)
    {
        if (! endpoint.propertiesContain (marker))
            continue;

        // Set before the hiding is tried, so a match that could not be hidden is named too.
        result.lastName = endpoint.friendlyName;

        if (setEndpointVisibilityOff (backend, endpoint.id) == EndpointResult::ok)
            ++result.numHidden;
    }

    return result;
}

int hideWithRetries (EndpointBackend& backend, const juce::String& marker, int maxAttempts,
                     const std::function<void()>& waitBetween)
{
    for (int attempt = 1; attempt <= maxAttempts; ++attempt)
    {
        // A hit in pass 3 of 10 returns 3.
        if (hideMatchingRenderEndpoints (backend, marker).numHidden > 0)
            return attempt;

        waitBetween();
    }

    return maxAttempts;
}

} // namespace ambiro
