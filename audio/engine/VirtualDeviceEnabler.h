#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace ambiro
{

/** Enables the virtual device: finds it and the headphones, publishes the
    outputs to the tree, keeps the communications default, and asks for the
    headphones to open; the engine starts its road once they play. With no
    sound server it waits (the upkeep runs the enabling again when one
    answers). Message thread only.
*/
class VirtualDeviceEnabler
{
public:
    using Message = std::function<void (const juce::String& title, const juce::String& message)>;

    /** What the enabling needs of the engine beyond its device manager and tree. */
    struct Hooks
    {
        /** Shows a message that ends the program once dismissed. */
        Message showFatalError;

        /** Shows a message box. */
        Message showMessage;

        /** Opens CurrentOutput; hears whether it opened. */
        std::function<void (bool failureIsFatal, std::function<void (bool opened)> then)> restartOutput;

        /** Starts the road once the headphones play. */
        std::function<void()> startRoad;
    };

    VirtualDeviceEnabler (juce::AudioDeviceManager& deviceManager, juce::ValueTree state, Hooks hooks);

    /** Finds the virtual device and the headphones and opens the headphones;
        whenEnabled runs once they play. False when the program cannot run
        (no virtual device, no headphones): it then ends with a message.
    */
    bool enable (std::function<void()> whenEnabled);

    /** Enables the device and starts the road, or, when no sound server
        answers, tells the user once and leaves the enabling pending. False
        while it waits for a server.
    */
    bool runSequence();

    /** True once, when an enabling waits for a server; clears the wait. */
    bool takePending() noexcept;

    bool isPending() const noexcept { return pending; }

    /** True once an enabling was tried (the default is handed back at exit). */
    bool wasAttempted() const noexcept { return attempted; }

    /** Writes the virtual device's name to the tree. */
    void findVirtualDevice();

    /** Makes the named output the default (communications or console) and
        logs a refusal; an empty name changes nothing.
    */
    static void setDefaultEndpointFromName (const juce::String& name, bool communications);

private:
    juce::String defaultEndpointName (bool communications) const;
    void publishOutputs (const juce::StringArray& names, const juce::String& outputName,
                         const juce::String& communicationsName);

    juce::AudioDeviceManager& deviceManager;
    juce::ValueTree state;
    Hooks hooks;

    // The virtual device was made the default at least once: the default is
    // handed back when the engine goes, even when enabling ended in a quit.
    bool attempted = false;
    bool pending = false, toldNoServer = false;

    JUCE_DECLARE_NON_COPYABLE (VirtualDeviceEnabler)
};

} // namespace ambiro
