#pragma once

#include "platform/EndpointBackend.h"

#include <juce_events/juce_events.h>

namespace ambiro
{

/** Broadcasts a change message, on the message thread, whenever the volume
    or mute of one render endpoint changes, whoever changed it (the program's
    own changes included).

    The backend reports changes on its own thread; each report only triggers
    the broadcaster's asynchronous update, so a burst of changes before the
    message thread runs gives one callback, in which listeners read the
    current values. With no change listener attached nothing is posted, so a
    listener attached later never receives a message about earlier changes.

    Owners that follow another endpoint detach from the old listener, make a
    new one, delete the old one and attach to the new one.
*/
class VolumeChangeListener : public juce::ChangeBroadcaster
{
public:
    /** Follows the endpoint with this id; an empty id follows the endpoint
        that is the console default now (and keeps following that one when
        the default moves). An id that names no endpoint, or a backend that
        cannot tell the default, leaves the listener watching nothing.
    */
    explicit VolumeChangeListener (const juce::String& endpointId);

    /** Stops the notifications; when it returns, no report of the backend
        can reach this object any more.
    */
    ~VolumeChangeListener() override;

    /** The endpoint being watched; empty when nothing is. */
    const juce::String& getEndpointId() const noexcept { return endpointId; }

private:
    EndpointBackend& backend;
    juce::String endpointId;
    std::optional<EndpointBackend::WatcherId> watcherId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeChangeListener)
};

} // namespace ambiro
