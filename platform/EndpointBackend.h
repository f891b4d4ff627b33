#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ambiro
{

/** The state of a render endpoint. Values are bits so that enumerations can
    ask for several states at once.
*/
enum class EndpointState
{
    active = 1,
    disabled = 2,
    notPresent = 4,
    unplugged = 8
};

namespace EndpointStateMask
{
inline constexpr int active = 1;
inline constexpr int disabled = 2;
inline constexpr int notPresent = 4;
inline constexpr int unplugged = 8;
inline constexpr int activeOrDisabled = active | disabled;
} // namespace EndpointStateMask

inline bool isInMask (EndpointState state, int stateMask) noexcept
{
    return (static_cast<int> (state) & stateMask) != 0;
}

/** The roles an endpoint can be the default for. */
enum class EndpointRole
{
    console = 0,
    multimedia = 1,
    communications = 2
};

/** The outcome of a call that changes an endpoint. */
enum class EndpointResult
{
    ok,
    failed,
    timedOut,
    notConnected,
    noSuchEndpoint,
    refused
};

/** One text property of an endpoint: key and value. */
using EndpointProperty = std::pair<juce::String, juce::String>;

/** What an enumeration tells about one render endpoint. */
struct EndpointInfo
{
    /** The endpoint's id: on PulseAudio the sink name. */
    juce::String id;

    /** The name the system shows: on PulseAudio the sink description. */
    juce::String friendlyName;

    EndpointState state = EndpointState::active;

    /** Every text property, in the backend's order. */
    std::vector<EndpointProperty> textProperties;

    int numChannels = 2;
    double sampleRate = 48000.0;

    /** True when one of the text properties contains the text (case-sensitive;
        an empty text matches any text property).
    */
    bool propertiesContain (const juce::String& text) const;
};

/** An enumeration's result. When the backend failed part-way, `complete` is
    false and `endpoints` holds those delivered before the failure.
*/
struct EndpointList
{
    std::vector<EndpointInfo> endpoints;
    bool complete = true;
};

/** Render endpoints, their volumes and the system defaults.

    The program's endpoint control and Routeset talk to the system's audio
    service only through this interface; PulseEndpointBackend is the real one,
    tests use a fake.

    Volume scale: the scalar runs from 0 to 1 like a volume slider. On
    PulseAudio it is the loudest channel's volume over PA_VOLUME_NORM, and the
    server's curve is cubic: the amplitude factor is scalar³ (0.5 is about
    -18 dB). A sink's monitor, which the virtual-device capture records, is
    taken after the sink's volume and after its mute: lowering or muting the
    virtual device lowers or silences what the engine captures.

    Synchronous calls may be made from any thread but a callback of this
    backend; each gives up after a short time-out (about half a second) so
    that the message thread never hangs.
*/
class EndpointBackend
{
public:
    virtual ~EndpointBackend() = default;

    /** Render endpoints whose state is in the mask, in the system's order. */
    virtual EndpointList listRenderEndpoints (int stateMask) = 0;

    /** The id of the default endpoint for a role: an empty id when there is
        none, no value when it could not be read.
    */
    virtual std::optional<juce::String> getDefaultEndpointId (EndpointRole role) = 0;

    virtual EndpointResult setDefaultEndpoint (const juce::String& id, EndpointRole role) = 0;

    /** Showing an endpoint that exists succeeds at once. Hiding removes it
        from the system's lists: on PulseAudio only a sink made by
        module-null-sink can be hidden (its module is unloaded); any other is
        refused.
    */
    virtual EndpointResult setEndpointVisible (const juce::String& id, bool visible) = 0;

    /** Creates the virtual 7.1 device, marked with VirtualDevice::marker. */
    virtual EndpointResult createVirtualDevice() = 0;

    /** The volume scalar (0..1), or no value when it could not be read. */
    virtual std::optional<float> getVolume (const juce::String& id) = 0;

    /** Sets the volume scalar, which must lie in 0..1; the balance between
        channels is kept.
    */
    virtual EndpointResult setVolume (const juce::String& id, float scalar) = 0;

    virtual std::optional<bool> getMute (const juce::String& id) = 0;
    virtual EndpointResult setMute (const juce::String& id, bool muted) = 0;

    using WatcherId = int;
    using Callback = std::function<void()>;

    /** Calls back, on a thread of the backend, whenever the volume or mute of
        the endpoint changes, whoever changed it. The callback must be short
        and must not call this backend. Returns an id for removal.
    */
    virtual WatcherId addVolumeWatcher (const juce::String& id, Callback callback) = 0;

    /** Calls back, on a thread of the backend, when render endpoints come or
        go or are renamed.
    */
    virtual WatcherId addEndpointListWatcher (Callback callback) = 0;

    /** Removes either kind of watcher. When this returns, its callback is
        not running and will not run again.
    */
    virtual void removeWatcher (WatcherId watcherId) = 0;
};

/** The backend the program's endpoint functions use: the shared
    PulseEndpointBackend, made on first use, unless a test has put another in
    its place.
*/
EndpointBackend& getEndpointBackend();

/** Destroys the shared PulseEndpointBackend (and its thread). Called once at
    shutdown, after every user of the backend has gone.
*/
void shutdownEndpointBackend();

/** Puts another backend in place of the shared one for its lifetime. */
class ScopedEndpointBackendOverride
{
public:
    explicit ScopedEndpointBackendOverride (EndpointBackend& replacement);
    ~ScopedEndpointBackendOverride();

private:
    EndpointBackend* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEndpointBackendOverride)
};

} // namespace ambiro
