#pragma once

#include "platform/EndpointBackend.h"
#include "platform/PulseSession.h"

#include <map>
#include <mutex>

namespace ambiro
{

/** EndpointBackend over PulseAudio (or PipeWire's pulse server).

    Endpoints are sinks: id = sink name, friendly name = description, text
    properties = the sink's property list. A sink whose active port is known
    to be unplugged is "unplugged"; every other sink is active (PulseAudio
    has no disabled sinks: a disabled card simply has none). Only the console
    role exists: setting the default for another role, and showing an
    endpoint, succeed without doing anything.

    One connection serves every caller; it comes back by itself after the
    server restarts, and the watchers carry on. Watcher callbacks run on the
    connection's loop thread.
*/
class PulseEndpointBackend final : public EndpointBackend
{
public:
    PulseEndpointBackend();
    ~PulseEndpointBackend() override;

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

    /** The volume scalar of a channel volume: the loudest channel over
        PA_VOLUME_NORM, clamped to 0..1.
    */
    static float toScalar (const pa_cvolume& volume) noexcept;

private:
    struct SinkSnapshot
    {
        juce::String name;
        juce::String description;
        pa_volume_t volume = 0;
        bool muted = false;
    };

    struct Watcher
    {
        bool watchesList = false;
        juce::String sinkName;
        Callback callback;
    };

    struct SinkState
    {
        bool found = false;
        pa_cvolume volume {};
        bool muted = false;
        uint32_t ownerModule = PA_INVALID_INDEX;
    };

    std::optional<SinkState> querySink (const juce::String& id);
    std::optional<juce::String> queryModuleName (uint32_t moduleIndex);
    EndpointResult resultOf (const std::optional<bool>& success) const;

    void handleReady (pa_context* context);
    void handleLost();
    void handleSinkEvent (pa_context* context, pa_subscription_event_type_t type, uint32_t index);
    void updateSnapshot (const pa_sink_info& info, bool isNew);
    void notifyVolumeWatchers (const juce::String& sinkName);
    void notifyListWatchers();

    static void subscribeCallback (pa_context*, pa_subscription_event_type_t, uint32_t index, void* userData);
    static void seedCallback (pa_context*, const pa_sink_info*, int eol, void* userData);
    static void changedSinkCallback (pa_context*, const pa_sink_info*, int eol, void* userData);
    static void newSinkCallback (pa_context*, const pa_sink_info*, int eol, void* userData);

    // Touched on the loop thread only: what each sink looked like last, to
    // tell volume changes from the server's other sink events.
    std::map<uint32_t, SinkSnapshot> snapshots;
    bool hasBeenReady = false;

    // Held while a callback runs, so that removal waits for it to finish.
    std::mutex watcherMutex;
    std::map<WatcherId, Watcher> watchers;
    WatcherId nextWatcherId = 1;

    // Last, so that it goes first: its loop thread runs the handlers above.
    PulseSession session;

    JUCE_DECLARE_NON_COPYABLE (PulseEndpointBackend)
};

} // namespace ambiro
