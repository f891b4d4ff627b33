/*
 * Keeps a list of audio endpoints in memory and answers the backend calls from it, so tests can
 * stage devices, failures and outside changes without real hardware. Calls that change something
 * look the endpoint up first, then apply the change or record it for the test to inspect. Volume
 * and mute changes go on to the matching watchers on the calling thread. Endpoints and watchers
 * have separate locks, and the endpoint lock is released before a callback runs, so a callback may
 * read the backend again. The public switches and records are plain fields that tests access
 * without a lock.
 */
#include "tests/platform/FakeEndpointBackend.h"

#include "platform/VirtualDevice.h"

namespace ambiro::test
{

// The reference points into a vector, so it holds only until the next endpoint is added. Adding
// doesn't notify list watchers; a test calls fireListChange for that.
FakeEndpointBackend::Endpoint& FakeEndpointBackend::add (const juce::String& id, const juce::String& friendlyName,
                                                         EndpointState state, std::vector<EndpointProperty> properties)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);
    Endpoint endpoint;
    endpoint.info.id = id;
    endpoint.info.friendlyName = friendlyName;
    endpoint.info.state = state;
    endpoint.info.textProperties.emplace_back ("device.description", friendlyName);

    for (auto& property : properties)
        endpoint.info.textProperties.push_back (std::move (property));

    endpoints.push_back (std::move (endpoint));
    return endpoints.back();
}

FakeEndpointBackend::Endpoint& FakeEndpointBackend::addMarked (const juce::String& id, const juce::String& friendlyName,
                                                               const juce::String& marker, EndpointState state)
{
    return add (id, friendlyName, state, { { VirtualDevice::markerProperty, marker } });
}

// Returns the first match, or null. The lock is recursive because the setters call this while
// holding it. It is released on return, so the pointer, like the reference from add, is good only
// until the list grows.
FakeEndpointBackend::Endpoint* FakeEndpointBackend::find (const juce::String& id)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    for (auto& endpoint : endpoints)
        if (endpoint.info.id == id)
            return &endpoint;

    return nullptr;
}

// Callbacks run with the watcher lock held, and that lock is not recursive: a callback must not
// add, remove or count watchers. The id isn't looked up, so this works for an endpoint that isn't
// in the list.
void FakeEndpointBackend::fireVolumeChange (const juce::String& id)
{
    const std::lock_guard<std::mutex> lock (watcherMutex);

    for (auto& entry : watchers)
        if (! entry.second.watchesList && entry.second.id == id)
            entry.second.callback();
}

void FakeEndpointBackend::fireListChange()
{
    const std::lock_guard<std::mutex> lock (watcherMutex);

    for (auto& entry : watchers)
        if (entry.second.watchesList)
            entry.second.callback();
}

int FakeEndpointBackend::getNumWatchers()
{
    const std::lock_guard<std::mutex> lock (watcherMutex);
    return static_cast<int> (watchers.size());
}

EndpointList FakeEndpointBackend::listRenderEndpoints (int stateMask)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);
    EndpointList list;
    int delivered = 0;

    for (const auto& endpoint : endpoints)
    {
        // Counts endpoints visited, not those returned: with a limit of 2 and the first endpoint
        // outside the mask, the list holds one entry and is incomplete. With just two endpoints
        // the loop ends before the limit applies. A negative limit turns this off.
        if (listFailsAfter >= 0 && delivered >= listFailsAfter)
        {
            list.complete = false;
            break;
        }

        ++delivered;

        if (isInMask (endpoint.info.state, stateMask))
            list.endpoints.push_back (endpoint.info);
    }

    return list;
}

std::optional<juce::String> FakeEndpointBackend::getDefaultEndpointId (EndpointRole role)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    if (defaultReadFails)
        return std::nullopt;

    // A role that was not set gives an empty id, which is a successful read; no value at all means
    // that the read failed.
    return defaults[role];
}

EndpointResult FakeEndpointBackend::setDefaultEndpoint (const juce::String& id, EndpointRole role)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    if (find (id) == nullptr)
        return EndpointResult::noSuchEndpoint;

    defaults[role] = id;
    // Keeps each successful call in order, repeats included, while the map holds only the latest
    // id for each role.
    defaultsSet.emplace_back (role, id);
    return EndpointResult::ok;
}

EndpointResult FakeEndpointBackend::setEndpointVisible (const juce::String& id, bool visible)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    if (find (id) == nullptr)
        return EndpointResult::noSuchEndpoint;

    // Checked after the lookup, so an unknown id reports noSuchEndpoint even when it is listed
    // here. A failed call is recorded in neither list.
    if (visibilityFailsFor.count (id) > 0)
        return EndpointResult::failed;

    (visible ? shown : hidden).push_back (id);
    return EndpointResult::ok;
}

// A failure leaves both the count and the list alone. Each success adds an endpoint with the same
// id, so after two calls find returns the earlier one.
EndpointResult FakeEndpointBackend::createVirtualDevice()
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    if (createFails)
        return EndpointResult::failed;

    ++virtualDevicesCreated;
    addMarked (VirtualDevice::sinkName, VirtualDevice::description, VirtualDevice::marker);
    return EndpointResult::ok;
}

std::optional<float> FakeEndpointBackend::getVolume (const juce::String& id)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    if (const auto* endpoint = find (id))
        return endpoint->volume;

    return std::nullopt;
}

EndpointResult FakeEndpointBackend::setVolume (const juce::String& id, float scalar)
{
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        auto* endpoint = find (id);

        if (endpoint == nullptr)
            return EndpointResult::noSuchEndpoint;

        // Written as a negated range so that NaN is refused too: both comparisons are false for
        // it, whereas testing for below 0 or above 1 would let it through.
        if (! (scalar >= 0.0f && scalar <= 1.0f))
            return EndpointResult::refused;

        endpoint->volume = scalar;
    }

    // Runs after the block above has released the endpoint lock. Holding it here could deadlock
    // with another thread whose callback, already under the watcher lock, is waiting to read a
    // volume. Watchers are told even when the value stayed the same.
    fireVolumeChange (id);
    return EndpointResult::ok;
}

std::optional<bool> FakeEndpointBackend::getMute (const juce::String& id)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    if (const auto* endpoint = find (id))
        return endpoint->muted;

    return std::nullopt;
}

EndpointResult FakeEndpointBackend::setMute (const juce::String& id, bool muted)
{
    {
        const std::lock_guard<std::recursive_mutex> lock (mutex);
        auto* endpoint = find (id);

        if (endpoint == nullptr)
            return EndpointResult::noSuchEndpoint;

        endpoint->muted = muted;
    }

    // Mute shares the volume watchers and, as in setVolume, is reported only once the endpoint
    // lock is free.
    fireVolumeChange (id);
    return EndpointResult::ok;
}

EndpointBackend::WatcherId FakeEndpointBackend::addVolumeWatcher (const juce::String& id, Callback callback)
{
    const std::lock_guard<std::mutex> lock (watcherMutex);
    watchers[nextWatcherId] = { false, id, std::move (callback) };
    // Both kinds of watcher draw from this one counter, which only goes up, so a removed watcher's
    // number isn't given out again.
    return nextWatcherId++;
}

EndpointBackend::WatcherId FakeEndpointBackend::addEndpointListWatcher (Callback callback)
{
    const std::lock_guard<std::mutex> lock (watcherMutex);
    // The id stays empty; the flag keeps this watcher out of volume reports.
    watchers[nextWatcherId] = { true, {}, std::move (callback) };
    return nextWatcherId++;
}

void FakeEndpointBackend::removeWatcher (WatcherId watcherId)
{
    // Waits for callbacks in progress on another thread, which hold the same lock, so once this
    // returns the callback won't run again. Removing an unknown id does nothing.
    const std::lock_guard<std::mutex> lock (watcherMutex);
    watchers.erase (watcherId);
}

} // namespace ambiro::test
