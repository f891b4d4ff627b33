/*
 * Settles once, at construction, which endpoint to follow, then registers a watcher whose reports
 * become change messages until the destructor removes it.
 */
#include "audio/engine/VolumeChangeListener.h"

namespace ambiro
{

namespace
{
juce::String resolveEndpoint (EndpointBackend& backend, const juce::String& requestedId)
{
    if (requestedId.isNotEmpty())
    {
        for (const auto& endpoint : backend.listRenderEndpoints (EndpointStateMask::activeOrDisabled).endpoints)
            if (endpoint.id == requestedId)
                return requestedId;

        return {};
    }

    return backend.getDefaultEndpointId (EndpointRole::console).value_or (juce::String());
}
} // namespace

// The backend member is declared before the id, so it is already bound when resolveEndpoint() uses
// it. Without an endpoint no watcher is registered and the destructor has nothing to remove.
VolumeChangeListener::VolumeChangeListener (const juce::String& requestedId)
    : backend (getEndpointBackend()), endpointId (resolveEndpoint (backend, requestedId))
{
    if (endpointId.isNotEmpty())
        watcherId = backend.addVolumeWatcher (endpointId, [this] { sendChangeMessage(); });
}

VolumeChangeListener::~VolumeChangeListener()
{
    if (watcherId)
        backend.removeWatcher (*watcherId);
}

} // namespace ambiro
