#pragma once

#include "audio/engine/EngineFlags.h"
#include "audio/engine/OutputOpener.h"
#include "audio/engine/OutputOpeningNotice.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace ambiro
{

/** Opens the headphones (CurrentOutput) again: the attempts, the notice
    shown meanwhile, the defaults and mutes around the opening, and the
    memory of a lost output and of when to try it next. Message thread only.
*/
class OutputRestarter
{
public:
    /** Called with whether the headphones opened. */
    using OpenedCallback = std::function<void (bool opened)>;

    /** What the opening needs of the engine beyond its device manager, tree and flags. */
    struct Hooks
    {
        /** Prepares the stages for a base rate before the device starts. */
        std::function<void (double baseRate)> prepareStages;

        /** The rate the device plays at (0 before it ever started). */
        std::function<double()> deviceRate;

        /** Shows a message that ends the program once dismissed. */
        std::function<void (const juce::String& title, const juce::String& message)> showFatalError;
    };

    OutputRestarter (juce::AudioDeviceManager& deviceManager, juce::ValueTree state, EngineFlags& flags, Hooks hooks);

    /** Opens CurrentOutput again, in up to 1 + retries attempts delayMs
        apart, made from a timer. `then` hears whether it opened (before this
        returns when the first attempt succeeds). Only a failure at the first
        opening while the sound server answers ends the program.
    */
    void restart (bool failureIsFatal, int retries, int delayMs, OpenedCallback then);

    /** True while attempts to open the headphones are pending. */
    bool isOpening() const noexcept { return opener.isPending(); }

    /** The output went away: tried again retryAfterMs from now. */
    void noteLost (int retryAfterMs);

    /** The output must be opened again at the next turn due. */
    void noteLost() noexcept { lost = true; }

    /** True when a lost output is due for another attempt now and none is
        pending; the turn after it is then a retry period away.
    */
    bool takeRetryTurn (juce::int64 nowMs);

    /** Drops pending attempts and the notice (teardown). */
    void shutdown();

private:
    void finish (const juce::String& outputName, const juce::String& error, bool failureIsFatal);
    juce::String openOnce (const juce::AudioDeviceManager::AudioDeviceSetup& setup);

    juce::AudioDeviceManager& deviceManager;
    juce::ValueTree state;
    EngineFlags& flags;
    Hooks hooks;

    OutputOpener opener;
    OutputOpeningNotice notice;
    int generation = 0;

    bool lost = false;
    juce::int64 nextAttemptMs = 0;

    JUCE_DECLARE_NON_COPYABLE (OutputRestarter)
};

} // namespace ambiro
