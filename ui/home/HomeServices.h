#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ambiro
{

/** One sound endpoint's volume, gain 0..1. */
struct HomeEndpoint
{
    std::function<std::optional<float> (const juce::ValueTree&)> getGain;
    std::function<bool (const juce::ValueTree&, float)> setGain;
    std::function<bool (const juce::ValueTree&)> isMuted;
    std::function<bool (const juce::ValueTree&, bool)> setMuted;
};

/** What the home screen uses of the services beneath it; tests replace them.
    Each is called on the message thread.
*/
struct HomeServices
{
    /** The virtual device games play into (`TEMP_VACoutputID`). */
    HomeEndpoint virtualDevice;

    /** The headphones (`TEMP_currOutputID`). */
    HomeEndpoint output;

    /** A change broadcaster for an endpoint's volume and mute. */
    std::function<std::unique_ptr<juce::ChangeBroadcaster> (const juce::String& endpointId)> watchEndpoint;

    /** Invokes a command asynchronously on the program's command manager. */
    std::function<void (int commandId)> invokeCommand;

    /** Asks the HRTF manager to load an HRTF by id (a path while the override key is set). */
    std::function<void (const juce::String& hrtfId, const juce::String& imageId)> refreshHrtf;

    /** Today's day of the year, 0..365, local time (0 when unknown). */
    std::function<int()> getDayOfYear;

    /** Opens a page in the default browser, never through a shell. */
    std::function<void (const juce::String& address)> openUrl;

    /** The headset database's notification: its title and message. */
    std::function<std::pair<juce::String, juce::String>()> getNotification;

    /** Asks the head-tracking manager to apply `DoHeadTracking` again. */
    std::function<void (juce::ValueTree)> reapplyHeadTracking;

    /** True when in-app links open in the program's own store view, false
        for the default browser.
    */
    std::function<bool()> hasStoreView;

    /** Warns when the companion application runs (the skin asks once, when built). */
    std::function<void (juce::ValueTree)> checkCompanionApp;

    /** The engine's endpoints, commands and HRTF manager. */
    static HomeServices makeDefault();
};

/** The two volume readouts of the home screen: the virtual device's and the headphones'. */
enum class HomeReadout
{
    volume,
    output
};

} // namespace ambiro
