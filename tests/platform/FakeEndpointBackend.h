#pragma once

#include "platform/EndpointBackend.h"

#include <map>
#include <mutex>
#include <set>

namespace ambiro::test
{

/** An in-memory EndpointBackend with switches for the failures that the
    real one can meet. Like the real one, every successful volume or mute
    change is reported to the endpoint's watchers, on the calling thread.
*/
class FakeEndpointBackend final : public EndpointBackend
{
public:
    struct Endpoint
    {
        EndpointInfo info;
        float volume = 1.0f;
        bool muted = false;
    };

    /** Adds an endpoint with a description and optional extra text properties. */
    Endpoint& add (const juce::String& id, const juce::String& friendlyName,
                   EndpointState state = EndpointState::active, std::vector<EndpointProperty> properties = {});

    /** Adds an endpoint that carries the marker in one of its properties. */
    Endpoint& addMarked (const juce::String& id, const juce::String& friendlyName, const juce::String& marker,
                         EndpointState state = EndpointState::active);

    Endpoint* find (const juce::String& id);

    // Failure switches.
    int listFailsAfter = -1;       ///< >= 0: enumerations stop (incomplete) after so many endpoints
    bool defaultReadFails = false; ///< getDefaultEndpointId gives no value
    bool createFails = false;      ///< createVirtualDevice fails
    std::set<juce::String> visibilityFailsFor;

    // What was done.
    std::vector<juce::String> shown, hidden;
    std::vector<std::pair<EndpointRole, juce::String>> defaultsSet;
    int virtualDevicesCreated = 0;
    std::map<EndpointRole, juce::String> defaults;

    /** Reports a change of the endpoint's volume from outside the program. */
    void fireVolumeChange (const juce::String& id);

    /** Reports a change of the endpoint list. */
    void fireListChange();

    int getNumWatchers();

    EndpointList listRenderEndpoints (int stateMask) override;
    std::optional<juce::String> getDefaultEndpointId (EndpointRole role) override;
    EndpointResult setDefaultEndpoint (const juce::String& id, EndpointRole role) override;
    EndpointResult setEndpointVisible (const juce::String& id, bool visible) override;
    EndpointResult createVirtualDevice() override;
    std::optional<float> getVolume (const juce::String& id) override;
    EndpointResult setVolume (const juce::String& id, float scalar) override;
    std::optional<bool> getMute (const juce::String& id) override;
    EndpointResult setMute (const juce::String& id, bool muted) override;
    WatcherId addVolumeWatcher (const juce::String& id, Callback callback) override;
    WatcherId addEndpointListWatcher (Callback callback) override;
    void removeWatcher (WatcherId watcherId) override;

private:
    struct Watcher
    {
        bool watchesList = false;
        juce::String id;
        Callback callback;
    };

    std::recursive_mutex mutex;
    std::vector<Endpoint> endpoints;

    std::mutex watcherMutex;
    std::map<WatcherId, Watcher> watchers;
    WatcherId nextWatcherId = 1;
};

} // namespace ambiro::test
