/*
 * Queries and controls the sinks of a PulseAudio server and tells registered watchers when those
 * sinks change. A request hands session.run a function that starts one context operation; the
 * operation's callback finishes the Pending with the answer, and an empty optional coming back is
 * reported as a timeout. Requests that act on an id look the sink up through querySink first, so
 * an unknown id is told apart from a server that does not answer. Notifications take the other
 * path: subscription events lead to fresh sink queries, whose answers are compared with the
 * snapshots table to decide which watchers to call. The watchers are guarded by watcherMutex,
 * while the snapshots have no lock because only the loop thread's handlers touch them.
 */
#include "platform/PulseEndpointBackend.h"

#include "platform/VirtualDevice.h"

#include <cmath>

namespace ambiro
{

namespace
{
// Used both to load the virtual device and to recognise a module that may be unloaded, so the two
// uses must keep the same name.
constexpr const char* nullSinkModule = "module-null-sink";

// Gives an empty string for null, so optional fields of the server's structures can be passed
// straight in.
juce::String fromUtf8 (const char* text)
{
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}

std::vector<EndpointProperty> textPropertiesOf (const pa_proplist* properties)
{
    std::vector<EndpointProperty> result;
    void* state = nullptr;

    // The iteration starts from a null state and ends with a null key. A value that is not valid
    // text comes back as null from pa_proplist_gets, and that property is left out.
    while (const char* key = pa_proplist_iterate (properties, &state))
        if (const char* value = pa_proplist_gets (properties, key))
            result.emplace_back (fromUtf8 (key), fromUtf8 (value));

    return result;
}

EndpointState stateOf (const pa_sink_info& info)
{
    // A sink without ports has no active port and counts as active. So does a port whose
    // availability is unknown; only a definite "no" means unplugged.
    if (info.active_port != nullptr && info.active_port->available == PA_PORT_AVAILABLE_NO)
        return EndpointState::unplugged;

    return EndpointState::active;
}

// Copies everything out of the server's structure, which is valid only during the callback that
// received it. The id is the sink's name, the same string that the by-name requests below take.
EndpointInfo endpointOf (const pa_sink_info& info)
{
    EndpointInfo endpoint;
    endpoint.id = fromUtf8 (info.name);
    endpoint.friendlyName = fromUtf8 (info.description);
    endpoint.state = stateOf (info);
    endpoint.textProperties = textPropertiesOf (info.proplist);
    endpoint.numChannels = info.sample_spec.channels;
    endpoint.sampleRate = info.sample_spec.rate;
    return endpoint;
}

/** Module arguments of the virtual device. Everything in them is a
        constant of ours, so nothing from outside can change what they say.
    */
juce::String virtualDeviceArguments()
{
    // The single quotes keep the whole property list together as one module argument, and the
    // double quotes inside them let the description contain spaces.
    return juce::String ("sink_name=") + VirtualDevice::sinkName
           + " channels=" + juce::String (VirtualDevice::numChannels) + " channel_map=" + VirtualDevice::channelMap
           + " sink_properties='device.description=\"" + VirtualDevice::description + "\" "
           + VirtualDevice::markerProperty + "=" + VirtualDevice::marker + "'";
}
} // namespace

PulseEndpointBackend::PulseEndpointBackend() : session ("Ambiro", true)
{
    // Both handlers must be in place before connect(), or the first ready event could pass without
    // the subscription being made. They capture this, so the object has to stay at its address.
    session.onReady = [this] (pa_context* context) { handleReady (context); };
    session.onLost = [this] { handleLost(); };
    session.connect();
}

PulseEndpointBackend::~PulseEndpointBackend() = default;

// Reports the loudest channel as a fraction of PA_VOLUME_NORM (65536): channels at 32768 and 16384
// give 0.5. PulseAudio allows amplification above the norm, so a sink at 98304 would give 1.5 and
// is clamped to 1.
float PulseEndpointBackend::toScalar (const pa_cvolume& volume) noexcept
{
    const auto scalar = static_cast<float> (pa_cvolume_max (&volume)) / static_cast<float> (PA_VOLUME_NORM);
    return juce::jlimit (0.0f, 1.0f, scalar);
}

//==============================================================================
EndpointList PulseEndpointBackend::listRenderEndpoints (int stateMask)
{
    // The C callback receives a single user pointer, so the pending result, the list being built
    // and the filter travel together in this struct.
    struct Walk
    {
        PulseSession::Pending<EndpointList>* pending = nullptr;
        EndpointList list;
        int stateMask = 0;
    };

    Walk walk;
    walk.stateMask = stateMask;

    auto result = session.run<EndpointList> (
        [&walk] (pa_context* context, PulseSession::Pending<EndpointList>* pending)
        {
            walk.pending = pending;
            return pa_context_get_sink_info_list (
                context,
                [] (pa_context*, const pa_sink_info* info, int eol, void* userData)
                {
                    auto& w = *static_cast<Walk*> (userData);

                    if (eol != 0)
                    {
                        // A positive eol marks the normal end of the list and a negative one an
                        // error; info is not usable in either case. After an error the sinks
                        // gathered so far are still returned, but marked as incomplete.
                        w.list.complete = eol > 0;
                        w.pending->finish (std::move (w.list));
                        return;
                    }

                    if (isInMask (stateOf (*info), w.stateMask))
                        w.list.endpoints.push_back (endpointOf (*info));
                },
                &walk);
        });

    if (result)
        return std::move (*result);

    // No answer arrived: the empty list is marked incomplete, so a caller can tell it from a
    // server that has no sinks.
    return { {}, false };
}

// The role is ignored because the server has a single default sink. An empty optional means no
// answer, while an empty string means the server answered without naming a sink.
std::optional<juce::String> PulseEndpointBackend::getDefaultEndpointId (EndpointRole)
{
    return session.run<juce::String> (
        [] (pa_context* context, PulseSession::Pending<juce::String>* pending)
        {
            return pa_context_get_server_info (
                context,
                [] (pa_context*, const pa_server_info* info, void* userData)
                {
                    static_cast<PulseSession::Pending<juce::String>*> (userData)->finish (
                        info != nullptr ? fromUtf8 (info->default_sink_name) : juce::String());
                },
                pending);
        });
}

// Maps the three outcomes of a request: no value is a timeout, false is a refusal by the server,
// true is success.
EndpointResult PulseEndpointBackend::resultOf (const std::optional<bool>& success) const
{
    if (! success)
        return EndpointResult::timedOut;

    return *success ? EndpointResult::ok : EndpointResult::failed;
}

EndpointResult PulseEndpointBackend::setDefaultEndpoint (const juce::String& id, EndpointRole role)
{
    const auto sink = querySink (id);

    if (! sink)
        return EndpointResult::timedOut;

    if (! sink->found)
        return EndpointResult::noSuchEndpoint;

    // The server keeps one default sink; the other roles have nothing to set.
    if (role != EndpointRole::console)
        return EndpointResult::ok;

    return resultOf (session.run<bool> (
        [&id] (pa_context* context, PulseSession::Pending<bool>* pending)
        { return pa_context_set_default_sink (context, id.toRawUTF8(), PulseSession::finishSuccess, pending); }));
}

EndpointResult PulseEndpointBackend::setEndpointVisible (const juce::String& id, bool visible)
{
    const auto sink = querySink (id);

    if (! sink)
        return EndpointResult::timedOut;

    if (! sink->found)
        return EndpointResult::noSuchEndpoint;

    // A sink that the server lists is already visible, so there is nothing to do.
    if (visible)
        return EndpointResult::ok;

    // Hiding unloads the sink's own module, and only a null sink's: any other
    // module may carry the user's real devices.
    if (sink->ownerModule == PA_INVALID_INDEX)
        return EndpointResult::refused;

    const auto moduleName = queryModuleName (sink->ownerModule);

    if (! moduleName)
        return EndpointResult::timedOut;

    // A failed module query yields an empty name, which also ends here: without proof that the
    // module is a null sink, nothing is unloaded.
    if (*moduleName != nullSinkModule)
        return EndpointResult::refused;

    const auto moduleIndex = sink->ownerModule;
    return resultOf (session.run<bool> (
        [moduleIndex] (pa_context* context, PulseSession::Pending<bool>* pending)
        { return pa_context_unload_module (context, moduleIndex, PulseSession::finishSuccess, pending); }));
}

EndpointResult PulseEndpointBackend::createVirtualDevice()
{
    const auto arguments = virtualDeviceArguments();

    const auto index = session.run<uint32_t> (
        [&arguments] (pa_context* context, PulseSession::Pending<uint32_t>* pending)
        {
            return pa_context_load_module (
                context, nullSinkModule, arguments.toRawUTF8(),
                [] (pa_context*, uint32_t moduleIndex, void* userData)
                { static_cast<PulseSession::Pending<uint32_t>*> (userData)->finish (moduleIndex); },
                pending);
        });

    if (! index)
        return EndpointResult::timedOut;

    // The server answers a load request with the new module's index, or with PA_INVALID_INDEX when
    // loading failed.
    return *index != PA_INVALID_INDEX ? EndpointResult::ok : EndpointResult::failed;
}

//==============================================================================
std::optional<PulseEndpointBackend::SinkState> PulseEndpointBackend::querySink (const juce::String& id)
{
    // An empty id is answered as "not found" without asking the server, so callers report a
    // missing endpoint and not a timeout.
    if (id.isEmpty())
        return SinkState {};

    return session.run<SinkState> (
        [&id] (pa_context* context, PulseSession::Pending<SinkState>* pending)
        {
            return pa_context_get_sink_info_by_name (
                context, id.toRawUTF8(),
                [] (pa_context*, const pa_sink_info* info, int eol, void* userData)
                {
                    auto& p = *static_cast<PulseSession::Pending<SinkState>*> (userData);

                    if (eol != 0)
                    {
                        // Success ends with eol = 1 after the sink; an unknown name
                        // ends with eol < 0 and no sink.
                        if (! p.isDone())
                            p.finish (SinkState {});

                        return;
                    }

                    SinkState state;
                    state.found = true;
                    state.volume = info->volume;
                    state.muted = info->mute != 0;
                    state.ownerModule = info->owner_module;
                    // Finishing here makes isDone() true, so the end-of-list call that follows
                    // leaves the found sink in place.
                    p.finish (state);
                },
                pending);
        });
}

// Gives an empty string when the server knows no such module, and an empty optional when it did
// not answer.
std::optional<juce::String> PulseEndpointBackend::queryModuleName (uint32_t moduleIndex)
{
    return session.run<juce::String> (
        [moduleIndex] (pa_context* context, PulseSession::Pending<juce::String>* pending)
        {
            return pa_context_get_module_info (
                context, moduleIndex,
                [] (pa_context*, const pa_module_info* info, int eol, void* userData)
                {
                    auto& p = *static_cast<PulseSession::Pending<juce::String>*> (userData);

                    if (eol == 0)
                        p.finish (fromUtf8 (info->name));
                    else if (! p.isDone())
                        p.finish ({});
                },
                pending);
        });
}

std::optional<float> PulseEndpointBackend::getVolume (const juce::String& id)
{
    const auto sink = querySink (id);

    if (! sink || ! sink->found)
        return std::nullopt;

    return toScalar (sink->volume);
}

EndpointResult PulseEndpointBackend::setVolume (const juce::String& id, float scalar)
{
    // NaN fails both range comparisons, so it needs the separate finiteness test to be refused.
    if (! std::isfinite (scalar) || scalar < 0.0f || scalar > 1.0f)
        return EndpointResult::refused;

    const auto sink = querySink (id);

    if (! sink)
        return EndpointResult::timedOut;

    if (! sink->found)
        return EndpointResult::noSuchEndpoint;

    // Rounds to the nearest server step: 0.5 becomes 32768. Scaling then moves the loudest channel
    // to that value and the others in proportion, so channels at 65536 and 32768 end at 32768 and
    // 16384, and getVolume reads back 0.5.
    const auto target = static_cast<pa_volume_t> (std::lround (scalar * static_cast<float> (PA_VOLUME_NORM)));
    auto volume = sink->volume;

    // Scaling keeps the balance between channels; a volume that is zero on
    // every channel has no balance left to keep.
    if (pa_cvolume_max (&volume) == PA_VOLUME_MUTED)
        pa_cvolume_set (&volume, volume.channels, target);
    else
        pa_cvolume_scale (&volume, target);

    return resultOf (session.run<bool> (
        [&id, &volume] (pa_context* context, PulseSession::Pending<bool>* pending)
        {
            return pa_context_set_sink_volume_by_name (context, id.toRawUTF8(), &volume, PulseSession::finishSuccess,
                                                       pending);
        }));
}

std::optional<bool> PulseEndpointBackend::getMute (const juce::String& id)
{
    const auto sink = querySink (id);

    if (! sink || ! sink->found)
        return std::nullopt;

    return sink->muted;
}

EndpointResult PulseEndpointBackend::setMute (const juce::String& id, bool muted)
{
    const auto sink = querySink (id);

    if (! sink)
        return EndpointResult::timedOut;

    if (! sink->found)
        return EndpointResult::noSuchEndpoint;

    return resultOf (session.run<bool> (
        [&id, muted] (pa_context* context, PulseSession::Pending<bool>* pending)
        {
            return pa_context_set_sink_mute_by_name (context, id.toRawUTF8(), muted ? 1 : 0,
                                                     PulseSession::finishSuccess, pending);
        }));
}

//==============================================================================
EndpointBackend::WatcherId PulseEndpointBackend::addVolumeWatcher (const juce::String& id, Callback callback)
{
    const std::lock_guard<std::mutex> lock (watcherMutex);
    const auto watcherId = nextWatcherId++;
    watchers[watcherId] = { false, id, std::move (callback) };
    return watcherId;
}

EndpointBackend::WatcherId PulseEndpointBackend::addEndpointListWatcher (Callback callback)
{
    const std::lock_guard<std::mutex> lock (watcherMutex);
    const auto watcherId = nextWatcherId++;
    watchers[watcherId] = { true, {}, std::move (callback) };
    return watcherId;
}

void PulseEndpointBackend::removeWatcher (WatcherId watcherId)
{
    // Notifications hold watcherMutex while they call back, so once this returns the removed
    // callback is neither running nor able to run again. The mutex is not recursive: a callback
    // that adds or removes a watcher would block on itself.
    jassert (! session.isLoopThread());
    const std::lock_guard<std::mutex> lock (watcherMutex);
    watchers.erase (watcherId);
}

void PulseEndpointBackend::notifyVolumeWatchers (const juce::String& sinkName)
{
    const std::lock_guard<std::mutex> lock (watcherMutex);

    for (auto& entry : watchers)
        if (! entry.second.watchesList && entry.second.sinkName == sinkName)
            entry.second.callback();
}

void PulseEndpointBackend::notifyListWatchers()
{
    const std::lock_guard<std::mutex> lock (watcherMutex);

    for (auto& entry : watchers)
        if (entry.second.watchesList)
            entry.second.callback();
}

//==============================================================================
// The handlers below run on the loop thread: they start operations but never
// wait for one.

void PulseEndpointBackend::handleReady (pa_context* context)
{
    // Sink indices belong to one connection's server, so entries from an earlier one could be
    // mistaken for different sinks.
    snapshots.clear();
    pa_context_set_subscribe_callback (context, subscribeCallback, this);

    // Subscribing before asking for the list means that a sink appearing in between is reported by
    // an event. If it shows up in both, the second update finds it unchanged. Releasing an
    // operation only drops our reference; its callback still runs.
    if (auto* operation = pa_context_subscribe (context, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
        pa_operation_unref (operation);

    if (auto* operation = pa_context_get_sink_info_list (context, seedCallback, this))
        pa_operation_unref (operation);
}

// Watchers hear nothing at this point; they are called once the list has been read again after a
// reconnection. hasBeenReady stays set, which is how seedCallback recognises that case.
void PulseEndpointBackend::handleLost()
{
    snapshots.clear();
}

void PulseEndpointBackend::seedCallback (pa_context*, const pa_sink_info* info, int eol, void* userData)
{
    auto& backend = *static_cast<PulseEndpointBackend*> (userData);

    if (eol == 0)
    {
        backend.updateSnapshot (*info, true);
        return;
    }

    // After a reconnection the list and every volume may have changed while
    // we were away: everyone looks again.
    if (backend.hasBeenReady)
    {
        backend.notifyListWatchers();

        // The names are copied first, so no iterator into the snapshots is held while watchers'
        // callbacks run.
        std::vector<juce::String> names;

        for (const auto& entry : backend.snapshots)
            names.push_back (entry.second.name);

        for (const auto& name : names)
            backend.notifyVolumeWatchers (name);
    }

    backend.hasBeenReady = true;
}

void PulseEndpointBackend::subscribeCallback (pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                                              void* userData)
{
    static_cast<PulseEndpointBackend*> (userData)->handleSinkEvent (context, type, index);
}

void PulseEndpointBackend::handleSinkEvent (pa_context* context, pa_subscription_event_type_t type, uint32_t index)
{
    // The event value packs the kind of object and the kind of change into one number, so each is
    // masked out before it is compared.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK)
        return;

    switch (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK)
    {
        case PA_SUBSCRIPTION_EVENT_REMOVE:
            // A removed sink can no longer be queried, so its table entry is all there is to go
            // by. Removing a sink that was never recorded notifies no one.
            if (snapshots.erase (index) > 0)
                notifyListWatchers();
            break;

        case PA_SUBSCRIPTION_EVENT_NEW:
            // An event carries only the sink's index, so its details are fetched separately. If
            // the sink is gone by the time the server answers, the callback gets no info and does
            // nothing.
            if (auto* operation = pa_context_get_sink_info_by_index (context, index, newSinkCallback, this))
                pa_operation_unref (operation);
            break;

        case PA_SUBSCRIPTION_EVENT_CHANGE:
            if (auto* operation = pa_context_get_sink_info_by_index (context, index, changedSinkCallback, this))
                pa_operation_unref (operation);
            break;

        default:
            break;
    }
}

void PulseEndpointBackend::newSinkCallback (pa_context*, const pa_sink_info* info, int eol, void* userData)
{
    if (eol == 0)
        static_cast<PulseEndpointBackend*> (userData)->updateSnapshot (*info, true);
}

void PulseEndpointBackend::changedSinkCallback (pa_context*, const pa_sink_info* info, int eol, void* userData)
{
    if (eol == 0)
        static_cast<PulseEndpointBackend*> (userData)->updateSnapshot (*info, false);
}

// Records a sink's present state and notifies only about what differs from the last record. An
// unrecorded sink counts as a list change, not a volume change, even when it arrives through a
// change event.
void PulseEndpointBackend::updateSnapshot (const pa_sink_info& info, bool isNew)
{
    // Only the loudest channel is kept, matching what getVolume reports: a balance change from
    // 65536/65536 to 65536/32768 notifies no one. The raw value is compared, so a move from 65536
    // to 80000 does notify, although both read as 1.0.
    SinkSnapshot now { fromUtf8 (info.name), fromUtf8 (info.description), pa_cvolume_max (&info.volume),
                       info.mute != 0 };

    const auto existing = snapshots.find (info.index);
    const bool known = existing != snapshots.end();
    const bool listChanged
        = ! known || existing->second.description != now.description || existing->second.name != now.name;
    const bool volumeChanged = known && (existing->second.volume != now.volume || existing->second.muted != now.muted);

    // Stored before the early return below, so the first fill leaves a complete table for later
    // events to be compared with.
    snapshots[info.index] = now;

    // The first look at every sink after connecting only fills the table.
    if (isNew && ! hasBeenReady)
        return;

    if (listChanged)
        notifyListWatchers();

    if (volumeChanged)
        notifyVolumeWatchers (now.name);
}

} // namespace ambiro
