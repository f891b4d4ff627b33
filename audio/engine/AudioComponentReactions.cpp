// The engine's reactions to the state tree.

#include "audio/engine/AudioComponent.h"

#include "audio/engine/AudioComponentConstants.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "core/SurroundLayout.h"

namespace ambiro
{

// Ties each state key to its handler. Most handlers copy a value into a flag that the audio thread
// reads, or reopen a device; the handlers fetch the values from the state themselves, since only
// the key is passed on.
void AudioComponent::addStateReactions()
{
    namespace K = StateKeys;

    // One handler per key; the order is that in which the keys were once
    // tested, so a key listed twice keeps its first handler.
    reactions.add ({ K::UseAmbiroHRTF, K::AmbiroLevel, K::CurrentUser, K::CurrentHRTF, K::TEMP_HRTFOverride },
                   [this] (const juce::Identifier& key) { reactToFilterChoice (key); });
    reactions.add ({ K::CurrentOutput }, [this] (auto&) { reactToCurrentOutput(); });
    reactions.add ({ K::CommunicationsOutput }, [this] (auto&) { reactToCommunicationsOutput(); });
    reactions.add ({ K::GameMode },
                   [this] (auto&)
                   {
                       // The FIFOs keep their audio here, unlike in reactToFilterChoice.
                       reloadFilters (false);
                       noteRenderSettingChange();
                   });
    reactions.add ({ K::CurrentHeadset }, [this] (auto&) { initHeadphoneEq(); });
    reactions.add ({ K::TEMP_ieSampleRate }, [this] (auto&) { reactToSampleRate(); });
    reactions.add ({ K::EQLow, K::EQMid, K::EQHigh, K::ShowFullFrequalizer },
                   [this] (auto&) { updateEqualiserActive(); });
    reactions.add ({ K::DoConvolution }, [this] (auto&) { reactToRendering(); });
    reactions.add ({ K::SurroundType }, [this] (auto&) { reactToSurroundType(); });
    reactions.add ({ K::TEMP_ResetAudioCheckTimer }, [this] (auto&) { reactToAudioCheckReset(); });
    reactions.add ({ K::TEMP_UseHeadphoneEQ },
                   [this] (auto&) {
                       flags.headphoneEqActive = static_cast<bool> (state.getProperty (K::TEMP_UseHeadphoneEQ, false));
                   });

    // One reaction for each limiter key; the handler turns the key back into its index, so nothing
    // here depends on the order of the keys.
    for (const auto& key : LimiterControlParameters::getKeys())
        reactions.add ({ key },
                       [this] (const juce::Identifier& k) {
                           limiterControls.set (LimiterControlParameters::indexOfKey (k),
                                                (float) static_cast<double> (state[k]));
                       });

    reactions.add ({ K::TEMP_VACoutputID }, [this] (auto&) { reactToVirtualDeviceId(); });
    reactions.add ({ K::TEMP_currOutputID }, [this] (auto&) { refreshVolume(); });
    reactions.add ({ K::TEMP_LimiterTuner }, [this] (auto&)
                   { showLimiterTuner (static_cast<bool> (state.getProperty (K::TEMP_LimiterTuner, false))); });
    // Only a pump that already runs is started again, so showing the window does not start the
    // reports before the enabling has.
    reactions.add ({ K::Visible },
                   [this] (auto&)
                   {
                       // Shown again: the meters get the latest levels at once.
                       if (reportPump.isTimerRunning())
                       {
                           startReportPump();
                           publishReports();
                       }
                   });
    // The key is a mere trigger: its value is not read, and a change either way runs the sequence.
    reactions.add ({ K::TEMP_ShouldEnableVAC }, [this] (auto&) { runEnableSequence(); });
    // The lock shares the ribbon's handler because a warning that changed while the ribbon was
    // locked must be caught up with on unlocking.
    reactions.add ({ K::TEMP_ShowNoAudioWarning, K::TEMP_internalRibbonLocked },
                   [this] (auto&) { reactToNoAudioRibbon(); });
    reactions.add ({ K::TEMP_HTangleInputFilePath }, [this] (auto&) { reactToHeadTrackingInput(); });
    reactions.add (
        { K::SliderGainInverse }, [this] (auto&)
        { flags.sliderGainInverse = (float) static_cast<double> (state.getProperty (K::SliderGainInverse, 1.0)); });
}

// Only the key decides. Which tree the property belongs to is ignored, and the handlers read from
// the state itself.
void AudioComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    reactions.react (key);
}

void AudioComponent::reactToFilterChoice (const juce::Identifier& key)
{
    reloadFilters (true);

    if (key == StateKeys::AmbiroLevel)
        noteRenderSettingChange();
}

// Returns at once when the device already plays on the wanted output, or before the enabling is
// finished, when enableVirtualDevice handles the restart.
void AudioComponent::reactToCurrentOutput()
{
    const auto wanted = state[StateKeys::CurrentOutput].toString();

    if (deviceManager.getAudioDeviceSetup().outputDeviceName == wanted || ! flags.virtualDeviceEnabled)
        return;

    // Until the new device has delivered a full block, an empty output FIFO is not counted as an
    // underrun.
    flags.outputPrimed = false;
    processor.requestFifoReset();

    // Blocks are skipped until the new device plays or the attempts end.
    restartOutputDevice (true,
                         [this, raised = std::make_shared<ScopedReconfiguring> (flags)] (bool)
                         {
                             // The silence during the switch must not count towards the no-audio
                             // warning, so the check starts afresh and the state assumes audio
                             // until the next check says otherwise. The shared ScopedReconfiguring
                             // lives as long as this callback is held, which keeps the flag raised
                             // during the attempts.
                             processor.resetAudioCheck();
                             postToMessageThread (
                                 [] (AudioComponent& e)
                                 {
                                     e.state.setProperty (StateKeys::TEMP_ShowNoAudioWarning, false, nullptr);
                                     e.state.setProperty (StateKeys::TEMP_VACHasAudio, true, nullptr);
                                 });
                         });
}

// Choosing the virtual device itself changes no default: its name is filtered out here, and an
// empty name is ignored further on.
void AudioComponent::reactToCommunicationsOutput()
{
    const auto name = state[StateKeys::CommunicationsOutput].toString();

    if (name != state[StateKeys::TEMP_VACoutputFriendlyName].toString())
        setDefaultEndpointFromName (name, true);
}

// What the FIFOs hold dates from before the change, so both are asked to empty before the capture
// is reopened. Without an id there is no capture to reopen yet.
void AudioComponent::reactToSampleRate()
{
    processor.requestFifoReset();
    const auto id = state[StateKeys::TEMP_VACoutputID].toString();

    if (id.isNotEmpty())
    {
        closeVirtualDeviceCapture();
        openVirtualDeviceCapture (id);
    }
}

void AudioComponent::reactToRendering()
{
    flags.doConvolution = static_cast<bool> (state[StateKeys::DoConvolution]);
    // Makes the block processor fade out one block and fade in the next instead of switching
    // abruptly, while it renders.
    flags.convolutionTogglePending = true;
    const auto offDevice = state[StateKeys::OffDevice].toString();

    // With an off device chosen, the default follows the switch: the virtual device while
    // rendering is on, the off device while it is off. Without one the default stays where it is.
    if (offDevice.isNotEmpty())
        setDefaultEndpointFromName (
            flags.doConvolution ? state[StateKeys::TEMP_VACoutputFriendlyName].toString() : offDevice, false);
}

// The test sound was picked for the old layout, so it stops first. A layout that cannot be
// rendered leaves the previous one in force for the audio thread.
void AudioComponent::reactToSurroundType()
{
    testSound.stop();
    const auto surround = static_cast<int> (state[StateKeys::SurroundType]);

    if (isRenderedLayout (surround))
        flags.surroundType = surround;
}

// The timer is reset only when the value is true, but the ribbon is unlocked and the warning
// withdrawn on either change. Both writes lead to reactToNoAudioRibbon, which then hides the
// ribbon or shows the fallback notice.
void AudioComponent::reactToAudioCheckReset()
{
    if (static_cast<bool> (state[StateKeys::TEMP_ResetAudioCheckTimer]))
        processor.resetAudioCheck();

    postToMessageThread (
        [] (AudioComponent& e)
        {
            e.state.setProperty (StateKeys::TEMP_internalRibbonLocked, false, nullptr);
            e.state.setProperty (StateKeys::TEMP_ShowNoAudioWarning, false, nullptr);
            e.state.setProperty (StateKeys::TEMP_VACHasAudio, true, nullptr);
        });
}

// An empty id leaves the capture as it is; only the volume is read again.
void AudioComponent::reactToVirtualDeviceId()
{
    const auto id = state[StateKeys::TEMP_VACoutputID].toString();

    if (id.isNotEmpty())
    {
        closeVirtualDeviceCapture();
        openVirtualDeviceCapture (id);
    }

    refreshVolume();
}

void AudioComponent::reactToHeadTrackingInput()
{
    const auto path = state[StateKeys::TEMP_HTangleInputFilePath].toString();

    // juce::File expects an absolute path, so that is tested before one is built. A usable file
    // forces rendering on, and the write to DoConvolution runs reactToRendering if it was off.
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
    {
        state.setProperty (StateKeys::DetectAudioConfig, false, nullptr);
        state.setProperty (StateKeys::DoConvolution, true, nullptr);
    }
}

void AudioComponent::reloadFilters (bool resetFifos)
{
    const auto mode = static_cast<int> (state[StateKeys::GameMode]);
    const auto level = static_cast<int> (state[StateKeys::AmbiroLevel]);

    // Waits for a block in progress, and keeps new ones out until the filters
    // are in place: the renderer is never read while it changes.
    BlockProcessor::Reconfiguration reconfiguration (processor);

    // Only a request: the audio thread empties both FIFOs at the start of its next block and then
    // builds the cushion up again, which is heard as a short silence.
    if (resetFifos)
        processor.requestFifoReset();

    // Before the first preparation there is no rate yet: preparing loads them.
    if (baseSampleRate > 0.0)
        stages.current().loadFilters (mode, level, EngineRates::baseBlockSize, baseSampleRate);
}

// The no-audio warning comes before the fallback notice, and with neither the ribbon is hidden.
// While locked, the ribbon stays exactly as it is.
void AudioComponent::reactToNoAudioRibbon()
{
    const auto show = static_cast<bool> (state[StateKeys::TEMP_ShowNoAudioWarning]);
    const auto locked = static_cast<bool> (state[StateKeys::TEMP_internalRibbonLocked]);

    if (locked)
        return;

    if (show)
    {
        // The notice is set before the ribbon is shown, so that a listener to the second key finds
        // the right one in place.
        state.setProperty (StateKeys::TEMP_internalNotification, 2, nullptr);
        state.setProperty (StateKeys::TEMP_internalRibbonShow, true, nullptr);
    }
    else if (renderingFallback)
    {
        state.setProperty (StateKeys::TEMP_internalNotification, renderingFallbackNotice, nullptr);
        state.setProperty (StateKeys::TEMP_internalRibbonShow, true, nullptr);
    }
    else
    {
        state.setProperty (StateKeys::TEMP_internalRibbonShow, false, nullptr);
    }
}

// Meant to be called at regular ticks: it counts the ticks in a row on which nothing can render,
// and a single good tick sets the count back to 0.
void AudioComponent::updateRenderingFallback()
{
    // The blocks are down-mixed meanwhile (BlockProcessor); the player is
    // told why nothing sounds spatial, and the notice goes once a set loads.
    const auto unrenderable = flags.virtualDeviceEnabled.load() && flags.doConvolution.load()
                              && ! stages.current().canRender() && ! stages.current().isLoadingFilters();

    // A set that is still on its way at start-up (loading, or fetched in the
    // background) is given a moment before the player is told.
    fallbackTicks = unrenderable ? fallbackTicks + 1 : 0;
    // The notice is due one tick after the limit. With a limit of 10, the tenth bad tick in a row
    // gives nothing and the eleventh gives the notice.
    const auto fallback = fallbackTicks > fallbackNoticeTicks;

    if (fallback == renderingFallback)
        return;

    // Must be set before reactToNoAudioRibbon runs, as that method chooses the ribbon's content by
    // it.
    renderingFallback = fallback;
    writeLogLine (logTag,
                  fallback ? "No HRTF set can render: playing the stereo down-mix" : "An HRTF set renders again");

    // On recovery the ribbon is touched only if it still holds the fallback notice; another notice
    // shown since then stays.
    if (! fallback && static_cast<int> (state[StateKeys::TEMP_internalNotification]) != renderingFallbackNotice)
        return;

    reactToNoAudioRibbon();
}

void AudioComponent::updateEqualiserActive()
{
    // Compared as float, the precision the audio uses: a stored 1.00000001 rounds to 1.0f and
    // counts as unity, and a missing gain counts as 1. With all three at unity the renderer can
    // leave the equaliser out, unless the full equaliser is shown.
    const auto differsFromUnity = [this] (const juce::Identifier& k)
    { return (float) static_cast<double> (state.getProperty (k, 1.0)) != 1.0f; };

    flags.equaliserActive = differsFromUnity (StateKeys::EQLow) || differsFromUnity (StateKeys::EQMid)
                            || differsFromUnity (StateKeys::EQHigh)
                            || static_cast<bool> (state[StateKeys::ShowFullFrequalizer]);
}

} // namespace ambiro
